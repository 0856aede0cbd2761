#pragma once

#include <utility>
#include <wx/debug.h>

class wxWindow;

// The single instance of a window object that needs a parent, reached through
// Instance (assertion "m_instance" before there is one). Either the singleton owns it:
// createInstance makes it once from the parent and any further arguments (later calls
// do nothing) and Destroy deletes it (the main frame's dialogs). Or another owner has
// it (a pane, owned by the docking manager): the object attaches itself when it is
// made and detaches when it goes, and Destroy leaves it alone.
template <class T>
class CtrlSingleton
{
public:
    // The object's constructor takes the parent and then `args`.
    template <class... Args>
    static void createInstance(wxWindow* parent, Args&&... args)
    {
        if (m_instance)
            return;
        m_instance = new T(parent, std::forward<Args>(args)...);
        m_owned = true;
    }
    static T* Instance()
    {
        wxASSERT_MSG(m_instance, wxS("m_instance"));
        return m_instance;
    }
    static bool Exists() { return m_instance != nullptr; }
    static void Destroy()
    {
        if (!m_owned)
            return;
        T* p = m_instance;
        m_instance = nullptr;
        m_owned = false;
        delete p;
    }

    // An instance someone else owns, reachable here while it lives; the first one
    // attached stays the instance.
    static void Attach(T* instance)
    {
        if (!m_instance)
            m_instance = instance;
    }
    static void Detach(T* instance)
    {
        if (m_instance == instance && !m_owned)
            m_instance = nullptr;
    }

private:
    static inline T* m_instance = nullptr;
    static inline bool m_owned = false;
};

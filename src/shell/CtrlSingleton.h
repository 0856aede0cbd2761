#pragma once

#include <utility>
#include <wx/debug.h>

class wxWindow;

// The single instance of a window object that needs a parent: createInstance makes it
// once from the parent and any further arguments (later calls do nothing), Instance
// returns it (assertion "m_instance" before), Destroy deletes it (the main frame's
// shutdown).
template <class T>
class CtrlSingleton
{
public:
    // The object's constructor takes the parent and then `args`.
    template <class... Args>
    static void createInstance(wxWindow* parent, Args&&... args)
    {
        if (!m_instance)
            m_instance = new T(parent, std::forward<Args>(args)...);
    }
    static T* Instance()
    {
        wxASSERT_MSG(m_instance, wxS("m_instance"));
        return m_instance;
    }
    static bool Exists() { return m_instance != nullptr; }
    static void Destroy()
    {
        T* p = m_instance;
        m_instance = nullptr;
        delete p;
    }

private:
    static inline T* m_instance = nullptr;
};

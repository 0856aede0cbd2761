#pragma once

#include <functional>

class wxIdleEvent;
class wxWindow;
class wxWindowCreateEvent;

// Runs a builder once, when a window first reaches the screen: when the toolkit
// realizes it (before it is first drawn) or, for a window realized while hidden, at
// the first idle time that finds it shown. A hidden window never runs it. The owner
// runs it earlier with now() when it needs what the builder makes. The window must
// outlive this object.
class FirstShown
{
public:
    FirstShown(wxWindow* window, std::function<void()> build);
    ~FirstShown();
    FirstShown(const FirstShown&) = delete;
    FirstShown& operator=(const FirstShown&) = delete;

    // Runs the builder unless it has run.
    void now();
    bool done() const { return m_done; }

private:
    void onRealized(wxWindowCreateEvent& event);
    void onIdle(wxIdleEvent& event);

    wxWindow* const m_window;
    std::function<void()> m_build;
    bool m_done = false;
};

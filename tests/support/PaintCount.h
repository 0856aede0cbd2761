/*
 * Binds a handler to one window's paint events that counts each one and skips it, so the window
 * still paints as usual.
 */
#pragma once

#include <wx/window.h>

// Counts the paints of a window while it lives.
class PaintCount
{
public:
    explicit PaintCount(wxWindow* window) : m_window(window) { m_window->Bind(wxEVT_PAINT, &PaintCount::onPaint, this); }
    // The window must outlive the counter, since destruction unbinds through it.
    ~PaintCount() { m_window->Unbind(wxEVT_PAINT, &PaintCount::onPaint, this); }
    PaintCount(const PaintCount&) = delete;
    PaintCount& operator=(const PaintCount&) = delete;
    int paints = 0;

private:
    void onPaint(wxPaintEvent& event)
    {
        ++paints;
        event.Skip();
    }
    wxWindow* m_window;
};

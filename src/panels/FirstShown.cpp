#include "panels/FirstShown.h"

#include <utility>
#include <wx/window.h>

FirstShown::FirstShown(wxWindow* window, std::function<void()> build) : m_window(window), m_build(std::move(build))
{
    m_window->Bind(wxEVT_CREATE, &FirstShown::onRealized, this);
    m_window->Bind(wxEVT_IDLE, &FirstShown::onIdle, this);
}

FirstShown::~FirstShown()
{
    m_window->Unbind(wxEVT_CREATE, &FirstShown::onRealized, this);
    m_window->Unbind(wxEVT_IDLE, &FirstShown::onIdle, this);
}

void FirstShown::now()
{
    if (m_done)
        return;
    // The handlers stay bound until this object goes: unbinding from inside a handler
    // while the build dispatches events to the same window corrupts the toolkit's
    // table of handlers.
    m_done = true;
    m_build();
}

void FirstShown::onRealized(wxWindowCreateEvent& event)
{
    event.Skip();
    if (m_done)
        return;
    // The children's realizations come up here too.
    if (event.GetEventObject() == m_window)
        now();
}

void FirstShown::onIdle(wxIdleEvent& event)
{
    event.Skip();
    if (!m_done && m_window->IsShownOnScreen())
        now();
}

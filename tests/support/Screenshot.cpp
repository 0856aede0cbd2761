#include "Screenshot.h"

#include <chrono>
#include <thread>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/filename.h>
#include <wx/imagpng.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>
#include <wx/window.h>

wxString ScreenshotDir()
{
    return wxString::FromUTF8(LV_SCREENSHOT_DIR);
}

void RunPendingEvents(int ms)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    do
    {
        wxTheApp->ProcessPendingEvents();
        while (wxTheApp->Pending())
            wxTheApp->Dispatch();
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    } while (std::chrono::steady_clock::now() < until);
}

void ClickCentre(wxWindow* window)
{
    wxUIActionSimulator sim;
    const wxRect rect = window->GetScreenRect();
    sim.MouseMove(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2));
    RunPendingEvents(30);
    sim.MouseClick();
    RunPendingEvents(80);
}

wxImage CaptureWindow(wxWindow* window)
{
    if (!window || !window->IsShownOnScreen())
        return wxImage();
    wxWindow* top = wxGetTopLevelParent(window);
    top->Raise();
    top->Refresh();
    top->Update();
    RunPendingEvents(150);
    const wxRect rect = window->GetScreenRect();
    if (rect.IsEmpty())
        return wxImage();
    // Read back through the top window's own surface: the screen's surface can keep
    // giving the first picture it returned.
    const wxPoint at = rect.GetPosition() - top->GetScreenPosition();
    wxBitmap bitmap(rect.width, rect.height, 24);
    {
        wxMemoryDC mem(bitmap);
        wxWindowDC source(top);
        if (!mem.Blit(0, 0, rect.width, rect.height, &source, at.x, at.y))
            return wxImage();
    }
    return bitmap.ConvertToImage();
}

wxImage CaptureScreen(const wxRect& rect)
{
    if (rect.IsEmpty())
        return wxImage();
    RunPendingEvents(150);
    wxBitmap bitmap(rect.width, rect.height, 24);
    {
        wxMemoryDC mem(bitmap);
        wxScreenDC screen;
        if (!mem.Blit(0, 0, rect.width, rect.height, &screen, rect.x, rect.y))
            return wxImage();
    }
    return bitmap.ConvertToImage();
}

wxImage CaptureScreenOf(wxWindow* window)
{
    if (!window || !window->IsShownOnScreen())
        return wxImage();
    window->Raise();
    window->Refresh();
    window->Update();
    RunPendingEvents(150);
    return CaptureScreen(window->GetScreenRect());
}

wxString SaveScreenshot(const wxImage& image, const wxString& name)
{
    if (!image.IsOk())
        return wxString();
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    const wxString dir = ScreenshotDir();
    if (!wxFileName::DirExists(dir) && !wxFileName::Mkdir(dir, 0755, wxPATH_MKDIR_FULL))
        return wxString();
    const wxString path = dir + wxS("/") + name + wxS(".png");
    return image.SaveFile(path, wxBITMAP_TYPE_PNG) ? path : wxString();
}

wxString SaveScreenshot(const wxBitmap& bitmap, const wxString& name)
{
    return bitmap.IsOk() ? SaveScreenshot(bitmap.ConvertToImage(), name) : wxString();
}

wxString SaveScreenshot(wxWindow* window, const wxString& name)
{
    return SaveScreenshot(CaptureWindow(window), name);
}

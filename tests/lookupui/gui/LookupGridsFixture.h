#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/uiaction.h>

#include "CoreTestEnv.h"
#include "Screenshot.h"
#include "core/Selection.h"
#include "core/TextClipboard.h"
#include "lookupui/DiskIdGrid.h"
#include "lookupui/FoundAlbumGrid.h"
#include "lookupui/PresentAlbumGrid.h"

// The three lookup grids in a shown frame laid out as the lookup dialog lays them out
// ("Found albums:" above, "Found tracks:" beside "Present tracks:"), between two
// buttons that take the focus Tab hands on; the core with a private folder.
class LookupGridsFixture : public CoreTestEnv
{
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("Lookup grids"), wxPoint(0, 0), wxSize(1100, 640));
        auto* panel = new wxPanel(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
        auto* top = new wxBoxSizer(wxVERTICAL);

        m_before = new wxButton(panel, wxID_ANY, wxS("Before"));
        auto* albumsBox = new wxStaticBoxSizer(wxVERTICAL, panel, wxS("Found albums:"));
        m_albums = new DiskIdGrid(panel);
        albumsBox->Add(m_albums, 1, wxEXPAND | wxALL, 1);

        auto* tracks = new wxBoxSizer(wxHORIZONTAL);
        auto* foundBox = new wxStaticBoxSizer(wxVERTICAL, panel, wxS("Found tracks:"));
        m_found = new FoundAlbumGrid(panel);
        foundBox->Add(m_found, 1, wxEXPAND | wxALL, 2);
        auto* presentBox = new wxStaticBoxSizer(wxVERTICAL, panel, wxS("Present tracks:"));
        m_present = new PresentAlbumGrid(panel);
        presentBox->Add(m_present, 1, wxEXPAND | wxALL, 2);
        tracks->Add(foundBox, 4, wxEXPAND | wxALL, 2);
        tracks->Add(presentBox, 7, wxEXPAND | wxALL, 2);
        m_after = new wxButton(panel, wxID_ANY, wxS("After"));

        top->Add(m_before, 0, wxALL, 2);
        top->Add(albumsBox, 1, wxEXPAND | wxALL, 5);
        top->Add(tracks, 2, wxEXPAND | wxALL, 2);
        top->Add(m_after, 0, wxALL, 2);
        panel->SetSizer(top);
        m_frame->Show();
        m_frame->Raise();
        settle();
    }

    void TearDown() override
    {
        TextClipboard::Uninstall(&m_clipboard);
        m_frame->Destroy();
        settle();
    }

    void settle() { RunPendingEvents(30); }

    // Copies of fixtures under the names "01.mp3", ..., in turn from the list.
    void fillCopies(int count, const std::vector<const char*>& sources = {"id3v23.mp3", "v1v2.mp3", "cbr128.mp3"})
    {
        std::vector<std::pair<wxString, std::string>> files;
        for (int i = 0; i < count; ++i)
            files.emplace_back(wxString::Format(wxS("%02d.mp3"), i + 1),
                               ReadAll(FixturePath(wxString::FromAscii(sources[size_t(i) % sources.size()]))));
        fill(files);
    }

    // The present grid over these files, in this order.
    void present(std::vector<int> fnums)
    {
        VectorSelFnums sel(std::move(fnums));
        m_present->setFiles(sel);
        settle();
    }

    static void key(int keycode, int modifiers = wxMOD_NONE)
    {
        wxUIActionSimulator().Char(keycode, modifiers);
        RunPendingEvents(30);
    }
    void focus(wxGrid* grid)
    {
        grid->SetFocus();
        settle();
    }
    // Whether the keyboard focus is in the grid (or one of its windows).
    static bool hasFocus(wxGrid* grid)
    {
        for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
            if (w == grid)
                return true;
        return false;
    }

    // A click through the simulated mouse, with the keys held.
    static void clickAt(const wxPoint& screen, int modifiers = wxMOD_NONE, int button = wxMOUSE_BTN_LEFT)
    {
        wxUIActionSimulator sim;
        sim.MouseMove(screen);
        RunPendingEvents(30);
        if (modifiers & wxMOD_CONTROL)
            sim.KeyDown(WXK_CONTROL);
        if (modifiers & wxMOD_SHIFT)
            sim.KeyDown(WXK_SHIFT);
        sim.MouseClick(button);
        if (modifiers & wxMOD_SHIFT)
            sim.KeyUp(WXK_SHIFT);
        if (modifiers & wxMOD_CONTROL)
            sim.KeyUp(WXK_CONTROL);
        RunPendingEvents(50);
    }
    static wxPoint rowLabelPoint(wxGrid* grid, int row)
    {
        wxWindow* labels = grid->GetGridRowLabelWindow();
        const wxRect cell = grid->CellToRect(row, 0);
        int x = 0, y = 0;
        grid->CalcScrolledPosition(0, cell.y + cell.height / 2, &x, &y);
        return labels->ClientToScreen(wxPoint(labels->GetClientSize().x / 2, y));
    }
    static wxPoint colLabelPoint(wxGrid* grid, int col)
    {
        if (grid->GetNumberRows() > 0)
        {
            grid->MakeCellVisible(0, col);
            RunPendingEvents(30);
        }
        wxWindow* labels = grid->GetGridColLabelWindow();
        const wxRect cell = grid->CellToRect(0, col);
        int x = 0, y = 0;
        grid->CalcScrolledPosition(cell.x + cell.width / 2, 0, &x, &y);
        return labels->ClientToScreen(wxPoint(x, labels->GetClientSize().y / 2));
    }
    static wxPoint cellPoint(wxGrid* grid, int row, int col)
    {
        grid->MakeCellVisible(row, col);
        RunPendingEvents(30);
        const wxRect cell = grid->CellToRect(row, col);
        int x = 0, y = 0;
        grid->CalcScrolledPosition(cell.x + cell.width / 2, cell.y + cell.height / 2, &x, &y);
        return grid->GetGridWindow()->ClientToScreen(wxPoint(x, y));
    }

    // The texts of a column, top to bottom.
    static std::vector<wxString> column(wxGrid* grid, int col)
    {
        std::vector<wxString> out;
        for (int row = 0; row < grid->GetNumberRows(); ++row)
            out.push_back(grid->GetCellValue(row, col));
        return out;
    }
    int presentCol(MP3FieldCode::Code code) const { return m_present->colHeader().col(code); }

    // A clipboard that keeps what it was given.
    struct KeptClipboard : TextClipboard
    {
        wxString text;
        bool setText(const wxString& t) override
        {
            text = t;
            return true;
        }
    };

    wxFrame* m_frame = nullptr;
    wxButton* m_before = nullptr;
    wxButton* m_after = nullptr;
    DiskIdGrid* m_albums = nullptr;
    FoundAlbumGrid* m_found = nullptr;
    PresentAlbumGrid* m_present = nullptr;
    KeptClipboard m_clipboard;
};

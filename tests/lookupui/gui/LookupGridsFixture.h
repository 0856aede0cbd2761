#pragma once

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

#include "LookupUiFixture.h"
#include "core/TextClipboard.h"
#include "lookupui/DiskIdGrid.h"
#include "lookupui/FoundAlbumGrid.h"
#include "lookupui/PresentAlbumGrid.h"

// The three lookup grids in a shown frame laid out as the lookup dialog lays them out
// ("Found albums:" above, "Found tracks:" beside "Present tracks:"), between two
// buttons that take the focus Tab hands on; the core with a private folder.
class LookupGridsFixture : public LookupUiFixture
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
        WaitPainted(m_frame);
    }

    void TearDown() override
    {
        TextClipboard::Uninstall(&m_clipboard);
        m_frame->Destroy();
        settle();
    }

    // The present grid over these files, in this order.
    void present(std::vector<int> fnums)
    {
        VectorSelFnums sel(std::move(fnums));
        m_present->setFiles(sel);
        settle();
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

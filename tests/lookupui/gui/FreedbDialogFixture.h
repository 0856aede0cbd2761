#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/frame.h>
#include <wx/statbmp.h>
#include <wx/weakref.h>

#include "TempSettings.h"
#include "LookupUiFixture.h"
#include "ScriptedClient.h"
#include "core/Prompter.h"
#include "ScriptedPrompter.h"
#include "core/UndoHistory.h"
#include "lookupui/DiskIdGrid.h"
#include "lookupui/FoundAlbumGrid.h"
#include "lookupui/FreedbDialog.h"
#include "lookupui/PresentAlbumGrid.h"
#include "picture/PictureImage.h"

// The lookup dialog over a shown main window, asking a scripted client under the two
// server entries "one.example" and "two.example"; the settings in a private file, the
// prompts scripted, three files loaded.
class FreedbDialogFixture : public LookupUiFixture
{
protected:
    void SetUp() override
    {
        m_main = new wxFrame(nullptr, wxID_ANY, wxS("Main"), wxPoint(0, 0), kMainSize);
        m_main->Show();
        fillCopies(3);
        build();
    }

    void TearDown() override
    {
        destroy();
        m_main->Destroy();
        settle();
    }

    // A new dialog (the old one goes first, writing its layout) with a new client.
    void build(std::vector<wxString> servers = {wxS("one.example"), wxS("two.example")})
    {
        auto client = std::make_shared<ScriptedClient>();
        LookupServices services;
        for (const wxString& server : servers)
            services.entries.push_back({server, client, server});
        build(std::move(services));
        // Kept alive with no server to offer too.
        m_scripted = client;
        m_client = client.get();
    }
    void build(LookupServices services)
    {
        destroy();
        m_dlg = new FreedbDialog(m_main, std::move(services));
        settle();
    }
    void destroy()
    {
        delete m_dlg;
        m_dlg = nullptr;
        m_client = nullptr;
    }

    // The files as the lookup command hands them over, the dialog shown (not modal).
    void open(std::vector<int> fnums = {0, 1, 2})
    {
        VectorSelFnums files(std::move(fnums));
        m_dlg->setFiles(files);
        m_dlg->Show();
        WaitPainted(m_dlg);
    }

    // A click on a button, as the toolkit sends it.
    void press(wxButton* button)
    {
        wxCommandEvent event(wxEVT_BUTTON, button->GetId());
        event.SetEventObject(button);
        button->ProcessWindowEvent(event);
        settle();
    }
    void pressGet() { press(m_dlg->getButton()); }
    // The user moves to another albums row.
    void selectAlbum(int row)
    {
        m_dlg->albumsGrid().SetGridCursor(row, 0);
        settle();
    }
    void updateUi() { m_dlg->UpdateWindowUI(wxUPDATE_UI_RECURSE); }
    bool applyOn()
    {
        updateUi();
        return m_dlg->applyButton()->IsEnabled();
    }

    int albumRows() const { return m_dlg->albumsGrid().GetNumberRows(); }
    int foundRows() const { return m_dlg->foundGrid().GetNumberRows(); }
    wxString foundTitle(int row) const { return m_dlg->foundGrid().GetCellValue(row, 0); }
    // The messages asked of the user, as "caption: text".
    std::vector<wxString> messages() const
    {
        std::vector<wxString> out;
        for (const ScriptedPrompter::Asked& a : m_prompter.asked)
            out.push_back(a.caption + wxS(": ") + a.text);
        return out;
    }

    // Three matches "id0" .. "id2" ("Album 0" ...), each an album of three tracks whose
    // titles begin with its letter ("A 1", "B 1", ...).
    void scriptThreeMatches()
    {
        FakeQuery q;
        for (int i = 0; i < 3; ++i)
        {
            const wxString id = wxString::Format(wxS("id%d"), i);
            q.matches.push_back({id, wxS("Band"), wxString::Format(wxS("Album %d"), i), wxS("rock"), wxString()});
            FakeRead album = FakeRead::Album(3);
            album.albumTitle = wxString::Format(wxS("Album %d"), i);
            for (size_t t = 0; t < album.tracks.size(); ++t)
                album.tracks[t].title = wxString::Format(wxS("%c %d"), char('A' + i), int(t) + 1);
            m_client->albums[id] = album;
        }
        m_client->matches = q;
    }

    // A picture of one colour, as a PNG picture.
    static Cover Picture(int w, int h, const wxColour& colour = *wxBLACK)
    {
        wxImage image(w, h);
        image.SetRGB(wxRect(0, 0, w, h), colour.Red(), colour.Green(), colour.Blue());
        image.SetType(wxBITMAP_TYPE_PNG);
        return CoverFromImage(image);
    }

    // The colour of a pixel of the cover preview, once a cover that is coming came.
    wxColour coverPixel(int x, int y) const
    {
        if (m_dlg->coverComing())
            SettleUntil([this] { return !m_dlg->coverComing(); });
        const wxImage image = m_dlg->coverPreview()->GetBitmap().ConvertToImage();
        return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }

    TempSettings m_settings;
    ScriptedPrompter m_prompter;
    PrompterScope m_prompts{m_prompter};
    static inline const wxSize kMainSize{1100, 760};
    wxFrame* m_main = nullptr;
    FreedbDialog* m_dlg = nullptr;
    ScriptedClient* m_client = nullptr;
    std::shared_ptr<ScriptedClient> m_scripted;
};

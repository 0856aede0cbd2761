#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <wx/app.h>
#include <wx/confbase.h>
#include <wx/bmpbuttn.h>
#include <wx/combobox.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "Screenshot.h"
#include "TestSupport.h"
#include "app/MorvelApp.h"
#include "app/MorvelFrame.h"
#include "core/ConfigEx.h"
#include "core/SettingsStore.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "panels/tags/TagCtrl.h"
#include "shell/DirTreeCtrl.h"
#include "shell/PaneNames.h"

// A menu item chosen: its command event sent to the window; whether a handler took it.
inline bool Choose(wxWindow* frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    return frame->GetEventHandler()->ProcessEvent(event);
}

// The tag pane of "Tag window n" (n = 2 to 4).
inline TagCtrl* TagWindow(MorvelFrame* frame, int n)
{
    const wchar_t* const names[] = {PaneName::TagWindow2, PaneName::TagWindow3, PaneName::TagWindow4};
    return frame->pane<TagCtrl>(names[n - 2]);
}

// Every file of the folder with its title and artist as mutagen reads them, a line each:
// "name | title | artist".
inline std::string FolderTitlesAndArtists(const wxString& folder)
{
    static const char* const script = R"(
import os, sys
from mutagen.id3 import ID3
folder = sys.argv[1]
for name in sorted(os.listdir(folder)):
    tags = ID3(os.path.join(folder, name))
    print(name, '|', tags.get('TIT2'), '|', tags.get('TPE1'))
)";
    std::string out;
    EXPECT_EQ(0, RunPython(script, {folder.utf8_string()}, out));
    return out;
}

// The grid's column with this label; -1 for none.
inline int ColumnTitled(FTGrid* grid, const wxString& label)
{
    for (int c = 0; c < grid->GetNumberCols(); ++c)
        if (grid->GetColLabelValue(c) == label)
            return c;
    return -1;
}

// The main frame built as the program builds it, with the per-user settings in a
// private folder (XDG_CONFIG_HOME) that lives as long as the fixture.
class MainFrameFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        m_oldConfig = old ? old : "";
        m_hadConfig = old != nullptr;
        setenv("XDG_CONFIG_HOME", m_config.path().utf8_str().data(), 1);
        PrepareApplication();
    }

    void TearDown() override
    {
        destroyFrame();
        EndSettings();
        delete wxConfigBase::Set(nullptr);
        if (m_hadConfig)
            setenv("XDG_CONFIG_HOME", m_oldConfig.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
    }

    MorvelFrame* buildFrame()
    {
        m_frame = CreateMainFrame();
        // No window manager maximises it under Xvfb.
        m_frame->SetSize(1000, 700);
        m_frame->Show();
        WaitPainted(m_frame);
        return m_frame;
    }

    // The frame at 1200x720 in the screen's corner over the sample folder
    // (LV_SAMPLES_DIR, else samples/): the README's pictures.
    MorvelFrame* openOverSamples()
    {
        const char* samples = std::getenv("LV_SAMPLES_DIR");
        const wxString folder = samples ? wxString::FromUTF8(samples) : wxString::FromUTF8(LV_SOURCE_DIR "/samples");
        MorvelFrame* frame = buildFrame();
        frame->SetSize(1200, 720);
        frame->Move(0, 0);
        WaitPainted(frame);
        frame->dirTree().selectAndAnnounce(folder);
        SettleUntil([] { return FilesTableCtrl::Instance().grid()->GetNumberRows() > 0; });
        WaitPainted(frame);
        return frame;
    }

    void destroyFrame()
    {
        if (!m_frame)
            return;
        wxWeakRef<wxWindow> alive(m_frame);
        m_frame->Close(true);
        ASSERT_FALSE_SOON(alive) << "the frame was not destroyed";
        m_frame = nullptr;
    }

    wxString settingsFile() const { return SettingsFilePath(wxS("Lumivox")); }

    // Real input needs the pointer in the window: without a window manager the
    // focus follows it.
    static void pointInto(wxWindow* window) { PointInto(window); }

    // Types the folder into the folder tree's path box and presses the go button.
    void typeFolder(MorvelFrame* frame, const wxString& path)
    {
        DirTreeCtrl& tree = frame->dirTree();
        pointInto(tree.pathBox());
        tree.pathBox()->SetFocus();
        tree.pathBox()->ChangeValue(wxString());
        Settle();
        wxUIActionSimulator().Text(path.utf8_str());
        ASSERT_EQ_SOON(path, tree.pathBox()->GetValue());
        ClickCentre(tree.goButton());
    }

    TempDir m_config;
    std::string m_oldConfig;
    bool m_hadConfig = false;
    MorvelFrame* m_frame = nullptr;
};

/*
 * A test fixture that builds a frame holding a text field, the files grid and a second text field,
 * with temporary settings, a progress target and a fresh core session. SetUp builds these parts
 * and TearDown takes them down in roughly reverse order. load writes fixture copies into the
 * folder and rebuilds the grid from the refilled collection. Helper methods give input as the user
 * would and read the table's row and column mapping. m_writes counts the fieldChanged signals per
 * file and field code.
 */
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include "TempSettings.h"
#include "Screenshot.h"
#include "Singleton.h"
#include "TestSupport.h"
#include "core/CoreSession.h"
#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/Placeholders.h"
#include "core/ProgressUi.h"
#include "core/UndoHistory.h"
#include "grid/FTColumnHeader.h"
#include "grid/FTColumnHeaderBase.h"
#include "grid/FTGrid.h"
#include "grid/FTGridSortController.h"
#include "grid/FTGridTable.h"
#include "grid/FTRowHeader.h"
#include "grid/FilesTableCtrl.h"
#include "tag/CurrentEncoding.h"
#include "tag/CurrentTagMode.h"
#include "tag/FieldService.h"

// The whole files table in a test frame: a text field, the grid, a text field, over
// a private folder of fixture copies, loaded as the fill-collection command does.
class FilesTableFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Settings come first and, in TearDown, are dropped last, so that every other part lives
        // within them.
        m_settings = std::make_unique<TempSettings>();
        ProgressUi::Install(&m_progress);
        m_core = std::make_unique<CoreSession>();
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("Files"), wxDefaultPosition, wxSize(1100, 420));
        m_panel = new wxPanel(m_frame);
        m_before = new wxTextCtrl(m_panel, wxID_ANY);
        m_after = new wxTextCtrl(m_panel, wxID_ANY);
        // The table is owned by m_table rather than by wxWidgets alone, and TearDown resets it
        // before the frame is destroyed.
        m_table = std::make_unique<FilesTableCtrl>(m_panel);
        m_ctrl = m_table.get();
        m_grid = m_ctrl->grid();
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_before, 0, wxEXPAND);
        sizer->Add(m_grid, 1, wxEXPAND);
        sizer->Add(m_after, 0, wxEXPAND);
        m_panel->SetSizer(sizer);
        // The tab order follows the sizer.
        m_grid->MoveAfterInTabOrder(m_before);
        m_after->MoveAfterInTabOrder(m_grid);
        m_frame->Show();
        // Waits for the first paint so that tests start on a shown window.
        WaitPainted(m_frame);
        // Counts every fieldChanged signal by (fnum, code); tests read m_writes to see which
        // writes happened.
        m_fieldConn = FilesChanger::Instance().fieldChanged.connect(
            [this](int fnum, MP3FieldCode code) { ++m_writes[{fnum, code}]; });
    }

    void TearDown() override
    {
        // Disconnected first, so that the teardown's own changes are not counted and the callback
        // cannot fire after this fixture is gone.
        m_fieldConn.disconnect();
        m_table.reset();
        m_frame->Destroy();
        // wxFrame::Destroy deletes the frame later, during idle processing; settling here lets
        // that happen before the core session is dropped.
        settle();
        m_core.reset();
        TagClipboard::Destroy();
        ProgressUi::Uninstall(&m_progress);
        m_settings.reset();
    }

    // Copies of fixtures "a.mp3".. in the folder, loaded in the files table's order.
    void load(const std::vector<const char*>& fixtures)
    {
        // Files are named a.mp3, b.mp3 and so on, so the folder's name order matches the order of
        // the fixtures.
        char name = 'a';
        for (const char* fixture : fixtures)
        {
            const wxString path = m_dir.file(wxString::Format(wxS("%c.mp3"), name++));
            ASSERT_TRUE(WriteAll(path, ReadAll(FixturePath(wxString::FromUTF8(fixture)))));
        }
        // The grid is emptied and the sort cleared before the collection is refilled. The row
        // header and table are then rebuilt from the new collection, and the sort is reset again.
        m_grid->reloadTable();
        m_ctrl->resetSort();
        ASSERT_TRUE(Singleton<FilesCollection>::Instance().fill(m_dir.path(), false));
        m_ctrl->rowHeader()->reset();
        m_grid->resetTable(m_ctrl->table(), 0);
        m_ctrl->resetSort();
        settle();
    }

    // Rows a to c hold three copies of the same fixture, while d and e come from two other
    // fixtures.
    void loadFive() { load({"id3v23.mp3", "id3v23.mp3", "id3v23.mp3", "v1v2.mp3", "id3v1.mp3"}); }

    static void settle() { Settle(); }

    // Input as the user gives it.
    void focusGrid()
    {
        m_grid->SetFocus();
        settle();
    }
    void type(const char* text)
    {
        wxUIActionSimulator().Text(text);
        settle();
    }
    void key(int keycode, int modifiers = wxMOD_NONE) { PressKey(keycode, modifiers); }

    int fnumAt(int row) const { return m_ctrl->rowHeader()->fnumAt(row); }
    // A field code is mapped to its visible column index in the active column set.
    int colOf(int code) const { return m_ctrl->colHeader()->m_active->m_colMgr.visIndexByCode(code); }
    FTColumnHeaderBase* activeSet() const { return m_ctrl->colHeader()->m_active; }
    // Shows or hides a column of the active set by its title.
    void showColumn(const wxString& title, bool shown)
    {
        activeSet()->onDialogToggle(title, shown);
        settle();
    }

    // What the user sees of the frame, under the build folder's screenshots.
    wxString saveShot(const wxString& name)
    {
        // Forces a repaint so that the shot shows the grid's current contents.
        m_grid->ForceRefresh();
        return SaveScreenshot(m_frame, name);
    }

    // TearDown resets these in its own order; the member order matters only for what is still
    // alive when the fixture itself is destroyed.
    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<CoreSession> m_core;
    HeadlessProgress m_progress;
    TempDir m_dir;
    wxFrame* m_frame = nullptr;
    wxPanel* m_panel = nullptr;
    wxTextCtrl* m_before = nullptr;
    wxTextCtrl* m_after = nullptr;
    std::unique_ptr<FilesTableCtrl> m_table;
    FilesTableCtrl* m_ctrl = nullptr;
    FTGrid* m_grid = nullptr;
    std::map<std::pair<int, int>, int> m_writes; // (fnum, code) -> fieldChanged count
    boost::signals2::connection m_fieldConn;
};

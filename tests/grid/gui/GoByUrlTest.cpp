/*
 * Checks the cell menu's Go by URL command without a real browser or system clipboard. SetUp puts
 * an empty executable xdg-open in a temporary folder named by PATH, records each program start
 * instead of running it, and installs the toolkit clipboard. A scripted prompter collects the
 * messages shown. The goByUrl helper replaces the grid's menu popper so that a right click chooses
 * the item at once.
 */
#include "FilesTableFixture.h"

#include <optional>
#include <sys/stat.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>

#include "CommandIds.h"
#include "core/Prompter.h"
#include "ScriptedPrompter.h"
#include "shell/ToolkitClipboard.h"

namespace
{
constexpr MP3FieldCode::Code kArtistUrl = MP3FieldCode::ArtistUrl;

class GoByUrlTest : public FilesTableFixture
{
protected:
    void SetUp() override
    {
        FilesTableFixture::SetUp();
        MakeDir(m_bin);
        // The script only has to exist and be executable (mode 0755) for the PATH lookup to find
        // it; it never runs, because the starter below records argv and reports success.
        ASSERT_TRUE(WriteAll(m_bin + wxS("/xdg-open"), "#!/bin/sh\n"));
        ASSERT_EQ(0, ::chmod(fio::PathBytes(m_bin + wxS("/xdg-open")).c_str(), 0755));
        SetProcessStarter([this](const std::vector<wxString>& argv) {
            m_started.push_back(argv);
            return true;
        });
        TextClipboard::Install(&m_clipboard);
    }
    void TearDown() override
    {
        TextClipboard::Uninstall(&m_clipboard);
        SetProcessStarter(nullptr);
        m_path.reset(); // the fixture's clean-up runs programs
        FilesTableFixture::TearDown();
    }

    // Right-clicks the cell and chooses "Go by URL" from its menu.
    void goByUrl(int row, int col)
    {
        m_grid->setMenuPopper([this](wxMenu* menu, const wxPoint&) {
            const wxMenuItem* item = menu->FindItem(ID_Menu_GoByUrl);
            // The item must be present and enabled; the choice is then sent while the popped menu
            // is still being handled, as a click on it would be.
            ASSERT_TRUE(item && item->IsEnabled());
            wxCommandEvent choose(wxEVT_MENU, ID_Menu_GoByUrl);
            m_grid->GetEventHandler()->ProcessEvent(choose);
        });
        wxGridEvent click(m_grid->GetId(), wxEVT_GRID_CELL_RIGHT_CLICK, m_grid, row, col);
        m_grid->GetEventHandler()->ProcessEvent(click);
        settle();
    }

    TempDir m_tmp;
    // Member order builds m_tmp first, so the folder path exists before m_bin and the PATH setting
    // use it.
    wxString m_bin = m_tmp.file(wxS("bin"));
    // Kept in an optional so TearDown can end the PATH setting before the base fixture's clean-up.
    std::optional<EnvVar> m_path{std::in_place, "PATH", m_bin};
    ToolkitClipboard m_clipboard;
    ScriptedPrompter m_prompter;
    // Declared after m_prompter, so the scope is built after it and ended before it.
    PrompterScope m_prompterScope{m_prompter};
    std::vector<std::vector<wxString>> m_started;
};

TEST_F(GoByUrlTest, OpensTheCellsWebAddressAndCopiesAnyOther)
{
    loadFive();
    showColumn(wxS("Artist web page"), true);
    const int col = colOf(kArtistUrl);
    ASSERT_GE(col, 0);
    // Row 0 gets a web address containing shell-like characters, row 1 an address with the file
    // scheme.
    FilesChanger::Instance().set(fnumAt(0), kArtistUrl, wxS("https://example.org/artist?a=1;b=$(id)"));
    FilesChanger::Instance().set(fnumAt(1), kArtistUrl, wxS("file:///etc/passwd"));
    settle();

    goByUrl(0, col);
    // The web address reaches xdg-open as one argument, character for character, and no message is
    // shown.
    ASSERT_EQ(1u, m_started.size());
    EXPECT_EQ((std::vector<wxString>{m_bin + wxS("/xdg-open"), wxS("https://example.org/artist?a=1;b=$(id)")}),
              m_started[0]);
    EXPECT_TRUE(m_prompter.asked.empty());

    // The file-scheme address starts no program; instead the user is told no browser was found and
    // the address is put on the clipboard.
    goByUrl(1, col);
    EXPECT_EQ(1u, m_started.size());
    ASSERT_EQ(1u, m_prompter.asked.size());
    EXPECT_TRUE(m_prompter.asked[0].text.StartsWith(wxS("Can not find a browser to open the following URL:\n\nfile:///etc/passwd\n\n")));
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTextDataObject data;
    EXPECT_TRUE(wxTheClipboard->GetData(data));
    wxTheClipboard->Close();
    EXPECT_EQ(wxS("file:///etc/passwd"), data.GetText());
}
} // namespace

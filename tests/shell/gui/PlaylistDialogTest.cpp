/*
 * Tests the playlist dialog and its free helpers. The helpers turn an extension into a filter
 * index and back, and derive a copy folder or a typed path from a playlist path. The dialog tests
 * drive a modal run by setting controls and sending button events directly. They then check the
 * getters and that the path kind, the add-to choice and the copy flag are stored only on OK.
 * Stored values out of range are ignored. Each fixture test gets fresh settings from TempSettings.
 */
#include <gtest/gtest.h>

#include "TempSettings.h"
#include "Screenshot.h"
#include "shell/PlaylistDialog.h"

#include <functional>
#include <utility>
#include <vector>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

namespace
{
// Sending wxEVT_BUTTON straight to the button runs the dialog's handler without any pointer or
// focus.
void Click(wxWindow* button)
{
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->ProcessWindowEvent(event);
}

class PlaylistDialogTest : public ::testing::Test
{
protected:
    TempSettings m_settings;
};
} // namespace

TEST(PlaylistDialogFunctions, FilterAndCopyPath)
{
    const struct
    {
        const wxChar* path;
        int filter;
    } filters[] = {
        {wxS("lists/mix.m3u"), 0}, {wxS("lists/mix.M3U8"), 1}, {wxS("Party.PLS"), 2},
        {wxS("a.pla"), 3},         {wxS("a.txt"), 0},          {wxS("noext"), 0},
    };
    for (const auto& f : filters)
        EXPECT_EQ(f.filter, PlaylistFilterIndex(f.path)) << f.path;
    EXPECT_EQ(wxS("pla"), PlaylistTypeOfFilter(3));
    // An index past the four filters yields "m3u", the same type as filter 0.
    EXPECT_EQ(wxS("m3u"), PlaylistTypeOfFilter(7));

    EXPECT_EQ(wxS("lists/mix"), PlaylistCopyPathFor(wxS("lists/mix.m3u8")));
    EXPECT_EQ(wxS("/home/u/lists/mix"), PlaylistCopyPathFor(wxS("/home/u/lists/mix.m3u8")));
    // A path ending in a slash gives the folder without that slash, and no extension is removed.
    EXPECT_EQ(wxS("/home/u/lists"), PlaylistCopyPathFor(wxS("/home/u/lists/")));
    EXPECT_EQ(wxS("/lists/mix.m3u8"), PlaylistPathWithType(wxS("/lists/mix"), wxS("m3u8")));
    // The type replaces an existing extension, or is added when the path has none.
    EXPECT_EQ(wxS("/lists/mix.pls"), PlaylistPathWithType(wxS("/lists/mix.m3u"), wxS("pls")));
}

// The type follows a typed extension; the choices are stored on OK.
TEST_F(PlaylistDialogTest, TypedExtensionGivesTheType)
{
    const std::vector<std::pair<wxString, wxString>> cases = {{wxS("/lists/Party.PLS"), wxS("pls")},
                                                              {wxS("/lists/Party.txt"), wxS("m3u")}};
    for (const auto& [path, type] : cases)
    {
        PlaylistDialog dlg(nullptr);
        dlg.setPlaylistPath(path);
        EXPECT_EQ(wxID_OK, RunModal(&dlg, [&] {
                      dlg.kindBox()->SetSelection(2);
                      dlg.addToBox()->SetSelection(1);
                      Click(dlg.FindWindow(wxID_OK));
                  }));
        EXPECT_EQ(type, dlg.getPlaylistType());
        EXPECT_EQ(path, dlg.getPlaylistPath());
        // The folder is the path with its file name taken off.
        EXPECT_EQ(wxS("/lists"), dlg.getPlaylistDir());
        EXPECT_EQ(2, dlg.getPathKind());
        EXPECT_TRUE(dlg.isAllFiles());
    }
    long kind = -1;
    // Only the path kind is read back here; it matches the selection 2 made in the runs.
    EXPECT_TRUE(ConfigEx::Get().readLong(wxS("/PlsDlg/rel"), kind));
    EXPECT_EQ(2, kind);
}

TEST_F(PlaylistDialogTest, StoredChoicesOutOfRangeAreIgnored)
{
    ConfigEx& cfg = ConfigEx::Get();
    // A kind of 3 or -1 is out of range and is ignored, and so is an add-to value of 2, leaving
    // both choices at 0. The copy folder box stays disabled while the copy flag is off.
    for (long bad : {3L, -1L})
    {
        cfg.writeLong(wxS("/PlsDlg/rel"), bad);
        cfg.writeLong(wxS("/PlsDlg/apl"), 2);
        PlaylistDialog dlg(nullptr);
        EXPECT_EQ(0, dlg.kindBox()->GetSelection());
        EXPECT_EQ(0, dlg.addToBox()->GetSelection());
        EXPECT_FALSE(dlg.copyPathBox()->IsEnabled());
    }
    cfg.writeLong(wxS("/PlsDlg/rel"), 1);
    cfg.writeBool(wxS("/PlsDlg/cp"), true);
    PlaylistDialog dlg(nullptr);
    EXPECT_EQ(1, dlg.kindBox()->GetSelection());
    EXPECT_TRUE(dlg.copyBox()->GetValue());
    // A stored copy flag of true ticks the copy box and enables both the folder box and its browse
    // button.
    EXPECT_TRUE(dlg.copyPathBox()->IsEnabled());
    EXPECT_TRUE(dlg.copyBrowseButton()->IsEnabled());
}

TEST_F(PlaylistDialogTest, CancelWritesNoSetting)
{
    PlaylistDialog dlg(nullptr);
    EXPECT_EQ(wxID_CANCEL, RunModal(&dlg, [&] {
                  dlg.kindBox()->SetSelection(1);
                  dlg.copyBox()->SetValue(true);
                  Click(dlg.FindWindow(wxID_CANCEL));
              }));
    // Changing the controls and then cancelling must write none of the three keys.
    for (const wxChar* key : {wxS("/PlsDlg/rel"), wxS("/PlsDlg/apl"), wxS("/PlsDlg/cp")})
        EXPECT_FALSE(ConfigEx::Get().hasEntry(key)) << key;
}

// Enter in the path box moves on to the copy box and leaves the dialog open; a
// picture of the dialog is saved.
TEST_F(PlaylistDialogTest, EnterMovesTheFocusOn)
{
    PlaylistDialog dlg(nullptr);
    dlg.setPlaylistPath(wxS("/home/user/Music/Album/Album.m3u"));
    dlg.setCopyPath(wxS("/home/user/Music/Album/Album"));
    bool stillOpen = false;
    wxWindow* focused = nullptr;
    EXPECT_EQ(wxID_CANCEL, RunModal(&dlg, [&] {
                  dlg.playlistPathBox()->SetFocus();
                  Settle();
                  wxCommandEvent enter(wxEVT_TEXT_ENTER, dlg.playlistPathBox()->GetId());
                  enter.SetEventObject(dlg.playlistPathBox());
                  // The Enter event is sent straight to the path box, so its handler runs without
                  // a key press.
                  dlg.playlistPathBox()->ProcessWindowEvent(enter);
                  // Focus moves once events are processed, so the test waits for the copy box to
                  // take it before reading it.
                  SettleUntil([&] { return wxWindow::FindFocus() == dlg.copyBox(); });
                  focused = wxWindow::FindFocus();
                  stillOpen = dlg.IsShown() && dlg.IsModal();
                  EXPECT_FALSE(SaveScreenshot(&dlg, wxS("playlist_dialog")).empty());
                  dlg.EndModal(wxID_CANCEL);
              }));
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(static_cast<wxWindow*>(dlg.copyBox()), focused);
}

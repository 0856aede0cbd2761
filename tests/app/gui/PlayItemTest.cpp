/*
 * Checks the grid's Play command end to end: two fixture copies load into a folder, and a stub
 * xdg-open sits first on PATH. The process starter is swapped for one that only records each argv.
 * After all rows are selected and Play is sent, exactly one start must name the opener and a .m3u8
 * playlist holding both copies' paths.
 */
#include "MainFrameFixture.h"

#include "CommandIds.h"
#include "Singleton.h"
#include "core/CurrentFile.h"
#include "core/TempFiles.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "fio/FileIO.h"

#include <sys/stat.h>
#include <vector>

// The grid's Play item over the selected rows hands one temporary ".m3u8" listing
// them to the desktop's opener.
TEST_F(MainFrameFixture, GridPlayItemOpensAPlaylistOfTheSelectedRows)
{
    TempDir music, bin;
    const char* fixtures[] = {"id3v23.mp3", "v1v2.mp3"};
    for (const char* f : fixtures)
        ASSERT_TRUE(WriteAll(music.file(wxString::FromUTF8(f)), ReadAll(FixturePath(wxString::FromUTF8(f)))));
    const wxString opener = bin.file(wxS("xdg-open"));
    ASSERT_TRUE(WriteAll(opener, "#!/bin/sh\n"));
    ::chmod(fio::PathBytes(opener).c_str(), 0755);
    EnvVar path("PATH", bin.path());
    std::vector<std::vector<wxString>> started;
    // The real starter comes back however the test ends.
    struct StarterReset
    {
        ~StarterReset() { SetProcessStarter(nullptr); }
    } starterReset;
    // Returning true reports a successful start, though nothing runs.
    SetProcessStarter([&started](const std::vector<wxString>& argv) {
        started.push_back(argv);
        return true;
    });

    MorvelFrame* frame = buildFrame();
    frame->onFolderChosen(music.path(), false);
    FTGrid* grid = FilesTableCtrl::Instance().grid();
    // Rows arrive after onFolderChosen returns, so this waits for both.
    ASSERT_EQ_SOON(2, grid->GetNumberRows());
    grid->SelectAll();
    wxCommandEvent play(wxEVT_MENU, ID_Menu_Play);
    play.SetEventObject(grid);
    grid->ProcessWindowEvent(play);
    ASSERT_EQ_SOON(1u, started.size());
    ASSERT_EQ(2u, started[0].size());
    EXPECT_EQ(opener, started[0][0]);
    const std::string list = ReadAll(started[0][1]);
    EXPECT_TRUE(started[0][1].EndsWith(wxS(".m3u8")));
    // Offset 0 means the header is the very first line.
    EXPECT_EQ(0u, list.find("#EXTM3U\r\n"));
    EXPECT_NE(std::string::npos, list.find(fio::PathBytes(music.file(wxS("id3v23.mp3"))) + "\r\n"));
    EXPECT_NE(std::string::npos, list.find(fio::PathBytes(music.file(wxS("v1v2.mp3"))) + "\r\n"));
}

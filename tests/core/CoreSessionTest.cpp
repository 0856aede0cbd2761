/*
 * Checks that CoreSession brings up the program's core singletons and that its destruction takes
 * every one of them down, so a second session in the same process starts from the start-up state.
 * It also checks that a progress target installed after the session still receives the
 * collection's search and read stages. Both tests fill from the tree built by SixtyFiles.
 */
#include <gtest/gtest.h>

#include "Mp3Maker.h"
#include "Singleton.h"
#include "TestSupport.h"
#include "core/CoreSession.h"
#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/Placeholders.h"
#include "core/ProgressUi.h"
#include "core/TempFiles.h"
#include "core/UndoHistory.h"
#include "tag/CurrentEncoding.h"
#include "tag/CurrentTagMode.h"
#include "tag/FieldService.h"
#include "fio/FileIO.h"
#include "tag/MP3File.h"

#include <sys/stat.h>

namespace
{
using Stage = HeadlessProgress::Stage;

// Two subfolders of 30 files: a recursive fill searches, then reads with the dialog.
wxString SixtyFiles(const TempDir& tmp)
{
    // The root comes first in the list because the two subfolders are created inside it.
    const wxString root = tmp.file(wxS("root"));
    for (const wxString& sub : {root, root + wxS("/a"), root + wxS("/b")})
        MakeDir(sub);
    // Files 0 to 29 go into "a" and 30 to 59 into "b", each named by its own index (f00 to f29,
    // then f30 to f59) with tag contents from TaggedFile(i).
    for (int i = 0; i < 60; ++i)
        EXPECT_TRUE(WriteAll(root + wxString::Format(i < 30 ? wxS("/a/f%02d.mp3") : wxS("/b/f%02d.mp3"), i),
                             mp3maker::TaggedFile(i)));
    return root;
}
} // namespace

// The progress dialog is made after the core (as the main window does): the
// collection reports to it all the same.
TEST(CoreSession, ProgressTargetInstalledAfterTheStartSeesTheStages)
{
    TempDir tmp;
    const wxString root = SixtyFiles(tmp);
    CoreSession session;
    EXPECT_TRUE(CoreSession::IsRunning());
    // The session creates no progress target of its own, so the stages below can only reach the
    // one installed here.
    EXPECT_FALSE(ProgressUi::Exists());

    HeadlessProgress ui;
    ProgressUi::Install(&ui);
    std::vector<Stage> stages;
    // Each event records the stage shown at that moment, so front() is the first stage seen and
    // back() is the last.
    ui.onEvents = [&] { stages.push_back(ui.stage()); };
    ASSERT_TRUE(session.collection().fill(root, true));
    EXPECT_EQ(60, session.collection().count());
    EXPECT_EQ(Stage::Searching, stages.front());
    EXPECT_EQ(Stage::Reading, stages.back());
    // For sixty files, the last three counts shown by the reading stage are 0, 20 and 40.
    EXPECT_EQ((std::vector<uint32_t>{0, 20, 40}), std::vector<uint32_t>(ui.shownCounts().end() - 3, ui.shownCounts().end()));
    // The changer works on the very collection the session exposes, not on a copy.
    EXPECT_EQ(&session.collection(), &session.changer().collection());
    // The target is uninstalled before `ui` is destroyed at the end of the scope.
    ProgressUi::Uninstall(&ui);
}

// What one session leaves behind, the next does not see: the second start in the
// same process begins from the program's start-up state.
TEST(CoreSession, SecondStartBeginsAfresh)
{
    TempDir tmp;
    const wxString root = SixtyFiles(tmp);
    HeadlessProgress ui;
    ProgressUi::Install(&ui);
    wxString playlist;
    {
        // Every change below is made inside this block, so the session's destructor at the closing
        // brace must undo all of them.
        CoreSession session;
        CurrentTagMode::Instance()->set(Id3v2Tag);
        Singleton<CurrentEncoding>::Instance().set(wxS("windows-1251"));
        ASSERT_TRUE(session.collection().fill(root + wxS("/a"), false));
        session.changer().setCurrentFile(3);
        EXPECT_EQ(3, CurrentFile::Instance()->fnum());
        EXPECT_EQ(Id3v2Tag, session.collection().tagMode());
        fio::File f;
        ASSERT_TRUE(TempFiles::Instance()->create(wxS(".m3u"), f, playlist));
        // Called only so the history exists and its destruction can be checked after the block.
        UndoHistory::Instance();
    }
    EXPECT_FALSE(CoreSession::IsRunning());
    EXPECT_FALSE(CurrentFile::Exists());
    EXPECT_FALSE(FilesChanger::Exists());
    EXPECT_FALSE(Singleton<FilesCollection>::Exists());
    EXPECT_FALSE(CurrentTagMode::Exists());
    EXPECT_FALSE(UndoHistory::Exists());
    // The temporary playlist created through TempFiles is deleted when the session ends.
    EXPECT_FALSE(wxFileExists(playlist));

    CoreSession again;
    // These are the start-up values: no current file (-1 and null), an empty collection and an
    // empty encoding name, even though the first session set file 3 and windows-1251.
    EXPECT_EQ(-1, CurrentFile::Instance()->fnum());
    EXPECT_EQ(nullptr, CurrentFile::Instance()->file());
    EXPECT_EQ(0, again.collection().count());
    EXPECT_EQ(-1, again.changer().currentFile());
    EXPECT_EQ(wxString(), Singleton<CurrentEncoding>::Instance().name());
    // A non-recursive fill of "b" reads only its 30 files, so the new collection is usable.
    ASSERT_TRUE(again.collection().fill(root + wxS("/b"), false));
    EXPECT_EQ(30, again.collection().count());
    ProgressUi::Uninstall(&ui);
}

/*
 * Tests for the current-file singleton, the desktop opener and the tag clipboard. `CurrentFile`
 * signals a change only when the file actually differs. `openWithPlayer` searches PATH for
 * xdg-open and starts it with an argument list. `Path` swaps PATH for a scope and restores it.
 * `Starts` replaces the process starter with a recorder, so most tests see the argv without
 * starting anything.
 */
#include <gtest/gtest.h>

#include "Mp3Maker.h"
#include "Singleton.h"
#include "TestSupport.h"
#include "core/CoreSession.h"
#include "core/CurrentFile.h"
#include "core/FilesCollection.h"
#include "core/ProgressUi.h"
#include "fio/FileIO.h"
#include "tag/MP3File.h"

#include <cstdlib>
#include <sys/stat.h>

namespace
{
struct Path
{
    std::string old;
    bool had;
    explicit Path(const wxString& value)
    {
        const char* o = std::getenv("PATH");
        had = o != nullptr;
        if (o)
            old = o;
        ::setenv("PATH", fio::PathBytes(value).c_str(), 1);
    }
    ~Path()
    {
        if (had)
            ::setenv("PATH", old.c_str(), 1);
        else
            ::unsetenv("PATH");
    }
};

struct Starts
{
    std::vector<std::vector<wxString>> calls;
    Starts()
    {
        // Records each argv and reports the start as successful.
        SetProcessStarter([this](const std::vector<wxString>& argv) {
            calls.push_back(argv);
            return true;
        });
    }
    // Hands `nullptr` back to `SetProcessStarter` so later tests do not record into a destroyed
    // object.
    ~Starts() { SetProcessStarter(nullptr); }
};

TEST(CurrentFile, ChangesAreAnnouncedOnce)
{
    CurrentFile::Destroy();
    CurrentFile* cf = CurrentFile::Instance();
    EXPECT_EQ(-1, cf->fnum());
    EXPECT_EQ(nullptr, cf->file());
    MP3File a(CommonTag), b(CommonTag);
    std::vector<MP3File*> seen;
    boost::signals2::scoped_connection c = cf->fileChanged.connect([&](MP3File* f) { seen.push_back(f); });

    cf->clear();    // none held: nothing
    cf->set(0, &a);
    cf->set(0, &a); // the same file: nothing
    cf->set(1, &b);
    cf->set(1, nullptr);
    cf->set(1, nullptr);
    // Three announcements: `a`, `b`, then null. The repeated set of `a` and the second null set
    // are silent.
    EXPECT_EQ((std::vector<MP3File*>{&a, &b, nullptr}), seen);
    // Setting a null file makes `fnum` report -1 as well.
    EXPECT_EQ(-1, cf->fnum());
    CurrentFile::Destroy();
}

TEST(CurrentFile, OpenWithPlayerUsesTheDesktopOpenerWithAnArgumentList)
{
    TempDir tmp;
    // The folder and file names hold shell metacharacters, so any shell in between would show in
    // the argv.
    const wxString music = tmp.file(wxS("My Music; rm -rf"));
    MakeDir(music);
    ASSERT_TRUE(WriteAll(music + wxS("/it's $HOME.mp3"), mp3maker::TaggedFile(1)));
    const wxString bin = tmp.file(wxS("bin")), nobin = tmp.file(wxS("nobin"));
    MakeDir(bin);
    MakeDir(nobin);
    // An executable stub is enough for the PATH search to find an opener.
    ASSERT_TRUE(WriteAll(bin + wxS("/xdg-open"), "#!/bin/sh\n"));
    ASSERT_EQ(0, ::chmod(fio::PathBytes(bin + wxS("/xdg-open")).c_str(), 0755));

    CoreSession session;
    HeadlessProgress ui;
    ProgressUi::Install(&ui);
    FilesCollection& fc = Singleton<FilesCollection>::Instance();
    ASSERT_TRUE(fc.fill(music, false));
    ASSERT_EQ(1, fc.count());
    CurrentFile::Destroy();
    CurrentFile* cf = CurrentFile::Instance();

    Starts starts;
    {
        Path path(bin);
        cf->openWithPlayer(); // no current file
        EXPECT_TRUE(starts.calls.empty());
        cf->set(0, fc.file(0));
    }
    {
        // A relative PATH entry and a folder without an opener give nothing to start.
        Path path(wxS("relative:") + nobin);
        cf->openWithPlayer(); // no opener
        EXPECT_TRUE(starts.calls.empty());
    }
    {
        // The first entry lacks the opener and is passed over. The argv is the opener's full path
        // and the file path as one argument.
        Path path(nobin + wxS(":") + bin);
        cf->openWithPlayer();
        ASSERT_EQ(1u, starts.calls.size());
        EXPECT_EQ((std::vector<wxString>{bin + wxS("/xdg-open"), music + wxS("/it's $HOME.mp3")}), starts.calls[0]);
        EXPECT_TRUE(OpenWithDesktop(wxS("-x.mp3")));
        // A path starting with "-" is passed as "./-x.mp3", so the opener cannot read it as an
        // option.
        EXPECT_EQ(wxS("./-x.mp3"), starts.calls[1][1]);
    }
    {
        // A collection handed over is the one the path comes from.
        const wxString copy = tmp.file(wxS("copy"));
        MakeDir(copy);
        ASSERT_TRUE(WriteAll(copy + wxS("/it's $HOME.mp3"), mp3maker::TaggedFile(1)));
        FilesCollection other(ui);
        ASSERT_TRUE(other.fill(copy, false));
        cf->set(0, other.file(0));
        Path path(bin);
        // The path is taken from the collection passed in, not the singleton's, as `calls[2]`
        // shows.
        cf->openWithPlayer(other);
        ASSERT_EQ(3u, starts.calls.size());
        EXPECT_EQ(copy + wxS("/it's $HOME.mp3"), starts.calls[2][1]);
    }

    ProgressUi::Uninstall(&ui);
}

TEST(TagClipboard, OneUnloadedFileInTheCommonView)
{
    MP3File* clip = TagClipboard::Instance();
    ASSERT_NE(nullptr, clip);
    EXPECT_EQ(clip, TagClipboard::Instance());
    EXPECT_FALSE(clip->isLoaded());
    // The clipboard file answers the common and current views with the same tag.
    EXPECT_EQ(clip->chooseTag(CommonTag), clip->chooseTag(CurrentTag));
    TagClipboard::Destroy();
}
} // namespace

namespace
{
// The real start: the opener gets the path as one argument, untouched by any shell.
TEST(CurrentFile, TheOpenerReceivesThePathAsOneArgument)
{
    TempDir tmp;
    const wxString out = tmp.file(wxS("args"));
    const wxString bin = tmp.file(wxS("bin"));
    MakeDir(bin);
    // The stub writes the argument count and each argument, separated by "|", to a temporary file
    // and then moves it into place, so the reader never sees a partial file.
    ASSERT_TRUE(WriteAll(bin + wxS("/xdg-open"),
                         "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + fio::PathBytes(out) + ".tmp'; /bin/mv '" +
                             fio::PathBytes(out) + ".tmp' '" + fio::PathBytes(out) + "'\n"));
    ASSERT_EQ(0, ::chmod(fio::PathBytes(bin + wxS("/xdg-open")).c_str(), 0755));
    Path path(bin);
    const wxString target = tmp.file(wxS("a b;$(touch x)'\".mp3"));
    ASSERT_TRUE(OpenWithDesktop(target));
    // The opener runs as a separate process, so the test polls until its output appears.
    PollUntil([&] { return !ReadAll(out).empty(); });
    // "1|" shows that the whole target, quotes and "$(...)" included, arrived as one argument.
    EXPECT_EQ("1|" + fio::PathBytes(target) + "|", ReadAll(out));
}
} // namespace

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/display.h>

#include "ChildProcess.h"
#include "TestSupport.h"

namespace
{
// The program with one argument and its settings in a private folder (with no folder
// given: under $HOME/.config, HOME being `home`). It is ended however the test ends, at
// the latest after a few minutes (scaled).
std::unique_ptr<ChildProcess> Start(const std::string& arg, const wxString& configDir, const wxString& home = {})
{
    const std::string config(configDir.utf8_str());
    const std::string homeDir(home.utf8_str());
    return std::make_unique<ChildProcess>(
        [&] {
            if (!config.empty())
                setenv("XDG_CONFIG_HOME", config.c_str(), 1);
            else
                unsetenv("XDG_CONFIG_HOME");
            if (!homeDir.empty())
                setenv("HOME", homeDir.c_str(), 1);
            execl(LV_PROGRAM, LV_PROGRAM, arg.c_str(), static_cast<char*>(nullptr));
            return 127;
        },
        std::chrono::duration_cast<std::chrono::seconds>(ScaledBound(3 * kWaitBound)));
}

// xdotool's search for the window titled exactly `title` of this process (other tests
// may show theirs on the same display), then `then`; given up after the wait bound
// (LV_TEST_TIME_SCALE).
bool Xdotool(const ChildProcess& program, const std::string& searchOptions, const std::string& then = "",
             const std::string& title = "Lumivox")
{
    const long seconds = static_cast<long>(ScaledBound(kWaitBound).count() / 1000);
    const std::string line = "timeout -k 2 " + std::to_string(seconds) + " xdotool search " + searchOptions +
                             " --onlyvisible --all --pid " + std::to_string(program.pid()) + " --name '^" + title +
                             "$' " + then + " >/dev/null 2>&1";
    return std::system(line.c_str()) == 0;
}

// Whether the program's window appears within the wait bound.
bool WindowAppears(const ChildProcess& program)
{
    return Xdotool(program, "--sync");
}
} // namespace

// The window comes without the toolkit's GL driver: the program draws nothing with GL.
// GTK keeps the visuals it chose for GL on the root window; without them a GTK program
// loads the driver to choose them again.
TEST(Program, OpensItsWindowWithAnUnknownOption)
{
    ASSERT_EQ(0, std::system("xprop -root -remove GDK_VISUALS"));
    TempDir config;
    const auto program = Start("--no-such-option", config.path());
    ASSERT_TRUE(program->started());
    ASSERT_TRUE(WindowAppears(*program));
    const std::string maps = ReadAll(wxString::Format(wxS("/proc/%d/maps"), static_cast<int>(program->pid())));
    ASSERT_NE(std::string::npos, maps.find("libgtk-3"));
    for (const char* library : {"libGLX_mesa", "_dri.so"})
        EXPECT_EQ(std::string::npos, maps.find(library)) << library;
}

// Alt+X ends the program normally; the layout is in the settings file, and the
// folder argument went through the folder tree: kept as its folder, not in the history.
TEST(Program, AltXEndsItAndTheLayoutIsWritten)
{
    TempDir config;
    TempDir music;
    const auto program = Start(std::string(music.path().utf8_str()), config.path());
    ASSERT_TRUE(program->started());
    ASSERT_TRUE(WindowAppears(*program));
    // Without a window manager nobody gives the window the focus: xdotool does, and
    // waits until the server reports it there before the key goes.
    ASSERT_TRUE(Xdotool(*program, "", "mousemove --sync --window %1 300 200 windowfocus --sync %1 key alt+x"));
    const std::optional<int> status = program->wait(ScaledBound(kWaitBound));
    ASSERT_TRUE(status) << "Alt+X did not end the program";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(0, WEXITSTATUS(*status));
    const std::string settings = ReadAll(config.path() + wxS("/Lumivox/Lumivox.conf"));
    EXPECT_NE(std::string::npos, settings.find("[Main]")) << settings;
    EXPECT_NE(std::string::npos, settings.find("amPerspective=")) << settings;
    const std::string folder(music.path().utf8_str());
    const size_t at = settings.find("curPath=" + folder + "\n");
    EXPECT_NE(std::string::npos, at) << settings;
    EXPECT_EQ(std::string::npos, settings.find(folder, at + folder.size())) << settings;
}

// A home folder where the settings folder cannot be made (a file stands in its place):
// the window opens, and the program says so in its own message over it, not in the
// toolkit's error window.
TEST(Program, StartsWithAHomeFolderThatCannotBeMade)
{
    TempDir dir;
    const wxString home = dir.file(wxS("home"));
    ASSERT_TRUE(WriteAll(home, "a file"));
    TempDir music;
    const auto program = Start(std::string(music.path().utf8_str()), wxString(), home);
    ASSERT_TRUE(program->started());
    ASSERT_TRUE(WindowAppears(*program)) << "the main window did not open";
    EXPECT_TRUE(Xdotool(*program, "--sync", "", "Settings")) << "no message about the settings";
    SaveScreenshot(CaptureScreen(wxDisplay().GetGeometry()), wxS("program-home-cannot-be-made"));
    EXPECT_FALSE(Xdotool(*program, "", "", ".*Error"));
    EXPECT_EQ("a file", ReadAll(home));
}

// Notes of settings not written are taken only from a folder of the user's own that
// no one else may write: a runtime folder set to one others may write (a login that
// sets it to a shared folder) puts no words of another user over the window at the
// start, nor their MusicBrainz server or certificate file in the settings.
TEST(Program, NoteOfAnotherUserIsNotTaken)
{
    TempDir config, runtime, music;
    ASSERT_EQ(0, ::chmod(fio::PathBytes(runtime.path()).c_str(), 0777));
    MakeDir(config.file(wxS("Lumivox")));
    const wxString settings = config.file(wxS("Lumivox/Lumivox.conf"));
    ASSERT_TRUE(WriteAll(settings, "[Lookup]\ncaFile=\n[Lookup/musicbrainz]\nserver=musicbrainz.org\n"));
    const wxString note = runtime.file(wxS("Lumivox.conf.unwritten"));
    const std::string hostile = fio::PathBytes(settings) +
                                "\nsaid=Words of another user.\n[Written/Lookup]\ncaFile=/tmp/theirs.pem\n"
                                "[Written/Lookup/musicbrainz]\nserver=theirs.example\n";
    ASSERT_TRUE(WriteAll(note, hostile));
    ASSERT_EQ(0, ::chmod(fio::PathBytes(note).c_str(), 0600));
    EnvVar xdg("XDG_RUNTIME_DIR", runtime.path());
    const auto program = Start(std::string(music.path().utf8_str()), config.path());
    ASSERT_TRUE(program->started());
    ASSERT_TRUE(WindowAppears(*program));
    SaveScreenshot(CaptureScreen(wxDisplay().GetGeometry()), wxS("program-note-of-another-user"));
    ASSERT_TRUE(Xdotool(*program, "", "mousemove --sync --window %1 300 200 windowfocus --sync %1 key alt+x"));
    const std::optional<int> status = program->wait(ScaledBound(kWaitBound));
    ASSERT_TRUE(status) << "Alt+X did not end the program (a message over the window?)";
    EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    const std::string written = ReadAll(settings);
    EXPECT_NE(std::string::npos, written.find("server=musicbrainz.org")) << written;
    EXPECT_EQ(std::string::npos, written.find("theirs")) << written;
    EXPECT_EQ(hostile, ReadAll(note));
}

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <signal.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include "TestSupport.h"

namespace
{
// Starts the program with one argument and settings in a private folder.
pid_t Start(const std::string& arg, const wxString& configDir)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        setenv("XDG_CONFIG_HOME", configDir.utf8_str().data(), 1);
        execl(LV_PROGRAM, LV_PROGRAM, arg.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Whether a window titled exactly "Lumivox" appears within the time-out.
bool WindowAppears()
{
    const int rc = std::system("timeout 20 xdotool search --sync --onlyvisible --name '^Lumivox$' >/dev/null 2>&1");
    return rc == 0;
}

void Stop(pid_t pid)
{
    kill(pid, SIGTERM);
    int status = 0;
    waitpid(pid, &status, 0);
}
} // namespace

TEST(Program, OpensItsWindowWithAnUnknownOption)
{
    TempDir config;
    const pid_t pid = Start("--no-such-option", config.path());
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(WindowAppears());
    Stop(pid);
}

// Alt+X ends the program normally; the layout is in the settings file, and the
// folder argument went through the folder tree: kept as its folder, not in the history.
TEST(Program, AltXEndsItAndTheLayoutIsWritten)
{
    TempDir config;
    TempDir music;
    const pid_t pid = Start(std::string(music.path().utf8_str()), config.path());
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WindowAppears());
    // Without a window manager nobody gives the window the focus: xdotool does.
    std::system("xdotool search --onlyvisible --name '^Lumivox$' mousemove --window %1 300 200 windowfocus %1 "
                "sleep 0.5 key alt+x >/dev/null 2>&1");
    int status = -1;
    pid_t done = 0;
    for (int i = 0; i < 200 && done == 0; ++i)
    {
        done = waitpid(pid, &status, WNOHANG);
        if (done == 0)
            usleep(50000);
    }
    if (done == 0)
        Stop(pid);
    ASSERT_EQ(pid, done) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(0, WEXITSTATUS(status));
    const std::string settings = ReadAll(config.path() + wxS("/Lumivox/Lumivox.conf"));
    EXPECT_NE(std::string::npos, settings.find("[Main]")) << settings;
    EXPECT_NE(std::string::npos, settings.find("amPerspective=")) << settings;
    const std::string folder(music.path().utf8_str());
    const size_t at = settings.find("curPath=" + folder + "\n");
    EXPECT_NE(std::string::npos, at) << settings;
    EXPECT_EQ(std::string::npos, settings.find(folder, at + folder.size())) << settings;
}

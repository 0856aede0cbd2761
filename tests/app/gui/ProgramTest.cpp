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

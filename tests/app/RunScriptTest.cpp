#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace
{
struct Result
{
    int status = -1;
    std::string output;
};

// Runs a shell line, collecting stdout and stderr.
Result RunLine(const std::string& line)
{
    Result r;
    FILE* p = popen((line + " 2>&1").c_str(), "r");
    if (!p)
        return r;
    char buf[512];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        r.output.append(buf, n);
    const int rc = pclose(p);
    r.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return r;
}

// Bounded: a refusal that failed would go on to build and start the program.
const std::string kScript = std::string("timeout -k 5 120 bash '") + LV_SOURCE_DIR + "/scripts/run.sh'";
} // namespace

// Both refusals come before anything is installed or built, so they are quick.
TEST(RunScript, RefusesWithoutADisplay)
{
    const Result r = RunLine("env -u DISPLAY -u WAYLAND_DISPLAY " + kScript);
    EXPECT_NE(0, r.status);
    EXPECT_NE(std::string::npos, r.output.find("no display")) << r.output;
}

TEST(RunScript, RefusesAnArgumentThatIsNotAFolder)
{
    const Result missing = RunLine("DISPLAY=:0 " + kScript + " /nonexistent/folder");
    EXPECT_NE(0, missing.status);
    EXPECT_NE(std::string::npos, missing.output.find("is not a folder")) << missing.output;

    const Result file = RunLine("DISPLAY=:0 " + kScript + " '" + LV_SOURCE_DIR + "/scripts/run.sh'");
    EXPECT_NE(0, file.status);
    EXPECT_NE(std::string::npos, file.output.find("is not a folder")) << file.output;
}

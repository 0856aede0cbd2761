/*
 * Walks every regular file under the shell, grid, panels, lookupui and app source folders, except
 * the guard's own header. It collects those whose text contains LongOperation::IsRunning and fails
 * if any are found, so the guard stays the only place that asks.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "shell/CommandGuard.h"

namespace
{
namespace fs = std::filesystem;

// The window layers ask whether a long operation runs through the guard alone, so
// that one place answers it.
TEST(CommandGuard, IsWhereTheWindowLayersAskWhetherALongOperationRuns)
{
    const fs::path source(LV_SOURCE_DIR);
    const fs::path guard = source / "src/shell/CommandGuard.h";
    std::vector<std::string> asking;
    for (const char* layer : {"src/shell", "src/grid", "src/panels", "src/lookupui", "src/app"})
        for (const auto& entry : fs::recursive_directory_iterator(source / layer))
        {
            if (!entry.is_regular_file() || entry.path() == guard)
                continue;
            std::ifstream in(entry.path());
            std::stringstream text;
            text << in.rdbuf();
            if (text.str().find("LongOperation::IsRunning") != std::string::npos)
                asking.push_back(fs::relative(entry.path(), source).string());
        }
    // Google Test builds the streamed message only when the expectation fails, so front() is read
    // only when the list holds an entry.
    EXPECT_TRUE(asking.empty()) << asking.front();
}
} // namespace

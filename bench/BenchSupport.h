#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>

// A new private folder for a benchmark's files under /tmp; empty when none could be made.
inline std::string MakeBenchFolder()
{
    char tmpl[] = "/tmp/lvbench.XXXXXX";
    return ::mkdtemp(tmpl) ? std::string(tmpl) : std::string();
}

// The number of files given as the first argument (at least 1), or `fallback`.
inline int FileCountArg(int argc, char** argv, int fallback)
{
    return argc > 1 ? std::max(1, std::atoi(argv[1])) : fallback;
}

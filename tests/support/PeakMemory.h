#pragma once

#include <cstdint>
#include <fstream>
#include <string>

// The process's peak resident memory (VmHWM) in bytes, -1 where it cannot be read.
inline int64_t PeakBytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stoll(line.substr(6)) * 1024;
    return -1;
}

// Starts the peak again from the memory resident now.
inline void ResetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

#pragma once

#include <chrono>

namespace fio
{

// The waits between tries at what another program holds for a while: pauses of
// 2 ms, doubling up to 50 ms, until `wait` has passed.
class Backoff
{
public:
    explicit Backoff(std::chrono::milliseconds wait);
    // Pauses once; false, without a pause, once the time is over.
    bool pause();

private:
    std::chrono::steady_clock::time_point m_until;
    std::chrono::milliseconds m_pause{2};
};

} // namespace fio

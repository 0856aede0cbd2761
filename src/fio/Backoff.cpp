/*
 * Bounds retries by a deadline set at construction; each pause sleeps, then doubles the next one.
 */
#include "fio/Backoff.h"

#include <algorithm>
#include <thread>

namespace fio
{

Backoff::Backoff(std::chrono::milliseconds wait) : m_until(std::chrono::steady_clock::now() + wait) {}

bool Backoff::pause()
{
    if (std::chrono::steady_clock::now() >= m_until)
        return false;
    std::this_thread::sleep_for(m_pause);
    // The sleeps run 2, 4, 8, 16, 32, 50, 50 ms.
    m_pause = std::min(m_pause * 2, std::chrono::milliseconds(50));
    return true;
}

} // namespace fio

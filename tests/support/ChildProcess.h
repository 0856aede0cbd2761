#pragma once

// Processes a test starts. A child ends however the test ends: it dies with the test's
// process (PR_SET_PDEATHSIG) and at its time limit (scaled by LV_TEST_TIME_SCALE) at the
// latest (alarm(2), kept across exec), so a test killed or stuck never leaves a program
// behind holding CTest's output.
#include <chrono>
#include <functional>
#include <optional>
#include <sys/types.h>

// fork(2) for tests: in the child, the bounds above are set before it returns 0.
// A child that changes its user afterwards loses the first bound (the kernel clears it)
// and keeps the time limit.
pid_t ForkTestChild(std::chrono::seconds limit = std::chrono::seconds(120));

// A child process run by a test: `body` runs in the child (an exec, or work whose
// result is the exit status). The object ends it when it goes: a child still running
// then is asked to end (SIGTERM), killed when it has not after a grace time, and reaped.
class ChildProcess
{
public:
    explicit ChildProcess(const std::function<int()>& body,
                          std::chrono::seconds limit = std::chrono::seconds(120));
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_pid > 0; }
    pid_t pid() const { return m_pid; }

    // Waits at most `bound` for the child to end: its wait status, or nothing while it runs.
    std::optional<int> wait(std::chrono::milliseconds bound);
    // SIGTERM, then SIGKILL when it has not ended within `grace`; its wait status.
    int stop(std::chrono::milliseconds grace = std::chrono::milliseconds(3000));

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
};

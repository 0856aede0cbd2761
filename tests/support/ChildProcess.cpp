/*
 * Forks test children that die with the test process and at a time limit, and wraps one child in
 * an object that runs a body there, polls for its end and reaps it. wait keeps the first wait
 * status it sees in m_status, so later calls return it without calling waitpid again. stop builds
 * on wait, and the destructor calls stop, so a child object never goes out of scope unreaped.
 */
#include "ChildProcess.h"

#include "TestSupport.h"

#include <cerrno>
#include <csignal>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

pid_t ForkTestChild(std::chrono::seconds limit)
{
    const pid_t parent = ::getpid();
    // In the child, the parent-death signal is set first; checking getppid afterwards catches a
    // parent that died before prctl took effect.
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The test may have ended between fork and prctl.
        if (::getppid() != parent)
            ::_exit(126);
        ::alarm(static_cast<unsigned>(ScaledBound(limit).count() / 1000));
    }
    return pid;
}

ChildProcess::ChildProcess(const std::function<int()>& body, std::chrono::seconds limit)
{
    m_pid = ForkTestChild(limit);
    if (m_pid == 0)
    {
        // 127 stays the exit status when body throws.
        int rc = 127;
        try
        {
            rc = body();
        }
        catch (...)
        {
        }
        ::_exit(rc);
    }
}

ChildProcess::~ChildProcess()
{
    stop();
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds bound)
{
    // A cached status is returned at once; with no child (a failed fork) and nothing cached, the
    // result is nullopt.
    if (m_status || m_pid <= 0)
        return m_status;
    const auto until = std::chrono::steady_clock::now() + bound;
    for (;;)
    {
        int status = 0;
        const pid_t done = ::waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid || (done < 0 && errno != EINTR))
        {
            // Any waitpid error other than EINTR ends the polling with a status of -1.
            m_status = done == m_pid ? status : -1;
            return m_status;
        }
        if (std::chrono::steady_clock::now() >= until)
            return std::nullopt;
        // Polls every 20 ms, so a zero bound makes exactly one check.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

int ChildProcess::stop(std::chrono::milliseconds grace)
{
    if (m_pid <= 0)
        return -1;
    if (!wait(std::chrono::milliseconds(0)))
    {
        ::kill(m_pid, SIGTERM);
        if (!wait(grace))
        {
            ::kill(m_pid, SIGKILL);
            int status = 0;
            // After SIGKILL the wait blocks with no bound, retrying only on EINTR.
            while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR)
            {
            }
            m_status = status;
        }
    }
    // Every path through stop leaves m_status set by here, so the dereference holds.
    return *m_status;
}

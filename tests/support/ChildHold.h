#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "TestSupport.h"
#include "fio/FileFaults.h"

// Holds a child process at the n-th checked call of the file layer until the
// test lets it go: the child says "p" on one pipe and waits for a byte on the other.
class Hold
{
public:
    Hold()
    {
        EXPECT_EQ(0, ::pipe(m_paused));
        EXPECT_EQ(0, ::pipe(m_go));
    }
    ~Hold()
    {
        for (int fd : {m_paused[0], m_paused[1], m_go[0], m_go[1]})
            if (fd >= 0)
                ::close(fd);
    }
    // In the child, before the work to hold.
    void holdAt(long n)
    {
        closeEnd(m_paused[0]);
        closeEnd(m_go[1]);
        fio::Faults::runAt(n, [this] {
            char c = 'p';
            if (::write(m_paused[1], &c, 1) == 1)
                while (::read(m_go[0], &c, 1) < 0 && errno == EINTR)
                {
                }
        });
    }
    // In the test, once the child started: whether it is held (else it ended first).
    bool held()
    {
        closeEnd(m_paused[1]);
        closeEnd(m_go[0]);
        char c = 0;
        ssize_t got = -1;
        PollUntil([&] {
            got = ::read(m_paused[0], &c, 1);
            return got >= 0 || errno != EAGAIN;
        });
        return got == 1;
    }
    void release()
    {
        closeEnd(m_go[1]);
    }

private:
    static void closeEnd(int& fd)
    {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
    int m_paused[2] = {-1, -1};
    int m_go[2] = {-1, -1};

public:
    // Reads of the test's end do not block, so that PollUntil bounds the wait.
    void nonBlocking() { ::fcntl(m_paused[0], F_SETFL, O_NONBLOCK); }
};

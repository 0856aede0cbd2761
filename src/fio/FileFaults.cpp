/*
 * Holds the process-wide counters and settings behind Faults, ReadStats and IoStats in plain
 * file-scope variables, with no locking. The file layer calls Faults::hit before each checked
 * call, and hitRead before a read. hit counts the call and, at the counts set by runAt, exitAt or
 * failAt, runs the action, ends the process or fails with the chosen errno. failAt and
 * readsFailFrom restart the count. ReadStats::add also counts one IoStats read.
 */
#include "fio/FileFaults.h"

#include <algorithm>
#include <unistd.h>

#include "fio/File.h"

namespace fio
{

namespace
{
long g_failAt = 0;
long g_readsFailFrom = 0;
int g_readErrno = EIO;
long g_exitAt = 0;
long g_calls = 0;
int g_faultErrno = EIO;
bool g_writesOnly = false;
// Set only by setUnnamedFiles: reset() leaves it, g_readErrno and g_lockWait as they are.
bool g_unnamedFiles = true;
// What Faults::setQuirks asks the file layer to act as.
Faults::Quirks g_quirks;
long g_runAt = 0;
std::function<void()> g_action;
Faults::IoctlCall g_ioctl;
std::chrono::milliseconds g_lockWait{5000};
long long g_readCalls = 0;
long long g_readBytes = 0;
long long g_ioCalls[IoStats::KindCount] = {};
long long g_writesAfterRename = 0;
} // namespace

void ReadStats::reset()
{
    g_readCalls = 0;
    g_readBytes = 0;
}

long long ReadStats::calls() { return g_readCalls; }
long long ReadStats::bytes() { return g_readBytes; }

void ReadStats::add(long long bytesRead)
{
    IoStats::add(IoStats::Read);
    ++g_readCalls;
    // A failed read (-1) counts as a call but adds no bytes.
    if (bytesRead > 0)
        g_readBytes += bytesRead;
}

void IoStats::reset()
{
    std::fill(g_ioCalls, g_ioCalls + KindCount, 0);
    g_writesAfterRename = 0;
}

long long IoStats::calls()
{
    long long n = 0;
    for (long long c : g_ioCalls)
        n += c;
    return n;
}

long long IoStats::calls(Kind kind) { return g_ioCalls[kind]; }

long long IoStats::writesAfterRename() { return g_writesAfterRename; }

void IoStats::add(Kind kind)
{
    ++g_ioCalls[kind];
    // A rename restarts the count, so after write, rename, write, write the answer is 2.
    if (kind == Rename)
        g_writesAfterRename = 0;
    else if (kind == Write)
        ++g_writesAfterRename;
}

void Faults::failAt(long n, int err, Kind kind)
{
    g_failAt = n;
    g_calls = 0;
    g_faultErrno = err;
    g_writesOnly = kind == WritesOnly;
}

void Faults::readsFailFrom(long n, int err)
{
    g_calls = 0;
    g_readsFailFrom = n;
    g_readErrno = err;
}

void Faults::exitAt(long n)
{
    // exitAt and runAt clear every other setting first, quirks included, so nothing else stays
    // armed alongside them.
    reset();
    g_exitAt = n;
}

void Faults::runAt(long n, std::function<void()> action)
{
    reset();
    g_runAt = n;
    g_action = std::move(action);
}

void Faults::setLockWait(std::chrono::milliseconds wait) { g_lockWait = wait; }

std::chrono::milliseconds Faults::lockWait() { return g_lockWait; }

void Faults::reset()
{
    g_runAt = 0;
    g_action = nullptr;
    g_failAt = 0;
    g_readsFailFrom = 0;
    g_exitAt = 0;
    g_calls = 0;
    g_faultErrno = EIO;
    g_writesOnly = false;
    g_quirks = Quirks();
    g_ioctl = nullptr;
}

void Faults::setQuirks(const Quirks& quirks) { g_quirks = quirks; }

const Faults::Quirks& Faults::quirks() { return g_quirks; }

void Faults::setIoctl(IoctlCall call) { g_ioctl = std::move(call); }

const Faults::IoctlCall& Faults::ioctl() { return g_ioctl; }

bool Faults::unnamedFiles() { return g_unnamedFiles; }

long Faults::calls() { return g_calls; }

void Faults::setUnnamedFiles(bool available) { g_unnamedFiles = available; }

bool Faults::hitRead()
{
    if (hit())
        return true;
    // hit() has already counted this read, so with n = 1 the very next read fails. Writes-only
    // mode turns this off.
    if (g_readsFailFrom > 0 && g_calls >= g_readsFailFrom && !g_writesOnly)
    {
        errno = g_readErrno;
        Failed(g_readErrno);
        return true;
    }
    return false;
}

bool Faults::hit(bool isWrite)
{
    // In writes-only mode other calls are not counted, so failAt's n counts writes alone.
    if (g_writesOnly && !isWrite)
        return false;
    ++g_calls;
    // The action runs before the exit and failure checks, so at a count shared with failAt it runs
    // and then the call fails.
    if (g_runAt > 0 && g_calls == g_runAt && g_action)
        g_action();
    if (g_exitAt > 0 && g_calls == g_exitAt)
        ::_exit(0);
    if (g_failAt > 0 && g_calls == g_failAt)
    {
        errno = g_faultErrno;
        Failed(g_faultErrno);
        return true;
    }
    return false;
}

} // namespace fio

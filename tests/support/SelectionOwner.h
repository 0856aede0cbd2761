#pragma once

// Another program's text on an X selection, for a test: a child process
// (ChildProcess.h) that serves it (SelectionServer.h).
#include <cstdint>
#include <memory>
#include <string>

class ChildProcess;
enum class OwnerManner;
struct SelectionServerState;

class SelectionOwner
{
public:
    // `selection` is "CLIPBOARD" or "PRIMARY"; the text is `bytes` copies of `fill`
    // (one-byte UTF-8 characters).
    SelectionOwner(const char* selection, int64_t bytes, char fill);
    // An owner that answers in `manner` (SelectionServer.h).
    SelectionOwner(const char* selection, int64_t bytes, char fill, OwnerManner manner, int dripMs = 0);
    ~SelectionOwner();
    SelectionOwner(const SelectionOwner&) = delete;
    SelectionOwner& operator=(const SelectionOwner&) = delete;

    // Waits until the child owns the selection; false when it did not within the
    // wait bound.
    bool waitOwning() const;
    // Bytes of the text sent to requestors so far.
    int64_t bytesSent() const;
    // Requests for the text answered (with the text or the announcement of its parts).
    int requests() const;
    // Kills the owner at once (SIGKILL), as a program that crashes ends.
    void kill();

private:
    SelectionServerState* m_shared = nullptr;
    std::unique_ptr<ChildProcess> m_child;
};

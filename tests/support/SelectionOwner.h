#pragma once

// Another program's text on an X selection: a child process (ChildProcess.h) that owns
// the selection on a connection of its own and answers requests for its text as X
// programs do (TARGETS, UTF8_STRING, STRING; a text over 256 KB in parts, INCR). The
// text is made in the child, so the test's process holds none of it.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class ChildProcess;

class SelectionOwner
{
public:
    // `selection` is "CLIPBOARD" or "PRIMARY"; the text is `bytes` copies of `fill`
    // (one-byte UTF-8 characters).
    SelectionOwner(const char* selection, int64_t bytes, char fill);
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

private:
    struct Shared
    {
        std::atomic<int> owning;
        std::atomic<int> requests;
        std::atomic<int64_t> sent;
    };
    Shared* m_shared = nullptr;
    std::unique_ptr<ChildProcess> m_child;
};

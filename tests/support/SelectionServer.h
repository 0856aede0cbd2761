#pragma once

// Another program's text on an X selection: ServeSelection, run in a child process,
// owns the selection on a connection of its own and answers requests for its text as
// X programs do (TARGETS, UTF8_STRING, STRING; a text over 256 KB in parts, INCR),
// or as a hostile or broken owner does (OwnerManner). The text is made in the child
// (or sent part by part), so the process that started it holds none of it.
#include <atomic>
#include <cstdint>

// What the server tells the process that started it, in memory both share.
struct SelectionServerState
{
    std::atomic<int> owning{0};      // it owns the selection
    std::atomic<int> requests{0};    // requests for the text answered
    std::atomic<int64_t> sent{0};    // bytes of the text sent
    std::atomic<int64_t> lastSentMs{0}; // when the last bytes went (steady clock, milliseconds)
};
// How the owner answers a request for its text.
enum class OwnerManner
{
    Honest, // the text at once, or in parts of 256 KB with its size announced
    Lies,   // announces a transfer in parts of 100 bytes, then sends all of it in parts of 256 KB
    Drips,  // announces a transfer in parts, then a part of 4 KB every `dripMs`
    Silent, // never answers
    // Answers a request for text with bytes of the type "image/png" (in parts when
    // the text is over 256 KB), as an owner that offers a picture does.
    WrongType,
    // Answers with the text as 32-bit items of the type asked for.
    Format32,
};

// Shared memory for the state, made before the fork.
SelectionServerState* NewSharedSelectionState();
void FreeSharedSelectionState(SelectionServerState* state);

// Owns `selection` ("CLIPBOARD", "PRIMARY") with a text of `bytes` copies of `fill`
// and answers in the given manner until another owner takes it: the exit status.
int ServeSelection(const char* selection, int64_t bytes, char fill, SelectionServerState* state,
                   OwnerManner manner = OwnerManner::Honest, int dripMs = 0);

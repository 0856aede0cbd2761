#pragma once

#include "core/TextClipboard.h"
#include "core/WaitDialogUsing.h"

#include <cstdint>
#include <string>

// The rules of one read of another program's clipboard text, apart from the transfer
// (the X selection protocol in the shell): one deadline for the whole read however the
// owner sends its text, and a budget of characters that the bytes are counted against
// as they come, so that an owner that announces little and sends much, or sends
// without end, is refused as soon as the budget is passed. The characters are counted
// as the text will be decoded (an invalid byte is one character), and the bytes held
// are bounded too: at most 4 a character. A read ends once: with the text, without
// one, too long, unanswered, with its owner gone, or stopped by the user; what comes
// after the end changes nothing.
class ClipboardRead
{
public:
    // The whole read, from the request to the last byte.
    static constexpr int64_t kDeadlineMs = 10000;
    // A read that lasts longer shows its progress, with Stop.
    static constexpr int64_t kQuietMs = 1000;

    enum class End { Going, Text, NoText, TooLong, NoAnswer, OwnerGone, Stopped };

    // `limit`: the characters a text may have. The deadline runs from here.
    explicit ClipboardRead(int64_t limit, ProgressClock clock = SteadyClockMs);

    // The text comes as UTF-8, else as Latin-1 (a byte a character). Before the bytes.
    void setUtf8(bool utf8) { m_utf8 = utf8; }
    bool utf8() const { return m_utf8; }
    // The owner tells that the text has at least `bytes` bytes in all: false, and the
    // read is refused from it, when that many bytes hold more characters than the
    // limit (a UTF-8 character takes at most 4 bytes).
    bool announce(int64_t bytes);
    // The text's next bytes: false once the read has ended, so also when these bytes
    // passed the limit (then the read ends too long, and the bytes are dropped).
    bool take(const char* data, size_t size);
    // The owner sent all of it: the text, or too long when a character cut short at
    // its end passes the limit.
    void finish();
    // The owner has no text, is gone, or the user pressed Stop.
    void noText() { endAs(End::NoText); }
    void ownerGone() { endAs(End::OwnerGone); }
    void stop() { endAs(End::Stopped); }
    // Whether the read is over; a read whose deadline passed ends unanswered.
    bool ended();
    // Milliseconds left until the deadline.
    int64_t msLeft() const;
    // Past the quiet time: the progress is shown.
    bool beyondQuiet() const { return m_clock() - m_started >= kQuietMs; }

    End end() const { return m_end; }
    int64_t bytesRead() const { return int64_t(m_bytes.size()); }
    // What the read gave (once ended): the text decoded, or why there is none.
    ClipboardText result() const;

private:
    void endAs(End end);

    int64_t m_limit;
    ProgressClock m_clock;
    int64_t m_started;
    bool m_utf8 = true;
    int64_t m_characters = 0;
    // The bytes counted so far: a UTF-8 character cut short at the end waits for the
    // next bytes.
    size_t m_counted = 0;
    std::string m_bytes;
    End m_end = End::Going;
};

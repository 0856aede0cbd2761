#include "core/ClipboardRead.h"

#include "core/Utf8Step.h"

#include <algorithm>
#include <limits>
#include <wx/strconv.h>

namespace
{
// The private-use characters that keep the bytes of invalid sequences, as the
// toolkit's lenient UTF-8 conversion maps them.
constexpr char32_t kInvalidByteBase = 0x100000;

// Calls `f` with each character of the bytes from `at`, and moves `at` past them; a
// character cut short at the end stays when `more` bytes may come.
template <class F>
void ForEachUtf8(const std::string& bytes, size_t& at, bool more, F f)
{
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t size = bytes.size();
    while (at < size)
    {
        char32_t c = 0;
        const size_t step = Utf8Step(data + at, size - at, more, c);
        if (step == 0)
            return;
        // A byte that starts no valid character is kept as the toolkit's lenient
        // conversion keeps it, as a private-use character of its own.
        f(c == kNotUtf8 ? kInvalidByteBase + data[at] : c);
        at += step;
    }
}

// The characters of the bytes from `at` (ForEachUtf8).
int64_t CountUtf8(const std::string& bytes, size_t& at, bool more)
{
    int64_t count = 0;
    ForEachUtf8(bytes, at, more, [&count](char32_t) { ++count; });
    return count;
}

// Bytes as text: UTF-8, each byte of an invalid sequence kept as a private-use
// character (U+100000 + the byte), else Latin-1; `characters`: how many they decode
// to, as the read counted them.
wxString Decoded(const std::string& bytes, bool utf8, int64_t characters)
{
    if (!utf8)
        return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    wxString text;
    text.reserve(size_t(characters));
    // Through a small buffer: the text is built once, at its size.
    static_assert(sizeof(wchar_t) == 4, "a character is one wchar_t");
    wchar_t part[4096];
    size_t used = 0;
    size_t at = 0;
    ForEachUtf8(bytes, at, false, [&](char32_t c) {
        part[used++] = wchar_t(c);
        if (used == std::size(part))
        {
            text.append(part, used);
            used = 0;
        }
    });
    text.append(part, used);
    return text;
}
} // namespace

ClipboardRead::ClipboardRead(int64_t limit, ProgressClock clock)
    : m_limit(limit), m_clock(clock ? std::move(clock) : ProgressClock(SteadyClockMs)), m_started(m_clock())
{
}

bool ClipboardRead::announce(int64_t bytes)
{
    if (ended())
        return false;
    const int64_t fewest = m_utf8 ? bytes / 4 + (bytes % 4 != 0) : bytes;
    if (fewest > m_limit)
    {
        endAs(End::TooLong);
        return false;
    }
    // Room for what was announced, within what the limit lets in.
    const int64_t room = std::min(bytes, std::min<int64_t>(m_limit, int64_t(16) << 20));
    if (room > int64_t(m_bytes.capacity()))
        m_bytes.reserve(size_t(room));
    return true;
}

bool ClipboardRead::take(const char* data, size_t size)
{
    if (ended())
        return false;
    // No more bytes than the limit's characters can take, before they are held.
    const int64_t perCharacter = m_utf8 ? 4 : 1;
    const int64_t mostBytes = m_limit > std::numeric_limits<int64_t>::max() / perCharacter
                                  ? std::numeric_limits<int64_t>::max()
                                  : m_limit * perCharacter;
    if (int64_t(size) > mostBytes - int64_t(m_bytes.size()))
    {
        endAs(End::TooLong);
        return false;
    }
    m_bytes.append(data, size);
    m_characters += m_utf8 ? CountUtf8(m_bytes, m_counted, true) : int64_t(size);
    if (m_characters > m_limit)
    {
        endAs(End::TooLong);
        return false;
    }
    return true;
}

void ClipboardRead::finish()
{
    if (m_end != End::Going)
        return;
    if (m_utf8)
        m_characters += CountUtf8(m_bytes, m_counted, false);
    endAs(m_characters > m_limit ? End::TooLong : End::Text);
}

bool ClipboardRead::ended()
{
    if (m_end == End::Going && msLeft() == 0)
        endAs(End::NoAnswer);
    return m_end != End::Going;
}

int64_t ClipboardRead::msLeft() const
{
    return std::max<int64_t>(0, kDeadlineMs - (m_clock() - m_started));
}

void ClipboardRead::endAs(End end)
{
    if (m_end != End::Going)
        return;
    m_end = end;
    if (end != End::Text)
    {
        m_bytes.clear();
        m_bytes.shrink_to_fit();
    }
}

ClipboardText ClipboardRead::result() const
{
    ClipboardText got;
    switch (m_end)
    {
    case End::Text:
        got.text = Decoded(m_bytes, m_utf8, m_characters);
        got.length = int64_t(got.text.length());
        break;
    case End::TooLong:
        // Only that it has more characters than the limit is known.
        got.tooLong = true;
        got.length = m_limit;
        got.atLeast = true;
        break;
    case End::NoAnswer:
    case End::Going:
        got.fault = ClipboardText::Fault::NoAnswer;
        break;
    case End::OwnerGone:
        got.fault = ClipboardText::Fault::OwnerGone;
        break;
    case End::Stopped:
        got.fault = ClipboardText::Fault::Stopped;
        break;
    case End::NoText:
        break;
    }
    return got;
}

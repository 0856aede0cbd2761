#include "core/ClipboardRead.h"

#include <algorithm>
#include <wx/strconv.h>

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
    m_characters += m_utf8 ? Utf8Characters(data, size) : int64_t(size);
    if (m_characters > m_limit)
    {
        endAs(End::TooLong);
        return false;
    }
    m_bytes.append(data, size);
    return true;
}

void ClipboardRead::finish()
{
    endAs(End::Text);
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
        got.text = DecodedClipboardBytes(m_bytes, m_utf8);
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

int64_t Utf8Characters(const char* data, size_t size)
{
    int64_t count = 0;
    for (size_t i = 0; i < size; ++i)
        count += (static_cast<unsigned char>(data[i]) & 0xC0) != 0x80;
    return count;
}

wxString DecodedClipboardBytes(const std::string& bytes, bool utf8)
{
    if (!utf8)
        return wxString(bytes.data(), wxConvISO8859_1, bytes.size());
    wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    if (text.empty() && !bytes.empty())
        text = wxString(bytes.data(), wxMBConvUTF8(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA), bytes.size());
    return text;
}

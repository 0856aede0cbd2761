/*
 * ASCII-only readers for CDDB replies. Lines walks the non-blank lines of its own copy of a reply.
 * StatusCode and IsComplete check a reply's head and end. ParseMatch splits a match line into
 * views and checks them with IsCategory and IsDiscId.
 */
#include "lookup/CddbText.h"

#include <algorithm>
#include <limits>

namespace Cddb
{

namespace
{

bool IsDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}

bool IsHexDigit(wchar_t c)
{
    return IsDigit(c) || (c >= L'a' && c <= L'f') || (c >= L'A' && c <= L'F');
}

bool IsAlnum(wchar_t c)
{
    return IsDigit(c) || (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z');
}

const std::wstring_view Separator = L" / ";

} // namespace

Lines::Lines(const wxString& text) : m_text(text.ToStdWstring()) {}

bool Lines::next(std::wstring_view& line)
{
    // Skipping CR and LF from the current position makes CRLF pairs and blank lines vanish.
    const size_t begin = m_text.find_first_not_of(L"\r\n", m_pos);
    if (begin == std::wstring::npos)
    {
        m_pos = m_text.size();
        return false;
    }
    size_t end = m_text.find_first_of(L"\r\n", begin);
    if (end == std::wstring::npos)
        end = m_text.size();
    line = std::wstring_view(m_text).substr(begin, end - begin);
    // m_pos stops at the line break, which the next call skips.
    m_pos = end;
    return true;
}

int StatusCode(const wxString& reply)
{
    if (reply.length() < 3)
        return -1;
    int code = 0;
    for (size_t i = 0; i < 3; ++i)
    {
        const wchar_t c = static_cast<wchar_t>(reply[i].GetValue());
        if (!IsDigit(c))
            return -1;
        code = code * 10 + (c - L'0');
    }
    return code;
}

bool IsComplete(const wxString& reply)
{
    const int status = StatusCode(reply);
    if (status == 210 || status == 211)
    {
        Lines lines(reply);
        std::wstring_view line;
        // The first line is the status line; skipping it keeps a "." there from counting as the
        // end.
        lines.next(line);
        while (lines.next(line))
            if (line == L".")
                return true;
        return false;
    }
    // For any other status, including -1, the reply is whole once its last character is a line
    // break.
    return !reply.empty() && (reply.Last() == wxS('\n') || reply.Last() == wxS('\r'));
}

bool SplitTitle(std::wstring_view value, std::wstring_view& first, std::wstring_view& second)
{
    // rfind splits at the last separator: "a / b / c" gives "a / b" and "c".
    const size_t at = value.rfind(Separator);
    if (at == std::wstring_view::npos)
        return false;
    first = value.substr(0, at);
    second = value.substr(at + Separator.size());
    return true;
}

bool IsCategory(std::wstring_view text)
{
    return !text.empty() && std::all_of(text.begin(), text.end(), IsAlnum);
}

bool IsDiscId(std::wstring_view text)
{
    return text.size() >= 2 && text.size() <= 8 && std::all_of(text.begin(), text.end(), IsHexDigit);
}

size_t DigitRun(std::wstring_view text)
{
    size_t n = 0;
    while (n < text.size() && IsDigit(text[n]))
        ++n;
    return n;
}

int64_t Number(std::wstring_view digits)
{
    if (digits.empty())
        return -1;
    const int64_t limit = std::numeric_limits<int32_t>::max();
    int64_t v = 0;
    for (wchar_t c : digits)
    {
        if (!IsDigit(c))
            return -1;
        v = v * 10 + (c - L'0');
        // The check after each digit keeps v below ten times the limit, so the int64 never
        // overflows.
        if (v > limit)
            return -1;
    }
    return v;
}

bool ParseMatch(std::wstring_view text, Match& match)
{
    // find returns npos when there is no space, and npos + 1 wraps to 0.
    const size_t idAt = text.find(L' ') + 1;
    if (idAt == 0)
        return false;
    const size_t titleAt = text.find(L' ', idAt) + 1;
    if (titleAt == 0)
        return false;
    Match m;
    m.category = text.substr(0, idAt - 1);
    m.discId = text.substr(idAt, titleAt - idAt - 1);
    // "rock a1b2c3d4 X / Y" gives category "rock", disc identifier "a1b2c3d4", artist "X" and
    // title "Y".
    const std::wstring_view title = text.substr(titleAt);
    if (!SplitTitle(title, m.artist, m.title))
        m.artist = m.title = title;
    if (!IsCategory(m.category) || !IsDiscId(m.discId) || m.artist.empty() || m.title.empty())
        return false;
    // `match` is written only when every check passed.
    match = m;
    return true;
}

wxString ToWx(std::wstring_view text)
{
    return wxString(text.data(), text.size());
}

} // namespace Cddb

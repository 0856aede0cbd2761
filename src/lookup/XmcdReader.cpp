#include "lookup/XmcdReader.h"

#include <string>

#include "lookup/ResponseList.h"

namespace
{

bool IsBlank(wchar_t c)
{
    return c == L' ' || c == L'\t';
}

// "#", blanks, then the rest of the line: false when the blanks are missing.
bool CommentText(std::wstring_view line, std::wstring_view& rest)
{
    if (line.size() < 2 || line[0] != L'#' || !IsBlank(line[1]))
        return false;
    size_t i = 1;
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    rest = line.substr(i);
    return true;
}

// "#<blanks><digits><blanks>": the digits of a frame offset line.
bool OffsetLine(std::wstring_view line, std::wstring_view& digits)
{
    std::wstring_view rest;
    if (!CommentText(line, rest))
        return false;
    const size_t n = Cddb::DigitRun(rest);
    if (n == 0)
        return false;
    for (size_t i = n; i < rest.size(); ++i)
        if (!IsBlank(rest[i]))
            return false;
    digits = rest.substr(0, n);
    return true;
}

// "#<blanks>Disc length: <digits>...": the digits.
bool DiscLengthLine(std::wstring_view line, std::wstring_view& digits)
{
    static constexpr std::wstring_view Label = L"Disc length: ";
    std::wstring_view rest;
    if (!CommentText(line, rest) || rest.substr(0, Label.size()) != Label)
        return false;
    rest.remove_prefix(Label.size());
    const size_t n = Cddb::DigitRun(rest);
    digits = rest.substr(0, n);
    return n > 0;
}

} // namespace

XmcdReader::XmcdReader(const wxString& reply) : m_lines(reply)
{
    std::wstring_view status;
    if (m_lines.next(status))
        readHeader();
}

void XmcdReader::readHeader()
{
    bool inOffsets = false;
    std::wstring_view line;
    while (m_lines.next(line))
    {
        if (line[0] != L'#')
        {
            m_pending = line;
            m_hasPending = true;
            return;
        }
        std::wstring_view digits;
        if (inOffsets)
        {
            if (OffsetLine(line, digits))
            {
                m_frameOffsets.push_back(Cddb::ToWx(digits));
                continue;
            }
            inOffsets = false;
        }
        if (line.find(L"Track frame offsets:") != std::wstring_view::npos)
            inOffsets = true;
        else if (line.find(L"Disc length:") != std::wstring_view::npos && DiscLengthLine(line, digits))
            m_discLength = Cddb::ToWx(digits);
    }
}

bool XmcdReader::next()
{
    m_key.clear();
    m_index = -1;
    m_value.clear();
    m_first.clear();
    m_second.clear();
    m_split = false;
    if (!m_hasPending)
        return false;
    m_hasPending = false;
    const size_t eq = m_pending.find(L'=');
    if (eq == std::wstring_view::npos || eq == 0)
        return false;
    const std::wstring_view rawKey = m_pending.substr(0, eq);
    // A long value continues on further lines of the same key: appended as they come.
    std::wstring raw(m_pending.substr(eq + 1));
    std::wstring_view line;
    while (m_lines.next(line))
    {
        if (line.size() > eq && line[eq] == L'=' && line.substr(0, eq) == rawKey)
            raw.append(line.substr(eq + 1));
        else
        {
            m_pending = line;
            m_hasPending = true;
            break;
        }
    }

    // A key ending in digits, with no digit before them, carries an index.
    const size_t digitsAt = rawKey.find_first_of(L"0123456789");
    if (digitsAt != std::wstring_view::npos && Cddb::DigitRun(rawKey.substr(digitsAt)) == rawKey.size() - digitsAt)
    {
        m_key = Cddb::ToWx(rawKey.substr(0, digitsAt));
        m_index = static_cast<int>(Cddb::Number(rawKey.substr(digitsAt)));
    }
    else
        m_key = Cddb::ToWx(rawKey);

    m_value = Unescape(raw);
    const std::wstring value = m_value.ToStdWstring();
    std::wstring_view first;
    std::wstring_view second;
    m_split = Cddb::SplitTitle(value, first, second);
    if (m_split)
    {
        m_first = Cddb::ToWx(first);
        m_second = Cddb::ToWx(second);
    }
    else
        m_first = m_value;
    return true;
}

wxString XmcdReader::Unescape(std::wstring_view raw)
{
    // One pass from the left, so "\\n" is a backslash and an "n", never a space. A tag
    // field is one line: an escaped line break, and a tab or a NUL, escaped or not,
    // become a space.
    std::wstring out;
    out.reserve(raw.size());
    for (size_t i = 0; i < raw.size(); ++i)
    {
        const wchar_t c = raw[i];
        if (c == L'\\' && i + 1 < raw.size())
        {
            const wchar_t e = raw[i + 1];
            if (e == L'\\' || e == L't' || e == L'n')
            {
                out += e == L'\\' ? L'\\' : L' ';
                ++i;
                continue;
            }
        }
        out += BecomesSpace(c, true) ? L' ' : c;
    }
    return wxString(out);
}

/*
 * Converts between bytes and text one byte per character (ISO-8859-1), and reads and writes
 * decimal integers with ASCII digits only, so that neither step depends on the locale.
 */
#include "tag/Text8bit.h"

wxString Latin1ToString(const char* bytes, size_t n)
{
    wxString s;
    s.reserve(n);
    for (size_t i = 0; i < n; ++i)
        s += wxUniChar(static_cast<unsigned int>(static_cast<unsigned char>(bytes[i])));
    return s;
}

bool StringToLatin1(const wxString& text, std::string& out)
{
    out.clear();
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        const wxUint32 c = static_cast<wxUint32>((*it).GetValue());
        // A character above U+00FF has no single byte; the output is cleared so that a failure
        // never leaves part of the text behind.
        if (c > 0xFF)
        {
            out.clear();
            return false;
        }
        out += static_cast<char>(c);
    }
    return true;
}

bool ParseInt64(const wxString& text, long long& out)
{
    size_t i = 0;
    const size_t n = text.length();
    bool neg = false;
    if (i < n && (text[i] == '+' || text[i] == '-'))
    {
        neg = text[i] == '-';
        ++i;
    }
    if (i == n)
        return false;
    unsigned long long v = 0;
    for (; i < n; ++i)
    {
        const wxUniChar c = text[i];
        if (c < '0' || c > '9')
            return false;
        const unsigned d = static_cast<unsigned>(c.GetValue() - '0');
        // Refuses a digit before v * 10 + d would pass 9223372036854775807: at v =
        // 922337203685477580 the digit 8 meets the bound 922337203685477579 and fails, while 7
        // meets 922337203685477580 and passes.
        if (v > (9223372036854775807ULL - d) / 10)
            return false;
        v = v * 10 + d;
    }
    out = neg ? -static_cast<long long>(v) : static_cast<long long>(v);
    return true;
}

wxString FormatInt(long long v)
{
    // Written backwards into a small buffer: one allocation at most.
    wchar_t buf[24];
    size_t at = sizeof buf / sizeof buf[0];
    // The magnitude is taken in unsigned arithmetic, where 0 - u wraps to the absolute value, so
    // the most negative long long is never negated as a signed number.
    unsigned long long u = v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    do
    {
        buf[--at] = static_cast<wchar_t>(L'0' + u % 10);
        u /= 10;
    } while (u > 0);
    if (v < 0)
        buf[--at] = L'-';
    return wxString(buf + at, sizeof buf / sizeof buf[0] - at);
}

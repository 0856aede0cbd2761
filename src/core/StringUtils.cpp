/*
 * Case mapping, whole-word tests, find-and-replace, locale-free number and time formatting, and
 * Base64 conversion of text. Case changes map one character at a time, so a string keeps its
 * length and an index into a lowered copy still points at the same character in the original.
 * TextReplacer lowers its search text once, collects every non-overlapping match in the unchanged
 * value, and then builds the result from those positions. Two-decimal numbers come from
 * std::to_chars, so the process locale never changes the decimal point.
 */
#include "core/StringUtils.h"

#include <charconv>
#include <clocale>
#include <cwctype>
#include <locale.h>
#include <wctype.h>
#include <string>
#include <wx/base64.h>
#include <wx/debug.h>

#include "tag/Text8bit.h"

namespace
{
// Full Unicode case tables, whatever the process locale is.
locale_t UnicodeCtype()
{
    // newlocale runs once, on the first call; when the C.UTF-8 locale cannot be made it gives
    // null, and MapChar then keeps the process-locale result.
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return loc;
}

// The process locale is tried first, and the full Unicode tables only when it left a non-ASCII
// character unchanged; under the "C" locale towupper leaves 'é' as it is, and towupper_l with
// C.UTF-8 gives 'É'.
template <typename Map, typename MapL>
wxUniChar MapChar(wxUniChar c, Map map, MapL mapL)
{
    const wint_t w = static_cast<wint_t>(c.GetValue());
    wint_t r = map(w);
    if (r == w && w >= 0x80)
    {
        if (locale_t loc = UnicodeCtype())
            r = mapL(w, loc);
    }
    return wxUniChar(static_cast<wxUint32>(r));
}

// Characters after which CapitalizeWords uppercases the next character; these characters
// themselves are kept unchanged.
bool IsWordStart(wxUniChar c)
{
    switch (c.GetValue())
    {
    case ' ': case '_': case '-': case '"': case '(': case '[': case '{':
        return true;
    default:
        return false;
    }
}

// A match counts as a whole word when it is bounded by these characters or by the ends of the
// string.
bool IsWordDelimiter(wxUniChar c)
{
    switch (c.GetValue())
    {
    case ' ': case '_': case '-': case ',': case ';': case ':': case '"': case '\'': case '!':
    case '%': case '?': case '(': case ')': case '+': case '=': case '<': case '>': case '.':
        return true;
    default:
        return false;
    }
}

// Whole-word test on checked arguments: start + len <= value.length().
bool IsWordAt(size_t len, size_t start, const wxString& value)
{
    // For "rock" at 5 in "hard-rock.", value[4] is '-' and value[9] is '.', so it is a whole word.
    const bool left = start == 0 || IsWordDelimiter(value[start - 1]);
    const size_t end = start + len;
    const bool right = end >= value.length() || IsWordDelimiter(value[end]);
    return left && right;
}

// "%02d" without the C library's locale.
wxString TwoDigits(int64_t v)
{
    wxString s = FormatInt(v);
    // Only 0 to 9 are padded: 7 gives "07", while negative values and values of 10 or more keep
    // FormatInt's output.
    if (v >= 0 && v < 10)
        s.Prepend(wxS("0"));
    return s;
}

// "%.2f" without the C library's locale.
wxString FixedTwo(double x)
{
    char buf[64];
    // When the fixed-format text does not fit in the 64-char buffer, to_chars reports an error and
    // the result is empty.
    const auto res = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::fixed, 2);
    if (res.ec != std::errc())
        return wxString();
    return wxString::FromAscii(buf, static_cast<size_t>(res.ptr - buf));
}

const wxString Mp3Ext = wxS(".mp3");

bool HasMp3Extension(const wxString& text)
{
    // The comparison ignores case, so "Song.MP3" has the extension.
    return text.length() >= 4 && LowerCase(text.Right(4)) == Mp3Ext;
}
} // namespace

wxUniChar UpperChar(wxUniChar c)
{
    return MapChar(c, [](wint_t w) { return towupper(w); }, [](wint_t w, locale_t l) { return towupper_l(w, l); });
}

wxUniChar LowerChar(wxUniChar c)
{
    return MapChar(c, [](wint_t w) { return towlower(w); }, [](wint_t w, locale_t l) { return towlower_l(w, l); });
}

wxString UpperCase(const wxString& text)
{
    wxString out(text);
    for (auto it = out.begin(); it != out.end(); ++it)
        *it = UpperChar(*it);
    return out;
}

wxString LowerCase(const wxString& text)
{
    wxString out(text);
    for (auto it = out.begin(); it != out.end(); ++it)
        *it = LowerChar(*it);
    return out;
}

wxString ChangeCase(const wxString& text, int mode)
{
    switch (mode)
    {
    case CaseUpper:
        return UpperCase(text);
    case CaseLower:
        return LowerCase(text);
    case CaseWords:
        return CapitalizeWords(text);
    case CaseFirst:
        return CapitalizeFirst(text);
    default:
        return text;
    }
}

wxString CapitalizeWords(const wxString& text)
{
    wxString out(text);
    // "hello WORLD-foo" becomes "Hello World-Foo"; an apostrophe does not start a word, so "don't"
    // becomes "Don't".
    bool wordStart = true;
    for (auto it = out.begin(); it != out.end(); ++it)
    {
        const wxUniChar c = *it;
        if (IsWordStart(c))
        {
            wordStart = true;
        }
        else if (wordStart)
        {
            *it = UpperChar(c);
            wordStart = false;
        }
        else
        {
            *it = LowerChar(c);
        }
    }
    return out;
}

wxString CapitalizeFirst(const wxString& text)
{
    wxString out(text);
    auto it = out.begin();
    // Leading space, '_' and '-' are skipped and every later character is lowered, so "__aBC"
    // gives "__Abc".
    while (it != out.end() && (*it == ' ' || *it == '_' || *it == '-'))
        ++it;
    if (it == out.end())
        return out;
    *it = UpperChar(*it);
    for (++it; it != out.end(); ++it)
        *it = LowerChar(*it);
    return out;
}

wxString TruncateFileName(const wxString& name, int maximum)
{
    // With "abcdefgh.mp3" and maximum 8, keep is 4 and the result is "abcd.mp3"; the extension is
    // always re-added in lower case, and with a maximum under 4 only ".mp3" is left.
    const bool hasExt = HasMp3Extension(name);
    wxString base = hasExt ? name.Left(name.length() - 4) : name;
    int64_t keep = static_cast<int64_t>(maximum) - (hasExt ? 4 : 0);
    if (keep < 0)
        keep = 0;
    if (base.length() > static_cast<size_t>(keep))
        base.Truncate(static_cast<size_t>(keep));
    if (hasExt)
        base += Mp3Ext;
    return base;
}

wxString StripMp3Extension(const wxString& text)
{
    return HasMp3Extension(text) ? text.Left(text.length() - 4) : text;
}

bool IsWord(const wxString& str, int start, const wxString& value)
{
    // An empty search text or value, a start of -1, or an occurrence that runs past the value
    // fails the check and returns false.
    wxCHECK(str.size(), false);
    wxCHECK(value.size(), false);
    wxCHECK(start != (-1), false);
    wxCHECK_MSG(start >= 0 && static_cast<size_t>(start) + str.length() <= value.length(), false,
                wxS("occurrence outside the value"));
    return IsWordAt(str.length(), static_cast<size_t>(start), value);
}

bool ReplaceValue(const wxString& str, const wxString& replacement, wxString& value, bool wholeWord, bool matchCase)
{
    wxCHECK(str.size(), false);
    wxCHECK(value.size(), false);
    return TextReplacer(str, replacement, wholeWord, matchCase).replace(value);
}

TextReplacer::TextReplacer(const wxString& find, const wxString& replacement, bool wholeWord, bool matchCase)
    : m_find(matchCase ? find : LowerCase(find)), m_replacement(replacement), m_wholeWord(wholeWord),
      m_matchCase(matchCase)
{
}

std::vector<size_t> TextReplacer::matches(const wxString& value) const
{
    std::vector<size_t> found;
    const size_t len = m_find.length();
    if (len == 0 || len > value.length())
        return found;
    // A copy of the value as it was is searched, so a replacement is never searched again.
    const wxString lowered = m_matchCase ? wxString() : LowerCase(value);
    const wxString& searched = m_matchCase ? value : lowered;
    // Each search resumes after the whole match, so matches never overlap: "aa" in "aaa" is found
    // only at 0.
    for (size_t pos = 0; (pos = searched.find(m_find, pos)) != wxString::npos; pos += len)
        if (!m_wholeWord || IsWordAt(len, pos, searched))
            found.push_back(pos);
    return found;
}

int64_t TextReplacer::replacedLength(const wxString& value) const
{
    // The value is length 10 with two matches, find length 3 and replacement length 5, so the new
    // length is 14; -1 means no match.
    const std::vector<size_t> found = matches(value);
    if (found.empty())
        return -1;
    return int64_t(value.length()) +
           int64_t(found.size()) * (int64_t(m_replacement.length()) - int64_t(m_find.length()));
}

bool TextReplacer::replace(wxString& value) const
{
    const std::vector<size_t> found = matches(value);
    if (found.empty())
        return false;
    wxString out;
    out.reserve(size_t(int64_t(value.length()) +
                       int64_t(found.size()) * (int64_t(m_replacement.length()) - int64_t(m_find.length()))));
    size_t from = 0;
    // Gaps are copied from the original value, so replaced text keeps its case even when the match
    // ignored case.
    for (size_t pos : found)
    {
        out.append(value, from, pos - from);
        out += m_replacement;
        from = pos + m_find.length();
    }
    out.append(value, from, wxString::npos);
    value.swap(out);
    return true;
}

bool CmpValue(const wxString& value, const wxString& str, bool wholeWord)
{
    wxCHECK(str.size(), false);
    wxCHECK(value.size(), false);

    size_t pos = 0;
    // The search is always case-sensitive; it returns at the first whole-word occurrence, and
    // otherwise steps past each occurrence it rejects.
    while ((pos = value.find(str, pos)) != wxString::npos)
    {
        if (!wholeWord || IsWordAt(str.length(), pos, value))
            return true;
        pos += str.length();
    }
    return false;
}

wxString FormatSizeKb(int64_t kilobytes)
{
    // 5 KB gives "5 Kb", 2048 gives "2.00 Mb", and 1048576 (1024 MB, over 1000) gives "1.00 Gb".
    const double mb = static_cast<double>(kilobytes) / 1024.0;
    if (mb < 0.01)
        return FormatInt(kilobytes) + wxS(" Kb");
    if (mb > 1000.0)
        return FixedTwo(mb / 1024.0) + wxS(" Gb");
    return FixedTwo(mb) + wxS(" Mb");
}

wxString FormatSeconds(int64_t seconds)
{
    // Hours are dropped: 3725 s gives "02:05".
    return TwoDigits((seconds % 3600) / 60) + wxS(":") + TwoDigits(seconds % 60);
}

wxString FormatMilliseconds(int64_t milliseconds)
{
    // Milliseconds are truncated to whole seconds, so 1999 gives "00:01".
    return FormatSeconds(milliseconds / 1000);
}

wxString Base64EncodeString(const wxString& text)
{
    std::string bytes;
    // The text is encoded as Latin-1 bytes; empty text, or text that StringToLatin1 cannot
    // convert, gives an empty result.
    if (!StringToLatin1(text, bytes) || bytes.empty())
        return wxString();
    return wxBase64Encode(bytes.data(), bytes.size());
}

wxString Base64DecodeString(const wxString& text)
{
    std::string ascii;
    ascii.reserve(text.length());
    for (wxUniChar c : text)
    {
        // Any non-ASCII character makes the whole input invalid, and the result is empty.
        if (!c.IsAscii())
            return wxString();
        ascii += static_cast<char>(c.GetValue());
    }
    if (ascii.empty())
        return wxString();
    const wxMemoryBuffer buf = wxBase64Decode(ascii.data(), ascii.size(), wxBase64DecodeMode_Strict);
    // The decoded bytes are read as Latin-1, and one trailing NUL byte is dropped.
    wxString out = Latin1ToString(static_cast<const char*>(buf.GetData()), buf.GetDataLen());
    if (!out.empty() && out.Last() == wxUniChar(0))
        out.RemoveLast();
    return out;
}

size_t SpacesForBreaks(wxString& text, bool oneLine)
{
    // Read through the characters as stored; written to only where one is replaced.
    size_t count = 0;
    const size_t length = text.length();
    const wchar_t* const chars = text.wc_str();
    // Each character for which BecomesSpace holds is replaced by a single space, so the length
    // never changes; the count of replacements is returned.
    for (size_t at = 0; at < length; ++at)
        if (BecomesSpace(chars[at], oneLine))
        {
            text[at] = wxUniChar(' ');
            ++count;
        }
    return count;
}

/*
 * Builds converters from encoding-menu names, mapping a few names to the spelling the system's
 * converters use. It converts between text and byte strings that hold one character per byte, all
 * or nothing: decoding fails on any byte that does not convert, and an encoding counts only when
 * it decodes back to the very same text.
 */
#include "tag/CharsetConv.h"

#include <string>
#include <vector>

#include "tag/CurrentEncoding.h"
#include "tag/Text8bit.h"

namespace
{
// Menu names that the system's converters know under another name.
struct CharsetAlias
{
    const char* name;
    const char* systemName;
};

const CharsetAlias kAliases[] = {
    {"MacRoman", "MACINTOSH"},
    {"MacCentralEurRoman", "MAC-CENTRALEUROPE"},
    {"MacIcelandic", "MAC-IS"},
};

wxString SystemName(const wxString& name)
{
    // Names compare without regard to case, so "macroman" finds the same alias.
    for (const CharsetAlias& alias : kAliases)
        if (name.IsSameAs(wxString::FromAscii(alias.name), false))
            return wxString::FromAscii(alias.systemName);
    return name;
}
} // namespace

std::unique_ptr<wxMBConv> MakeCharsetConv(const wxString& name)
{
    if (name.empty())
        return nullptr;
    auto conv = std::make_unique<wxCSConv>(SystemName(name));
    if (!conv->IsOk())
        return nullptr;
    return conv;
}

bool DecodeBytesStrict(const wxMBConv& conv, const wxString& bytes, wxString& text)
{
    text.clear();
    std::string in;
    if (!StringToLatin1(bytes, in))
        return false;
    if (in.empty())
        return true;
    // The first call only sizes the output; the second fills a buffer one longer.
    const size_t n = conv.ToWChar(nullptr, 0, in.data(), in.size());
    if (n == wxCONV_FAILED)
        return false;
    std::vector<wchar_t> buf(n + 1);
    const size_t m = conv.ToWChar(buf.data(), buf.size(), in.data(), in.size());
    if (m == wxCONV_FAILED || m > buf.size())
        return false;
    text = wxString(buf.data(), m);
    // A non-empty byte string never reads as nothing.
    return !text.empty();
}

bool EncodeTextExact(const wxMBConv& conv, const wxString& text, wxString& bytes)
{
    wxString back;
    // The round trip catches characters that the converter would write as a substitute byte.
    if (EncodeTextStrict(conv, text, bytes) && DecodeBytesStrict(conv, bytes, back) && back == text)
        return true;
    bytes.clear();
    return false;
}

/*
 * Turns the history entries and the path box's text into the two settings texts and back, and
 * reads and writes them through ConfigEx under the two keys. Encode and Decode are inverse:
 * entries {"/a", "/bc"} with box text "x" give dirs "/a/bcx" and lens "2,3,1", and decoding those
 * gives "/a", "/bc", "x" again.
 */
#include "core/FolderHistory.h"

#include "core/ConfigEx.h"

#include <cstdint>

const wxChar* const FolderHistory::kDirsKey = wxS("/Folders/history/dirs");
const wxChar* const FolderHistory::kLensKey = wxS("/Folders/history/lens");

namespace
{
// The whole text as an unsigned decimal number (ASCII digits, no sign) that fits
// in 64 bits.
bool ParseLength(const wxString& text, uint64_t& out)
{
    // An empty token, such as the one after a trailing comma in "2,", is refused, so the whole
    // Decode fails.
    if (text.empty())
        return false;
    uint64_t v = 0;
    for (const wxUniChar c : text)
    {
        if (c < '0' || c > '9')
            return false;
        const unsigned d = static_cast<unsigned>(c.GetValue() - '0');
        // Refuses a digit before it overflows: v * 10 + d fits in 64 bits exactly when v is at
        // most (UINT64_MAX - d) / 10.
        if (v > (UINT64_MAX - d) / 10)
            return false;
        v = v * 10 + d;
    }
    out = v;
    return true;
}

wxString Decimal(size_t n)
{
    return wxString::FromAscii(std::to_string(n).c_str());
}
} // namespace

FolderHistory::Stored FolderHistory::Encode(const std::vector<wxString>& entries, const wxString& boxText)
{
    Stored out;
    for (const wxString& entry : entries)
    {
        out.dirs += entry;
        // Each length counts wxString characters, the same unit Decode gives to substr.
        out.lens += Decimal(entry.length()) + wxS(",");
    }
    out.dirs += boxText;
    out.lens += Decimal(boxText.length());
    return out;
}

std::optional<std::vector<wxString>> FolderHistory::Decode(const wxString& dirs, const wxString& lens)
{
    std::vector<uint64_t> lengths;
    size_t start = 0;
    // At most kMaxPieces lengths are read; tokens after the sixteenth are ignored rather than
    // refused.
    while (lengths.size() < kMaxPieces)
    {
        const size_t comma = lens.find(wxUniChar(','), start);
        const wxString token = lens.substr(start, comma == wxString::npos ? wxString::npos : comma - start);
        uint64_t n = 0;
        if (!ParseLength(token, n))
            return std::nullopt;
        lengths.push_back(n);
        if (comma == wxString::npos)
            break;
        start = comma + 1;
    }

    std::vector<wxString> pieces;
    size_t pos = 0;
    // Text of dirs past the sum of the lengths is not checked and is dropped.
    for (const uint64_t n : lengths)
    {
        // Compared with what is left, never added to the position first.
        if (n > dirs.length() - pos)
            return std::nullopt;
        pieces.push_back(dirs.substr(pos, static_cast<size_t>(n)));
        pos += static_cast<size_t>(n);
    }
    return pieces;
}

void FolderHistory::Write(ConfigEx& cfg, const std::vector<wxString>& entries, const wxString& boxText)
{
    const Stored stored = Encode(entries, boxText);
    cfg.writeString(kDirsKey, stored.dirs);
    cfg.writeString(kLensKey, stored.lens);
}

std::optional<std::vector<wxString>> FolderHistory::Read(const ConfigEx& cfg)
{
    wxString dirs, lens;
    if (!cfg.readString(kDirsKey, dirs) || !cfg.readString(kLensKey, lens))
        return std::nullopt;
    return Decode(dirs, lens);
}

/*
 * Builds playlist text in memory and writes it out. add encodes one entry into m_entry through
 * append, which uses UTF-16LE for PLA and UTF-8 otherwise, and keepEntry moves the entry into a
 * list of fixed-capacity blocks. header and footer are derived from the type and the count only
 * when bytes or writeTo runs. The static helpers map type names to Type by their position in
 * kTypeNames.
 */
#include "core/PlaylistWriter.h"

#include "fio/FileIO.h"

#include <algorithm>

namespace
{
bool IsControl(wxUint32 c)
{
    // Covers the C0 controls, DEL, the C1 controls, and the Unicode line and paragraph separators.
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029;
}

void AppendUtf16Le(std::string& out, const wxString& text)
{
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        wxUint32 c = (*it).GetValue();
        auto unit = [&out](wxUint32 u) {
            out += static_cast<char>(u & 0xFF);
            out += static_cast<char>((u >> 8) & 0xFF);
        };
        // A character outside the basic plane becomes a surrogate pair; U+1F600 gives 0xD83D then
        // 0xDE00, each written low byte first.
        if (c >= 0x10000)
        {
            c -= 0x10000;
            unit(0xD800 + (c >> 10));
            unit(0xDC00 + (c & 0x3FF));
        }
        else
            unit(c);
    }
}

std::string Utf8(const wxString& text)
{
    const wxScopedCharBuffer b = text.utf8_str();
    return std::string(b.data(), b.length());
}

const wxChar* const kTypeNames[] = {wxS("m3u"), wxS("m3u8"), wxS("pls"), wxS("pla")};
} // namespace

wxString PlaylistTitleText(const wxString& title)
{
    bool clean = true;
    // A title without control characters is returned as it is, without building a new string.
    for (wxString::const_iterator it = title.begin(); clean && it != title.end(); ++it)
        clean = !IsControl((*it).GetValue());
    if (clean)
        return title;
    wxString out;
    out.reserve(title.length());
    for (wxString::const_iterator it = title.begin(); it != title.end(); ++it)
        out += IsControl((*it).GetValue()) ? wxUniChar(' ') : *it;
    return out;
}

long PlaylistSeconds(const wxString& durationMs)
{
    long long ms = 0;
    for (wxString::const_iterator it = durationMs.begin(); it != durationMs.end(); ++it)
    {
        const wxUint32 c = (*it).GetValue();
        // Reading stops at the first non-digit, and no more digits are taken past 10^12, so the
        // value cannot overflow; "215400" gives 215 and "12a" gives 0.
        if (c < '0' || c > '9' || ms > 1000000000000LL)
            break;
        ms = ms * 10 + (c - '0');
    }
    return static_cast<long>(ms / 1000);
}

void PlaylistWriter::append(const wxString& text)
{
    if (m_type == Pla)
        AppendUtf16Le(m_entry, text);
    else
        m_entry += Utf8(text);
}

void PlaylistWriter::keepEntry()
{
    // Blocks of fixed capacity: the text never holds more than one block spare.
    constexpr size_t kBlock = 256 * 1024;
    // A new block starts when the entry does not fit the last block's capacity, so the blocks are
    // never reallocated; an entry longer than 256 KiB gets a block of its own size.
    if (m_blocks.empty() || m_blocks.back().size() + m_entry.size() > m_blocks.back().capacity())
    {
        m_blocks.emplace_back();
        m_blocks.back().reserve(std::max(kBlock, m_entry.size()));
    }
    m_blocks.back() += m_entry;
}

bool PlaylistWriter::add(const wxString& path, const wxString& title, long seconds)
{
    // A refused entry leaves the count and the blocks untouched.
    if (path.empty() || path.find_first_of(wxS("\r\n")) != wxString::npos)
        return false;
    const wxString name = PlaylistTitleText(title);
    const wxString secs = wxString::Format(wxS("%ld"), seconds);
    // The count is raised first, so PLS numbers its entries from 1.
    ++m_count;
    m_entry.clear();
    switch (m_type)
    {
    case Pls:
    {
        const wxString n = wxString::Format(wxS("%d"), m_count);
        append(wxS("File") + n + wxS("="));
        // The path's file-system bytes go in unconverted, bypassing append.
        m_entry += fio::PathBytes(path);
        append(wxS("\r\nTitle") + n + wxS("=") + name + wxS("\r\nLength") + n + wxS("=") + secs + wxS("\r\n"));
        break;
    }
    case Pla:
        append(wxS("HARP, ") + path + wxS("\r\n"));
        break;
    default:
        append(wxS("#EXTINF:") + secs + wxS(",") + name + wxS("\r\n"));
        // A line starting with "#" is a comment to players.
        if (path[0] == wxS('#'))
            m_entry += "./";
        // The file system's own bytes of the name, whatever they are.
        m_entry += fio::PathBytes(path);
        m_entry += "\r\n";
        break;
    }
    keepEntry();
    return true;
}

std::string PlaylistWriter::header() const
{
    switch (m_type)
    {
    // The count is known only once all entries are in, which is why the header is built at write
    // time.
    case Pls: return "[Playlist]\r\nNumberOfEntries=" + std::to_string(m_count) + "\r\n";
    case Pla:
    {
        std::string out;
        AppendUtf16Le(out, wxS("PLP PLAYLIST\r\nVERSION 1.20\r\n\r\n"));
        return out;
    }
    default: return "#EXTM3U\r\n";
    }
}

std::string PlaylistWriter::footer() const
{
    return m_type == Pls ? "Version=2\r\n" : "";
}

std::string PlaylistWriter::bytes() const
{
    std::string out = header();
    for (const std::string& block : m_blocks)
        out += block;
    return out + footer();
}

bool PlaylistWriter::writeTo(fio::File& file) const
{
    const std::string head = header(), foot = footer();
    if (!file.writeAll(head.data(), head.size()))
        return false;
    for (const std::string& block : m_blocks)
        if (!file.writeAll(block.data(), block.size()))
            return false;
    // Only PLS has a footer; an empty footer is not written.
    return foot.empty() || file.writeAll(foot.data(), foot.size());
}

PlaylistWriter::Type PlaylistWriter::TypeFromName(const wxString& name)
{
    const wxString lower = name.Lower();
    // Relies on the enum's order matching kTypeNames.
    for (int t = M3u; t <= Pla; ++t)
        if (lower == kTypeNames[t])
            return static_cast<Type>(t);
    return M3u;
}

wxString PlaylistWriter::TypeName(Type type)
{
    return kTypeNames[type];
}

bool PlaylistWriter::IsTypeName(const wxString& name)
{
    // The comparison is exact, so letter case matters here, unlike in TypeFromName.
    for (const wxChar* n : kTypeNames)
        if (name == n)
            return true;
    return false;
}

wxString PlaylistWriter::TypeOfPath(const wxString& path)
{
    const size_t slash = path.rfind(wxS('/'));
    const size_t dot = path.rfind(wxS('.'));
    // A dot before the last slash belongs to a folder, so "/a.b/list" gives "m3u"; an extension
    // that is not a type name also gives "m3u".
    if (dot == wxString::npos || (slash != wxString::npos && dot < slash))
        return kTypeNames[M3u];
    const wxString ext = path.Mid(dot + 1).Lower();
    return IsTypeName(ext) ? ext : wxString(kTypeNames[M3u]);
}

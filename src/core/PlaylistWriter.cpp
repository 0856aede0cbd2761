#include "core/PlaylistWriter.h"

#include "tag/FileIO.h"

namespace
{
bool IsControl(wxUint32 c)
{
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
        if (c < '0' || c > '9' || ms > 1000000000000LL)
            break;
        ms = ms * 10 + (c - '0');
    }
    return static_cast<long>(ms / 1000);
}

void PlaylistWriter::append(const wxString& text)
{
    if (m_type == Pla)
        AppendUtf16Le(m_body, text);
    else
        m_body += Utf8(text);
}

bool PlaylistWriter::add(const wxString& path, const wxString& title, long seconds)
{
    if (path.empty() || path.find_first_of(wxS("\r\n")) != wxString::npos)
        return false;
    const wxString name = PlaylistTitleText(title);
    const wxString secs = wxString::Format(wxS("%ld"), seconds);
    ++m_count;
    switch (m_type)
    {
    case Pls:
    {
        const wxString n = wxString::Format(wxS("%d"), m_count);
        append(wxS("File") + n + wxS("="));
        m_body += fio::PathBytes(path);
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
            m_body += "./";
        // The file system's own bytes of the name, whatever they are.
        m_body += fio::PathBytes(path);
        m_body += "\r\n";
        break;
    }
    return true;
}

std::string PlaylistWriter::header() const
{
    switch (m_type)
    {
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
    return header() + m_body + footer();
}

bool PlaylistWriter::writeTo(fio::File& file) const
{
    const std::string head = header(), foot = footer();
    return file.writeAll(head.data(), head.size()) && file.writeAll(m_body.data(), m_body.size()) &&
           (foot.empty() || file.writeAll(foot.data(), foot.size()));
}

PlaylistWriter::Type PlaylistWriter::TypeFromName(const wxString& name)
{
    const wxString lower = name.Lower();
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
    for (const wxChar* n : kTypeNames)
        if (name == n)
            return true;
    return false;
}

wxString PlaylistWriter::TypeOfPath(const wxString& path)
{
    const size_t slash = path.rfind(wxS('/'));
    const size_t dot = path.rfind(wxS('.'));
    if (dot == wxString::npos || (slash != wxString::npos && dot < slash))
        return kTypeNames[M3u];
    const wxString ext = path.Mid(dot + 1).Lower();
    return IsTypeName(ext) ? ext : wxString(kTypeNames[M3u]);
}

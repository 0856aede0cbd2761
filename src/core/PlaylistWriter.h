#pragma once

#include <string>
#include <vector>
#include <wx/string.h>

namespace fio
{
class File;
}

// The text of a playlist, built in memory before it is written. M3U, M3U8 and PLS
// are UTF-8 (M3U gives the same bytes as M3U8: players on Linux read both as
// UTF-8, like the file names), PLA is UTF-16LE; no byte-order mark, CR LF line ends.
class PlaylistWriter
{
public:
    enum Type
    {
        M3u,
        M3u8,
        Pls,
        Pla
    };

    explicit PlaylistWriter(Type type) : m_type(type) {}

    // Adds one entry. Control characters of the title become spaces; a path
    // holding CR or LF is refused (false), since it would break the line it is on.
    bool add(const wxString& path, const wxString& title, long seconds);
    int count() const { return m_count; }
    // Header, entries and footer, encoded.
    std::string bytes() const;
    // Writes them to a file without joining them first.
    bool writeTo(fio::File& file) const;

    // "m3u", "m3u8", "pls", "pla" (letter case ignored); anything else gives M3u.
    static Type TypeFromName(const wxString& name);
    static wxString TypeName(Type type);
    // The type named by a path's extension in lower case, else "m3u".
    static wxString TypeOfPath(const wxString& path);
    // Whether a name can be a playlist type.
    static bool IsTypeName(const wxString& name);

private:
    void append(const wxString& text);
    std::string header() const;
    std::string footer() const;

    Type m_type;
    void keepEntry();

    std::vector<std::string> m_blocks;   // the entries so far
    std::string m_entry;                 // the entry being added
    int m_count = 0;
};

// The title with every control character (line breaks included) as a space.
wxString PlaylistTitleText(const wxString& title);
// The seconds of a duration field (milliseconds as decimal text, leading digits).
long PlaylistSeconds(const wxString& durationMs);

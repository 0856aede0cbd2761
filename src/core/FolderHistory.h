#pragma once

#include <optional>
#include <vector>
#include <wx/string.h>

class ConfigEx;

// The folder tree's history of typed paths as it is kept in the settings: one text
// of the entries (top first) followed by the path box's text, all concatenated, and
// one text of their lengths in characters, each followed by "," except the box's.
// Reading is all or nothing: a length that is not an unsigned decimal number, or
// lengths that reach past the text, give nothing.
class FolderHistory
{
public:
    static constexpr size_t kMaxPieces = 16;
    static const wxChar* const kDirsKey;
    static const wxChar* const kLensKey;

    struct Stored
    {
        wxString dirs;
        wxString lens;
    };

    static Stored Encode(const std::vector<wxString>& entries, const wxString& boxText);
    // The pieces in stored order (at most kMaxPieces; the last one is the box's
    // text); nothing when the texts are damaged.
    static std::optional<std::vector<wxString>> Decode(const wxString& dirs, const wxString& lens);

    static void Write(ConfigEx& cfg, const std::vector<wxString>& entries, const wxString& boxText);
    // Nothing when a key is missing or the texts are damaged.
    static std::optional<std::vector<wxString>> Read(const ConfigEx& cfg);
};

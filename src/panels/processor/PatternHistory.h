#pragma once

#include <optional>
#include <vector>
#include <wx/string.h>

class ConfigEx;

// The pattern history of the rename and fill pages, without windows.

// The most entries a pattern list keeps.
constexpr size_t kPatternHistorySize = 6;

// Apply's rule: a text not in the list (compared exactly) goes first, and the last
// entry goes when the list was full. False when the list stays as it was.
bool AddToPatternHistory(std::vector<wxString>& entries, const wxString& text);

// The entries followed by the box's text under prefix + "pats/" and their lengths
// under prefix + "lens/", in the folder history's format (FolderHistory).
void WritePatternHistory(ConfigEx& cfg, const wxString& prefix, const std::vector<wxString>& entries,
                         const wxString& boxText);
// The stored pieces (the last one the box's text); nothing when a key is missing or
// the texts are damaged.
std::optional<std::vector<wxString>> ReadPatternHistory(const ConfigEx& cfg, const wxString& prefix);

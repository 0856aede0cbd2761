/*
 * Keeps the pattern list's rules apart from any window: a new text goes in front under a size cap,
 * and the list is stored as two config strings in FolderHistory's encoding.
 */
#include "panels/processor/PatternHistory.h"

#include <algorithm>

#include "core/ConfigEx.h"
#include "core/FolderHistory.h"

bool AddToPatternHistory(std::vector<wxString>& entries, const wxString& text)
{
    if (std::find(entries.begin(), entries.end(), text) != entries.end())
        return false;
    // Fullness is judged before inserting. Six entries plus a new text make seven, then the last
    // one goes, back to six.
    const bool full = entries.size() >= kPatternHistorySize;
    entries.insert(entries.begin(), text);
    if (full)
        entries.pop_back();
    return true;
}

void WritePatternHistory(ConfigEx& cfg, const wxString& prefix, const std::vector<wxString>& entries,
                         const wxString& boxText)
{
    const FolderHistory::Stored stored = FolderHistory::Encode(entries, boxText);
    cfg.writeString(prefix + wxS("pats/"), stored.dirs);
    cfg.writeString(prefix + wxS("lens/"), stored.lens);
}

std::optional<std::vector<wxString>> ReadPatternHistory(const ConfigEx& cfg, const wxString& prefix)
{
    wxString pats, lens;
    if (!cfg.readString(prefix + wxS("pats/"), pats) || !cfg.readString(prefix + wxS("lens/"), lens))
        return std::nullopt;
    return FolderHistory::Decode(pats, lens);
}

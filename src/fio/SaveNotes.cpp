/*
 * Routes notes of saves and loads to the innermost SaveNotes collector of the calling thread. A
 * thread_local chain of collectors makes this work: each constructor pushes itself, and its
 * destructor restores the previous one. Collectors therefore end in the reverse order of their
 * making, on the thread that made them. Without a collector, notes go straight to wxLog.
 * TakeFailureNotes splits a collected list after the save.
 */
#include "fio/SaveNotes.h"

#include <algorithm>
#include <wx/log.h>

namespace
{
// The innermost live collector of this thread. Each collector keeps the one before it in m_outer.
thread_local SaveNotes* t_active = nullptr;

wxString IdList(const std::vector<std::string>& ids)
{
    wxString names;
    for (const std::string& id : ids)
        names << (names.empty() ? wxS("") : wxS(", ")) << wxString::FromAscii(id.c_str());
    return names;
}
} // namespace

SaveNotes::SaveNotes(std::vector<SaveNote>& notes) : m_notes(notes), m_outer(t_active)
{
    t_active = this;
}

SaveNotes::~SaveNotes()
{
    t_active = m_outer;
}

void SaveNotes::Note(SaveNote::Kind kind, const std::vector<std::string>& ids)
{
    if (ids.empty())
        return;
    if (!t_active)
    {
        // Indexed by `kind`: the entries follow the first seven Kind values in order.
        static const char* const texts[] = {
            "Frames that an ID3v2.3 tag cannot hold were left out: %s.",
            "Lyrics3 fields that hold characters without an 8-bit form were left out: %s.",
            "Lyrics3 fields longer than a field may be were left out: %s.",
            "Lyrics3 fields that did not fit into the block were left out: %s.",
            "Frames kept compressed and not shown were replaced by the values typed for their fields: %s.",
            "Encrypted frames were replaced by the values typed for their fields: %s.",
            "Compressed frames were not shown, as the files loaded hold all they may inflate: %s.",
        };
        wxLogWarning(wxString::FromAscii(texts[kind]), IdList(ids));
        return;
    }
    std::vector<SaveNote>& notes = t_active->m_notes;
    // Merges into the note of the same kind. New ids are added once each, in the order first met.
    auto it = std::find_if(notes.begin(), notes.end(), [kind](const SaveNote& n) { return n.kind == kind; });
    if (it == notes.end())
    {
        notes.push_back(SaveNote{kind, {}, wxString(), 0});
        // The iterator is taken anew because push_back may reallocate.
        it = notes.end() - 1;
    }
    for (const std::string& id : ids)
        if (std::find(it->ids.begin(), it->ids.end(), id) == it->ids.end())
            it->ids.push_back(id);
}

void SaveNotes::Note(const SaveNote& note, const wxString& logText, bool logAsError)
{
    if (!t_active)
    {
        if (logAsError)
            wxLogError(wxS("%s"), logText);
        else
            wxLogWarning(wxS("%s"), logText);
        return;
    }
    std::vector<SaveNote>& notes = t_active->m_notes;
    // Compares every field, so only an identical note is dropped.
    if (std::find(notes.begin(), notes.end(), note) == notes.end())
        notes.push_back(note);
}

std::vector<SaveNote> SaveNotes::TakeFailureNotes(std::vector<SaveNote>& notes)
{
    std::vector<SaveNote> taken;
    // Order is kept on both sides. For [FramesLeftOut, NoLocks, NameLeft], `notes` keeps
    // [FramesLeftOut] and [NoLocks, NameLeft] is returned.
    const auto rest = std::stable_partition(notes.begin(), notes.end(),
                                            [](const SaveNote& n) {
                                                return !n.belongsToFailure() && n.kind != SaveNote::NoLocks;
                                            });
    taken.assign(rest, notes.end());
    notes.erase(rest, notes.end());
    return taken;
}

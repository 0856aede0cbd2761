/*
 * Implements the task records' accessors and memory estimates, and two helpers for filling tags
 * from file names. Each memSize override computes its estimate on its first call and keeps it in
 * its own mutable m_memSize, where 0 means not yet computed. TaskRename and TaskFillTag each
 * shadow the base cache and add their own fields to editorMemSize.
 */
#include "core/Task.h"

#include <unordered_set>
#include <wx/debug.h>

namespace
{
// 8 per character, without the text share of TextMemSize.
int64_t CharsMemSize(const wxString& text)
{
    return 8 * static_cast<int64_t>(text.length());
}
} // namespace

// TaskEditor

TaskEditor::TaskEditor(TagMode tagMode) : m_tagMode(tagMode) {}

void TaskEditor::add(MP3FieldCode code, const wxString& text)
{
    m_changes.push_back({code, text});
}

MP3FieldCode TaskEditor::fieldCode(int i) const
{
    // An index out of range fails the check and gives a default field code instead of reading past
    // the vector.
    wxCHECK_MSG(i >= 0 && i < count(), MP3FieldCode(), wxS("i >= 0 && i < count()"));
    return m_changes[static_cast<size_t>(i)].code;
}

wxString TaskEditor::text(int i) const
{
    wxCHECK_MSG(i >= 0 && i < count(), wxString(), wxS("i >= 0 && i < count()"));
    return m_changes[static_cast<size_t>(i)].text;
}

int64_t TaskEditor::editorMemSize() const
{
    // For two changes with texts of 3 and 5 characters: 32 + 80 + 24 + 40 = 176.
    int64_t size = 32 + 40 * static_cast<int64_t>(m_changes.size());
    for (const TaskChange& c : m_changes)
        size += CharsMemSize(c.text);
    return size;
}

int64_t TaskEditor::memSize() const
{
    // Computed once, so a change added after the first call is not counted.
    if (m_memSize == 0)
        m_memSize = editorMemSize();
    return m_memSize;
}

// TaskRename

TaskRename::TaskRename(TagMode tagMode) : TaskEditor(tagMode) {}

int64_t TaskRename::memSize() const
{
    if (m_memSize == 0)
        m_memSize = editorMemSize() + 72 + 4 * static_cast<int64_t>(m_requiredFields.size()) + CharsMemSize(m_replace);
    return m_memSize;
}

// TaskFillTag

TaskFillTag::TaskFillTag(TagMode tagMode) : TaskEditor(tagMode) {}

int64_t TaskFillTag::memSize() const
{
    if (m_memSize == 0)
        m_memSize = editorMemSize() + 45 + CharsMemSize(m_replace);
    return m_memSize;
}

// Helpers

void BuildFillTagItems(const std::vector<MP3FieldCode>& codes, const wxArrayString& values,
                       std::vector<TaskChange>& out)
{
    // Codes taken or refused once are never looked at again.
    std::unordered_set<int> done = {MP3FieldCode::Filename, MP3FieldCode::Marker};
    for (size_t i = 0; i < codes.size() && i < values.size(); ++i)
    {
        const int code = codes[i];
        // insert fails for a code already in the set, so a repeated code keeps its first value,
        // and Filename and Marker, seeded above, never pass.
        if (!done.insert(code).second)
            continue;
        if (code > MP3FieldCode::FileSize)
            out.push_back({codes[i], values[i]});
    }
}

wxString ApplyReplacePair(const wxString& text, const wxString& pair)
{
    if (pair.length() != 2)
        return text;
    wxString out(text);
    // With the pair "_ " the text "a_b_c" becomes "a b c", since every occurrence is replaced.
    out.Replace(wxString(pair[0]), wxString(pair[1]), true);
    return out;
}

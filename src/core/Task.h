#pragma once

#include <cstdint>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "MemorySize.h"
#include "tag/MP3FieldCode.h"

// Batch jobs of the tool panels. A panel builds a record, fills it and hands it
// to an apply command (CommandTaskApply.h); from then on the task command that
// runs it is its only owner and the record is not changed again, which keeps
// the cached memory size valid.

// The field changes of a batch job, read by the task commands.
class Task
{
public:
    virtual ~Task() = default;
    // Number of field changes.
    virtual int count() const = 0;
    // Field of change i (0 <= i < count()).
    virtual MP3FieldCode fieldCode(int i) const = 0;
};

// One field change: the field and its text (a pattern for the editor task).
struct TaskChange
{
    MP3FieldCode code;
    wxString text;
};

// The batch tag editor's list of field changes, each text a pattern expanded
// per file.
class TaskEditor : public Task, public MemorySize
{
public:
    // `tagMode`: the tag mode the task was built in; files are read in it.
    explicit TaskEditor(TagMode tagMode);

    void add(MP3FieldCode code, const wxString& text);

    int count() const override { return static_cast<int>(m_changes.size()); }
    MP3FieldCode fieldCode(int i) const override;
    // A copy of the text of change i.
    wxString text(int i) const;
    const std::vector<TaskChange>& changes() const { return m_changes; }

    // 32 + 40 per change + 8 per character of every change text; computed once.
    int64_t memSize() const override;

    TagMode m_tagMode;

protected:
    int64_t editorMemSize() const;

private:
    std::vector<TaskChange> m_changes;
    mutable int64_t m_memSize = 0;
};

// Case modes of m_case: CaseMode in StringUtils.h (0 none ... 4 first letter).

// Renames files from their tags: one change (field 0, the name pattern).
class TaskRename : public TaskEditor
{
public:
    explicit TaskRename(TagMode tagMode);

    // The editor size + 72 + 4 per required field + 8 per character of m_replace.
    int64_t memSize() const override;

    // Fields that must not be empty; a file with an empty one keeps its name.
    std::vector<MP3FieldCode> m_requiredFields;
    // Replace pair: with exactly two characters the first becomes the second.
    wxString m_replace;
    // Longest name in characters, ".mp3" included; 0 for no limit.
    int m_maxLength = 0;
    int m_case = 0;

private:
    mutable int64_t m_memSize = 0;
};

// Fills tag fields from file names: one change (field 0, the name pattern).
class TaskFillTag : public TaskEditor
{
public:
    explicit TaskFillTag(TagMode tagMode);

    // The editor size + 45 + 8 per character of m_replace.
    int64_t memSize() const override;

    // Replace pair applied to each value.
    wxString m_replace;
    int m_case = 0;
    // Only fields that are empty in the file are written.
    bool m_onlyBlank = true;

private:
    mutable int64_t m_memSize = 0;
};

// Turns the values matched from one file name (one per code, in pattern order)
// into changes appended to `out`: file fields (0-6) and skipped parts (47)
// never become changes, and a code met again keeps its first value. Positions
// beyond either list are not looked at.
void BuildFillTagItems(const std::vector<MP3FieldCode>& codes, const wxArrayString& values,
                       std::vector<TaskChange>& out);

// The text with every occurrence of pair[0] replaced by pair[1] when the pair
// has exactly two characters; otherwise unchanged.
wxString ApplyReplacePair(const wxString& text, const wxString& pair);

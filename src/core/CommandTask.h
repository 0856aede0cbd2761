#pragma once

#include <cstdint>
#include <memory>
#include <vector>
#include <wx/string.h>

#include "core/CommandGrid.h"
#include "core/Selection.h"
#include "core/Task.h"

class PatternMatcher;
class PatternSource;

// The task commands: a batch job of a tool panel (Task.h) applied to every file
// of a file selection as one undoable command. The command owns its task.
//
// Execute walks the selection once (through a VisitOnce filter); for each file it
// records the stored values of the fields the task will write with the file's
// modified flag (FileState::saveField), then writes, and fires fileChanged when
// it wrote anything. All values of one file are computed from the file as it was
// before the task touched it, in the task's tag mode; patterns are expanded once
// there, and the results are written with setValid (..., Expand::None), so text
// that looks like a placeholder is kept as it stands. A walk the selection stops
// early records and changes only the files handed over so far.
//
// Undo is CommandGrid's: recorded values back in their stored form, modified
// flags cleared where they were clear. Redo computes the task again from each
// recorded file's values at that moment. The selection is used during execute only.
class CommandTask : public CommandGrid, public FnumFunctor
{
public:
    ~CommandTask() override;

    // Always true, also for an empty selection.
    bool execute() override;
    void redo() override;

    // One file of the walk: snapshot, change, fileChanged when changed.
    void operator()(int fnum) override;
    using CommandGrid::operator();

    const TaskEditor& task() const { return *m_task; }

protected:
    CommandTask(FilesChanger& changer, std::shared_ptr<TaskEditor> task, SelFnums* sel);

    using CommandGrid::saveState;
    // Records the file before it is changed (or not at all, when it will be left alone).
    virtual void saveState(int fnum) = 0;
    // Changes the file; true when it wrote anything.
    virtual bool applyTaskToRow(int fnum) = 0;
    // The CommandGrid share, 20 and the task's size.
    int64_t ownMemSize() const override;

    // A new snapshot of the file without fields, with its modified flag.
    FileState emptySnapshot(int fnum) const;
    // The pattern expanded against the source for the field (row number fnum + 1
    // for "%#"), then validated and transformed for it; empty (clearing the
    // field) when the pattern or its expansion is empty. False when validation
    // rejects the expanded text: the field is left as it is.
    bool taskValue(int fnum, const PatternSource& source, MP3FieldCode code, const wxString& pattern,
                   wxString& value) const;

    SelFnums* m_sel;

private:
    std::shared_ptr<TaskEditor> m_task;
};

// The batch tag editor: every change's pattern written into its field.
class CommandTaskEditor final : public CommandTask
{
public:
    CommandTaskEditor(FilesChanger& changer, std::unique_ptr<TaskEditor> task, SelFnums* sel);

protected:
    void saveState(int fnum) override;
    bool applyTaskToRow(int fnum) override;
};

// Renames files: the name pattern becomes the Filename field; the file is
// renamed on disk when it is saved. A file with an empty required field, or
// whose new name comes out empty, keeps its name and is not recorded; execute
// tells the user which files those were and why (caption "Rename files").
class CommandTaskRename final : public CommandTask
{
public:
    CommandTaskRename(FilesChanger& changer, std::unique_ptr<TaskRename> task, SelFnums* sel);

    bool execute() override;

protected:
    void saveState(int fnum) override;
    bool applyTaskToRow(int fnum) override;

private:
    const TaskRename& m_rename;
    // The name computed while recording a file, used by the change that follows.
    int m_pendingFnum = -1;
    wxString m_pendingName;
    // The files the walk left with their names, each with why (one line each).
    std::vector<wxString> m_leftOut;
};

// The name a rename task gives a file, computed from the file as it is in the
// task's tag mode ("%#" stands for `row`, nothing when negative); empty when the
// file keeps its name (a required field is empty, or the pattern expands to
// nothing). The rename command writes it; the rename preview shows it, with each
// field value cut to `valueLimit` characters (`cut` tells whether one was), so that
// a name is not built from the whole of a megabyte title. `blank` gets the first
// required field found empty (it is left as it is otherwise).
wxString RenamedName(const FilesChanger& changer, int fnum, const TaskRename& task, int row,
                     size_t valueLimit = wxString::npos, bool* cut = nullptr, MP3FieldCode* blank = nullptr);

// The fields a fill task writes into a file and their final values, in pattern
// order: the file name (without ".mp3") matched with `matcher`, each matched
// value validated and transformed for its field, then the task's replace pair and
// case applied. With `onlyBlank` a field that has a value in the task's tag mode
// is left out; a value validation rejects is left out too. Nothing for a name that
// does not match. The fill command writes these; the fill preview shows them.
// `keptFilled` (when given) counts the values left out because their field has one.
std::vector<TaskChange> FillTagItems(const FilesChanger& changer, int fnum, const TaskFillTag& task,
                                     const PatternMatcher& matcher, bool onlyBlank, size_t* keptFilled = nullptr);

// Fills tag fields from the file name (without ".mp3") matched against the
// pattern. A name that does not match is recorded without fields and left alone.
// When the names matched but every field they give has a value and only blank
// fields are written, execute tells the user that nothing was changed and why
// (caption "Tags by filenames").
class CommandTaskFillTag final : public CommandTask
{
public:
    CommandTaskFillTag(FilesChanger& changer, std::unique_ptr<TaskFillTag> task, SelFnums* sel);
    ~CommandTaskFillTag() override;

    bool execute() override;

protected:
    void saveState(int fnum) override;
    bool applyTaskToRow(int fnum) override;

private:
    std::vector<TaskChange> items(int fnum) const;

    const TaskFillTag& m_fill;
    // The pattern, compiled once.
    std::unique_ptr<PatternMatcher> m_matcher;
    int m_pendingFnum = -1;
    std::vector<TaskChange> m_pendingItems;
    // What the walk wrote, and the values it left out as their fields had one.
    bool m_wrote = false;
    size_t m_keptFilled = 0;
};

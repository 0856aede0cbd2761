#pragma once

#include <cstdint>
#include <memory>

#include "core/Command.h"
#include "core/FileState.h"
#include "core/Selection.h"

class FilesChanger;
class FilesGridAccess;

// A batch: one per-file command for every file of a selection. The batch keeps, in
// processing order, a snapshot of each file whose command changed something (the
// file's modified flag before it and the command itself); undo and redo replay
// exactly those commands, in that order for both. The undo history's pruning takes
// the snapshots of saved files away, and the replay then leaves those files alone.
//
// While execute runs, failures and the engine's log messages go to one collector
// (BatchFailures) and are shown once at the end. The replay shows its count at once
// from `threshold` files on (else after two seconds when at most half is done),
// every `step` files, and runs to the end: it offers no Stop.
class CommandBatch : public Command, public FnumFunctor
{
public:
    ~CommandBatch() override;

    // Default: the selected files of the grid (the cursor row's file when none is
    // selected), walked with the threshold and step; true when any file changed.
    bool execute() override;
    void undo() override;
    void redo() override;
    FcState* state() override { return &m_state; }
    // 36 + the snapshots' size + ownMemSize(); the per-file commands are not counted.
    int64_t memSize() const override;

    // The per-file step: builds the file's command, runs it, keeps it when it changed something.
    void operator()(int fnum) override;

    int threshold() const { return m_threshold; }
    int step() const { return m_step; }
    void setThreshold(int threshold) { m_threshold = threshold; }
    void setStep(int step) { m_step = step; }

protected:
    // `grid` may be null for a batch that brings its own files.
    CommandBatch(FilesChanger& changer, FilesGridAccess* grid, int threshold, int step);

    // A new per-file command for the file; null to leave the file alone.
    virtual std::unique_ptr<Command> makeCommand(int fnum) = 0;
    // Bytes of the batch's own fields.
    virtual int64_t ownMemSize() const { return 0; }
    // What the failure message of execute starts with, and its caption.
    virtual wxString failureIntro() const;
    virtual wxString failureCaption() const;

    // The selected files with progress from `threshold` on, or the cursor row's file
    // when none is selected; null when there is neither (or no grid).
    std::unique_ptr<SelFnums> selection(int threshold, int step);
    // Runs the per-file step for every file of the selection; true when any changed.
    bool runOver(SelFnums& sel);
    // runOver with a failure collector, whose lines are shown once at the end.
    bool runCollected(SelFnums& sel);

    FilesChanger& m_changer;
    FilesGridAccess* m_grid;
    FcState m_state;
    bool m_result = false;
    int m_threshold;
    int m_step;

private:
    void replay(bool undo);
};

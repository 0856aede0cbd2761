#pragma once

#include <cstdint>
#include <unordered_set>
#include <wx/string.h>

#include "core/Command.h"
#include "core/FileState.h"

class FilesChanger;

// Applies new field values prepared elsewhere (the album lookup): one FileState
// per file, each holding the file number and the (code, value) pairs to write,
// in order. A value of code 45 is the text of a unique file identifier, stored
// under UfidOwner in a file that holds no identifier yet; a file that holds one
// keeps its identifiers.
//
// Execute records the stored value of every field it will write and each
// file's modified flag, then writes every value with setValid (...,
// Expand::None) in the application's tag mode and fires fileChanged per file.
// Undo puts the stored values back, removes the identifiers this command added
// and clears the modified flags that were clear; redo writes the same values again.
class CommandFcState final : public Command
{
public:
    // The owner text of the identifiers this command stores.
    static const wxString UfidOwner;

    // `newValues` is shared, not copied.
    CommandFcState(FilesChanger& changer, const FcState& newValues);
    ~CommandFcState() override;

    // Always true.
    bool execute() override;
    void undo() override;
    void redo() override;
    FcState* state() override { return &m_state; }
    // The snapshots' and the new values' sizes + 12.
    int64_t memSize() const override;

private:
    void saveState(const FcState& values);
    void apply(const FcState& values);

    FilesChanger& m_changer;
    TagMode m_mode;
    FcState m_state;
    FcState m_newValues;
    mutable int64_t m_memSize = 0;
    // Files that held no unique file identifier and receive one.
    std::unordered_set<int> m_ufidAdded;
};

#pragma once

#include <cstdint>
#include <map>
#include <unordered_set>
#include <vector>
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
//
// Kept fields are those the values leave alone on purpose (cells the user
// protected). In the common view a tag the file did not hold and the values bring
// into being takes the file's present value of each kept ID3v1 field, so that the
// two tags agree on it; a tag the file held keeps its own value. Undo empties
// those fields of the new tag again.
class CommandFcState final : public Command
{
public:
    // The owner text of the identifiers this command stores.
    static const wxString UfidOwner;
    // The kept fields of each file, by file number.
    using KeptFields = std::map<int, std::vector<MP3FieldCode>>;

    // `newValues` is shared, not copied.
    CommandFcState(FilesChanger& changer, const FcState& newValues, KeptFields kept = {});
    ~CommandFcState() override;

    // Always true.
    bool execute() override;
    void undo() override;
    void redo() override;
    FcState* state() override { return &m_state; }
    // The snapshots' and the new values' sizes + 12.
    int64_t memSize() const override;

private:
    // A kept field's present value, for the tag `tag` if the values create it.
    struct KeptValue
    {
        TagMode tag;
        MP3FieldCode code;
        wxString value;
    };

    void saveState(const FcState& values);
    // Notes the kept values of a file whose tags are not both present, and records
    // their fields of the missing tag in the snapshot.
    void saveKept(FileState& snapshot);
    void apply(const FcState& values);
    void applyKept(int fnum);

    FilesChanger& m_changer;
    TagMode m_mode;
    FcState m_state;
    FcState m_newValues;
    KeptFields m_kept;
    std::map<int, std::vector<KeptValue>> m_keptValues;
    mutable int64_t m_memSize = 0;
    // Files that held no unique file identifier and receive one.
    std::unordered_set<int> m_ufidAdded;
};

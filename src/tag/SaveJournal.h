#pragma once

#include <cstdint>
#include <sys/types.h>
#include <wx/string.h>

struct stat;

namespace fio
{

// The journal of the saves that rewrite a file in place (a file with several
// names, or another user's file): while such a save rewrites the file, an entry
// keyed by the file's device and inode names the name the save used, beside which
// the complete backup lies. The entry is written and synced before the rewrite and
// removed after it, so that the load of any name of a file whose rewrite was
// interrupted finds the backup and puts the file back.
//
// The entries live in the user's state folder ($XDG_STATE_HOME/Lumivox, else
// ~/.local/state/Lumivox), in "in-place-saves" (mode 0700). They are read as
// untrusted input: an entry is used only when it is well formed, names a path
// that is still a name of the very file being loaded, and the backup beside that
// name is the complete one the save recorded (same device, inode and size).
class SaveJournal
{
public:
    // The folder of the entries (not created).
    static wxString Folder();

    // Before the rewrite of the file `st` through the name `target` (no symbolic
    // link): records the complete, synced backup `backup` beside it. The entry is
    // synced with its folder. False (errno in fio::LastError) when it could not be.
    static bool Record(const wxString& target, const struct stat& st, const struct stat& backup);
    // After the rewrite (or its undo): the entry of the file goes. False when it
    // could not be removed.
    static bool Forget(const struct stat& st);

    enum class Outcome
    {
        Nothing,    // no entry, or none that may be used
        PutBack,    // the file was put back from its backup (synced)
        Failed      // an entry was sound but the file could not be put back
    };
    // At a load of any name of the file `dev`/`ino`: when a sound entry names it,
    // puts the file back from the backup (named in `backupPath` when an entry led
    // to one) and removes the backup and the entry. One stat when there is no
    // entry. An entry whose backup is gone (the rewrite ended before the entry was
    // removed) is removed.
    static Outcome PutBack(uint64_t dev, uint64_t ino, wxString* backupPath = nullptr);
};

} // namespace fio

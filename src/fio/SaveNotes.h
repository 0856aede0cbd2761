#pragma once

#include <string>
#include <vector>
#include <wx/string.h>

// What a save or a load did to a file beside what was asked, that the user is to
// learn of. A save that still wrote the file: frames the version 2.3 tag cannot
// hold, Lyrics3 fields that cannot be written, a folder that could not be synced
// afterwards. A save that failed and could not undo itself: the name or the
// content the file is left with. A load: an interrupted save of the file found,
// and what became of its backup. The engine notes them with the collector of the
// running save or load; the caller tells the user in its own words, per file.
struct SaveNote
{
    enum Kind
    {
        FramesLeftOut,      // frames an ID3v2.3 tag cannot hold (`ids`: frame ids)
        Lyrics3Not8Bit,     // Lyrics3 fields holding characters without an 8-bit form
        Lyrics3TooLong,     // Lyrics3 fields longer than a field may be
        Lyrics3BlockFull,   // Lyrics3 fields that no longer fit into the block
        UnreadReplaced,     // frames kept compressed and unread (their fields showed
                            // nothing) that a value typed for their field replaced
                            // (`ids`: frame ids)
        EncryptedReplaced,  // the same for frames kept encrypted (`ids`: frame ids)
        FramesUnshown,      // at a load: compressed frames kept compressed and not
                            // shown, as the tags loaded hold all they may inflate
                            // (`ids`: frame ids)
        FolderNotSynced,    // written, but its folder could not be synced afterwards (`error`)
        NameLeft,           // a rename failed half way: the file is named `detail` now
        NotRestored,        // a write failed and the old content could not be put back;
                            // `detail`: the backup holding it, when there is one
        PutBack,            // at a load: put back as it was before an interrupted save
        KeptBeside,         // at a load: changed after an interrupted save, left as it
                            // is; `detail`: the kept backup's path
        NotPutBack,         // at a load: an interrupted save's backup (`detail`) could
                            // not be put back (`error`, `step`)
        DamagedKept,        // at a load: the put-back of an interrupted save could not
                            // finish (`error`, `step`): the file is damaged, its old
                            // content kept beside it under a visible name (`detail`)
        KeptNameGone,       // at a load: the name an interrupted save used is gone
                            // and the file not found in its folder; `detail`: the
                            // kept backup's path
        MayBeDamaged,       // at a load: an interrupted save's record could not be read
                            // (cut, damaged) and the file does not hold its backup's
                            // bytes: left as it is, the backup kept beside it under a
                            // visible name (`detail`)
        OthersRecord,       // at a load: beside the file lies another user's record of
                            // an interrupted save (`detail`), which was left alone
        RenameFinished,     // at a load: an interrupted rename was finished; `detail`:
                            // the old name
        RenameUndone,       // at a load: an interrupted rename was undone; `detail`:
                            // the wanted name
        RenameLeft,         // at a load: an interrupted rename could not be finished
                            // nor undone (`error`); `detail`: the wanted name
        NoLocks,            // the disk of the folder `detail` refuses file locks (told
                            // once per folder while the program runs, at its first
                            // save whatever its outcome); `error` not 0 where no
                            // lock file of the user's could be had either
        WaitsAway           // at the start: an interrupted save waits in the folder
                            // `detail`, which is not there now (a disk away, a
                            // folder renamed); its next load puts it back
    };
    Kind kind;
    std::vector<std::string> ids;   // in the order met, each once
    wxString detail;
    int error = 0;
    wxString step{};   // the call that failed with `error` ("read", "write" ...), where told

    bool operator==(const SaveNote& o) const
    {
        return kind == o.kind && ids == o.ids && detail == o.detail && error == o.error && step == o.step;
    }
    // A note that tells why a failed save left the file other than it was.
    bool belongsToFailure() const { return kind == NameLeft || kind == NotRestored || kind == FolderNotSynced; }
};

// A note with the path of the file it is about, as a caller handling many files
// keeps it.
struct FileNote
{
    wxString path;
    SaveNote note;
};

// Collects the notes of this thread into `notes` while it lives (a note of a kind
// already there adds its new ids to it). Without a collector a note is logged as a
// warning, as before there was one.
class SaveNotes
{
public:
    explicit SaveNotes(std::vector<SaveNote>& notes);
    ~SaveNotes();
    SaveNotes(const SaveNotes&) = delete;
    SaveNotes& operator=(const SaveNotes&) = delete;

    static void Note(SaveNote::Kind kind, const std::vector<std::string>& ids);
    // A note with a name or an error: kept once, else logged as `logText` (an
    // error or a warning).
    static void Note(const SaveNote& note, const wxString& logText, bool logAsError = false);

    // Moves the notes that belongsToFailure() out of `notes`, and the NoLocks one,
    // told at the first save into its folder whatever becomes of that save.
    static std::vector<SaveNote> TakeFailureNotes(std::vector<SaveNote>& notes);

private:
    std::vector<SaveNote>& m_notes;
    SaveNotes* m_outer;
};

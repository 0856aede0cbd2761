#pragma once

#include <optional>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "MemorySize.h"
#include "tag/Cover.h"
#include "tag/Lyric.h"
#include "tag/MP3FieldCode.h"
#include "tag/MP3Header.h"
#include "tag/MP3TagCommon.h"
#include "tag/MP3TagId3v1.h"
#include "tag/MP3TagId3v2.h"
#include "fio/SaveNotes.h"
#include "tag/Mcdi.h"
#include "tag/Ufid.h"

// The step of a load or save that failed, and why.
struct FileFailure
{
    enum Step
    {
        None,
        Open,
        ReadTag,
        WriteId3v2,
        Lyrics3,
        WriteId3v1,
        Permissions,   // the new file given the old one's attributes and mode
        Rename,
        Sync,
        Read,       // the calls of a rewrite in place
        Write,
        Truncate,
        Changed   // the file is no longer the one read: `reason` alone tells it
    };
    Step step = None;
    int error = 0;     // errno of the call that failed (0 when `reason` tells)
    wxString reason;   // a reason that is no system error

    // "write ID3v2: No space left on device" (the reason alone for a step
    // without a name); empty when nothing failed.
    wxString text() const;
    static wxString StepName(Step step);
};

// One MP3 file as the editor knows it: the seven file fields (codes 0 to 6), the
// ID3v1 tag with its Lyrics3 block, the ID3v2 tag, the common view over both, the
// tag chosen as current by the tag mode, the audio properties and a modified flag.
//
// A loaded file keeps its path relative to the folder it was loaded from (the
// folder text the caller gave) and its full path; every file access uses the full
// path, so loading, saving and reloading do not depend on the working directory
// (a relative path given to load is made absolute there).
class MP3File : public MemorySize
{
public:
    explicit MP3File(TagMode mode);
    virtual ~MP3File() = default;
    MP3File(const MP3File&) = delete;
    MP3File& operator=(const MP3File&) = delete;

    // Loads the file at `path`, once per object. `folder` is the folder text the
    // caller walked (the path is expected inside it); the relative path and the
    // Directory field are taken from it. Without a folder, an absolute path is
    // taken relative to its own folder, and a relative one relative to the working
    // directory (the file is then read and written by its absolute path).
    bool load(const wxString& path, const wxString& folder = wxString());
    // The same, keeping the path text itself instead of a copy.
    bool load(wxString&& path, const wxString& folder = wxString());
    // (Re)reads the file from disk; false when it is missing or cannot be opened.
    bool doLoad();
    // Who syncs the folder after a rename: the save itself, or the caller, which
    // renames many files and syncs each folder once (folderSynced).
    enum class FolderSync
    {
        Now,
        ByCaller
    };
    // Writes the pending changes: the tags the user changed (a file whose tags
    // were not changed is not written at all; an unchanged tag keeps its bytes),
    // then a rename when the Filename field asks for one. The tags are written
    // all or nothing: false from that step leaves the file byte for byte as it was
    // and the object modified. A save that moves bytes builds the whole new file
    // beside the old one (see fio::RewriteFile). False from the rename leaves the
    // tags written, the wanted name in the Filename field and the object
    // modified. The tags are written only while the file is still the one this
    // object loaded or last saved: once the file's lock is taken, the name still
    // names the file open (not one put in its place meanwhile), and that file has
    // the same device and inode, size, modification and change time; where only
    // the change time differs (a new link, a mode, an attribute), the bytes of
    // the tags to be written are read again and must be the ones last read or
    // written. Else the save fails at step Changed with nothing written; the same
    // when another file takes the name while the new file of a grown tag is
    // built. A new name alone is given to a changed file too: the rename keeps
    // its content. A rename counts as saved once its folder is
    // synced: with FolderSync::ByCaller, a renamed file is left with
    // folderSyncPending() for the caller. lastFailure() tells the step and the
    // reason.
    bool save(FolderSync sync = FolderSync::Now);
    // The file was renamed by a save and its folder is not yet synced.
    bool folderSyncPending() const { return m_folderSyncPending; }
    // The caller synced the renamed file's folder (`error` 0) or could not (the
    // sync's errno): the file then stays modified (its next save syncs the folder
    // again) and false comes back with the failure. True when no sync was pending.
    bool folderSynced(int error);
    // Why the last load or save failed (step None after a success).
    const FileFailure& lastFailure() const { return m_failure; }
    // What the saves since the last one taken left out of the file although they
    // wrote it (frames, Lyrics3 fields); the caller takes them after a save that
    // succeeded. A failed save keeps them for the next; a read forgets them.
    std::vector<SaveNote> takeSaveNotes()
    {
        std::vector<SaveNote> notes;
        notes.swap(m_saveNotes);
        return notes;
    }
    // After a save that failed: what it left the file with that it could not undo
    // (a name, content not put back), and that its folder's disk refuses locks
    // (told once, whatever the save's outcome); the other notes stay for the next
    // save.
    std::vector<SaveNote> takeFailureNotes() { return SaveNotes::TakeFailureNotes(m_saveNotes); }

    // The view for a mode: the common view, the ID3v1 or ID3v2 tag, or the current
    // tag; null for an unknown mode.
    MP3Tag* chooseTag(TagMode mode);
    const MP3Tag* chooseTag(TagMode mode) const;
    void setCurrentTag(TagMode mode);

    // Codes 0 to 6 from the file fields, others from the current tag.
    const wxString& getField(MP3FieldCode code) const;
    // Codes 0 to 6 from the file fields, others from the tag of `mode`.
    const wxString& getTagField(MP3FieldCode code, TagMode mode) const;
    // Stores through the current tag (or the file fields) and marks the file
    // modified when the value was stored.
    void setField(MP3FieldCode code, const wxString& value);
    // Stores through the tag of `mode` (or the file fields); marks the file modified.
    void setTagField(MP3FieldCode code, const wxString& value, TagMode mode);
    // Stores one file field without marking the file modified.
    bool setFileField(MP3FieldCode code, const wxString& value);

    Cover getCover(int idx, TagMode mode) const;
    Lyric getLyric(int idx, TagMode mode) const;

    // Stores a unique file identifier in the ID3v2 view (the tag is then present
    // and changed); the file's modified flag stays.
    void setUfid(const wxString& owner, const std::shared_ptr<Ufid>& ufid);
    std::shared_ptr<Mcdi> mcdi() const;

    // Copies the tag content of `from`: ID3v1 (fields and Lyrics3 block), ID3v2
    // (field view) or both for CommonTag; marks the file modified.
    void copyTag(const MP3File& from, TagMode mode);
    // Synchronises the two tags; the file is modified when anything changed.
    void syncTag(TagSyncWay way, bool keepExisting);

    // Counts every frame (opening the file for reading only) unless the duration is
    // already exact; updates Duration, Bitrate and the ID3v2 Audio length field.
    void calcAccurateDuration();

    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    int fileSize() const { return m_fileSize; }
    int duration() const { return m_duration; }
    bool isDurationExact() const { return m_durationExact; }
    bool isLoaded() const { return m_loaded; }

    // The path relative to the folder given to `load` (name after any renames).
    const wxString& relativePath() const { return m_filePath; }
    // The folder text given to `load` (or the one it chose).
    const wxString& folder() const;
    // The path the file is read and written by.
    const wxString& fullPath() const { return m_fullPath; }

    const MP3Header& mpegHeader() const { return m_mpegHeader; }
    MP3TagId3v1& id3v1() { return m_id3v1; }
    MP3TagId3v2& id3v2() { return m_id3v2; }

    // Computed once, on the first call.
    int64_t memSize() const override;

    // A file name that a rename accepts: one path component, not "." or "..".
    static bool IsValidFileName(const wxString& name);

private:
    void readAudioProperties(fio::File& file, int64_t length);
    // Writes the changed tags of a save.
    bool writeTags();
    // `remembered`: the file was as last remembered just before the rename.
    bool renameStep(bool remembered);
    // Notes what the file is now (after a load or a write of this object).
    void remember(const struct stat& st);
    // How `st` (of the open `file`) compares with the file as last remembered.
    enum class Match
    {
        Same,
        ChangeTimeOnly,   // the same but for the change time
        Different
    };
    // Without `file` another inode number is a change.
    Match compare(const struct stat& st, fio::File* file) const;
    // Notes the checksums of the tags' bytes that a load holds in `file` (of
    // `length` bytes); a tag whose bytes it does not hold is not known.
    void rememberTags(fio::File& file, int64_t length, const std::optional<uint64_t>& headSum);
    // Whether the bytes of the ID3v2 tag (`head`) and the tags at the end (`tail`)
    // in the open file of `length` bytes are the ones last remembered.
    bool tagsAsRemembered(fio::File& file, int64_t length, bool head, bool tail) const;
    // Records the failed step with the file layer's errno (or the reason); false.
    bool fail(FileFailure::Step step, const wxString& reason = wxString());
    // The full path of a file of that name in this file's folder.
    wxString pathFor(const wxString& name) const;
    wxString directoryText() const;

    MP3Tag* m_currentTag = nullptr;
    MP3TagId3v1 m_id3v1;
    MP3TagId3v2 m_id3v2;
    MP3TagCommon m_common;
    MP3Header m_mpegHeader;
    bool m_modified = false;
    bool m_loaded = false;
    bool m_read = false;   // the file was read at least once
    wxString m_filePath;
    std::shared_ptr<const wxString> m_folder;
    wxString m_fullPath;
    std::array<wxString, 7> m_fileFields;   // codes 0 to 6
    int32_t m_fileSize = 0;
    int32_t m_duration = 0;
    bool m_durationExact = false;
    bool m_folderSyncPending = false;
    // The file as this object last read or wrote it (size -1: none, no save
    // writes it).
    struct OnDisk
    {
        uint64_t device = 0;
        uint64_t inode = 0;
        int64_t size = -1;
        int64_t modified = 0;   // nanoseconds
        int64_t changed = 0;    // the change time, nanoseconds
    };
    // Checksums of the bytes of the ID3v2 tag and of the tags at the end, as this
    // object last read or wrote them (where known).
    struct TagSums
    {
        uint64_t head = 0;
        uint64_t tail = 0;
        bool headKnown = false;
        bool tailKnown = false;
    };
    TagSums m_tagSums;
    OnDisk m_onDisk;
    mutable int64_t m_memSize = 0;
    FileFailure m_failure;
    std::vector<SaveNote> m_saveNotes;
};

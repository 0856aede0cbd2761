#pragma once

#include "core/FileSlab.h"
#include "core/Mp3FolderWalk.h"
#include "tag/MP3FieldCode.h"
#include "fio/SaveNotes.h"

#include <boost/signals2.hpp>
#include <cstdint>
#include <memory>
#include <vector>
#include <wx/string.h>

class MP3File;
class ProgressUi;

// The MP3 files of the folder the user opened, one MP3File per file, addressed by file
// number (the index) until the next fill. Keeps the totals (size in KB, duration in
// milliseconds, 64-bit) of all files and of those the grid shows.
//
// While it fills, the collection is a long operation (LongOperation): a fill or clear
// asked for meanwhile (from an event processed inside the loop) is refused.
class FilesCollection
{
public:
    // More files than this are read with the progress dialog.
    static constexpr size_t kQuietReadLimit = 50;
    static constexpr size_t kFileStep = 20;

    // Reports to the progress target installed when a fill starts (the progress
    // dialog), so the dialog may be created after the collection.
    FilesCollection();
    // Reports to `ui` (tests).
    explicit FilesCollection(ProgressUi& ui);
    ~FilesCollection();
    FilesCollection(const FilesCollection&) = delete;
    FilesCollection& operator=(const FilesCollection&) = delete;

    // Forgets the folder, deletes every file, zeroes the totals and makes no file
    // current. Refused while a long operation runs.
    void clear();
    // Replaces the collection by the MP3 files of path (and of its subfolders when
    // recursive). True when the folder could be entered and listed, whatever happened
    // to single files. False, with nothing changed, while a long operation runs.
    bool fill(const wxString& path, bool recursive);

    // A file the last fill found but could not read (no read permission, an I/O
    // error, no regular file): its full path and why ("open: Permission denied").
    struct SkippedFile
    {
        wxString path;
        wxString reason;
    };
    const std::vector<SkippedFile>& skipped() const { return m_skipped; }
    // The files the last fill listed without reading their ID3v2 tag, which is
    // larger than the engine reads (Id3v2TagParser::MaxTagSize): their full paths.
    const std::vector<wxString>& tagsTooLarge() const { return m_tagsTooLarge; }
    // What the last fill's loads found of interrupted saves (put back, left as
    // they are with a kept backup, not put back), by full path.
    const std::vector<FileNote>& loadNotes() const { return m_loadNotes; }

    int count() const { return static_cast<int>(m_col.size()); }
    // fnum in 0 .. count()-1.
    MP3File* file(int fnum) const;
    // Whether some file is modified, asking every file.
    bool isModified() const;

    // The number of modified files crossed zero: true when the first file became
    // modified, false when the last one was saved, re-read or restored, or the files
    // went (clear, fill). The count follows noteModified, which the file changer
    // calls for every file it signals, and the saves and re-reads made here.
    boost::signals2::signal<void(bool)> modifiedChanged;
    // The modified flag of that file may have changed: the count follows it.
    void noteModified(int fnum);
    int modifiedCount() const { return m_modifiedCount; }
    // Writes or re-reads one file with the folder as working directory.
    bool save(int fnum);
    bool reload(int fnum);

    // The folder (absolute, "." and ".." resolved, no trailing "/" except for the root).
    const wxString& folder() const { return m_folder; }
    // The full path: the folder, "/" unless it ends with one, the relative path.
    wxString filePath(const MP3File* file) const;
    wxString filePath(int fnum) const;

    // Moves one file into (shown) or out of the shown totals.
    void showFile(int fnum, bool shown);
    // A file's size or duration changed on disk (saved, re-read): its old values in
    // the totals, and in the shown totals when it is shown, give way to its new ones.
    // False when nothing changed.
    bool replaceTotals(int fnum, int oldBytes, int oldDuration, bool shown);
    int shownCount() const { return m_shownCount; }
    int64_t shownSizeKb() const { return m_shownSizeKb; }
    int64_t shownDuration() const { return m_shownDuration; }
    int64_t totalSizeKb() const { return m_totalSizeKb; }
    int64_t totalDuration() const { return m_totalDuration; }

    TagMode tagMode() const { return m_tagMode; }
    // Slot on the application's tag mode: every file's current tag follows it.
    void onTagModeChanged(TagMode mode);

    // Lists folders for the fill (tests substitute one); null for the file system.
    void setDirLister(DirLister* lister) { m_lister = lister; }

    // The size and duration a file adds to the totals.
    static int64_t SizeKb(int64_t bytes) { return bytes / 1024; }

private:
    explicit FilesCollection(ProgressUi* ui);
    void doClear();
    void loadFiles(const std::vector<wxString>& paths, ProgressUi& ui);
    void addToTotals(const MP3File& f);
    // No file counts as modified any more.
    void forgetModified();

    wxString m_folder;
    // The files by file number; they live in the slab.
    std::vector<MP3File*> m_col;
    FileSlab m_slab;
    std::vector<SkippedFile> m_skipped;
    std::vector<wxString> m_tagsTooLarge;
    std::vector<FileNote> m_loadNotes;
    TagMode m_tagMode;
    ProgressUi* m_progress; // null: the installed target
    int64_t m_totalSizeKb = 0;
    int64_t m_totalDuration = 0;
    int m_shownCount = 0;
    int64_t m_shownSizeKb = 0;
    int64_t m_shownDuration = 0;
    // Which files the modified count holds, by file number.
    std::vector<bool> m_counted;
    int m_modifiedCount = 0;

    DirLister* m_lister = nullptr;
    bool m_filling = false;
    boost::signals2::scoped_connection m_tagModeConnection;
};

// The folder a fill uses for a path: absolute, "." and ".." resolved, a leading "~"
// expanded, no trailing "/" except for the root. Empty for an empty path.
wxString NormaliseFolder(const wxString& path);

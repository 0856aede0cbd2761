#pragma once

#include <memory>
#include <vector>
#include <wx/string.h>

#include "core/Command.h"
#include "core/PlaylistWriter.h"
#include "core/Selection.h"

class FilesChanger;
class FilesCollection;
class FilesGridAccess;

// Writes the selected (or all) files as a playlist after the "Create playlist"
// dialog. The playlist is built completely in memory and written to a new file that
// is renamed into place, so a failed write leaves an earlier playlist as it was. An
// existing file is replaced only after the user said yes. With copying, every file
// is copied into the copy folder (never over a different file) and the copies are
// listed. The dialog's folder is stored under "/PlsDlg/plsPath" after a write.
class PlaylistCommand : public CommandWithoutUndo, public FnumFunctor
{
public:
    PlaylistCommand(FilesCollection& fc, FilesChanger& changer, FilesGridAccess& grid);
    ~PlaylistCommand() override;

    // True when the playlist was written; false when cancelled or failed.
    bool execute() override;
    // Fills the default playlist path, copy folder and last folder.
    virtual void prepareDefaults();
    // Writes the playlist the members describe; false with a message on failure.
    bool write();
    // One entry per file number (called by the selection).
    void operator()(int fnum) override;

    const wxString& defaultPath() const { return m_defaultPath; }
    const wxString& defaultCopyPath() const { return m_defaultCopyPath; }
    const wxString& path() const { return m_path; }

    static constexpr const wxChar* LastDirKey = wxS("/PlsDlg/plsPath");

protected:
    void setDefaults(const wxString& lastDir, const wxString& name);

    wxString m_defaultPath;
    wxString m_defaultCopyPath;
    wxString m_path;
    wxString m_copyPath;
    bool m_allFiles = false;
    bool m_copyFiles = false;
    int m_pathKind = 0;   // 0 relative, 1 absolute, 2 absolute without the leading "/"
    wxString m_type = wxS("m3u");
    wxString m_dir;       // folder of m_path
    wxString m_lastDir;
    bool m_askReplace = true;
    std::unique_ptr<SelFnums> m_sel;
    FilesCollection& m_fc;
    FilesChanger& m_changer;
    FilesGridAccess& m_grid;

private:
    std::unique_ptr<PlaylistWriter> m_writer;
    std::vector<wxString> m_dirSteps;   // of m_dir, while writing
};

// The M3U playlist of the selected files (every row when none is selected) in the
// loaded folder, named after it ("Album/Album.m3u", "/playlist.m3u" for the root),
// with relative paths. It replaces its own earlier playlist without asking.
class PlaylistDefaultCommand : public PlaylistCommand
{
public:
    using PlaylistCommand::PlaylistCommand;
    bool execute() override;
    void prepareDefaults() override;
};

// The playlist name of a folder: its last step, "playlist" for the root.
wxString PlaylistNameOfFolder(const wxString& folder);

// Makes a folder and every missing folder above it; true when it exists afterwards.
bool MakeDirs(const wxString& folder);

// Copies a file into a folder for a playlist and returns the path to list, empty
// when it could not be copied. A file of that name holding the same bytes counts as
// the copy; a different one is kept and the copy goes to "name (2).mp3", "name
// (3).mp3", ... The copy is written new and renamed without replacing anything.
wxString CopyForPlaylist(const wxString& source, const wxString& folder);

// The display name of a loaded file in a playlist: "Artist - Title" as the grid
// shows them in the file's current tag when both are set, else its file name
// without ".mp3".
wxString PlaylistTitle(const FilesChanger& changer, const FilesCollection& fc, int fnum);

#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <wx/string.h>

class ProgressUi;

// Lists one folder. The file system's lister by default; tests substitute one that
// fails for chosen folders (root reads every folder whatever its permissions).
class DirLister
{
public:
    enum Kind
    {
        File,   // a regular file
        Folder,
        Other   // anything else (a device, a pipe, a socket, a link that leads nowhere)
    };
    struct Entry
    {
        std::string name;
        Kind kind;
        int error = 0; // errno when a symbolic link could not be followed (a loop, no target)
    };

    virtual ~DirLister() = default;
    // The folder's identity (device and inode) and its entries other than "." and "..",
    // symbolic links followed. False when it cannot be opened or read.
    virtual bool list(const std::string& path, uint64_t& dev, uint64_t& ino, std::vector<Entry>& entries);

    static DirLister& FileSystem();
};

// Finds the MP3 files of a folder: names ending in ".mp3" in any letter case, regular
// files only, hidden ones included. Recursively, each folder's subfolders come first
// (depth first), then its own files, each group in byte order of the names; a folder
// reached a second time (through a symbolic link) is not entered again and a folder
// that cannot be listed is skipped. An MP3 name that is no regular file (a device, a
// pipe, a socket, a link in a loop or to nothing) is left out with why; it is never
// opened.
//
// The paths are appended relative to the folder ("B/x.mp3"). While it searches, every
// tenth folder entered shows the progress dialog (disabling the main window), the count
// found and the folder, and lets the toolkit process events; Stop is looked at before
// each folder is entered, and from then on nothing more is found.
class Mp3FolderWalk
{
public:
    static constexpr unsigned kFolderStep = 10;

    // An MP3 name that is not listed: relative as the paths found, and why
    // ("not a regular file", "open: Too many levels of symbolic links").
    struct LeftOut
    {
        wxString path;
        wxString reason;
    };

    Mp3FolderWalk(ProgressUi& ui, std::vector<wxString>& target, DirLister& lister = DirLister::FileSystem());

    // The number of paths found; -1 when the folder itself cannot be listed.
    long walk(const wxString& folder, bool recursive);

    unsigned found() const { return m_found; }
    unsigned foldersEntered() const { return m_folders; }
    bool stopped() const { return !m_continue; }
    const std::vector<LeftOut>& leftOut() const { return m_leftOut; }
    // The folders below the one walked that hold what a save leaves beside a file
    // (fio::sidefiles::IsSideName), as paths.
    const std::vector<wxString>& sideFolders() const { return m_sideFolders; }

    static bool IsMp3Name(const std::string& name);

private:
    void walkFolder(const std::string& path, const wxString& rel, std::vector<DirLister::Entry>& entries);
    bool onDir(const wxString& rel);

    unsigned m_found = 0;
    unsigned m_folders = 0;
    bool m_continue = true;
    ProgressUi& m_ui;
    std::vector<wxString>& m_target;
    DirLister& m_lister;
    bool m_recursive = false;
    std::set<std::pair<uint64_t, uint64_t>> m_visited;
    std::vector<LeftOut> m_leftOut;
    std::vector<wxString> m_sideFolders;
};

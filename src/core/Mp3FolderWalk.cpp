/*
 * Lists folders through POSIX calls and walks them to collect MP3 names as paths relative to the
 * walked folder. walk lists the top folder and hands its entries to walkFolder, which recurses
 * depth first and appends to the caller's target list. Each folder's device and inode go into
 * m_visited, so no folder is entered twice. onDir runs before each subfolder is entered, drives
 * the progress dialog and reads Stop; once m_continue is false, every level returns without adding
 * more.
 */
#include "core/Mp3FolderWalk.h"

#include "core/ProgressUi.h"
#include "fio/FileIO.h"
#include "tag/MP3File.h"
#include "fio/SideFiles.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool DirLister::list(const std::string& path, uint64_t& dev, uint64_t& ino, std::vector<Entry>& entries)
{
    entries.clear();
    // O_DIRECTORY makes the open fail for anything that is not a folder, and the descriptor is
    // also what fstatat resolves entry names against.
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (::fstat(fd, &st) != 0)
    {
        ::close(fd);
        return false;
    }
    dev = st.st_dev;
    ino = st.st_ino;
    // On success the stream owns fd and closedir closes it; on failure fd must still be closed
    // here.
    DIR* dir = ::fdopendir(fd);
    if (!dir)
    {
        ::close(fd);
        return false;
    }
    for (;;)
    {
        // readdir returns null both at the end and on an error, so errno is cleared first and read
        // after the loop to tell the two apart.
        errno = 0;
        const dirent* e = ::readdir(dir);
        if (!e)
            break;
        const char* n = e->d_name;
        if (n[0] == '.' && (n[1] == '\0' || (n[1] == '.' && n[2] == '\0')))
            continue;
        Kind kind = Other;
        int error = 0;
        switch (e->d_type)
        {
        case DT_REG: kind = File; break;
        case DT_DIR: kind = Folder; break;
        case DT_LNK:
        case DT_UNKNOWN:
        {
            // Follows the link without opening what it leads to.
            struct stat target;
            // Flags 0 follow the link; a loop or a missing target leaves the entry Other with its
            // errno.
            if (::fstatat(fd, n, &target, 0) == 0)
                kind = S_ISREG(target.st_mode) ? File : S_ISDIR(target.st_mode) ? Folder : Other;
            else
                error = errno;
            break;
        }
        default: break;
        }
        entries.push_back({n, kind, error});
    }
    const bool ok = errno == 0;
    ::closedir(dir);
    // A partly read folder gives no entries, so the caller sees either the whole listing or a
    // failure.
    if (!ok)
        entries.clear();
    return ok;
}

DirLister& DirLister::FileSystem()
{
    static DirLister lister;
    return lister;
}

Mp3FolderWalk::Mp3FolderWalk(ProgressUi& ui, std::vector<wxString>& target, DirLister& lister)
    : m_ui(ui), m_target(target), m_lister(lister)
{
}

bool Mp3FolderWalk::IsMp3Name(const std::string& name)
{
    const size_t n = name.size();
    // Needs at least four bytes with a dot fourth from the end: "Song.MP3" passes, while "a.mp4"
    // and "mp3" do not. The digit needs no case folding.
    if (n < 4 || name[n - 4] != '.')
        return false;
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    return lower(name[n - 3]) == 'm' && lower(name[n - 2]) == 'p' && name[n - 1] == '3';
}

long Mp3FolderWalk::walk(const wxString& folder, bool recursive)
{
    m_recursive = recursive;
    std::string path = fio::PathBytes(folder);
    if (path.empty())
        return -1;
    std::vector<DirLister::Entry> entries;
    uint64_t dev = 0, ino = 0;
    if (!m_lister.list(path, dev, ino, entries))
        return -1;
    // The top folder's identity is recorded too, so a link leading back to it is not entered.
    m_visited.insert({dev, ino});
    if (path.back() != '/')
        path += '/';
    walkFolder(path, wxString(), entries);
    return m_found;
}

void Mp3FolderWalk::walkFolder(const std::string& path, const wxString& rel, std::vector<DirLister::Entry>& entries)
{
    std::sort(entries.begin(), entries.end(),
              [](const DirLister::Entry& a, const DirLister::Entry& b) { return a.name < b.name; });

    if (m_recursive)
    {
        std::vector<DirLister::Entry> sub;
        for (const DirLister::Entry& e : entries)
        {
            if (!m_continue)
                return;
            if (e.kind != DirLister::Folder)
                continue;
            const wxString name(e.name.c_str(), *wxConvFileName);
            if (name.empty())
                continue; // a name that cannot be given back to the file system
            const std::string subPath = path + e.name;
            uint64_t dev = 0, ino = 0;
            // list clears sub first, so the one vector serves each subfolder of this level in
            // turn.
            if (!m_lister.list(subPath, dev, ino, sub))
                continue; // unreadable: skipped
            if (!m_visited.insert({dev, ino}).second)
                continue; // reached again through a symbolic link
            const wxString subRel = rel + name;
            if (!onDir(subRel))
                return;
            walkFolder(subPath + '/', subRel + wxS('/'), sub);
        }
    }

    // Room for the folder's files at once, growing as a vector does: a wxString is
    // copied, not moved, each time the list grows.
    const size_t needed = m_target.size() + entries.size();
    // With capacity 100, size 90 and 30 entries, needed is 120 and the reservation becomes 200.
    if (needed > m_target.capacity())
        m_target.reserve(std::max(needed, 2 * m_target.capacity()));
    bool sideFiles = false;
    for (const DirLister::Entry& e : entries)
    {
        if (!m_continue)
            return;
        // Only folders below the walked one are noted, each once. The test runs before the MP3
        // filter, so any regular side-named file counts.
        if (!sideFiles && !rel.empty() && e.kind == DirLister::File && e.name[0] == '.' &&
            fio::sidefiles::IsSideName(e.name.c_str()))
        {
            sideFiles = true;
            m_sideFolders.push_back(wxString(path.substr(0, path.size() - 1).c_str(), *wxConvFileName));
        }
        if (e.kind == DirLister::Folder || !IsMp3Name(e.name))
            continue;
        const wxString name(e.name.c_str(), *wxConvFileName);
        if (name.empty())
            continue;
        if (e.kind == DirLister::Other)
        {
            // A link that cannot be followed reads as the open that would fail.
            const wxString why = e.error != 0 ? FileFailure{FileFailure::Open, e.error, wxString()}.text()
                                              : wxString(wxS("not a regular file"));
            m_leftOut.push_back({rel + name, why});
            continue;
        }
        ++m_found;
        m_target.push_back(rel + name);
    }
}

bool Mp3FolderWalk::onDir(const wxString& rel)
{
    if (!m_continue)
        return false;
    ++m_folders;
    // Only every tenth folder entered (10, 20, ...) updates the dialog and processes events, but
    // Stop is read at every folder.
    if (m_folders % kFolderStep == 0)
    {
        if (!m_ui.isProgressShown())
        {
            m_ui.enableMainUi(false);
            m_ui.showProgress(true);
        }
        m_ui.setProgress(m_found);
        m_ui.setDetail(rel);
        m_ui.processEvents();
    }
    if (m_ui.isStopped())
    {
        m_continue = false;
        return false;
    }
    return true;
}

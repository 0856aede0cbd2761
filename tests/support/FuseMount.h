#pragma once

#include <memory>
#include <string>
#include <wx/string.h>

#include "ChildProcess.h"
#include "TestSupport.h"

// A FUSE passthrough of a private folder (bindfs, run by the test in the
// foreground), for the file layer's calls on a FUSE disk. Unmounted, and the
// passthrough ended, however the test ends.
class FuseMount
{
public:
    FuseMount();
    // A passthrough of the folder `backing` at `mountPoint` (made when missing),
    // as a disk mounted again elsewhere.
    FuseMount(const wxString& backing, const wxString& mountPoint);
    ~FuseMount();
    FuseMount(const FuseMount&) = delete;
    FuseMount& operator=(const FuseMount&) = delete;

    // Why there is no mount (no /dev/fuse, no bindfs, the mount refused); empty
    // when the passthrough is mounted.
    const std::string& unavailable() const { return m_why; }
    // The folder as the passthrough shows it.
    const wxString& path() const { return m_mounted; }
    wxString file(const wxString& name) const { return m_mounted + wxS("/") + name; }
    // The folder behind it.
    const wxString& backing() const { return m_backing; }
    // Unmounts it, as a disk taken away (the mount point stays).
    void unmount();

private:
    void mount();

    TempDir m_dir;
    wxString m_backing;
    wxString m_mounted;
    std::unique_ptr<ChildProcess> m_passthrough;
    std::string m_why;
};

// A small FAT disk, made at test time (mkfs.fat) and mounted with fusefat (run by
// the test in the foreground): a case-insensitive FUSE disk that gives each
// spelling of a name an inode of its own. Unmounted, and fusefat ended, however
// the test ends.
class FatMount
{
public:
    FatMount();
    ~FatMount();
    FatMount(const FatMount&) = delete;
    FatMount& operator=(const FatMount&) = delete;

    // Why there is no mount (no /dev/fuse, no mkfs.fat or fusefat, the mount
    // refused); empty when the disk is mounted.
    const std::string& unavailable() const { return m_why; }
    const wxString& path() const { return m_mounted; }
    wxString file(const wxString& name) const { return m_mounted + wxS("/") + name; }

private:
    TempDir m_dir;
    wxString m_mounted;
    std::unique_ptr<ChildProcess> m_fusefat;
    std::string m_why;
};

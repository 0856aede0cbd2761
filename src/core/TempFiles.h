#pragma once

#include <vector>
#include "Singleton.h"
#include <wx/string.h>

namespace fio
{
class File;
}

// The temporary files of this run (the play lists made to play files). They live in a
// private folder (mode 0700, under $XDG_RUNTIME_DIR when it is a folder of the user's
// own that no one else may write, else /tmp), are created exclusively and are deleted
// with the folder when the object is destroyed at shutdown.
class TempFiles
{
public:
    static TempFiles* Instance() { return &Singleton<TempFiles>::Instance(); }
    static bool Exists() { return Singleton<TempFiles>::Exists(); }
    // Deletes the listed files and the private folder.
    static void Destroy() { Singleton<TempFiles>::Destroy(); }

    // Creates a new empty file (mode 0600) in the private folder, named with the
    // given extension (".m3u"), opened for writing into `file`, and lists it.
    bool create(const wxString& extension, fio::File& file, wxString& path);
    // Lists a file to delete at shutdown.
    void add(const wxString& path);
    // Deletes a listed file and takes it off the list.
    void remove(const wxString& path);
    // Deletes every listed file (failures ignored) and empties the list.
    void clear();

    const std::vector<wxString>& paths() const { return m_paths; }
    // The private folder, made on first use; empty when none could be made.
    const wxString& folder();

    TempFiles(const TempFiles&) = delete;
    TempFiles& operator=(const TempFiles&) = delete;

private:
    friend class Singleton<TempFiles>;
    TempFiles() = default;
    ~TempFiles();

    std::vector<wxString> m_paths;
    wxString m_folder;
};

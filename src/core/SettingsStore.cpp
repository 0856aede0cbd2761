#include "core/SettingsStore.h"

#include "core/ConfigEx.h"
#include "core/AppNames.h"
#include "tag/FileIO.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

namespace
{
wxString UserConfigDir()
{
    wxStandardPaths& paths = wxStandardPaths::Get();
    paths.SetFileLayout(wxStandardPaths::FileLayout_XDG);
    wxString dir = paths.GetUserConfigDir();
    // The XDG rules ignore a relative XDG_CONFIG_HOME.
    if (!wxFileName::DirName(dir).IsAbsolute())
        dir = wxFileName::GetHomeDir() + wxS("/.config");
    return dir;
}

// The settings file readable and writable by its owner alone, whatever it was (made by
// an earlier version, copied, restored from a backup): it holds the store's keys.
void MakePrivate(const wxString& path)
{
    const std::string bytes = fio::PathBytes(path);
    const int fd = bytes.empty() ? -1 : ::open(bytes.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) != 0600)
        (void)::fchmod(fd, 0600);
    ::close(fd);
}

// A write replaces the file with a new one that takes the old one's mode: the old one
// is made private first, and the new one after, should another program have changed
// it meanwhile.
class SettingsFile final : public wxFileConfig
{
public:
    SettingsFile(const wxString& appName, const wxString& vendorName, const wxString& path)
        : wxFileConfig(appName, vendorName, path, wxString(), wxCONFIG_USE_LOCAL_FILE), m_path(path)
    {
    }
    // The base class's destructor writes through its own Flush: the write happens here.
    ~SettingsFile() override { SettingsFile::Flush(); }

    bool Flush(bool currentOnly = false) override
    {
        MakePrivate(m_path);
        const bool ok = wxFileConfig::Flush(currentOnly);
        MakePrivate(m_path);
        return ok;
    }

private:
    wxString m_path;
};
} // namespace

wxString SettingsFilePath(const wxString& appName)
{
    wxFileName fn(UserConfigDir(), appName + wxS(".conf"));
    fn.AppendDir(appName);
    return fn.GetFullPath();
}

std::unique_ptr<wxFileConfig> OpenSettingsFile(const wxString& path, const wxString& appName,
                                               const wxString& vendorName)
{
    const wxFileName fn(path);
    if (!fn.DirExists())
        wxFileName::Mkdir(fn.GetPath(), 0700, wxPATH_MKDIR_FULL);
    auto cfg = std::make_unique<SettingsFile>(appName, vendorName, path);
    cfg->SetUmask(0077);
    cfg->SetExpandEnvVars(false);
    return cfg;
}

std::unique_ptr<wxFileConfig> CreateSettingsStore()
{
    wxString app = GetProductName();
    wxString vendor = GetCompanyName();
    // The console base: the headless tests run without a GUI application.
    if (const wxAppConsole* a = wxAppConsole::GetInstance())
    {
        if (!a->GetAppName().empty())
            app = a->GetAppName();
        if (!a->GetVendorName().empty())
            vendor = a->GetVendorName();
    }
    return OpenSettingsFile(SettingsFilePath(app), app, vendor);
}

void StartSettings()
{
    ConfigEx::Create();
    if (wxAppConsole* a = wxAppConsole::GetInstance())
    {
        a->SetVendorName(GetCompanyName());
        a->SetAppName(GetProductName());
    }
    delete wxConfigBase::Set(CreateSettingsStore().release());
}

void EndSettings()
{
    ConfigEx::Destroy();
}

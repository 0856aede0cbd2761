#include "core/SettingsStore.h"

#include "core/ConfigEx.h"
#include "core/AppNames.h"

#include <sys/stat.h>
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
    auto cfg = std::make_unique<wxFileConfig>(appName, vendorName, path, wxString(), wxCONFIG_USE_LOCAL_FILE);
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

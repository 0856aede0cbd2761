#pragma once

#include <wx/fileconf.h>

#include "core/ConfigEx.h"
#include "TestSupport.h"
#include "core/SettingsStore.h"

// The settings in a private file for one test: the toolkit's configuration object and
// ConfigEx exist while the object lives.
class TempSettings
{
public:
    TempSettings() : m_path(m_dir.file(wxS("settings.conf")))
    {
        open();
        ConfigEx::Create();
    }
    ~TempSettings()
    {
        delete wxConfigBase::Set(nullptr);
        ConfigEx::Destroy();
    }
    // Writes the file and reads it back from disk.
    void reopen()
    {
        delete wxConfigBase::Set(nullptr);
        open();
    }
    static wxConfigBase& store() { return *wxConfigBase::Get(false); }

private:
    void open() { delete wxConfigBase::Set(OpenSettingsFile(m_path, wxS("Lumivox"), wxS("Test")).release()); }

    TempDir m_dir;
    wxString m_path;
};

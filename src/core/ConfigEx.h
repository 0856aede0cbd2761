#pragma once

#include <vector>

#include "Singleton.h"
#include <wx/gdicmn.h>
#include <wx/string.h>

class wxConfigBase;

// Settings helpers over the toolkit's current configuration object. Every read and
// write goes through StoreKey(), so keys ending in "/" (wxFileConfig silently stores
// nothing under them) round-trip like any other key. Failures return false and are
// never shown; callers keep their defaults.
class ConfigEx
{
public:
    // The instance; it must have been created (assertion "m_instance").
    static ConfigEx& Get();
    // Creates the instance unless it exists already.
    static ConfigEx& Create();
    static bool Exists();
    static void Destroy();

    // The key as stored: trailing "/" removed. Empty when nothing but "/" remains;
    // every operation fails for such a key.
    static wxString StoreKey(const wxString& key);

    // A pair of integers under key + "/x" and key + "/y".
    bool readPoint(const wxString& key, wxPoint& pt) const;
    bool writePoint(const wxString& key, const wxPoint& pt);

    // A list of integers as one text, each value followed by ";". readIntList appends
    // to `out` (callers pass an empty list); maximum 0 means no limit.
    bool readIntList(unsigned maximum, const wxString& key, std::vector<int>& out) const;
    bool writeIntList(const std::vector<int>& values, const wxString& key);

    // Single values.
    bool readString(const wxString& key, wxString& out) const;
    bool writeString(const wxString& key, const wxString& value);
    bool readLong(const wxString& key, long& out) const;
    bool writeLong(const wxString& key, long value);
    bool readBool(const wxString& key, bool& out) const;
    bool writeBool(const wxString& key, bool value);
    bool hasEntry(const wxString& key) const;
    bool deleteEntry(const wxString& key);

    // The toolkit's configuration object; when none is set yet, the per-user
    // settings file is opened and made current.
    static wxConfigBase& Store();

private:
    friend class Singleton<ConfigEx>;
    ConfigEx() = default;
    ConfigEx(const ConfigEx&) = delete;
    ConfigEx& operator=(const ConfigEx&) = delete;
};

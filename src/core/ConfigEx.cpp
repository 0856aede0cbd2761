/*
 * Reads and writes settings through the toolkit's current configuration object, creating the
 * per-user store on first use. Every accessor first normalises its key with StoreKey and fails
 * when the result is empty. Points are built on readLong and writeLong, and integer lists on
 * readString and writeString. Singleton manages the single instance, and Get asserts and returns a
 * separate static object when none was created.
 */
#include "core/ConfigEx.h"

#include "core/SettingsStore.h"
#include "tag/Text8bit.h"

#include <climits>
#include <wx/confbase.h>
#include <wx/fileconf.h>

namespace
{
bool ToInt(const wxString& text, int& out)
{
    // The text is parsed as 64 bits first, so "3000000000" fails the range check instead of
    // wrapping into an int.
    long long v = 0;
    if (!ParseInt64(text, v) || v < INT_MIN || v > INT_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}

bool ReadInt(const ConfigEx& cfg, const wxString& key, int& out)
{
    // long can be wider than int; values outside the int range are rejected.
    long v = 0;
    if (!cfg.readLong(key, v) || v < INT_MIN || v > INT_MAX)
        return false;
    out = static_cast<int>(v);
    return true;
}
} // namespace

ConfigEx& ConfigEx::Get()
{
    if (!Exists())
    {
        wxFAIL_MSG(wxS("m_instance"));
        // Returned after the failed assertion so that callers still get a reference; ConfigEx has
        // no data members.
        static ConfigEx fallback; // holds no data, so a stand-in is harmless
        return fallback;
    }
    return Singleton<ConfigEx>::Instance();
}

ConfigEx& ConfigEx::Create()
{
    return Singleton<ConfigEx>::Instance();
}

bool ConfigEx::Exists()
{
    return Singleton<ConfigEx>::Exists();
}

void ConfigEx::Destroy()
{
    Singleton<ConfigEx>::Destroy();
}

wxString ConfigEx::StoreKey(const wxString& key)
{
    size_t n = key.length();
    // Only trailing slashes are removed: "a/b//" becomes "a/b", and "///" becomes empty.
    while (n > 0 && key[n - 1] == wxUniChar('/'))
        --n;
    return key.Left(n);
}

wxConfigBase& ConfigEx::Store()
{
    wxConfigBase* cfg = wxConfigBase::Get(false);
    if (!cfg)
    {
        // The new store is released from its unique_ptr and made current with Set, so later calls
        // find it through Get.
        cfg = CreateSettingsStore().release();
        wxConfigBase::Set(cfg);
    }
    return *cfg;
}

bool ConfigEx::readPoint(const wxString& key, wxPoint& pt) const
{
    const wxString k = StoreKey(key);
    int x = 0, y = 0;
    // Both coordinates must read and fit in int; otherwise pt keeps its old value.
    if (k.empty() || !ReadInt(*this, k + wxS("/x"), x) || !ReadInt(*this, k + wxS("/y"), y))
        return false;
    pt = wxPoint(x, y);
    return true;
}

bool ConfigEx::writePoint(const wxString& key, const wxPoint& pt)
{
    const wxString k = StoreKey(key);
    // x is written first; a failure there skips y, but a failure on y leaves x already written.
    if (k.empty() || !writeLong(k + wxS("/x"), pt.x))
        return false;
    return writeLong(k + wxS("/y"), pt.y);
}

bool ConfigEx::readIntList(unsigned maximum, const wxString& key, std::vector<int>& out) const
{
    wxString text;
    if (!readString(key, text))
        return false;

    // Split at ';': an empty token between two ';' counts, a final ';' ends the list.
    std::vector<wxString> tokens;
    size_t begin = 0;
    // "1;;2;" gives the tokens "1", "", "2", and empty text gives no tokens, which reads as an
    // empty list.
    while (begin < text.length())
    {
        size_t end = text.find(wxUniChar(';'), begin);
        if (end == wxString::npos)
            end = text.length();
        tokens.push_back(text.Mid(begin, end - begin));
        begin = end + 1;
    }
    // The count is checked before any value is parsed, so an over-long list appends nothing.
    if (maximum != 0 && tokens.size() > maximum)
        return false;

    for (const wxString& t : tokens)
    {
        int v = 0;
        // A bad token stops the read, but the values before it stay appended to out.
        if (!ToInt(t, v))
            return false;
        out.push_back(v);
    }
    return true;
}

bool ConfigEx::writeIntList(const std::vector<int>& values, const wxString& key)
{
    wxString text;
    for (int v : values)
        text << FormatInt(v) << wxS(";");
    return writeString(key, text);
}

bool ConfigEx::readString(const wxString& key, wxString& out) const
{
    const wxString k = StoreKey(key);
    return !k.empty() && Store().Read(k, &out);
}

bool ConfigEx::writeString(const wxString& key, const wxString& value)
{
    const wxString k = StoreKey(key);
    return !k.empty() && Store().Write(k, value);
}

bool ConfigEx::readLong(const wxString& key, long& out) const
{
    const wxString k = StoreKey(key);
    return !k.empty() && Store().Read(k, &out);
}

bool ConfigEx::writeLong(const wxString& key, long value)
{
    const wxString k = StoreKey(key);
    return !k.empty() && Store().Write(k, value);
}

bool ConfigEx::readBool(const wxString& key, bool& out) const
{
    const wxString k = StoreKey(key);
    return !k.empty() && Store().Read(k, &out);
}

bool ConfigEx::writeBool(const wxString& key, bool value)
{
    const wxString k = StoreKey(key);
    return !k.empty() && Store().Write(k, value);
}

bool ConfigEx::hasEntry(const wxString& key) const
{
    const wxString k = StoreKey(key);
    return !k.empty() && Store().HasEntry(k);
}

bool ConfigEx::deleteEntry(const wxString& key)
{
    const wxString k = StoreKey(key);
    // Passing false keeps the group even when this was its last entry.
    return !k.empty() && Store().DeleteEntry(k, false);
}

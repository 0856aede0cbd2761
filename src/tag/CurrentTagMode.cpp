/*
 * Holds the application-wide tag mode as a lazily created singleton that loads it from the
 * settings store on creation and saves it on destruction. Each change goes to listeners through
 * `changed`, and Destroy followed by Instance re-reads the stored value.
 */
#include "tag/CurrentTagMode.h"

#include <wx/config.h>
#include <wx/debug.h>

#include "tag/Text8bit.h"

namespace
{
const wxString TagModeKey = wxS("/Main/tagMode");

// The settings store the program installed; none is created on demand here, so
// that no stray settings file appears when the program has not set one up.
wxConfigBase* Settings()
{
    // Passing false keeps Get from creating a store, so the result may be null; every caller
    // checks it.
    return wxConfigBase::Get(false);
}
} // namespace

CurrentTagMode* CurrentTagMode::Instance()
{
    if (!s_instance)
        s_instance = new CurrentTagMode;
    return s_instance;
}

void CurrentTagMode::Destroy()
{
    CurrentTagMode* p = s_instance;
    // Cleared before the delete, so Exists() is already false while the destructor runs.
    s_instance = nullptr;
    delete p;
}

CurrentTagMode::CurrentTagMode()
{
    wxConfigBase* cfg = Settings();
    wxString text;
    // Without a store or the key, the default CommonTag stays.
    if (!cfg || !cfg->Read(TagModeKey, &text))
        return;
    text.Trim(true).Trim(false);
    long long v = 0;
    // Text that is not a number, or lies outside 0 to Id3v2Tag, is ignored.
    if (ParseInt64(text, v) && v >= 0 && v <= Id3v2Tag)
        m_mode = static_cast<TagMode>(v);
}

CurrentTagMode::~CurrentTagMode()
{
    if (wxConfigBase* cfg = Settings())
        cfg->Write(TagModeKey, static_cast<long>(m_mode));
    changed.disconnect_all_slots();
}

void CurrentTagMode::set(TagMode mode)
{
    // Any other value is reported and the call returns without a change.
    wxCHECK_RET(mode == CommonTag || mode == Id3v1Tag || mode == Id3v2Tag, wxS("Unsupported TagMode."));
    if (mode == m_mode)
        return;
    m_mode = mode;
    changed(mode);
}

wxString CurrentTagMode::name(TagMode mode)
{
    switch (mode)
    {
    case CommonTag:
        return wxS("General");
    case Id3v1Tag:
        return wxS("ID3v1");
    case Id3v2Tag:
        return wxS("ID3v2");
    default:
        return wxString();
    }
}

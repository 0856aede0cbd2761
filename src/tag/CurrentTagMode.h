#pragma once

#include <boost/signals2.hpp>
#include <wx/string.h>

#include "tag/MP3FieldCode.h"

// The application-wide tag mode (CommonTag, Id3v1Tag or Id3v2Tag). It is read from
// the settings key "/Main/tagMode" when created and written back when destroyed.
class CurrentTagMode
{
public:
    static CurrentTagMode* Instance();
    static bool Exists() { return s_instance != nullptr; }
    // Deletes the instance (which writes the setting); the next Instance() re-reads it.
    static void Destroy();

    // Fired with the new mode after every change.
    boost::signals2::signal<void(TagMode)> changed;

    // Stores the mode and fires `changed`; the mode already active does nothing.
    // Only CommonTag, Id3v1Tag and Id3v2Tag are accepted.
    void set(TagMode mode);
    TagMode mode() const { return m_mode; }

    // "General", "ID3v1", "ID3v2"; empty for any other value.
    static wxString name(TagMode mode);
    wxString name() const { return name(m_mode); }

    CurrentTagMode(const CurrentTagMode&) = delete;
    CurrentTagMode& operator=(const CurrentTagMode&) = delete;

private:
    TagMode m_mode = CommonTag;

    CurrentTagMode();
    ~CurrentTagMode();

    static inline CurrentTagMode* s_instance = nullptr;
};

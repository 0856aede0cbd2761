#pragma once

#include <memory>
#include <wx/string.h>

#include "MemorySize.h"

// One lyrics text with the language and description of a lyrics frame. A handle on
// shared data: copies share it (and count as the same lyric); `clone` copies it. The
// text itself is never changed in place, only replaced, so clones share it too: a
// lyric of millions of characters is stored in several tags and undo records without
// a copy.
class Lyric final : public MemorySize
{
public:
    Lyric();
    Lyric(const Lyric&) = default;
    Lyric& operator=(const Lyric&) = default;

    bool isOk() const { return static_cast<bool>(m_data); }
    // The same lyric: both share one record (a lyric without data is never the same).
    bool isSame(const Lyric& other) const { return m_data && m_data == other.m_data; }
    // Whether another lyric shares this one's data.
    bool isShared() const { return m_data.use_count() > 1; }

    wxString language() const;
    wxString description() const;
    // Valid until a text is set into this lyric's data (through any of its copies).
    const wxString& text() const;
    // The text's shared record (none: no text).
    std::shared_ptr<const wxString> sharedText() const;
    void setLanguage(const wxString& language);
    void setDescription(const wxString& description);
    void setText(const wxString& text);
    // Takes the text over without a copy.
    void setText(wxString&& text);
    // Shares a text that is never changed (none: no text).
    void setText(std::shared_ptr<const wxString> text);

    // New record with the built values.
    void renew();
    // Drops the data: the lyric then holds nothing.
    void reset() { m_data.reset(); }
    Lyric clone() const;

    int64_t memSize() const override;

    // Largest lyrics file that is loaded.
    static constexpr int64_t MaxFileSize = 65536;

    // Reads the text of a lyrics file; afterwards the lyric holds no data when it failed.
    void Load(const wxString& fileName);
    // Writes the text as UTF-8 lines ended by CR LF to a new file renamed into place.
    bool Save(const wxString& fileName) const;

private:
    struct Data
    {
        wxString m_language = wxS("eng");
        wxString m_description;
        // Null for an empty text.
        std::shared_ptr<const wxString> m_text;
    };

    std::shared_ptr<Data> m_data;
};

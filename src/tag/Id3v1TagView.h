#pragma once

#include <array>
#include <wx/string.h>

#include "MemorySize.h"
#include "tag/MP3FieldCode.h"

// The ten field texts of the ID3v1 side of a file (codes 7 to 16); Writer, Lyrics,
// Art and the full-length Title, Artist and Album also live in the Lyrics3 block.
class Id3v1TagView : public MemorySize
{
public:
    Id3v1TagView() = default;
    Id3v1TagView(const Id3v1TagView&) = default;
    Id3v1TagView& operator=(const Id3v1TagView& tag) = default;

    const wxString& getField(MP3FieldCode code) const;
    void setField(MP3FieldCode code, const wxString& value);
    void clear();
    bool allEmpty() const;

    int64_t memSize() const override;

private:
    // Held in place: every loaded file has them.
    std::array<wxString, 10> m_fields;
};

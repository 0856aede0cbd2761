#pragma once

#include <bitset>
#include <map>
#include <memory>
#include <vector>
#include <wx/arrstr.h>
#include <wx/string.h>

#include "MemorySize.h"
#include "tag/FieldTexts.h"
#include "tag/MP3FieldCode.h"
#include "tag/TagItemLists.h"
#include "tag/Mcdi.h"
#include "tag/Ufid.h"

class Id3v2TagRawView;

// Orders texts by their UTF-16 code units (a character outside the BMP sorts as
// its surrogates), the order of the user text, URL and identifier maps.
struct Utf16Less
{
    bool operator()(const wxString& a, const wxString& b) const;
};

// An ID3v2 tag as field texts by code (7 to 42), pictures, lyrics, user texts
// and URLs, unique file identifiers and the music CD identifier. The Lyrics and
// Art fields hold "1" while the lyric or picture list is not empty, "" otherwise.
class Id3v2TagView : public MemorySize, public ContainerOps<Id3v2TagView, ItemContainers>
{
public:
    enum : size_t { FieldCount = 36 };

    typedef std::map<wxString, wxString, Utf16Less> TextMap;
    typedef std::map<wxString, std::shared_ptr<Ufid>, Utf16Less> UfidMap;

    Id3v2TagView();
    Id3v2TagView(const Id3v2TagView& tag);
    // Copies everything; pictures, lyrics, identifiers and the CD identifier are
    // shared with the source.
    Id3v2TagView& operator=(const Id3v2TagView& tag);

    const wxString& getField(MP3FieldCode code) const;
    void setField(MP3FieldCode code, const wxString& value);
    bool isFieldInUnicode(MP3FieldCode code) const;
    void setIsFieldInUnicode(MP3FieldCode code, bool isUnicode);
    // Every text is written in UTF-16.
    bool isFieldToWriteInUnicode(MP3FieldCode code) const;

    // The lists behind the container slots, mirrored by the Art and Lyrics fields.
    MirroredList<Cover, Id3v2TagView> coverList() { return {m_covers, *this, MP3FieldCode::Art}; }
    MirroredList<Lyric, Id3v2TagView> lyricList() { return {m_lyrics, *this, MP3FieldCode::Lyrics}; }

    TextMap& txxx() { return m_txxx; }
    const TextMap& txxx() const { return m_txxx; }
    TextMap& wxxx() { return m_wxxx; }
    const TextMap& wxxx() const { return m_wxxx; }
    UfidMap& ufids() { return m_ufids; }
    const UfidMap& ufids() const { return m_ufids; }
    // Stores an identifier under the owner, replacing one already there.
    void setUfid(const wxString& owner, const std::shared_ptr<Ufid>& ufid);
    // The music CD identifier; never null, empty when the tag has none.
    const std::shared_ptr<Mcdi>& mcdi() const { return m_mcdi; }
    // Holds another CD identifier object from now on (a null one is ignored).
    void setMcdi(const std::shared_ptr<Mcdi>& mcdi)
    {
        if (mcdi)
            m_mcdi = mcdi;
    }

    // Empties fields, lists and maps; the held CD identifier is emptied in
    // place, so copies that share it see it emptied too.
    void clear();

    int64_t memSize() const override;

private:
    friend void FillTagView(Id3v2TagView& view, Id3v2TagRawView& rawView);
    friend void UpdateRawTagView(Id3v2TagRawView& rawView, Id3v2TagView& view);

    FieldTexts m_fields{FieldCount};
    std::bitset<FieldCount> m_isUnicode;
    std::vector<Cover> m_covers;
    std::vector<Lyric> m_lyrics;
    TextMap m_txxx;
    TextMap m_wxxx;
    UfidMap m_ufids;
    std::shared_ptr<Mcdi> m_mcdi;
};

// Takes the values of a tag just read from its frames into an empty view. The
// frames whose values the view owns (pictures, lyrics, user texts and URLs,
// identifiers) leave the list; field, comment, CD identifier and unknown frames
// stay. A field frame hands its text to the view (TagId3v2Frame::giveValue); of
// a repeated frame the last one is shown. In tags of version 2.3 and 2.4 without
// TYER or TORY, the frames TDRC and TDOR give the Year and Original year fields
// (their first four characters).
void FillTagView(Id3v2TagView& view, Id3v2TagRawView& rawView);

// Brings the frame list in line with the view before a write: afterwards it holds
// exactly the version 2.3 frames to write. Frames of another version take their
// version 2.3 forms (ConvertFramesTo23); TDRC and TDOR go (the years are written
// as TYER and TORY). A frame whose field still shows what it showed when read is
// written with every value it holds; a changed field's frames take its text (or
// go when it is empty), and a frame of it kept as read (compressed or encrypted)
// goes.
void UpdateRawTagView(Id3v2TagRawView& rawView, Id3v2TagView& view);

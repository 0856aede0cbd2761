/*
 * Presents an ID3v1 tag and an ID3v2 tag as one MP3Tag and copies content between them. Reads
 * prefer the ID3v2 text and fall back to ID3v1 only for codes ID3v1 can hold. Writes go to
 * whichever tags are present, with ID3v1 values re-encoded to the view charset and shaped by
 * TransformFieldV1. The three sync methods walk the codes from Title to Art, merge pictures by URL
 * and copy the single lyric. Each sync ends by resetting the Art and Lyrics fields of the target
 * from its real list counts, because the field loop may have copied the other tag's values into
 * them.
 */
#include "tag/MP3TagCommon.h"

#include <wx/debug.h>

#include "Singleton.h"
#include "tag/CurrentEncoding.h"
#include "tag/FieldService.h"

namespace
{
// The Art and Lyrics fields of a tag back in line with its lists, after the field
// copy of a synchronisation wrote the other tag's mirror values into them.
void MatchListFields(MP3Tag& tag)
{
    // Art holds "1" while the tag has any picture and is empty otherwise. Comparing first avoids a
    // setField, which in both concrete tags marks the tag modified and changed even when the text
    // is the same.
    const wxString art = tag.coversCount() > 0 ? wxS("1") : wxS("");
    if (tag.getField(MP3FieldCode::Art) != art)
        tag.setField(MP3FieldCode::Art, art);
    const wxString lyrics = tag.lyricsCount() > 0 ? wxS("1") : wxS("");
    if (tag.getField(MP3FieldCode::Lyrics) != lyrics)
        tag.setField(MP3FieldCode::Lyrics, lyrics);
}

wxString TransformV1(MP3FieldCode code, const wxString& value)
{
    return TransformFieldV1(code)(value);
}
} // namespace

MP3TagCommon::MP3TagCommon(MP3TagId3v1& id3v1Tag, MP3TagId3v2& id3v2Tag) : m_id3v1Tag(id3v1Tag), m_id3v2Tag(id3v2Tag)
{
}

void MP3TagCommon::clear()
{
    m_id3v1Tag.clear();
    m_id3v2Tag.clear();
}

void MP3TagCommon::remove()
{
    m_id3v1Tag.remove();
    m_id3v2Tag.remove();
}

const wxString& MP3TagCommon::getField(MP3FieldCode code) const
{
    wxCHECK_MSG(code.isTagCode(), EmptyFieldText(), wxS("code.isTagCode()"));
    const wxString& value = m_id3v2Tag.getField(code);
    // An empty ID3v2 text falls back to ID3v1 only for codes ID3v1 holds. For example, an empty
    // ID3v2 Title with an ID3v1 Title "X" yields "X".
    if (value.empty() && code.isId3v1Code())
        return m_id3v1Tag.getField(code);
    return value;
}

bool MP3TagCommon::setField(MP3FieldCode code, const wxString& value)
{
    wxCHECK_MSG(code.isTagCode(), false, wxS("code.isTagCode()"));
    bool wroteId3v2 = false;
    // With neither tag present, the value goes to ID3v2 through the else branch, and setField
    // makes that tag present. With only ID3v1 present, a code ID3v1 lacks also goes to ID3v2.
    // Either way the result is true.
    if (m_id3v2Tag.isPresent())
    {
        m_id3v2Tag.setField(code, value);
        wroteId3v2 = true;
    }
    if (m_id3v1Tag.isPresent() && code.isId3v1Code())
        m_id3v1Tag.setField(code, TransformV1(code, ReEncode(value)));
    else if (!wroteId3v2)
        m_id3v2Tag.setField(code, value);
    return true;
}

const MP3Tag& MP3TagCommon::sourceOf(MP3FieldCode code) const
{
    // This makes the same choice as getField, so the tag whose text is shown answers the Unicode
    // questions.
    if (!code.isId3v1Code() || !m_id3v2Tag.getField(code).empty())
        return m_id3v2Tag;
    return m_id3v1Tag;
}

bool MP3TagCommon::isFieldInUnicode(MP3FieldCode code) const
{
    wxCHECK_MSG(code.isTagCode(), false, wxS("code.isTagCode()"));
    return sourceOf(code).isFieldInUnicode(code);
}

bool MP3TagCommon::isFieldToWriteInUnicode(MP3FieldCode code) const
{
    wxCHECK_MSG(code.isTagCode(), false, wxS("code.isTagCode()"));
    return sourceOf(code).isFieldToWriteInUnicode(code);
}

// Synchronisation

wxString MP3TagCommon::ReDecode(const wxString& id3v1Text)
{
    return Singleton<CurrentEncoding>::Instance().decode(id3v1Text);
}

wxString MP3TagCommon::ReEncode(const wxString& text)
{
    // A character the view charset cannot encode becomes "?": one such character
    // never blanks the ID3v1 field.
    return Singleton<CurrentEncoding>::Instance().encode(text);
}

bool MP3TagCommon::syncId3v1ToId3v2(bool keepExisting)
{
    bool changed = false;
    // keepExisting skips codes whose target already has text.
    for (MP3FieldCode code : MP3FieldCodes(MP3FieldCode::Title, MP3FieldCode::Art))
    {
        const wxString oldValue = m_id3v2Tag.getField(code);
        if (keepExisting && !oldValue.empty())
            continue;
        const wxString value = ReDecode(m_id3v1Tag.getField(code));
        m_id3v2Tag.setField(code, value);
        // A change is counted when either the old or the new text is non-empty. Writing "" over ""
        // counts as no change, while writing "A" over the same "A" still counts.
        changed = changed || !oldValue.empty() || !value.empty();
    }
    // Pictures merge whatever keepExisting says. The call stands before the || so that it runs
    // even when changed is already true.
    changed = coversV1ToV2() || changed;
    // The lyric is copied only when the source has one and, under keepExisting, only when the
    // target has none. The copy replaces every lyric of the target.
    if (m_id3v1Tag.lyricsCount() > 0 && !(keepExisting && m_id3v2Tag.lyricsCount() > 0))
        changed = lyricV1ToV2() || changed;
    MatchListFields(m_id3v2Tag);
    return changed;
}

bool MP3TagCommon::syncId3v2ToId3v1(bool keepExisting)
{
    bool changed = false;
    for (MP3FieldCode code : MP3FieldCodes(MP3FieldCode::Title, MP3FieldCode::Art))
    {
        const wxString oldValue = m_id3v1Tag.getField(code);
        if (keepExisting && !oldValue.empty())
            continue;
        // The ID3v2 text is first turned into view charset bytes, then TransformV1 shapes it for
        // the ID3v1 field.
        const wxString value = ReEncode(m_id3v2Tag.getField(code));
        m_id3v1Tag.setField(code, TransformV1(code, value));
        changed = changed || !oldValue.empty() || !value.empty();
    }
    changed = coversV2ToV1() || changed;
    if (m_id3v2Tag.lyricsCount() > 0 && !(keepExisting && m_id3v1Tag.lyricsCount() > 0))
        changed = lyricV2ToV1() || changed;
    MatchListFields(m_id3v1Tag);
    return changed;
}

bool MP3TagCommon::syncBothWays()
{
    bool changed = false;
    for (MP3FieldCode code : MP3FieldCodes(MP3FieldCode::Title, MP3FieldCode::Art))
    {
        const wxString v1 = m_id3v1Tag.getField(code);
        const wxString v2 = m_id3v2Tag.getField(code);
        // Both values are read before either write, so each side fills only its own empty codes. A
        // code that is empty on both sides stays empty and marks no change.
        if (v1.empty())
        {
            m_id3v1Tag.setField(code, TransformV1(code, ReEncode(v2)));
            changed = changed || !v2.empty();
        }
        if (v2.empty())
        {
            m_id3v2Tag.setField(code, ReDecode(v1));
            changed = changed || !v1.empty();
        }
    }
    // coversV2ToV1 runs after the ID3v1 pictures were added to ID3v2. Those additions share URLs
    // with the ID3v1 pictures, so they count as known and are not sent back.
    changed = coversV1ToV2() || changed;
    changed = coversV2ToV1() || changed;
    // The lyric goes only to a side that has none, so when both sides hold a lyric, both stay as
    // they are.
    if (m_id3v1Tag.lyricsCount() > 0 && m_id3v2Tag.lyricsCount() == 0)
        changed = lyricV1ToV2() || changed;
    if (m_id3v2Tag.lyricsCount() > 0 && m_id3v1Tag.lyricsCount() == 0)
        changed = lyricV2ToV1() || changed;
    MatchListFields(m_id3v1Tag);
    MatchListFields(m_id3v2Tag);
    return changed;
}

bool MP3TagCommon::coversV1ToV2()
{
    // n is the target count taken before adding, so pictures added in this loop are not compared
    // with each other. For example, two source pictures with one URL, given an empty target, are
    // both added.
    const int n = m_id3v2Tag.coversCount();
    const int count = m_id3v1Tag.coversCount();
    bool changed = false;
    for (int i = 0; i < count; ++i)
    {
        const Cover cover = m_id3v1Tag.getCover(i);
        bool known = false;
        for (int j = 0; j < n && !known; ++j)
            known = m_id3v2Tag.getCover(j).url() == cover.url();
        if (known)
            continue;
        m_id3v2Tag.addCover(cover.clone());
        changed = true;
    }
    return changed;
}

bool MP3TagCommon::coversV2ToV1()
{
    const int n = m_id3v1Tag.coversCount();
    const int count = m_id3v2Tag.coversCount();
    bool changed = false;
    for (int i = 0; i < count; ++i)
    {
        const Cover cover = m_id3v2Tag.getCover(i);
        // The ID3v1 side holds linked pictures only.
        if (!cover.isLink())
            continue;
        bool known = false;
        for (int j = 0; j < n && !known; ++j)
            known = m_id3v1Tag.getCover(j).url() == cover.url();
        if (known)
            continue;
        m_id3v1Tag.addCover(cover.clone());
        changed = true;
    }
    return changed;
}

bool MP3TagCommon::lyricV1ToV2()
{
    // Replaces all ID3v2 lyrics with the first ID3v1 lyric and always reports a change. Index 0 is
    // read without a check, so the callers test the source count first.
    m_id3v2Tag.removeAllLyrics();
    m_id3v2Tag.addLyric(m_id3v1Tag.getLyric(0));
    return true;
}

bool MP3TagCommon::lyricV2ToV1()
{
    m_id3v1Tag.removeAllLyrics();
    m_id3v1Tag.addLyric(m_id3v2Tag.getLyric(0));
    return true;
}

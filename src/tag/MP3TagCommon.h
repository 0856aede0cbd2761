#pragma once

#include "tag/MP3Tag.h"
#include "tag/MP3TagId3v1.h"
#include "tag/MP3TagId3v2.h"
#include "tag/TagItemLists.h"

// One view over both tags of a file: reads ID3v2 first and ID3v1 where ID3v2 is
// empty; writes into the tags that exist, shaping values for ID3v1. Pictures and
// lyrics are those of ID3v2 followed by those of ID3v1. Its own flags stay false.
class MP3TagCommon : public ContainerOps<MP3TagCommon, MP3Tag>
{
public:
    MP3TagCommon(MP3TagId3v1& id3v1Tag, MP3TagId3v2& id3v2Tag);

    // The two tags are counted by the file that owns them.
    int64_t memSize() const override { return 28; }
    void clear() override;
    void remove() override;

    const wxString& getField(MP3FieldCode code) const override;
    bool setField(MP3FieldCode code, const wxString& value) override;
    bool isFieldInUnicode(MP3FieldCode code) const override;
    bool isFieldToWriteInUnicode(MP3FieldCode code) const override;

    // Pictures and lyrics: those of ID3v2, then those of ID3v1. An added lyric
    // goes to ID3v2, and an independent copy to ID3v1.
    auto coverList() { return JoinedList(m_id3v2Tag.coverList(), m_id3v1Tag.coverList(), false); }
    auto lyricList() { return JoinedList(m_id3v2Tag.lyricList(), m_id3v1Tag.lyricList(), true); }

    // Copies fields 7 to 16, pictures and lyrics between the tags; ID3v1 text is
    // read in the view encoding (CurrentEncoding). True when anything changed.
    bool syncId3v1ToId3v2(bool keepExisting);
    bool syncId3v2ToId3v1(bool keepExisting);
    bool syncBothWays();

    // ID3v1 text (one character per byte) read in the view encoding; characters
    // that do not convert are kept as far as they can be.
    static wxString ReDecode(const wxString& id3v1Text);
    // Text as the bytes of the view encoding, one character per byte; a character
    // with no form there becomes "?".
    static wxString ReEncode(const wxString& text);

private:
    const MP3Tag& sourceOf(MP3FieldCode code) const;
    bool coversV1ToV2();
    bool coversV2ToV1();
    bool lyricV1ToV2();
    bool lyricV2ToV1();

    MP3TagId3v1& m_id3v1Tag;
    MP3TagId3v2& m_id3v2Tag;
};

#pragma once

#include "tag/Cover.h"
#include "tag/Id3TagDataInputStream.h"
#include "tag/Id3TagDataOutputStream.h"
#include "tag/Id3v2FrameHeader.h"
#include "tag/Id3v2Version.h"
#include "tag/Lyric.h"
#include "tag/MP3FieldCode.h"

#include <cstdint>
#include <memory>
#include <vector>
#include <wx/string.h>

class Mcdi;
class Ufid;

// Inflates the zlib data of a compressed frame into `out`, within `budget` bytes,
// which is charged with every byte inflated, also when the data turns out not to
// inflate whole (so a budget bounds the work of all frames that share it). False
// for data that does not inflate, or inflates to more than the budget left.
bool InflateFrameData(const uint8_t* in, uint32_t n, uint32_t& budget, std::vector<uint8_t>& out);
// Compresses a frame's data as zlib data; false only when out of memory.
bool DeflateFrameData(const uint8_t* in, size_t n, std::vector<uint8_t>& out);
// The bytes InflateFrameData() has inflated in all, for tests and benchmarks.
long long InflatedBytesTotal();

// One ID3v2 frame between reading and writing. The base class keeps the data
// as raw bytes (frames in no table); subclasses know their body layouts. All
// frames are written in the version 2.3 layout, user text in UTF-16 with a BOM.
class TagId3v2Frame
{
public:
    TagId3v2Frame(MP3FieldCode code, Id3v2Version ver);
    virtual ~TagId3v2Frame();
    TagId3v2Frame(const TagId3v2Frame&) = delete;
    TagId3v2Frame& operator=(const TagId3v2Frame&) = delete;

    virtual void setValue(const wxString& value)
    {
        m_value = value;
        m_valueInView = false;
        m_hasShown = false;
    }
    // The text the view shows for the frame.
    virtual wxString getValue() const { return m_value; }
    virtual bool isUnicode() const { return m_isUnicode; }
    // Reads the frame at the stream's position. Whatever the answer, the position
    // then stands after the frame (or at the end of the stream); false drops it.
    virtual bool parse(Id3TagDataInputStream& tagData);
    // Writes header and body; false, writing nothing, when the body is empty.
    virtual bool pack(Id3TagDataOutputStream& tagData);
    // The bytes pack() writes: header and body.
    virtual uint32_t getPackedSize() const;
    // Appends the frame as a tag write puts it: as pack() does, or, for a frame
    // read compressed (writesCompressed()), its body compressed in the version 2.3
    // layout (the size before compression, the group byte, the zlib data). Nothing
    // for an empty body. Throws std::bad_alloc when `out` cannot grow.
    void write(std::vector<uint8_t>& out);
    // A frame of values read compressed: write() compresses its body again.
    bool writesCompressed() const { return m_compress && !m_opaque; }
    // Writes its texts in ISO-8859-1 from now on where they all fit it, in place of
    // UTF-16 (which doubles them: a frame written compressed may then inflate past
    // what a load inflates); false, nothing changed, where they do not, or the frame
    // has no such texts.
    virtual bool writeInLatin1() { return false; }
    // The bytes of its data as pack() writes it (without the header): for a frame
    // written compressed, what a load inflates.
    uint32_t plainDataSize() const { return m_opaque ? static_cast<uint32_t>(m_raw.size()) : getPackedDataSize(); }

    MP3FieldCode code() const { return m_code; }
    Id3v2Version version() const { return m_ver; }
    // A frame kept as read because its data is encrypted, or compressed (frames no
    // view reads, and data that does not inflate within the tag's limit): written
    // back byte for byte with its flags and the bytes they announce, in the version
    // 2.3 layout, never read for values.
    bool isOpaque() const { return m_opaque; }
    // Kept as read because its data cannot be read at all (a picture frame whose
    // encoding no version knows): written back as it is into a version 2.3 tag, and
    // left out of a tag of another version, which it came in the layout of.
    bool isUnreadable() const { return m_unreadable; }
    // A frame kept as read whose data is compressed and not encrypted (and can be
    // read once inflated): its data inflated within `budget` (see InflateFrameData).
    // False when it does not inflate.
    bool inflateKept(std::vector<uint8_t>& plain, uint32_t& budget) const;
    // The first `n` bytes of such a frame's data inflated (fewer when it holds fewer);
    // the rest is not inflated. False when they do not inflate.
    bool inflateKeptStart(std::vector<uint8_t>& start, uint32_t n) const;
    // Such a frame takes `plain` as its data, still kept compressed: `plain` is
    // compressed anew, or, with `same` (it is what the frame inflated to), the
    // frame keeps its zlib data. Its size before compression is then known. False,
    // the frame unchanged, without the memory to compress.
    bool keepCompressed(const std::vector<uint8_t>& plain, bool same);
    // The frame that the Comment field was read from (and is written back to).
    bool isFieldSource() const { return m_fieldSource; }
    void setFieldSource(bool source) { m_fieldSource = source; }
    // Hands the text of the frame's field to the view after a read. A frame whose
    // value is exactly that text gives it away (valueInView(): the next write
    // takes it back from the view); one that holds more (several values, a
    // genre in its own form) keeps its value and hands over what the view shows.
    virtual void giveValue(wxString& field);
    bool valueInView() const { return m_valueInView; }
    // The text the frame's field showed when the tag was read: while the field
    // still shows it, a write leaves a frame that kept its value as it is.
    wxString shownValue() const { return m_hasShown ? m_shown : getValue(); }
    // For a frame whose field shows another frame's text (a repeated frame, a
    // frame kept as read).
    void setShownValue(const wxString& text)
    {
        m_shown = text;
        m_hasShown = true;
    }
    bool hasShownValue() const { return m_hasShown; }
    // Turns a frame of another version into its version 2.3 form: a version 2.3
    // header for its field code (its id, for a frame kept as read), with the status
    // flags and the group it had. For frames whose class knows the body (field code
    // other than 47), and frames kept as read.
    void convertTo23();
    // An independent copy, or none when the frame has nothing to write. A frame
    // kept as raw bytes (in no table, or opaque) is copied as it is, in its own
    // version; any other frame is written in the version 2.3 layout of its class
    // and read back, as the next write of the tag would do with it.
    std::unique_ptr<TagId3v2Frame> clone() const;
    // A version 2.3 frame in no table with the given id and data; with `flagsOf`,
    // the status flags and the group of that header (of any version).
    static std::unique_ptr<TagId3v2Frame> CreateGeneric23(const std::string& id, std::vector<uint8_t> data,
                                                          const Id3v2FrameHeaderParser* flagsOf = nullptr);
    const Id3v2FrameHeaderParser* header() const { return m_header.get(); }
    // A version 2.3 frame takes the status flags and the group of `from` (any
    // version), and is written compressed when `from` was compressed.
    void takeFlagsOf(const Id3v2FrameHeaderParser& from);
    // Clears the read-only flag.
    void clearReadOnly();
    // A checksum of the data as pack() writes it (without the header).
    uint32_t dataDigest() const;
    uint32_t frameDataSize() const { return m_frameDataSize; }
    uint32_t minDataSize() const { return m_minDataSize; }
    const std::vector<uint8_t>& rawBytes() const { return m_raw; }
    // New data for a frame in no table.
    void setRawBytes(std::vector<uint8_t> data)
    {
        m_raw = std::move(data);
        m_frameDataSize = static_cast<uint32_t>(m_raw.size());
    }

protected:
    // Reads the body from a stream that holds exactly the frame's data.
    virtual bool parseValue(Id3TagDataInputStream& tagData);
    virtual void packValue(Id3TagDataOutputStream& tagData) const;
    virtual uint32_t getPackedDataSize() const;

    // Reads `n` bytes (at most what is left) into the raw bytes.
    void readRaw(Id3TagDataInputStream& tagData, uint32_t n);

    Id3v2FrameHeaderSlot m_header;
    MP3FieldCode m_code;
    Id3v2Version m_ver;
    std::vector<uint8_t> m_raw;
    wxString m_value;
    bool m_isUnicode = true;
    uint32_t m_frameDataSize = 0;
    uint32_t m_minDataSize = 1;
    bool m_opaque = false;
    bool m_unreadable = false;
    // Read compressed: written compressed (see write()).
    bool m_compress = false;
    bool m_fieldSource = false;
    bool m_valueInView = false;
    bool m_hasShown = false;
    wxString m_shown;
    // Texts written in ISO-8859-1 (writeInLatin1()).
    bool m_latin1 = false;
};

// Text frames: encoding byte and one text, or several separated by NUL (held
// joined by U+0000; the view shows the first).
class TagId3v2FrameT : public TagId3v2Frame
{
public:
    bool writeInLatin1() override;
    TagId3v2FrameT(MP3FieldCode code, Id3v2Version ver) : TagId3v2Frame(code, ver) {}
    uint8_t encoding() const { return m_encoding; }
    wxString getValue() const override;
    // Every value, joined by U+0000.
    const wxString& values() const { return m_value; }

protected:
    bool parseValue(Id3TagDataInputStream& tagData) override;
    void packValue(Id3TagDataOutputStream& tagData) const override;
    uint32_t getPackedDataSize() const override;

    uint8_t m_encoding = 1;
};

// The genre frame: holds the TCON form, shows the genre text.
class TagId3v2FrameTCON : public TagId3v2FrameT
{
public:
    TagId3v2FrameTCON(MP3FieldCode code, Id3v2Version ver) : TagId3v2FrameT(code, ver) {}
    void setValue(const wxString& value) override;
    wxString getValue() const override;
    // The genre keeps its own form ("(17)Rock", "17"): the view gets its name.
    void giveValue(wxString& field) override;
};

// A text frame of digits, written in 8-bit text (the length frame).
class TagId3v2FrameNumeric : public TagId3v2FrameT
{
public:
    TagId3v2FrameNumeric(MP3FieldCode code, Id3v2Version ver) : TagId3v2FrameT(code, ver) {}

protected:
    void packValue(Id3TagDataOutputStream& tagData) const override;
    uint32_t getPackedDataSize() const override;
};

// Play counter: the value is the counter in decimal.
class TagId3v2FramePCNT : public TagId3v2Frame
{
public:
    TagId3v2FramePCNT(MP3FieldCode code, Id3v2Version ver);

protected:
    bool parseValue(Id3TagDataInputStream& tagData) override;
    void packValue(Id3TagDataOutputStream& tagData) const override;
    uint32_t getPackedDataSize() const override;
};

// Popularimeter: e-mail, rating and counter bytes; the value is the rating in decimal.
class TagId3v2FramePOPM : public TagId3v2Frame
{
public:
    TagId3v2FramePOPM(MP3FieldCode code, Id3v2Version ver);
    const wxString& email() const { return m_email; }
    uint8_t rating() const { return m_rating; }
    uint32_t counterSize() const { return m_counterSize; }

protected:
    bool parseValue(Id3TagDataInputStream& tagData) override;
    void packValue(Id3TagDataOutputStream& tagData) const override;
    uint32_t getPackedDataSize() const override;

    wxString m_email;
    uint8_t m_rating = 0;
    uint32_t m_counterSize = 0;
};

// URL frames: the value is the URL in 8-bit text.
class TagId3v2FrameW : public TagId3v2Frame
{
public:
    TagId3v2FrameW(MP3FieldCode code, Id3v2Version ver) : TagId3v2Frame(code, ver) {}

protected:
    bool parseValue(Id3TagDataInputStream& tagData) override;
    void packValue(Id3TagDataOutputStream& tagData) const override;
    uint32_t getPackedDataSize() const override;
};

// Comment: language, description and text.
class TagId3v2FrameCOMM : public TagId3v2Frame
{
public:
    bool writeInLatin1() override;
    TagId3v2FrameCOMM(MP3FieldCode code, Id3v2Version ver);
    uint8_t encoding() const { return m_encoding; }
    const wxString& language() const { return m_lang; }
    void setLanguage(const wxString& lang) { m_lang = lang; }
    const wxString& description() const { return m_description; }
    void setDescription(const wxString& d) { m_description = d; }

protected:
    bool parseValue(Id3TagDataInputStream& tagData) override;
    void packValue(Id3TagDataOutputStream& tagData) const override;
    uint32_t getPackedDataSize() const override;

    uint8_t m_encoding = 1;
    wxString m_lang;
    wxString m_description;
};

// User text: description and value.
class TagId3v2FrameTXXX : public TagId3v2Frame
{
public:
    bool writeInLatin1() override;
    TagId3v2FrameTXXX(MP3FieldCode code, Id3v2Version ver);
    uint8_t encoding() const { return m_encoding; }
    const wxString& description() const { return m_description; }
    void setDescription(const wxString& d) { m_description = d; }

protected:
    bool parseValue(Id3TagDataInputStream& tagData) override;
    void packValue(Id3TagDataOutputStream& tagData) const override;
    uint32_t getPackedDataSize() const override;

    uint8_t m_encoding = 1;
    wxString m_description;
};

// User URL: description and URL (the value).
class TagId3v2FrameWXXX : public TagId3v2Frame
{
public:
    bool writeInLatin1() override;
    TagId3v2FrameWXXX(MP3FieldCode code, Id3v2Version ver);
    uint8_t encoding() const { return m_encoding; }
    const wxString& description() const { return m_description; }
    void setDescription(const wxString& d) { m_description = d; }

protected:
    bool parseValue(Id3TagDataInputStream& tagData) override;
    void packValue(Id3TagDataOutputStream& tagData) const override;
    uint32_t getPackedDataSize() const override;

    uint8_t m_encoding = 1;
    wxString m_description;
};

// Unique file identifier: owner and up to 64 identifier bytes.
class TagId3v2FrameUFID : public TagId3v2Frame
{
public:
    TagId3v2FrameUFID(MP3FieldCode code, Id3v2Version ver) : TagId3v2Frame(code, ver) {}
    const wxString& owner() const { return m_owner; }
    void setOwner(const wxString& owner) { m_owner = owner; }
    uint32_t identifierSize() const { return m_identifierSize; }
    const std::vector<uint8_t>& identifier() const { return m_raw; }
    void setIdentifier(const std::vector<uint8_t>& bytes);
    // The identifier as a new shared value.
    std::shared_ptr<Ufid> ufid() const;
    // Takes a copy of the bytes; an empty identifier leaves the frame's unchanged.
    void setUfid(const Ufid& ufid);

protected:
    bool parseValue(Id3TagDataInputStream& tagData) override;
    void packValue(Id3TagDataOutputStream& tagData) const override;
    uint32_t getPackedDataSize() const override;

    wxString m_owner;
    uint32_t m_identifierSize = 0;
};

// Music CD identifier: the table of contents, kept raw (at most 804 bytes).
class TagId3v2FrameMCDI : public TagId3v2Frame
{
public:
    TagId3v2FrameMCDI(MP3FieldCode code, Id3v2Version ver);
    // The table of contents as a new shared value.
    std::shared_ptr<Mcdi> mcdi() const;

protected:
    bool parseValue(Id3TagDataInputStream& tagData) override;
};

// Attached picture: MIME type, picture type, description and the picture's
// bytes (kept as read, written back unchanged) or, for MIME type "-->", a link.
class TagId3v2FrameAPIC : public TagId3v2Frame
{
public:
    bool writeInLatin1() override;
    TagId3v2FrameAPIC(MP3FieldCode code, Id3v2Version ver);
    uint8_t encoding() const { return m_encoding; }
    const Cover& cover() const { return m_cover; }
    void setCover(const Cover& cover) { m_cover = cover; }

protected:
    bool parseValue(Id3TagDataInputStream& tagData) override;
    void packValue(Id3TagDataOutputStream& tagData) const override;
    uint32_t getPackedDataSize() const override;

    uint8_t m_encoding = 1;
    Cover m_cover;
};

// Unsynchronised lyrics: language, description and text, held in a Lyric.
class TagId3v2FrameUSLT : public TagId3v2Frame
{
public:
    bool writeInLatin1() override;
    TagId3v2FrameUSLT(MP3FieldCode code, Id3v2Version ver);
    uint8_t encoding() const { return m_encoding; }
    const Lyric& lyric() const { return m_lyric; }
    void setLyric(const Lyric& lyric) { m_lyric = lyric; }

protected:
    bool parseValue(Id3TagDataInputStream& tagData) override;
    void packValue(Id3TagDataOutputStream& tagData) const override;
    uint32_t getPackedDataSize() const override;

    uint8_t m_encoding = 1;
    Lyric m_lyric;
};

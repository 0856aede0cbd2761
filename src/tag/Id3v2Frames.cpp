/*
 * Reads and writes the frames of ID3v2 tags. Each frame class parses its body from a stream
 * bounded to that frame's data, reports its packed size through getPackedDataSize, and writes
 * exactly that many bytes through packValue, so the two must agree. The base parse reads the
 * header and then does one of three things: it hands plain data to parseValue, inflates compressed
 * data with zlib within a budget held by the input stream, or keeps the bytes as read (m_opaque)
 * for versions 2.3 and 2.4. convertTo23 and clone give frames a version 2.3 header. Text-bearing
 * frames write ISO-8859-1 once writeInLatin1 finds every character fits, and otherwise UTF-16 with
 * a BOM.
 */
#include "tag/Id3v2Frames.h"

#include "tag/ByteOrder.h"
#include "tag/Id3Genres.h"
#include "tag/Id3v2FrameFactory.h"
#include "tag/Mcdi.h"
#include "tag/Text8bit.h"
#include "tag/Ufid.h"

#include "tag/ImageInfo.h"

#include <atomic>
#include <cstring>
#include <wx/debug.h>
#include <zlib.h>

namespace
{
// Sum of every byte any frame has inflated, counted even when the result is thrown away; it is
// atomic so frames parsed on different threads can add to it, and InflatedBytesTotal reads it.
std::atomic<long long> g_inflatedBytes{0};
} // namespace

// Inflates n bytes of zlib data into out, producing at most budget bytes. It returns true only
// when the stream ends within the budget; on failure out is left empty. The budget is lowered by
// what was produced, never below zero, whether or not it succeeds. Example: with a budget of 100
// and data inflating to 150, the first call asks for 101 bytes and gets them. The loop then stops
// at 101 > 100, the result is false, and the budget becomes 0.
bool InflateFrameData(const uint8_t* in, uint32_t n, uint32_t& budget, std::vector<uint8_t>& out)
{
    out.clear();
    z_stream zs = {};
    // A spent budget fails before any zlib state is set up, so there is nothing to free.
    if (budget == 0 || inflateInit(&zs) != Z_OK)
        return false;
    zs.next_in = const_cast<Bytef*>(in);
    zs.avail_in = n;
    uint8_t chunk[16384];
    int rc = Z_OK;
    // One byte beyond the budget is asked for, so that data inflating to more is
    // given up as soon as that shows.
    while (rc == Z_OK && out.size() <= budget)
    {
        // The extra byte is the one that shows the data goes past the budget; chunks are at most
        // 16384 bytes.
        const size_t room = budget - out.size() + 1;
        zs.next_out = chunk;
        zs.avail_out = static_cast<uInt>(room < sizeof chunk ? room : sizeof chunk);
        const uInt asked = zs.avail_out;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END)
            break;
        // Only what inflate actually produced is appended: the room asked for minus what it left
        // unused.
        out.insert(out.end(), chunk, chunk + (asked - zs.avail_out));
    }
    inflateEnd(&zs);
    g_inflatedBytes += static_cast<long long>(out.size());
    const bool ok = rc == Z_STREAM_END && out.size() <= budget;
    // The subtraction is capped so that an overshoot of one byte cannot wrap the unsigned budget.
    budget -= out.size() < budget ? static_cast<uint32_t>(out.size()) : budget;
    if (!ok)
        out.clear();
    return ok;
}

// Compresses in a single Z_FINISH call into a buffer sized by deflateBound, so one call is enough;
// out is then cut to the bytes produced. Only Z_STREAM_END counts as success. If deflateInit
// fails, out is not touched.
bool DeflateFrameData(const uint8_t* in, size_t n, std::vector<uint8_t>& out)
{
    z_stream zs = {};
    if (deflateInit(&zs, Z_DEFAULT_COMPRESSION) != Z_OK)
        return false;
    out.resize(deflateBound(&zs, static_cast<uLong>(n)));
    zs.next_in = const_cast<Bytef*>(in);
    zs.avail_in = static_cast<uInt>(n);
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    const int rc = deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return rc == Z_STREAM_END;
}

long long InflatedBytesTotal()
{
    return g_inflatedBytes;
}

namespace
{
typedef Id3TagDataOutputStream Out;

// Frames in no table whose text the field view reads (the version 2.4 dates, see
// FillTagView): inflated when read, as frames of values are.
bool ReadByView(const Id3v2FrameHeaderParser& header)
{
    const wxString id = header.frameId();
    return id == wxS("TDRC") || id == wxS("TDOR");
}

// Where the zlib data of a frame kept compressed begins in its raw bytes: after
// the size before compression (when it has one) and the group byte.
size_t KeptDataOffset(const Id3v2FrameHeaderParser& header)
{
    // Example: a frame with a data length indicator and a group byte has its zlib data start at
    // byte 5.
    return (header.hasDataLength() ? 4 : 0) + (header.isGrouped() ? 1 : 0);
}

// True for empty text, since there is no character to reject.
bool FitsLatin1(const wxString& text)
{
    for (wxUniChar c : text)
        if (c.GetValue() > 0xFF)
            return false;
    return true;
}

// A description with its terminator, in ISO-8859-1 or in UTF-16 with a BOM.
void WriteDescription(Id3TagDataOutputStream& out, const wxString& text, bool latin1)
{
    if (latin1)
        out.writeLatin1NT(text);
    else
        out.writeUtf16NT(text);
}

// Latin-1 takes the characters plus a terminator byte. UTF-16 takes two bytes per code unit plus a
// two-byte BOM and a two-byte terminator, so "ab" takes 8.
uint32_t DescriptionSize(const wxString& text, bool latin1)
{
    return latin1 ? Out::getAsciiStringNTLen(text) : 2 * Out::getUtf16Len(text) + 4;
}

// Languages are written as three 8-bit characters: cut or padded with spaces.
wxString ThreeCharLanguage(const wxString& lang)
{
    // Example: "ab" becomes "ab " and "engl" becomes "eng".
    wxString s = lang.Left(3);
    while (s.length() < 3)
        s += wxS(" ");
    return s;
}
} // namespace

// Base frame

TagId3v2Frame::TagId3v2Frame(MP3FieldCode code, Id3v2Version ver)
    : m_code(code), m_ver(ver)
{
    // The header is built for the version and field code at construction, so a fresh frame can be
    // packed without having been parsed.
    m_header.emplace(ver, code);
}

TagId3v2Frame::~TagId3v2Frame() = default;

bool TagId3v2Frame::parse(Id3TagDataInputStream& tagData)
{
    // Kept so the version 2.3 branch below can step back over the bytes the header's flags put
    // between the header and the data.
    const uint32_t start = tagData.position();
    if (!m_header || !m_header->parse(tagData))
        return false;
    m_frameDataSize = m_header->dataSize();
    // A frame that claims more data than the tag has left consumes the rest of the tag and fails,
    // so later reads do not land mid-frame.
    if (tagData.bytesLeft() < m_frameDataSize)
    {
        tagData.skip(tagData.bytesLeft());
        return false;
    }
    const bool compressed = m_header->isCompressed();
    const bool encrypted = m_header->isEncrypted();
    if (!compressed && !encrypted)
    {
        // Data shorter than the minimum for its class (set by each constructor) is skipped as a
        // whole.
        if (m_frameDataSize < m_minDataSize)
        {
            tagData.skip(m_frameDataSize);
            return false;
        }
        // The body is read from a stream over the frame's data alone.
        Id3TagDataInputStream body(tagData.current(), m_frameDataSize);
        const bool ok = parseValue(body);
        // The outer stream always moves past the whole frame, however much parseValue consumed.
        tagData.skip(m_frameDataSize);
        return ok;
    }
    // Inflating is tried only for versions 2.3 and 2.4, only for data that is not encrypted, and
    // only for frames with a field code or the dates the view reads. Everything else, and anything
    // that fails to inflate, falls through to being kept as read.
    if (m_ver != Id3v2r2 && !encrypted && (m_code != MP3FieldCode::Marker || ReadByView(*m_header.get())))
    {
        // Read as any frame once inflated (within what the tag may inflate to; data
        // whose size before compression tells it would not fit is not tried), and
        // written compressed again. Frames no view reads stay as they are until a
        // save writes them (ConvertFramesTo23).
        std::vector<uint8_t> plain;
        // inflateBudget() is passed by reference, so each inflation, even a failed one, uses up
        // part of the tag's allowance.
        if ((!m_header->hasDataLength() || m_header->dataLength() <= tagData.inflateBudget()) &&
            InflateFrameData(tagData.current(), m_frameDataSize, tagData.inflateBudget(), plain))
        {
            const uint32_t stored = m_frameDataSize;
            m_frameDataSize = static_cast<uint32_t>(plain.size());
            Id3TagDataInputStream body(plain.data(), m_frameDataSize);
            const bool ok = m_frameDataSize >= m_minDataSize && parseValue(body);
            // parseValue may itself mark the frame opaque (a picture with an unknown encoding);
            // that case is handled below.
            if (!m_opaque)
            {
                tagData.skip(stored);
                if (!ok)
                    return false;
                // m_compress makes write deflate the frame again, and inflatedKept sums the plain
                // bytes of frames held inflated.
                m_compress = true;
                tagData.inflatedKept() += m_frameDataSize;
                return true;
            }
            // Data that cannot be read even inflated is kept as read, compressed.
            m_opaque = false;
            m_raw.clear();
            // With the stored size restored, the branches below keep the original compressed
            // bytes.
            m_frameDataSize = stored;
        }
    }
    // The version 2.3 header's parse has already read the flag bytes, so the data pointer is moved
    // back by their count. Example: a 10-byte header followed by 5 flag bytes gives extra 5.
    if (m_ver == Id3v2r3)
    {
        // Kept as it is: the data with the bytes its flags put before it.
        const uint32_t extra = tagData.position() - start - m_header->headerSize();
        const uint8_t* data = tagData.current() - extra;
        m_raw.assign(data, data + extra + m_frameDataSize);
        m_opaque = true;
        m_header->keepFormatFlags();
        tagData.skip(m_frameDataSize);
        return true;
    }
    if (m_ver == Id3v2r4)
    {
        // Kept as it is in the layout of version 2.3, which it is written in: the
        // size before compression (the data length indicator), the method byte and
        // the group byte before the data. Compressed data without that size has no
        // such form (ConvertFramesTo23 leaves it out, saying so).
        const uint8_t* data = tagData.current();
        if (compressed && m_header->hasDataLength())
        {
            m_raw.resize(4);
            PutBigEndian32(m_raw.data(), m_header->dataLength());
        }
        if (encrypted)
            m_raw.push_back(m_header->encryptionMethod());
        if (m_header->isGrouped())
            m_raw.push_back(m_header->groupId());
        m_raw.insert(m_raw.end(), data, data + m_frameDataSize);
        m_opaque = true;
        tagData.skip(m_frameDataSize);
        return true;
    }
    // Version 2.2 frames that are compressed or encrypted have no kept form and are skipped.
    tagData.skip(m_frameDataSize);
    return false;
}

// Replaces a version 2.2 or 2.4 header with a version 2.3 one for the same code. Frames without a
// code keep their id, narrowed to ISO-8859-1 bytes. The old flags are carried over, and m_opaque
// tells the header whether the data is kept as read. Frames already at 2.3, and frames without a
// header, are left alone.
void TagId3v2Frame::convertTo23()
{
    if (m_ver == Id3v2r3 || !m_header)
        return;
    Id3v2FrameHeaderSlot old;
    old.emplaceCopy(*m_header.get());
    m_header.emplace(Id3v2r3, m_code);
    if (m_code == MP3FieldCode::Marker)
        m_header->setFrameId(std::string(old->frameId().mb_str(wxConvISO8859_1)));
    m_header->takeFlagsOf(*old.get(), m_opaque);
    m_ver = Id3v2r3;
}

// Frames kept as read, and those without a code, are copied field by field with the same header
// and version. Frames of values are packed with a version 2.3 header and parsed back by a new
// object, so such a copy is always version 2.3 and goes through the same parser as read data. The
// result is null when there is nothing to copy or the round trip fails.
std::unique_ptr<TagId3v2Frame> TagId3v2Frame::clone() const
{
    if (!m_header)
        return nullptr;
    if (m_opaque || m_code == MP3FieldCode::Marker)
    {
        // The class comes from the frame id; an id no class handles gets a plain frame without a
        // code.
        std::unique_ptr<TagId3v2Frame> copy = TagId3v2FrameFactory::createFrameObject(m_header->frameId(), m_ver);
        if (!copy)
            copy = std::make_unique<TagId3v2Frame>(MP3FieldCode(MP3FieldCode::Marker), m_ver);
        copy->m_header.emplaceCopy(*m_header.get());
        copy->m_raw = m_raw;
        copy->m_value = m_value;
        copy->m_isUnicode = m_isUnicode;
        copy->m_frameDataSize = m_frameDataSize;
        copy->m_minDataSize = m_minDataSize;
        copy->m_opaque = m_opaque;
        copy->m_unreadable = m_unreadable;
        copy->m_compress = m_compress;
        copy->m_fieldSource = m_fieldSource;
        copy->m_hasShown = m_hasShown;
        copy->m_shown = m_shown;
        return copy;
    }
    const uint32_t size = getPackedDataSize();
    // A frame that packs to nothing and has not given its text to a view has no copy.
    if (size == 0 && !m_valueInView)
        return nullptr;
    std::unique_ptr<Id3v2FrameHeaderParser> header;
    if (m_ver == Id3v2r3)
        header = m_header->clone();
    else
    {
        // The header convertTo23() would give it.
        header.reset(Id3v2FrameHeaderParser::Create(Id3v2r3, m_code));
        header->takeFlagsOf(*m_header.get(), false);
    }
    std::unique_ptr<TagId3v2Frame> copy;
    // This frame's text was moved out by giveValue, so packing would lose it; an empty frame of
    // the right class with the 2.3 header stands in.
    if (size == 0)
    {
        // Nothing of it to write but the text the view holds: so is the copy.
        copy = TagId3v2FrameFactory::createFrameObject(Id3v2r3, m_code);
        if (!copy)
            return nullptr;
        copy->m_header.emplaceCopy(*header);
    }
    else
    {
        // Room for the header, the header's extra bytes and the data.
        std::vector<uint8_t> buf(header->headerSize() + size_t(header->extraSize()) + size);
        Id3TagDataOutputStream out(buf.data(), static_cast<uint32_t>(buf.size()));
        if (!header->pack(out, size))
            return nullptr;
        packValue(out);
        Id3TagDataInputStream in(buf.data(), out.position());
        // The id is read back from the packed header to choose the class of the copy.
        copy = TagId3v2FrameFactory::createFrameObject(in.peekFrameId(4), Id3v2r3);
        if (!copy || !copy->parse(in))
            return nullptr;
    }
    copy->m_fieldSource = m_fieldSource;
    copy->m_compress = m_compress;
    copy->m_valueInView = m_valueInView;
    copy->m_hasShown = m_hasShown;
    copy->m_shown = m_shown;
    // Like this frame, the copy leaves its text to the view.
    if (m_valueInView)
        copy->m_value.clear();
    return copy;
}

// A single value (no NUL separator) is moved into field without copying, and m_valueInView records
// that the text now lives in the view. A list of values instead gives field what getValue returns,
// and m_value is kept.
void TagId3v2Frame::giveValue(wxString& field)
{
    if (m_value.find(wxUniChar(0)) == wxString::npos)
    {
        field.swap(m_value);
        m_value.clear();
        m_valueInView = true;
    }
    else
    {
        TakeText(field, getValue());
    }
}

// Builds a version 2.3 frame without a code, whose data is written back byte for byte through the
// base packValue. Flags are optionally taken from another header, with the data treated as not
// kept.
std::unique_ptr<TagId3v2Frame> TagId3v2Frame::CreateGeneric23(const std::string& id, std::vector<uint8_t> data,
                                                              const Id3v2FrameHeaderParser* flagsOf)
{
    std::unique_ptr<TagId3v2Frame> frame(new TagId3v2Frame(MP3FieldCode::Marker, Id3v2r3));
    frame->m_header->setFrameId(id);
    if (flagsOf)
        frame->m_header->takeFlagsOf(*flagsOf, false);
    frame->m_raw = std::move(data);
    frame->m_frameDataSize = static_cast<uint32_t>(frame->m_raw.size());
    return frame;
}

// Only a version 2.3 frame of values takes flags this way; m_compress follows the source so that
// write deflates when the source was compressed.
void TagId3v2Frame::takeFlagsOf(const Id3v2FrameHeaderParser& from)
{
    wxCHECK_RET(m_header && m_ver == Id3v2r3 && !m_opaque, "a version 2.3 frame of values");
    m_header->takeFlagsOf(from, false);
    m_compress = from.isCompressed();
}

void TagId3v2Frame::clearReadOnly()
{
    if (m_header)
        m_header->clearReadOnly();
}

// CRC-32 over the frame's data as it would be written, or over the kept bytes, with the header
// excluded; frames with the same data therefore match whatever their flags. Empty data gives crc32
// over no bytes, which is 0.
uint32_t TagId3v2Frame::dataDigest() const
{
    std::vector<uint8_t> buf(m_opaque ? 0 : getPackedDataSize());
    if (m_opaque)
        buf = m_raw;
    else if (!buf.empty())
    {
        Id3TagDataOutputStream out(buf.data(), static_cast<uint32_t>(buf.size()));
        packValue(out);
        buf.resize(out.position());
    }
    return static_cast<uint32_t>(crc32(0, buf.data(), static_cast<uInt>(buf.size())));
}

// An empty frame writes nothing and returns false, so callers can drop it. The header's pack is
// given the data size so it can record it before the data.
bool TagId3v2Frame::pack(Id3TagDataOutputStream& tagData)
{
    wxCHECK_MSG(m_header, false, "m_header");
    const uint32_t size = m_opaque ? static_cast<uint32_t>(m_raw.size()) : getPackedDataSize();
    if (size == 0)
        return false;
    wxCHECK_MSG(tagData.bytesLeft() >= uint64_t(m_header->headerSize()) + m_header->extraSize() + size, false,
                "tagData.bytesLeft() >= getPackedSize()");
    if (!m_header->pack(tagData, size))
        return false;
    if (m_opaque)
        tagData.writeBytes(m_raw.data(), size);
    else
        packValue(tagData);
    return true;
}

// Appends the frame to out. out is grown to the expected size and then cut back to what was
// actually written, so a header that fails to pack leaves only what it wrote.
void TagId3v2Frame::write(std::vector<uint8_t>& out)
{
    if (!m_header)
        return;
    const size_t at = out.size();
    if (writesCompressed())
    {
        // The plain data is packed first; a frame with nothing to pack appends nothing.
        std::vector<uint8_t> plain(getPackedDataSize());
        if (plain.empty())
            return;
        Id3TagDataOutputStream body(plain.data(), static_cast<uint32_t>(plain.size()));
        packValue(body);
        plain.resize(body.position());
        std::vector<uint8_t> zlib;
        if (DeflateFrameData(plain.data(), plain.size(), zlib))
        {
            const uint32_t n = m_header->compressedHeaderSize() + static_cast<uint32_t>(zlib.size());
            out.resize(at + n);
            Id3TagDataOutputStream frame(out.data() + at, n);
            // The header records both sizes: the plain one as the size before compression and the
            // zlib one as the frame size.
            if (m_header->packCompressed(frame, static_cast<uint32_t>(plain.size()),
                                         static_cast<uint32_t>(zlib.size())))
                frame.writeBytes(zlib.data(), static_cast<uint32_t>(zlib.size()));
            out.resize(at + frame.position());
            return;
        }
        // Without the memory to compress it, written plain.
    }
    const uint32_t n = getPackedSize();
    out.resize(at + n);
    Id3TagDataOutputStream frame(out.data() + at, n);
    pack(frame);
    out.resize(at + frame.position());
}

// Inflates the data of a frame kept compressed (readable, not encrypted), skipping the size and
// group bytes in front of it; the budget works as in InflateFrameData.
bool TagId3v2Frame::inflateKept(std::vector<uint8_t>& plain, uint32_t& budget) const
{
    plain.clear();
    if (!m_opaque || m_unreadable || !m_header || !m_header->isCompressed() || m_header->isEncrypted())
        return false;
    const size_t at = KeptDataOffset(*m_header.get());
    if (m_raw.size() < at)
        return false;
    return InflateFrameData(m_raw.data() + at, static_cast<uint32_t>(m_raw.size() - at), budget, plain);
}

// Inflates just the first n bytes of kept compressed data, with no budget. Data that ends early
// still succeeds: with n 10 and a stream of 4 bytes, start holds 4 bytes and the result is true.
// Only a zlib error, or input running out before the end, gives false.
bool TagId3v2Frame::inflateKeptStart(std::vector<uint8_t>& start, uint32_t n) const
{
    start.clear();
    if (!m_opaque || m_unreadable || !m_header || !m_header->isCompressed() || m_header->isEncrypted())
        return false;
    const size_t at = KeptDataOffset(*m_header.get());
    z_stream zs = {};
    if (m_raw.size() < at || n == 0 || inflateInit(&zs) != Z_OK)
        return false;
    start.resize(n);
    zs.next_in = const_cast<Bytef*>(m_raw.data() + at);
    zs.avail_in = static_cast<uInt>(m_raw.size() - at);
    zs.next_out = start.data();
    zs.avail_out = n;
    int rc = Z_OK;
    // Stops as soon as n bytes are out, so the rest of the stream is never inflated.
    while (rc == Z_OK && zs.avail_out > 0)
        rc = inflate(&zs, Z_NO_FLUSH);
    start.resize(n - zs.avail_out);
    inflateEnd(&zs);
    g_inflatedBytes += static_cast<long long>(start.size());
    return rc == Z_OK || rc == Z_STREAM_END;
}

// Rebuilds the kept bytes after the plain data changed: a big-endian 4-byte plain size, the group
// byte if any, then the zlib data. When same is true the old zlib data is reused; otherwise the
// plain data is deflated anew. If deflating fails, m_raw and the header stay as they were.
bool TagId3v2Frame::keepCompressed(const std::vector<uint8_t>& plain, bool same)
{
    wxCHECK_MSG(m_opaque && !m_unreadable && m_header && m_header->isCompressed() && !m_header->isEncrypted(), false,
                "a frame kept compressed");
    std::vector<uint8_t> raw(4);
    PutBigEndian32(raw.data(), static_cast<uint32_t>(plain.size()));
    if (m_header->isGrouped())
        raw.push_back(m_header->groupId());
    const size_t at = KeptDataOffset(*m_header.get());
    if (same && m_raw.size() >= at)
        raw.insert(raw.end(), m_raw.begin() + static_cast<std::ptrdiff_t>(at), m_raw.end());
    else
    {
        std::vector<uint8_t> zlib;
        if (!DeflateFrameData(plain.data(), plain.size(), zlib))
            return false;
        raw.insert(raw.end(), zlib.begin(), zlib.end());
    }
    m_raw.swap(raw);
    m_frameDataSize = static_cast<uint32_t>(m_raw.size());
    // The header's data length now matches the size put in front of the data.
    m_header->setDataLength(static_cast<uint32_t>(plain.size()));
    return true;
}

// Header, header extras and data; 0 for a frame without a header.
uint32_t TagId3v2Frame::getPackedSize() const
{
    if (!m_header)
        return 0;
    return m_header->headerSize() + m_header->extraSize() +
           (m_opaque ? static_cast<uint32_t>(m_raw.size()) : getPackedDataSize());
}

// Frames without a class of their own keep their whole body as bytes.
bool TagId3v2Frame::parseValue(Id3TagDataInputStream& tagData)
{
    readRaw(tagData, tagData.bytesLeft());
    return true;
}

void TagId3v2Frame::packValue(Id3TagDataOutputStream& tagData) const
{
    if (!m_raw.empty())
        tagData.writeBytes(m_raw.data(), static_cast<uint32_t>(m_raw.size()));
}

uint32_t TagId3v2Frame::getPackedDataSize() const
{
    return static_cast<uint32_t>(m_raw.size());
}

// Reads at most what the stream has left, so a short frame yields fewer bytes rather than failing.
void TagId3v2Frame::readRaw(Id3TagDataInputStream& tagData, uint32_t n)
{
    m_raw.resize(n < tagData.bytesLeft() ? n : tagData.bytesLeft());
    if (!m_raw.empty())
        tagData.readBytes(m_raw.data(), static_cast<uint32_t>(m_raw.size()));
}

// Text frames

bool TagId3v2FrameT::parseValue(Id3TagDataInputStream& tagData)
{
    // Any encoding byte but 0 counts as Unicode. The values of a list are held in m_value
    // separated by NUL characters.
    m_encoding = tagData.readByte();
    m_isUnicode = m_encoding != 0;
    if (tagData.bytesLeft() > 0)
        TakeText(m_value, tagData.readTextList(m_encoding, tagData.bytesLeft()));
    return true;
}

wxString TagId3v2FrameT::getValue() const
{
    // With several values only the first is returned.
    const size_t nul = m_value.find(wxUniChar(0));
    return nul == wxString::npos ? m_value : m_value.substr(0, nul);
}

bool TagId3v2FrameT::writeInLatin1()
{
    // Once Latin-1 is chosen it stays chosen; otherwise it is chosen when every character fits in
    // one byte. The result is what packValue will use.
    return m_latin1 = m_latin1 || FitsLatin1(m_value);
}

void TagId3v2FrameT::packValue(Id3TagDataOutputStream& tagData) const
{
    // Encoding byte 0 is ISO-8859-1 and 1 is UTF-16.
    tagData.writeByte(m_latin1 ? 0 : 1);
    if (m_latin1)
        tagData.writeLatin1(m_value);
    else
        tagData.writeUtf16List(m_value);
}

uint32_t TagId3v2FrameT::getPackedDataSize() const
{
    // One encoding byte plus the text. In Latin-1 that is one byte per character with no
    // terminator, so "abc" takes 4. A size past 32 bits reports 0, which makes pack write nothing.
    const uint64_t n = (m_latin1 ? m_value.length() : Out::getUtf16ListSize(m_value)) + 1;
    return n > UINT32_MAX ? 0 : static_cast<uint32_t>(n);
}

void TagId3v2FrameNumeric::packValue(Id3TagDataOutputStream& tagData) const
{
    // Numbers are always written in Latin-1 with encoding byte 0, whatever was read.
    tagData.writeByte(0);
    tagData.writeLatin1(m_value);
}

uint32_t TagId3v2FrameNumeric::getPackedDataSize() const
{
    return static_cast<uint32_t>(m_value.length()) + 1;
}

// Play counter

TagId3v2FramePCNT::TagId3v2FramePCNT(MP3FieldCode code, Id3v2Version ver) : TagId3v2Frame(code, ver)
{
    // The counter is read from whatever bytes the frame has and is reported as 4 bytes when
    // written.
    m_minDataSize = 4;
}

bool TagId3v2FramePCNT::parseValue(Id3TagDataInputStream& tagData)
{
    TakeText(m_value, tagData.readCounter(tagData.bytesLeft()));
    return true;
}

void TagId3v2FramePCNT::packValue(Id3TagDataOutputStream& tagData) const
{
    tagData.writeCounter(m_value);
}

uint32_t TagId3v2FramePCNT::getPackedDataSize() const
{
    return 4;
}

// Popularimeter

TagId3v2FramePOPM::TagId3v2FramePOPM(MP3FieldCode code, Id3v2Version ver) : TagId3v2Frame(code, ver)
{
    m_minDataSize = 2;
}

bool TagId3v2FramePOPM::parseValue(Id3TagDataInputStream& tagData)
{
    // d is the whole frame data. The e-mail is read within d - 1 bytes, so at least the rating
    // byte remains after it.
    const uint32_t d = tagData.size();
    m_email = tagData.readTextNT(0, d - 1);
    m_rating = tagData.readByte();
    // Without a terminator the e-mail is empty and the rating is the first byte.
    if (d < 1 + Out::getAsciiStringNTLen(m_email))
        return false;
    // The counter is all that follows the e-mail, its terminator and the rating. Example: d 10 and
    // e-mail "ab" give 10 - 2 - 2 = 6. The size is then set to the bytes actually read.
    m_counterSize = d - static_cast<uint32_t>(m_email.length()) - 2;
    readRaw(tagData, m_counterSize);
    m_counterSize = static_cast<uint32_t>(m_raw.size());
    // The frame's value is the rating as text; the counter is kept as raw bytes.
    m_value = FormatInt(m_rating);
    return true;
}

void TagId3v2FramePOPM::packValue(Id3TagDataOutputStream& tagData) const
{
    long long r = 0;
    // A value that is not a number from 0 to 255 is written as rating 0; for example, "300"
    // becomes 0.
    if (!ParseInt64(m_value, r) || r < 0 || r > 255)
        r = 0;
    tagData.writeLatin1NT(m_email);
    tagData.writeByte(static_cast<uint8_t>(r));
    if (!m_raw.empty())
        tagData.writeBytes(m_raw.data(), static_cast<uint32_t>(m_raw.size()));
}

uint32_t TagId3v2FramePOPM::getPackedDataSize() const
{
    // E-mail, its terminator, the rating byte and the counter bytes.
    return static_cast<uint32_t>(m_raw.size() + m_email.length()) + 2;
}

// URL frames

bool TagId3v2FrameW::parseValue(Id3TagDataInputStream& tagData)
{
    // URLs are Latin-1 with no encoding byte and no terminator, so the size is just the length.
    TakeText(m_value, tagData.readText(0, tagData.bytesLeft()));
    return true;
}

void TagId3v2FrameW::packValue(Id3TagDataOutputStream& tagData) const
{
    tagData.writeLatin1(m_value);
}

uint32_t TagId3v2FrameW::getPackedDataSize() const
{
    return static_cast<uint32_t>(m_value.length());
}

// Comment

TagId3v2FrameCOMM::TagId3v2FrameCOMM(MP3FieldCode code, Id3v2Version ver)
    : TagId3v2Frame(code, ver), m_lang(wxS("eng"))
{
    // Encoding byte, three language bytes and at least one more byte.
    m_minDataSize = 5;
}

bool TagId3v2FrameCOMM::parseValue(Id3TagDataInputStream& tagData)
{
    const uint32_t d = tagData.size();
    m_encoding = tagData.readByte();
    m_lang = tagData.readText(0, 3);
    m_isUnicode = m_encoding != 0;
    // An empty language is kept as three spaces so the language field still writes three bytes.
    if (m_lang.empty())
        m_lang = wxS("   ");
    // The description is read up to its terminator within the data after the encoding and
    // language; the text is whatever follows.
    TakeText(m_description, tagData.readTextNT(m_encoding, d - 4));
    // Without a terminator the text begins where the description would have.
    TakeText(m_value, tagData.readText(m_encoding, d - 4 - tagData.lastRead()));
    return true;
}

bool TagId3v2FrameCOMM::writeInLatin1()
{
    return m_latin1 = m_latin1 || (FitsLatin1(m_description) && FitsLatin1(m_value));
}

void TagId3v2FrameCOMM::packValue(Id3TagDataOutputStream& tagData) const
{
    tagData.writeByte(m_latin1 ? 0 : 1);
    tagData.writeLatin1(ThreeCharLanguage(m_lang));
    if (m_latin1)
    {
        tagData.writeLatin1NT(m_description);
        tagData.writeLatin1(m_value);
        return;
    }
    tagData.writeUtf16NT(m_description);
    tagData.writeUtf16(m_value);
}

uint32_t TagId3v2FrameCOMM::getPackedDataSize() const
{
    // Latin-1: encoding, language, terminator, description and text, so description "a" with text
    // "hi" takes 8. UTF-16 adds two BOMs and a two-byte terminator: the same pair takes 3 + 2 × 3
    // + 7 = 16.
    if (m_latin1)
        return static_cast<uint32_t>(5 + m_description.length() + m_value.length());
    return 3 + 2 * (Out::getUtf16Len(m_description) + Out::getUtf16Len(m_value)) + 7;
}

// User text

TagId3v2FrameTXXX::TagId3v2FrameTXXX(MP3FieldCode code, Id3v2Version ver) : TagId3v2Frame(code, ver)
{
    // Encoding byte plus at least a terminator and one more byte.
    m_minDataSize = 3;
}

bool TagId3v2FrameTXXX::parseValue(Id3TagDataInputStream& tagData)
{
    const uint32_t d = tagData.size();
    m_encoding = tagData.readByte();
    m_isUnicode = m_encoding != 0;
    TakeText(m_description, tagData.readTextNT(m_encoding, d - 1));
    // The value may be a list, read like a text frame's.
    TakeText(m_value, tagData.readTextList(m_encoding, d - 1 - tagData.lastRead()));
    return true;
}

bool TagId3v2FrameTXXX::writeInLatin1()
{
    return m_latin1 = m_latin1 || (FitsLatin1(m_description) && FitsLatin1(m_value));
}

void TagId3v2FrameTXXX::packValue(Id3TagDataOutputStream& tagData) const
{
    tagData.writeByte(m_latin1 ? 0 : 1);
    if (m_latin1)
    {
        tagData.writeLatin1NT(m_description);
        tagData.writeLatin1(m_value);
        return;
    }
    tagData.writeUtf16NT(m_description);
    tagData.writeUtf16List(m_value);
}

uint32_t TagId3v2FrameTXXX::getPackedDataSize() const
{
    // Latin-1 adds the encoding byte and the description's terminator. UTF-16 adds the encoding
    // byte, a BOM and a two-byte terminator for the description, with the list sized separately; a
    // size past 32 bits gives 0.
    if (m_latin1)
        return static_cast<uint32_t>(2 + m_description.length() + m_value.length());
    const uint64_t n = 2 * uint64_t(Out::getUtf16Len(m_description)) + Out::getUtf16ListSize(m_value) + 5;
    return n > UINT32_MAX ? 0 : static_cast<uint32_t>(n);
}

// User URL

TagId3v2FrameWXXX::TagId3v2FrameWXXX(MP3FieldCode code, Id3v2Version ver) : TagId3v2Frame(code, ver)
{
    m_minDataSize = 3;
}

bool TagId3v2FrameWXXX::parseValue(Id3TagDataInputStream& tagData)
{
    const uint32_t d = tagData.size();
    m_encoding = tagData.readByte();
    m_isUnicode = m_encoding != 0;
    TakeText(m_description, tagData.readTextNT(m_encoding, d - 1));
    // The URL is always Latin-1, whatever the encoding byte says.
    TakeText(m_value, tagData.readText(0, d - 1 - tagData.lastRead()));
    return true;
}

bool TagId3v2FrameWXXX::writeInLatin1()
{
    // Only the description decides the encoding, since the URL is always written in Latin-1.
    return m_latin1 = m_latin1 || FitsLatin1(m_description);
}

void TagId3v2FrameWXXX::packValue(Id3TagDataOutputStream& tagData) const
{
    tagData.writeByte(m_latin1 ? 0 : 1);
    WriteDescription(tagData, m_description, m_latin1);
    tagData.writeLatin1(m_value);
}

uint32_t TagId3v2FrameWXXX::getPackedDataSize() const
{
    // URL, encoding byte, and the description with its terminator in the chosen encoding.
    return static_cast<uint32_t>(m_value.length()) + 1 + DescriptionSize(m_description, m_latin1);
}

// Unique file identifier

void TagId3v2FrameUFID::setIdentifier(const std::vector<uint8_t>& bytes)
{
    // m_identifierSize follows the bytes so the two do not differ.
    m_raw = bytes;
    m_identifierSize = static_cast<uint32_t>(m_raw.size());
}

std::shared_ptr<Ufid> TagId3v2FrameUFID::ufid() const
{
    return std::make_shared<Ufid>(m_raw.size(), m_raw.data());
}

void TagId3v2FrameUFID::setUfid(const Ufid& ufid)
{
    // An empty or missing identifier leaves the frame unchanged.
    if (ufid.size() <= 0 || !ufid.data())
        return;
    setIdentifier(std::vector<uint8_t>(ufid.data(), ufid.data() + ufid.size()));
}

bool TagId3v2FrameUFID::parseValue(Id3TagDataInputStream& tagData)
{
    const uint32_t d = tagData.size();
    // The owner is read up to its terminator; every byte after it is the identifier.
    m_owner = tagData.readTextNT(0, d);
    m_identifierSize = d - tagData.lastRead();
    // An owner with no identifier is accepted; an identifier longer than 64 bytes fails.
    if (m_identifierSize == 0)
        return true;
    if (m_identifierSize > 64)
        return false;
    readRaw(tagData, m_identifierSize);
    return true;
}

void TagId3v2FrameUFID::packValue(Id3TagDataOutputStream& tagData) const
{
    tagData.writeLatin1NT(m_owner);
    if (!m_raw.empty())
        tagData.writeBytes(m_raw.data(), static_cast<uint32_t>(m_raw.size()));
}

uint32_t TagId3v2FrameUFID::getPackedDataSize() const
{
    // Identifier bytes plus the owner with its terminator.
    return static_cast<uint32_t>(m_raw.size()) + Out::getAsciiStringNTLen(m_owner);
}

// Music CD identifier

TagId3v2FrameMCDI::TagId3v2FrameMCDI(MP3FieldCode code, Id3v2Version ver) : TagId3v2Frame(code, ver)
{
    m_minDataSize = 12;
}

std::shared_ptr<Mcdi> TagId3v2FrameMCDI::mcdi() const
{
    return std::make_shared<Mcdi>(m_raw.size(), m_raw.data());
}

bool TagId3v2FrameMCDI::parseValue(Id3TagDataInputStream& tagData)
{
    // Data larger than 804 bytes is refused; otherwise the whole body is kept as bytes.
    if (tagData.size() > 804)
        return false;
    readRaw(tagData, tagData.size());
    return true;
}

// Picture and lyrics

TagId3v2FrameAPIC::TagId3v2FrameAPIC(MP3FieldCode code, Id3v2Version ver) : TagId3v2Frame(code, ver)
{
    m_minDataSize = 5;
}

bool TagId3v2FrameAPIC::parseValue(Id3TagDataInputStream& tagData)
{
    const Cover none = Cover::none();
    m_encoding = tagData.readByte();
    m_isUnicode = m_encoding != 0;
    // An encoding above UTF-8 is kept whole, encoding byte included, as unreadable, so it is
    // written back unchanged.
    if (m_encoding > Id3TagDataInputStream::Utf8)
    {
        // Where its description ends, and so where the picture starts, is unknown.
        m_cover = none;
        const uint8_t* data = tagData.current() - 1;
        m_raw.assign(data, data + 1 + tagData.bytesLeft());
        tagData.skip(tagData.bytesLeft());
        m_opaque = true;
        m_unreadable = true;
        return true;
    }

    wxString mime;
    if (m_ver == Id3v2r2)
    {
        // Version 2.2 names the format with three characters ("JPG", "PNG", "-->").
        const wxString format = tagData.readText(0, 3);
        if (tagData.lastRead() != 3)
        {
            m_cover = none;
            return false;
        }
        const ImageFormat known = ImageFormatFromMime(format);
        // The three characters map to a MIME type; the link marker stays as is, a known format
        // gets its MIME type, and anything else becomes "image/" plus the lowercased characters.
        mime = format == Cover::LinkMime         ? wxString(Cover::LinkMime)
               : known != ImageFormat::Unknown ? ImageFormatMime(known)
                                               : wxS("image/") + format.Lower();
    }
    else
    {
        mime = tagData.readTextNT(0, tagData.bytesLeft());
        if (tagData.lastRead() == 0)
        {
            m_cover = none;
            return false;
        }
    }
    // "image/jpg" is stored as "image/jpeg", so a link or image check compares one spelling.
    if (mime == wxS("image/jpg"))
        mime = wxS("image/jpeg");
    const bool link = mime == Cover::LinkMime;

    const uint8_t type = tagData.readByte();
    if (tagData.lastRead() == 0)
    {
        m_cover = none;
        return false;
    }
    // Description in the frame's encoding; a frame that ends before it fails.
    const wxString description = tagData.readTextNT(m_encoding, tagData.bytesLeft());
    if (tagData.lastRead() == 0)
    {
        m_cover = none;
        return false;
    }

    Cover cover;
    if (link)
    {
        const wxString url = tagData.readText(0, tagData.bytesLeft());
        cover.setMimeType(mime);
        cover.setUrl(url);
        cover.setDataSize(static_cast<int>(tagData.lastRead()));
    }
    else
    {
        // An embedded picture must have at least one byte.
        if (tagData.bytesLeft() == 0)
            return false;
        std::string bytes(reinterpret_cast<const char*>(tagData.current()), tagData.bytesLeft());
        tagData.skip(tagData.bytesLeft());
        // Bytes that are no picture, or of a MIME type no handler has, are still the
        // user's: kept as they are (Cover::holdsNoPicture).
        cover = Cover::fromBytes(std::move(bytes), mime);
    }
    // Picture types above 20 are stored as 0.
    cover.setPictureType(type > 20 ? 0 : type);
    cover.setDescription(description);
    m_cover = cover;
    return true;
}

bool TagId3v2FrameAPIC::writeInLatin1()
{
    // Latin-1 is chosen only for a valid cover whose description fits; the MIME type and URL are
    // always written in Latin-1.
    return m_latin1 = m_latin1 || (m_cover.isOk() && FitsLatin1(m_cover.description()));
}

void TagId3v2FrameAPIC::packValue(Id3TagDataOutputStream& tagData) const
{
    tagData.writeByte(m_latin1 ? 0 : 1);
    tagData.writeLatin1NT(m_cover.mimeType());
    tagData.writeByte(static_cast<uint8_t>(m_cover.pictureType()));
    WriteDescription(tagData, m_cover.description(), m_latin1);
    uint32_t n = 0;
    if (m_cover.isLink())
    {
        tagData.writeLatin1(m_cover.url());
        n = tagData.lastWrite();
    }
    else
    {
        const std::string& bytes = m_cover.bytes();
        n = tagData.writeBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    }
    Cover shared = m_cover;
    shared.setDataSize(static_cast<int>(n));
}

uint32_t TagId3v2FrameAPIC::getPackedDataSize() const
{
    // A cover without data, or embedded without a picture, writes nothing.
    if (!m_cover.isOk())
        return 0;
    uint64_t data = 0;
    if (m_cover.isLink())
        data = m_cover.url().length();
    else if (!m_cover.hasPicture())
        return 0;
    else
        data = m_cover.bytes().size();
    // MIME type, its terminator, the encoding byte and the picture type byte (hence 3), then the
    // description and the data. Example: "image/png" with description "x" in Latin-1 and 100 bytes
    // gives 9 + 3 + 2 + 100 = 114.
    const uint64_t n =
        m_cover.mimeType().length() + 3 + uint64_t(DescriptionSize(m_cover.description(), m_latin1)) + data;
    return n > UINT32_MAX ? 0 : static_cast<uint32_t>(n);
}

TagId3v2FrameUSLT::TagId3v2FrameUSLT(MP3FieldCode code, Id3v2Version ver) : TagId3v2Frame(code, ver)
{
    // Encoding byte, three language bytes and at least one more byte.
    m_minDataSize = 5;
}

bool TagId3v2FrameUSLT::parseValue(Id3TagDataInputStream& tagData)
{
    const uint32_t d = tagData.size();
    m_encoding = tagData.readByte();
    const wxString language = tagData.readText(0, 3);
    const bool languageOk = tagData.lastRead() == 3;
    m_isUnicode = m_encoding != 0;
    const wxString description = tagData.readTextNT(m_encoding, d - 4);
    // A language shorter than three bytes, or a description that read nothing, drops the lyric and
    // fails.
    if (!languageOk || tagData.lastRead() == 0)
    {
        m_lyric.reset();
        return false;
    }
    wxString text = tagData.readText(m_encoding, tagData.bytesLeft());
    // An existing lyric is updated in place; a new one is made only when none is held.
    if (!m_lyric.isOk())
        m_lyric.renew();
    m_lyric.setLanguage(language);
    m_lyric.setDescription(description);
    m_lyric.setText(std::move(text));
    return true;
}

bool TagId3v2FrameUSLT::writeInLatin1()
{
    return m_latin1 =
               m_latin1 || (m_lyric.isOk() && FitsLatin1(m_lyric.description()) && FitsLatin1(m_lyric.text()));
}

void TagId3v2FrameUSLT::packValue(Id3TagDataOutputStream& tagData) const
{
    tagData.writeByte(m_latin1 ? 0 : 1);
    tagData.writeLatin1(ThreeCharLanguage(m_lyric.language()));
    if (m_latin1)
    {
        tagData.writeLatin1NT(m_lyric.description());
        tagData.writeLatin1(m_lyric.text());
        return;
    }
    tagData.writeUtf16NT(m_lyric.description());
    tagData.writeUtf16(m_lyric.text());
}

uint32_t TagId3v2FrameUSLT::getPackedDataSize() const
{
    // Without a lyric the frame packs to nothing and so is not written.
    if (!m_lyric.isOk())
        return 0;
    if (m_latin1)
        return static_cast<uint32_t>(5 + m_lyric.description().length() + m_lyric.text().length());
    // UTF-16: encoding byte, language, two BOMs and a two-byte terminator make 10, plus two bytes
    // per code unit.
    return 2 * (Out::getUtf16Len(m_lyric.description()) + Out::getUtf16Len(m_lyric.text())) + 10;
}

void TagId3v2FrameTCON::setValue(const wxString& value)
{
    // The text is turned into genre form before being stored.
    TagId3v2FrameT::setValue(Id3Genres::TextToTcon(value));
}

wxString TagId3v2FrameTCON::getValue() const
{
    // Only the first value of a list is turned back into genre text.
    if (m_value.find(wxUniChar(0)) == wxString::npos)
        return Id3Genres::TconToText(m_value);
    return Id3Genres::TconToText(TagId3v2FrameT::getValue());
}

void TagId3v2FrameTCON::giveValue(wxString& field)
{
    // The converted text is always copied, so m_value keeps the stored genre form and
    // m_valueInView is not set as it would be in the base class.
    TakeText(field, getValue());
}

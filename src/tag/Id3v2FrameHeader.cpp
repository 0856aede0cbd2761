/*
 * Reads and writes the headers of ID3v2 frames for versions 2.2, 2.3 and 2.4. The base class holds
 * the raw header bytes and the values of the extra bytes that the format flags put before the
 * data, and each version subclass decodes its own size field and flags. parse() calls readHeader()
 * and then consumeExtra() once for each flagged extra byte, which leaves m_dataSize as the count
 * of data bytes still to be read. pack() writes a header for a given data size; the version 2.3
 * header can also write a compressed layout or take over the flags of another version before
 * packing.
 */
#include "tag/Id3v2FrameHeader.h"

#include "tag/ByteOrder.h"
#include "tag/Id3v2FrameIds.h"
#include "tag/Text8bit.h"

#include <cstring>
#include <cwchar>
#include <wx/debug.h>

namespace
{
// A data length indicator: syncsafe, or a plain 32-bit number where a writer put one.
uint32_t DataLengthAt(const uint8_t* b)
{
    // A syncsafe number has bit 7 clear in every byte, so any set high bit means the four bytes
    // can only be a plain big-endian number.
    if ((b[0] | b[1] | b[2] | b[3]) & 0x80)
        return BigEndian32(b);
    // Seven bits per byte, most significant first: 00 00 02 01 gives 2 * 128 + 1 = 257.
    return ((uint32_t(b[0]) * 128 + b[1]) * 128 + b[2]) * 128 + b[3];
}
} // namespace

Id3v2FrameHeaderParser::Id3v2FrameHeaderParser(MP3FieldCode code, unsigned idLen) : m_code(code), m_idLen(idLen)
{
    // The id's characters are ASCII: taken from the table as they are.
    const wchar_t* id = nullptr;
    // A generic frame (Marker) has no table row, so its id bytes become 'X' repeated idLen times.
    if (code != MP3FieldCode::Marker)
    {
        wxCHECK_RET(code.isId3v2Code() || code.isId3v2ExCode(), "code.isId3v2Code() || code.isId3v2ExCode()");
        // The write tables start at code 7, so code 7 takes index 0; a 3-character id selects the
        // version 2.2 table, and any other length selects the table shared by versions 2.3 and
        // 2.4.
        id = (idLen == 3 ? FrameIdWriteTable22 : FrameIdWriteTable)[code - 7];
        wxASSERT_MSG(std::wcslen(id) == idLen, "id length");
    }
    for (unsigned i = 0; i < idLen; ++i)
        m_header[i] = id ? static_cast<uint8_t>(id[i]) : uint8_t('X');
}

wxString Id3v2FrameHeaderParser::frameId() const
{
    // Only the first m_idLen bytes are the id; the size and flag bytes follow them in the same
    // array.
    return Latin1ToString(reinterpret_cast<const char*>(m_header), m_idLen);
}

void Id3v2FrameHeaderParser::setFrameId(const std::string& id)
{
    // An id of another length would run into the size bytes or leave a stale character, so it is
    // refused and the header stays as it was.
    wxCHECK_RET(id.size() == m_idLen, "id.size() == m_idLen");
    for (unsigned i = 0; i < m_idLen; ++i)
        m_header[i] = static_cast<uint8_t>(id[i]);
}

Id3v2FrameHeaderParser* Id3v2FrameHeaderParser::CreateAt(void* where, Id3v2Version ver, MP3FieldCode code)
{
    switch (ver)
    {
    case Id3v2r2:
        // The caller's storage must be large enough and aligned for any of the three classes, and
        // the object must be ended by an explicit destructor call, not by delete.
        return new (where) Id3v22FrameHeaderParser(code);
    case Id3v2r3:
        return new (where) Id3v23FrameHeaderParser(code);
    case Id3v2r4:
        return new (where) Id3v24FrameHeaderParser(code);
    }
    wxFAIL_MSG("0");
    return nullptr;
}

Id3v2FrameHeaderParser* Id3v2FrameHeaderParser::Create(Id3v2Version ver, MP3FieldCode code)
{
    switch (ver)
    {
    case Id3v2r2:
        return new Id3v22FrameHeaderParser(code);
    case Id3v2r3:
        return new Id3v23FrameHeaderParser(code);
    case Id3v2r4:
        return new Id3v24FrameHeaderParser(code);
    }
    wxFAIL_MSG("0");
    return nullptr;
}

bool Id3v2FrameHeaderParser::readHeader(Id3TagDataInputStream& tagData)
{
    const uint32_t hs = headerSize();
    // With too few bytes left for a header, the rest of the stream is consumed, so the position
    // stands at its end.
    if (tagData.bytesLeft() < hs)
    {
        tagData.skip(tagData.bytesLeft());
        return false;
    }
    tagData.readBytes(m_header, hs);
    // At this point m_dataSize still counts any extra bytes the flags put before the data;
    // consumeExtra() takes them off.
    m_dataSize = sizeField();
    // A size larger than what is left means the frame is cut short, so everything left is skipped
    // and none of it is read as data.
    if (tagData.bytesLeft() < m_dataSize)
    {
        tagData.skip(tagData.bytesLeft());
        return false;
    }
    // On success the position stands at the first byte after the header; the data itself is not
    // read here.
    return true;
}

bool Id3v2FrameHeaderParser::consumeExtra(Id3TagDataInputStream& tagData, uint32_t n, uint8_t* into)
{
    if (m_dataSize < n)
    {
        // The size cannot even hold the bytes the flags announce: pass the frame over.
        tagData.skip(m_dataSize);
        return false;
    }
    tagData.readBytes(into, n);
    // From here on the size counts only the data: a version 2.3 compressed frame of size 100 has
    // 96 left after its 4-byte size.
    m_dataSize -= n;
    return true;
}

// Version 2.2

Id3v22FrameHeaderParser::Id3v22FrameHeaderParser(MP3FieldCode code) : Id3v2FrameHeaderParser(code, 3) {}

uint32_t Id3v22FrameHeaderParser::sizeField() const
{
    return uint32_t(m_header[3]) << 16 | uint32_t(m_header[4]) << 8 | m_header[5];
}

bool Id3v22FrameHeaderParser::parse(Id3TagDataInputStream& tagData)
{
    return readHeader(tagData);
}

bool Id3v22FrameHeaderParser::pack(Id3TagDataOutputStream& tagData, uint32_t dataSize)
{
    wxCHECK_MSG(tagData.bytesLeft() >= headerSize(), false, "tagData.bytesLeft() >= sizeof(m_header)");
    wxCHECK_MSG(dataSize <= 0xFFFFFF, false, "dataSize <= 0xFFFFFF");
    m_dataSize = dataSize;
    m_header[3] = static_cast<uint8_t>(dataSize >> 16);
    m_header[4] = static_cast<uint8_t>(dataSize >> 8);
    m_header[5] = static_cast<uint8_t>(dataSize);
    tagData.writeBytes(m_header, headerSize());
    return true;
}

// Version 2.3

Id3v23FrameHeaderParser::Id3v23FrameHeaderParser(MP3FieldCode code) : Id3v2FrameHeaderParser(code, 4) {}

uint32_t Id3v23FrameHeaderParser::sizeField() const
{
    return BigEndian32(&m_header[4]);
}

bool Id3v23FrameHeaderParser::parse(Id3TagDataInputStream& tagData)
{
    if (!readHeader(tagData))
        return false;
    uint8_t size[4];
    // Version 2.3 puts the extra bytes in this order: size before compression, encryption method,
    // group id.
    if (m_header[9] & Compression)
    {
        if (!consumeExtra(tagData, 4, size))
            return false;
        m_hasDataLength = true;
        m_dataLength = BigEndian32(size);
    }
    if ((m_header[9] & Encryption) && !consumeExtra(tagData, 1, &m_method))
        return false;
    if ((m_header[9] & Grouping) && !consumeExtra(tagData, 1, &m_groupId))
        return false;
    return true;
}

bool Id3v23FrameHeaderParser::pack(Id3TagDataOutputStream& tagData, uint32_t dataSize)
{
    // The extra bytes of compression and encryption were consumed on reading and
    // are not part of the data written, so those flags go; the group byte stays.
    if (!m_keepFormatFlags)
        m_header[9] &= static_cast<uint8_t>(~(Compression | Encryption));
    const uint32_t extra = extraSize();
    wxCHECK_MSG(tagData.bytesLeft() >= headerSize() + extra, false, "tagData.bytesLeft() >= sizeof(m_header)");
    // The size field also counts the group byte, so dataSize plus extra must fit in 32 bits.
    wxCHECK_MSG(dataSize <= UINT32_MAX - extra, false, "dataSize + extra fits");
    m_dataSize = dataSize;
    // Example: a grouped frame with 20 data bytes gets a size field of 21, then the header and the
    // group byte are written and the caller writes the 20 bytes. When the format flags are kept,
    // extra is 0 and dataSize must already include the bytes those flags announce.
    PutBigEndian32(m_header + 4, dataSize + extra);
    tagData.writeBytes(m_header, headerSize());
    if (extra)
        tagData.writeByte(m_groupId);
    return true;
}

bool Id3v23FrameHeaderParser::packCompressed(Id3TagDataOutputStream& tagData, uint32_t plainSize,
                                            uint32_t deflatedSize)
{
    // These are the bytes between the header and the zlib data: 4 for the plain size, plus 1 when
    // the frame is grouped.
    const uint32_t before = compressedHeaderSize() - headerSize();
    // The comparison is done in 64 bits so that header size plus deflated size cannot wrap.
    wxCHECK_MSG(tagData.bytesLeft() >= uint64_t(compressedHeaderSize()) + deflatedSize, false,
                "tagData.bytesLeft() >= getPackedSize()");
    wxCHECK_MSG(deflatedSize <= UINT32_MAX - before, false, "dataSize + extra fits");
    m_dataSize = deflatedSize;
    // The header as it stands with the compression flag and that size; what the
    // frame holds stays as it is (the next write may be plain).
    uint8_t header[10];
    std::memcpy(header, m_header, sizeof header);
    // Besides compression, only the grouping flag survives; an encryption flag is dropped from the
    // written header.
    header[9] = static_cast<uint8_t>((header[9] & Grouping) | Compression);
    // Example: a grouped frame with 50 deflated bytes has before = 5, so the size field says 55.
    PutBigEndian32(header + 4, before + deflatedSize);
    tagData.writeBytes(header, sizeof header);
    uint8_t size[4];
    PutBigEndian32(size, plainSize);
    tagData.writeBytes(size, sizeof size);
    if (isGrouped())
        tagData.writeByte(m_groupId);
    return true;
}

void Id3v23FrameHeaderParser::takeFlagsOf(const Id3v2FrameHeaderParser& from, bool opaque)
{
    // Each flag is asked through the source's accessors and set at its version 2.3 bit, because
    // version 2.4 uses other bit positions; a version 2.2 source answers false to every flag, so
    // both bytes become 0.
    uint8_t status = 0, format = 0;
    if (from.tagAlterPreservation())
        status |= TagAlter;
    if (from.fileAlterPreservation())
        status |= FileAlter;
    if (from.readOnly())
        status |= ReadOnly;
    if (from.isGrouped())
        format |= Grouping;
    if (opaque && from.isCompressed())
        format |= Compression;
    if (opaque && from.isEncrypted())
        format |= Encryption;
    m_header[8] = status;
    m_header[9] = format;
    m_groupId = from.groupId();
    m_method = from.encryptionMethod();
    m_hasDataLength = from.hasDataLength();
    m_dataLength = from.dataLength();
    // With opaque, pack() leaves compression and encryption set and writes no group byte of its
    // own.
    m_keepFormatFlags = opaque;
}

// Version 2.4

Id3v24FrameHeaderParser::Id3v24FrameHeaderParser(MP3FieldCode code) : Id3v2FrameHeaderParser(code, 4) {}

uint32_t Id3v24FrameHeaderParser::sizeField() const
{
    // Version 2.4 frame sizes are always syncsafe, unlike the data length indicator that
    // DataLengthAt() reads.
    return ((uint32_t(m_header[4]) * 128 + m_header[5]) * 128 + m_header[6]) * 128 + m_header[7];
}

bool Id3v24FrameHeaderParser::parse(Id3TagDataInputStream& tagData)
{
    if (!readHeader(tagData))
        return false;
    // A frame with its own unsynchronisation is passed over whole and reported as unreadable.
    if (m_header[9] & Unsynchronisation)
    {
        tagData.skip(m_dataSize);
        return false;
    }
    // Version 2.4 orders the extra bytes as group id, encryption method, data length indicator,
    // which differs from version 2.3.
    if ((m_header[9] & Grouping) && !consumeExtra(tagData, 1, &m_groupId))
        return false;
    if ((m_header[9] & Encryption) && !consumeExtra(tagData, 1, &m_method))
        return false;
    uint8_t size[4];
    if (m_header[9] & DataLength)
    {
        if (!consumeExtra(tagData, 4, size))
            return false;
        m_hasDataLength = true;
        m_dataLength = DataLengthAt(size);
    }
    return true;
}

bool Id3v24FrameHeaderParser::pack(Id3TagDataOutputStream& tagData, uint32_t dataSize)
{
    wxCHECK_MSG(tagData.bytesLeft() >= headerSize(), false, "tagData.bytesLeft() >= sizeof(m_header)");
    // Four syncsafe bytes of seven bits each hold at most 2^28 - 1.
    wxCHECK_MSG(dataSize < (1u << 28), false, "dataSize < 2^28");
    m_dataSize = dataSize;
    // Example: 300 gives 00 00 02 2C, since 300 = 2 * 128 + 44.
    m_header[4] = static_cast<uint8_t>((dataSize >> 21) & 0x7F);
    m_header[5] = static_cast<uint8_t>((dataSize >> 14) & 0x7F);
    m_header[6] = static_cast<uint8_t>((dataSize >> 7) & 0x7F);
    m_header[7] = static_cast<uint8_t>(dataSize & 0x7F);
    // Every format flag is cleared because the data is written plain and no extra bytes follow the
    // header.
    m_header[9] &= static_cast<uint8_t>(~(Grouping | Compression | Encryption | Unsynchronisation | DataLength));
    tagData.writeBytes(m_header, headerSize());
    return true;
}

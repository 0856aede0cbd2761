#pragma once

#include "tag/Id3TagDataInputStream.h"
#include "tag/Id3TagDataOutputStream.h"
#include "tag/Id3v2Version.h"
#include "tag/MP3FieldCode.h"

#include <cstdint>
#include <memory>
#include <new>
#include <wx/string.h>

// The header of one ID3v2 frame: id, data size and, from version 2.3 on, two
// flag bytes. Reading consumes the extra bytes some flags put before the data.
class Id3v2FrameHeaderParser
{
public:
    virtual ~Id3v2FrameHeaderParser() = default;

    // Reads the header at the stream's position. False: the frame's data must not
    // be read; the position then stands after the frame (or at the end of the stream).
    virtual bool parse(Id3TagDataInputStream& tagData) = 0;
    // Writes the header with the given data size.
    virtual bool pack(Id3TagDataOutputStream& tagData, uint32_t dataSize) = 0;
    // Writes the header of compressed data (version 2.3 only): the compression flag,
    // then the bytes it puts before the data (`plainSize`, the group byte); the
    // caller writes the `deflatedSize` bytes of zlib data after them.
    virtual bool packCompressed(Id3TagDataOutputStream& tagData, uint32_t plainSize, uint32_t deflatedSize)
    {
        (void)tagData, (void)plainSize, (void)deflatedSize;
        return false;
    }
    // The bytes packCompressed() writes before the zlib data.
    uint32_t compressedHeaderSize() const { return headerSize() + 4 + (isGrouped() ? 1 : 0); }
    virtual uint32_t headerSize() const = 0;
    virtual std::unique_ptr<Id3v2FrameHeaderParser> clone() const = 0;
    // A copy built in `where` (storage for any header, see Id3v2FrameHeaderSlot).
    virtual Id3v2FrameHeaderParser* copyTo(void* where) const = 0;
    virtual uint32_t dataSize() const { return m_dataSize; }
    virtual bool tagAlterPreservation() const { return false; }
    virtual bool fileAlterPreservation() const { return false; }
    virtual bool readOnly() const { return false; }
    // Clears the read-only flag (the frame's content changed).
    virtual void clearReadOnly() {}
    virtual bool isCompressed() const { return false; }
    virtual bool isEncrypted() const { return false; }
    virtual bool isGrouped() const { return false; }
    // The bytes the format flags put before the data, as read: the group id, the
    // encryption method, and the size of the data before compression (version 2.3)
    // or the data length indicator (version 2.4).
    uint8_t groupId() const { return m_groupId; }
    uint8_t encryptionMethod() const { return m_method; }
    bool hasDataLength() const { return m_hasDataLength; }
    uint32_t dataLength() const { return m_dataLength; }
    void setDataLength(uint32_t n)
    {
        m_hasDataLength = true;
        m_dataLength = n;
    }
    // Bytes pack() writes between the header and the data (a group id it keeps).
    virtual uint32_t extraSize() const { return 0; }

    MP3FieldCode code() const { return m_code; }
    // The frame id held in the header bytes.
    wxString frameId() const;
    // Puts another id of the same length into the header bytes.
    void setFrameId(const std::string& id);
    // The status flag byte (versions 2.3 and 2.4).
    uint8_t statusFlags() const { return m_header[8]; }
    void setStatusFlags(uint8_t flags) { m_header[8] = flags; }
    // pack() keeps the format flags: the data is written as it was read, with the
    // bytes those flags announce.
    void keepFormatFlags() { m_keepFormatFlags = true; }
    // A version 2.3 header takes the flags of a header of another version: the
    // preservation and read-only flags and the group for any frame; with `opaque`, compression and
    // encryption too, for a frame whose data is kept as read in the version 2.3
    // layout (decompressed size, method byte, group byte before the data).
    virtual void takeFlagsOf(const Id3v2FrameHeaderParser& from, bool opaque) { (void)from, (void)opaque; }
    const uint8_t* headerBytes() const { return m_header; }

    // A header of the version for a new frame of a field code (47: "XXXX" / "XXX").
    static Id3v2FrameHeaderParser* Create(Id3v2Version ver, MP3FieldCode code);
    // The same, built in `where` (storage for any header); none for an unknown version.
    static Id3v2FrameHeaderParser* CreateAt(void* where, Id3v2Version ver, MP3FieldCode code);

protected:
    Id3v2FrameHeaderParser(MP3FieldCode code, unsigned idLen);

    // Common reading: copies the header, takes the size from `sizeField`, and
    // checks it against the bytes left. False (position moved on) when the frame
    // cannot be read.
    bool readHeader(Id3TagDataInputStream& tagData);
    virtual uint32_t sizeField() const = 0;
    // Consumes `n` extra bytes that precede the data; false (frame passed over)
    // when the data size cannot hold them.
    bool consumeExtra(Id3TagDataInputStream& tagData, uint32_t n, uint8_t* into);

    MP3FieldCode m_code;
    uint32_t m_dataSize = 0;
    uint8_t m_header[10] = {};
    unsigned m_idLen;
    bool m_keepFormatFlags = false;
    uint8_t m_groupId = 0;
    uint8_t m_method = 0;
    bool m_hasDataLength = false;
    uint32_t m_dataLength = 0;
};

class Id3v22FrameHeaderParser : public Id3v2FrameHeaderParser
{
public:
    explicit Id3v22FrameHeaderParser(MP3FieldCode code);
    bool parse(Id3TagDataInputStream& tagData) override;
    bool pack(Id3TagDataOutputStream& tagData, uint32_t dataSize) override;
    uint32_t headerSize() const override { return 6; }
    std::unique_ptr<Id3v2FrameHeaderParser> clone() const override
    {
        return std::make_unique<Id3v22FrameHeaderParser>(*this);
    }
    Id3v2FrameHeaderParser* copyTo(void* where) const override { return new (where) Id3v22FrameHeaderParser(*this); }

protected:
    uint32_t sizeField() const override;
};

class Id3v23FrameHeaderParser : public Id3v2FrameHeaderParser
{
public:
    enum : uint8_t
    {
        TagAlter = 0x80,
        FileAlter = 0x40,
        ReadOnly = 0x20,
        Compression = 0x80,
        Encryption = 0x40,
        Grouping = 0x20
    };

    explicit Id3v23FrameHeaderParser(MP3FieldCode code);
    bool parse(Id3TagDataInputStream& tagData) override;
    bool pack(Id3TagDataOutputStream& tagData, uint32_t dataSize) override;
    uint32_t headerSize() const override { return 10; }
    std::unique_ptr<Id3v2FrameHeaderParser> clone() const override
    {
        return std::make_unique<Id3v23FrameHeaderParser>(*this);
    }
    Id3v2FrameHeaderParser* copyTo(void* where) const override { return new (where) Id3v23FrameHeaderParser(*this); }
    bool tagAlterPreservation() const override { return m_header[8] & TagAlter; }
    bool fileAlterPreservation() const override { return m_header[8] & FileAlter; }
    bool readOnly() const override { return m_header[8] & ReadOnly; }
    void clearReadOnly() override { m_header[8] &= static_cast<uint8_t>(~ReadOnly); }
    bool isCompressed() const override { return m_header[9] & Compression; }
    bool isEncrypted() const override { return m_header[9] & Encryption; }
    bool isGrouped() const override { return m_header[9] & Grouping; }
    // A frame of its group keeps the group byte, whatever its data becomes.
    uint32_t extraSize() const override { return isGrouped() && !m_keepFormatFlags ? 1 : 0; }
    bool packCompressed(Id3TagDataOutputStream& tagData, uint32_t plainSize, uint32_t deflatedSize) override;
    void takeFlagsOf(const Id3v2FrameHeaderParser& from, bool opaque) override;

protected:
    uint32_t sizeField() const override;
};

class Id3v24FrameHeaderParser : public Id3v2FrameHeaderParser
{
public:
    enum : uint8_t
    {
        TagAlter = 0x40,
        FileAlter = 0x20,
        ReadOnly = 0x10,
        Grouping = 0x40,
        Compression = 0x08,
        Encryption = 0x04,
        Unsynchronisation = 0x02,
        DataLength = 0x01
    };

    explicit Id3v24FrameHeaderParser(MP3FieldCode code);
    bool parse(Id3TagDataInputStream& tagData) override;
    bool pack(Id3TagDataOutputStream& tagData, uint32_t dataSize) override;
    uint32_t headerSize() const override { return 10; }
    std::unique_ptr<Id3v2FrameHeaderParser> clone() const override
    {
        return std::make_unique<Id3v24FrameHeaderParser>(*this);
    }
    Id3v2FrameHeaderParser* copyTo(void* where) const override { return new (where) Id3v24FrameHeaderParser(*this); }
    bool tagAlterPreservation() const override { return m_header[8] & TagAlter; }
    bool fileAlterPreservation() const override { return m_header[8] & FileAlter; }
    bool readOnly() const override { return m_header[8] & ReadOnly; }
    void clearReadOnly() override { m_header[8] &= static_cast<uint8_t>(~ReadOnly); }
    bool isCompressed() const override { return m_header[9] & Compression; }
    bool isEncrypted() const override { return m_header[9] & Encryption; }
    bool isGrouped() const override { return m_header[9] & Grouping; }

protected:
    uint32_t sizeField() const override;
};

// One frame header of any version, held inside its owner: a frame read from a tag
// needs no allocation for its header.
class Id3v2FrameHeaderSlot
{
public:
    Id3v2FrameHeaderSlot() = default;
    ~Id3v2FrameHeaderSlot() { reset(); }
    Id3v2FrameHeaderSlot(const Id3v2FrameHeaderSlot&) = delete;
    Id3v2FrameHeaderSlot& operator=(const Id3v2FrameHeaderSlot&) = delete;

    // A new header of the version for a field code (none for an unknown version).
    void emplace(Id3v2Version ver, MP3FieldCode code)
    {
        reset();
        m_header = Id3v2FrameHeaderParser::CreateAt(m_storage, ver, code);
    }
    // A copy of `header`, which may not live in this slot.
    void emplaceCopy(const Id3v2FrameHeaderParser& header)
    {
        reset();
        m_header = header.copyTo(m_storage);
    }
    void reset()
    {
        if (m_header)
            m_header->~Id3v2FrameHeaderParser();
        m_header = nullptr;
    }
    Id3v2FrameHeaderParser* get() const { return m_header; }
    Id3v2FrameHeaderParser* operator->() const { return m_header; }
    explicit operator bool() const { return m_header != nullptr; }

private:
    static constexpr size_t Size = sizeof(Id3v23FrameHeaderParser);
    static_assert(sizeof(Id3v22FrameHeaderParser) <= Size && sizeof(Id3v24FrameHeaderParser) <= Size,
                  "every header fits the slot");
    alignas(Id3v23FrameHeaderParser) unsigned char m_storage[Size];
    Id3v2FrameHeaderParser* m_header = nullptr;
};

#pragma once

#include "tag/Id3v2Frames.h"
#include "tag/Id3v2TagRawView.h"
#include "tag/Id3v2Version.h"

#include <cstdint>
#include <memory>
#include <vector>
#include <wx/string.h>

namespace fio
{
class File;
}

// Tag-level rules of one ID3v2 version: header flags, extended header, frames.
class Id3v2TagParseStrategy
{
public:
    virtual ~Id3v2TagParseStrategy() = default;
    // Checks the 10 header bytes against the file's length and reads the
    // extended header; false refuses the tag (`why` tells the reason).
    virtual bool parseHeader(fio::File& file, const uint8_t* header, int64_t fileLength, const char*& why);
    // A new frame for the id at the stream's position, or none (end of the frames).
    virtual std::unique_ptr<TagId3v2Frame> createFrame(Id3TagDataInputStream& tagData);
    // Undoes unsynchronisation in the body just read, in place; answers the
    // body's new size.
    virtual uint32_t prepareBody(uint8_t* data, uint32_t size);
    // The data size in a frame header of the body that prepareBody left.
    virtual uint32_t frameSizeAt(const uint8_t* header) const;
    uint8_t flags() const { return m_flags; }
    // Bytes of frames and padding after the header and the extended header.
    uint32_t tagSize() const { return m_tagSize; }
    // Bytes the whole tag occupies, header and footer included.
    uint32_t totalSize() const { return m_totalSize; }
    // Offset in the file of the first frame.
    uint32_t bodyOffset() const { return m_bodyOffset; }
    virtual uint32_t frameHeaderSize() const = 0;
    virtual Id3v2Version version() const = 0;
    static uint32_t syncsafeToInt(const uint8_t* b);

    // The strategy for a major version byte (2, 3 or 4), or none.
    static std::unique_ptr<Id3v2TagParseStrategy> ForMajorVersion(uint8_t major);

    enum : uint8_t
    {
        FlagUnsynchronisation = 0x80,
        FlagExtendedHeader = 0x40,   // compression in version 2.2
        FlagFooter = 0x10
    };

protected:
    virtual uint32_t footerSize() const { return 0; }
    virtual bool parseExtendedHeader(fio::File&, int64_t, const char*&) { return true; }

    uint8_t m_flags = 0;
    uint32_t m_tagSize = 0;
    uint32_t m_totalSize = 0;
    uint32_t m_bodyOffset = 10;
};

class Id3v22TagParseStrategy : public Id3v2TagParseStrategy
{
public:
    bool parseHeader(fio::File& file, const uint8_t* header, int64_t fileLength, const char*& why) override;
    uint32_t frameHeaderSize() const override { return 6; }
    Id3v2Version version() const override { return Id3v2r2; }
};

class Id3v23TagParseStrategy : public Id3v2TagParseStrategy
{
public:
    uint32_t frameHeaderSize() const override { return 10; }
    Id3v2Version version() const override { return Id3v2r3; }

protected:
    bool parseExtendedHeader(fio::File& file, int64_t fileLength, const char*& why) override;
};

class Id3v24TagParseStrategy : public Id3v23TagParseStrategy
{
public:
    bool parseHeader(fio::File& file, const uint8_t* header, int64_t fileLength, const char*& why) override;
    // Version 2.4 frame sizes count the unsynchronised bytes, so each frame is
    // restored on its own (tag flag or the frame's own flag).
    uint32_t prepareBody(uint8_t* data, uint32_t size) override;
    uint32_t frameSizeAt(const uint8_t* header) const override;
    Id3v2Version version() const override { return Id3v2r4; }

protected:
    uint32_t footerSize() const override { return (m_flags & FlagFooter) ? 10 : 0; }
    bool parseExtendedHeader(fio::File& file, int64_t fileLength, const char*& why) override;
};

// What writing a frame list as the file's tag takes, worked out before any byte is
// written: the complete new tag and whether it fits the old tag's extent.
struct Id3v2WritePlan
{
    bool write = false;      // false: no tag on disk and no frames, nothing to do
    bool inPlace = false;    // the tag fits the old extent (the audio stays where it is)
    uint32_t oldSize = 0;    // bytes of the old tag on disk
    std::vector<uint8_t> tag;
    bool readFailed = false; // the old tag could not be read
    wxString refused;        // why the tag cannot be written (empty after a read error)
};

// Reads the ID3v2 tag at the start of a file into a frame list and writes a
// frame list back as a version 2.3 tag.
class Id3v2TagParser
{
public:
    Id3v2TagParser();
    virtual ~Id3v2TagParser();
    Id3v2TagParser(const Id3v2TagParser&) = delete;
    Id3v2TagParser& operator=(const Id3v2TagParser&) = delete;

    // Reads the tag of an open file. True: the view holds the frames read and their
    // version. False: no tag, or one that is refused (the frames stay untouched
    // unless the body could not be read).
    virtual bool load(fio::File& file, Id3v2TagRawView& view);
    // Writes the view's version 2.3 frames as the file's tag. The file must be open
    // read-write under its path. A tag that fits the old extent is written in place
    // (the old bytes put back when the write or the sync fails); a larger one is
    // written with the rest of the file into a new file that takes the original's
    // place (fio::RewriteFile), and `file` is then switched to the new content
    // under the same path (wasReplaced()); callers keep using `file` and must not
    // hold other descriptors on the old one. False: nothing on disk changed (a tag
    // on disk that the reader refuses is never overwritten). Only a failed sync of
    // the folder after the rename is logged and still counts as saved, as the
    // complete new file is then in place. MP3File saves through plan() instead, so
    // that all its blocks are written at once.
    virtual bool store(fio::File& file, Id3v2TagRawView& view);
    // Works out what store() would write, without writing. False: the tag cannot
    // be written (see the plan's readFailed and refused); nothing is logged, the
    // caller says why. store() logs the reason as a warning.
    bool plan(fio::File& file, Id3v2TagRawView& view, Id3v2WritePlan& out);
    virtual bool isPresent() const { return m_present; }
    virtual void clear();
    virtual uint32_t sizeOnDisk() const { return m_sizeOnDisk; }

    // The last store replaced the file (and reopened `file` on the new one).
    bool wasReplaced() const { return m_replaced; }
    Id3v2Version version() const { return m_ver; }
    uint32_t tagSize() const { return m_tagSize; }
    // The checksum (TagSum) of the whole tag as the last load read it; false when
    // no tag was read.
    bool sumOnDisk(uint64_t& sum) const
    {
        sum = m_sum;
        return m_sumKnown;
    }

    // Tag size limit: larger tags are neither read nor overwritten.
    static const uint32_t MaxTagSize = 8u * 1024 * 1024;
    // Padding of a new or grown tag.
    static const uint32_t NewTagPadding = 1024;

private:
    enum HeaderResult
    {
        NoTag,      // no "ID3" at the start
        Accepted,
        TooLarge,   // a well-formed tag over the size limit
        Refused,    // a tag the reader cannot read
        IoError     // the file could not be read (or holds fewer than 10 bytes)
    };
    static HeaderResult ReadHeader(fio::File& file, std::unique_ptr<Id3v2TagParseStrategy>& strategy,
                                   const char*& why);
    bool parseHeader(fio::File& file);
    bool parseTagData(fio::File& file, Id3v2TagRawView& view);
    // The whole tag: header, the frames as written and zero padding up to the tag size.
    // Orders and encodes the frames so that a load shows of the frames written
    // compressed what this one did (see the .cpp); false when they cannot stay within
    // what a load inflates.
    static bool fitInflateBound(Id3v2FramesList& frames);
    bool packTag(const std::vector<uint8_t>& frames, std::vector<uint8_t>& out);
    bool writeReplacing(fio::File& file, const std::vector<uint8_t>& tag, uint32_t oldSize, int64_t length);

    bool m_present = false;
    Id3v2Version m_ver = Id3v2r3;
    uint32_t m_tagSize = 0;
    uint32_t m_sizeOnDisk = 0;
    uint64_t m_sum = 0;
    bool m_sumKnown = false;
    std::unique_ptr<Id3v2TagParseStrategy> m_strategy;
    bool m_replaced = false;
};

// Positions an open file after the ID3v2 tag at its start (10 + size field), or at
// 0 when there is none. False only when fewer than 10 bytes could be read.
bool SkipId3v2Tag(fio::File& file);

#pragma once

#include "MemorySize.h"
#include "tag/Id3v2Frames.h"
#include "tag/Id3v2Version.h"

#include <cstdint>
#include <memory>
#include <vector>

// The frames of one tag, in file order; deleting an element deletes its frame.
typedef std::vector<std::unique_ptr<TagId3v2Frame>> Id3v2FramesList;

// The flags of a frame read with status flags or a group whose values the field
// view took over (a picture, lyrics, a user text or URL, an identifier): the frame
// written for the same item (same key) takes them.
struct Id3v2ItemFlags
{
    MP3FieldCode code;
    wxString key;
    std::shared_ptr<const Id3v2FrameHeaderParser> header;
    // Of the data as written, for a read-only frame: a changed frame loses that flag.
    uint32_t digest = 0;
};

// The frame side of one ID3v2 tag: the frames and their version.
class Id3v2TagRawView : public MemorySize
{
public:
    Id3v2TagRawView() = default;
    Id3v2TagRawView(const Id3v2TagRawView&) = delete;
    Id3v2TagRawView& operator=(const Id3v2TagRawView&) = delete;
    virtual ~Id3v2TagRawView();

    // The frames are not counted (framesMemSize()).
    int64_t memSize() const override { return 32; }

    Id3v2Version version() const { return m_ver; }
    void setVersion(Id3v2Version ver) { m_ver = ver; }
    Id3v2FramesList& frames() { return m_frames; }
    const Id3v2FramesList& frames() const { return m_frames; }
    std::vector<Id3v2ItemFlags>& itemFlags() { return m_itemFlags; }
    const std::vector<Id3v2ItemFlags>& itemFlags() const { return m_itemFlags; }
    // No frames, no item flags, version 2.3, nothing inflated held.
    void clear();
    // What the tags loaded hold of compressed frames inflated when read (in their
    // frames, or in the views filled from them) is bounded for all of them together,
    // so that a folder of small files whose frames inflate to much cannot fill the
    // memory: a tag read holds `n` bytes more until it is cleared or destroyed.
    void holdInflated(uint32_t n);
    // The bytes the tags loaded may still inflate and hold.
    static uint32_t InflatedRoom();
    static const uint64_t MaxInflatedHeld = 64u << 20;
    // Takes the version and independent copies of the frames of `from` (see
    // TagId3v2Frame::clone), whatever its version. Frames the field view makes
    // again on every write (pictures, lyrics, user texts and URLs, identifiers)
    // are not copied. The next write of either list leaves the other as it is.
    void copyFrom(const Id3v2TagRawView& from);
    // The bytes of the frames as written.
    int64_t framesMemSize() const;

private:
    // The reader fills the list in place.
    friend class Id3v2TagParser;

    Id3v2Version m_ver = Id3v2r3;
    Id3v2FramesList m_frames;
    std::vector<Id3v2ItemFlags> m_itemFlags;
    uint64_t m_inflatedHeld = 0;
};

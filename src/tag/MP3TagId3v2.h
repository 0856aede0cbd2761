#pragma once

#include <optional>

#include "tag/Id3v2TagParser.h"
#include "tag/Id3v2TagView.h"
#include "tag/MP3Tag.h"
#include "tag/TagItemLists.h"

namespace fio
{
class File;
}

// The ID3v2 tag of a file: the field view the program works on and the frame
// list as read from the file, which the next write merges the view into.
class MP3TagId3v2 : public ContainerOps<MP3TagId3v2, MP3Tag>
{
public:
    MP3TagId3v2() = default;

    // Copies the field view (Id3v2TagView assignment); the frame list and the
    // flags of this tag stay.
    MP3TagId3v2& operator=(const MP3TagId3v2& tag);

    // Reads the tag at the start of an open file; the view was emptied before.
    // `sumOnDisk` gets the checksum (TagSum) of the tag's bytes as read, or
    // nothing when no tag was read.
    void load(fio::File& file, std::optional<uint64_t>* sumOnDisk = nullptr);
    // The last load found a tag larger than Id3v2TagParser::MaxTagSize and read
    // nothing of it (the file's ID3v2 fields stay empty; a save refuses to replace it).
    bool isTooLargeToRead() const { return m_tooLarge; }
    // Writes the view as a version 2.3 tag. False when the write failed; the tag
    // then stays modified. The writer may replace the file and reopen `file`.
    bool store(fio::File& file);
    // Brings the frames in line with the view and works out the new tag without
    // writing; false when the tag on disk cannot be replaced or read.
    bool plan(fio::File& file, Id3v2WritePlan& out);
    // After the planned tag was written.
    void stored(const Id3v2WritePlan& plan);

    int64_t memSize() const override;
    void clear() override;
    void remove() override;

    const wxString& getField(MP3FieldCode code) const override;
    bool setField(MP3FieldCode code, const wxString& value) override;
    // Stores what the file itself tells (the audio length a load measured): the
    // tag becomes present and modified but not changed, so the value reaches the
    // disk only with a save that writes the tag for a change of the user's.
    void learnField(MP3FieldCode code, const wxString& value);
    bool isFieldInUnicode(MP3FieldCode code) const override;
    bool isFieldToWriteInUnicode(MP3FieldCode code) const override;

    // The view's lists, keeping this tag's flags.
    MirroredList<Cover, Id3v2TagView> coverList() { return m_view.coverList().forTag(*this); }
    MirroredList<Lyric, Id3v2TagView> lyricList() { return m_view.lyricList().forTag(*this); }

    Id3v2TagView& view() { return m_view; }
    const Id3v2TagView& view() const { return m_view; }
    Id3v2TagRawView& rawView() { return m_rawView; }
    const Id3v2TagRawView& rawView() const { return m_rawView; }

private:
    Id3v2TagView m_view;
    Id3v2TagRawView m_rawView;
    bool m_tooLarge = false;
};

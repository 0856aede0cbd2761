#pragma once

#include <cstdint>
#include <string>

#include "tag/Id3v1TagView.h"
#include "tag/Lyrics3.h"
#include "tag/MP3Tag.h"
#include "tag/TagItemLists.h"

namespace fio
{
class File;
}

// What writing the Lyrics3 block and the ID3v1 tag takes, worked out before any
// byte is written: the end of the file from `cut` on is replaced by `newTail`.
struct Id3v1WritePlan
{
    enum Step
    {
        NoStep,
        Lyrics3Step,
        Id3v1Step
    };
    int64_t cut = 0;
    std::string oldTail;
    std::string newTail;
    int lyrics3Size = 0;
    int id3v1Size = 0;
    Step failedStep = NoStep;
    // Why the step failed, when no file error tells it.
    wxString reason;
};

// The ID3v1 tag of a file together with the Lyrics3 block in front of it: the
// ten fields of codes 7 to 16, the block's linked pictures and its one lyric.
class MP3TagId3v1 : public ContainerOps<MP3TagId3v1, MP3Tag>
{
public:
    MP3TagId3v1() = default;

    // Copies the field texts and the whole Lyrics3 block (the lyric as an
    // independent copy, the pictures shared); the flags of this tag stay.
    MP3TagId3v1& operator=(const MP3TagId3v1& tag);

    // Reads the ID3v1 tag and the Lyrics3 block of an open file into the view,
    // which the caller emptied before.
    void load(fio::File& file);
    // Writes the Lyrics3 block, then the ID3v1 tag. False on any failure; the
    // tag then stays modified. When the block cannot be written nothing else is
    // written, so the ID3v1 tag is never cut off behind a block.
    bool store(fio::File& file);
    // Works out what store() would write, without writing; false when the file
    // cannot be read or holds a damaged block (the plan names the step).
    bool plan(fio::File& file, Id3v1WritePlan& out);
    // After the planned tail was written: sizes and flags as after store().
    void stored(const Id3v1WritePlan& plan);

    int64_t memSize() const override;
    void clear() override;
    void remove() override;

    const wxString& getField(MP3FieldCode code) const override;
    bool setField(MP3FieldCode code, const wxString& value) override;
    bool isFieldInUnicode(MP3FieldCode code) const override;
    bool isFieldToWriteInUnicode(MP3FieldCode code) const override;

    // The one lyric of the Lyrics3 block, as a list: the index is ignored except
    // by removeAt, the count is 1 while a lyric with a non-empty text is held.
    class LyricList
    {
    public:
        explicit LyricList(MP3TagId3v1& tag) : m_tag(tag) {}
        int count() const;
        Lyric get(int idx) const;
        void set(int idx, const Lyric& lyric);
        int add(const Lyric& lyric);
        int remove(const Lyric& lyric);
        void removeAt(int idx);
        void insert(int idx, const Lyric& lyric);
        void removeAll();

    private:
        MP3TagId3v1& m_tag;
    };

    // The linked pictures of the Lyrics3 block.
    MirroredList<Cover, MP3TagId3v1> coverList() { return {m_lyrics3.covers(), *this, MP3FieldCode::Art, this}; }
    LyricList lyricList() { return LyricList(*this); }

    const Id3v1TagView& view() const { return m_view; }
    const Lyrics3& lyrics3() const { return m_lyrics3; }

private:
    Id3v1TagView m_view;
    Lyrics3 m_lyrics3;
};

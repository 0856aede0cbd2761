#pragma once

#include <cstdint>
#include <wx/string.h>

#include "MemorySize.h"
#include "tag/Cover.h"
#include "tag/Lyric.h"
#include "tag/MP3FieldCode.h"

// The pictures of a tag view. Removal by cover finds the picture that shares the
// given cover's data (Cover::isSame), not one with equal content.
class CoverContainer
{
public:
    virtual ~CoverContainer() = default;

    virtual Cover getCover(int idx) const = 0;
    virtual void setCover(int idx, const Cover& cover) = 0;
    // Appends; the index of the new picture.
    virtual int addCover(const Cover& cover) = 0;
    virtual int coversCount() const = 0;
    // The index the picture had, or -1 when none shares the cover's data.
    virtual int removeCover(const Cover& cover) = 0;
    virtual void removeCover(int idx) = 0;
    // Inserts before `idx`; `idx` may equal the count.
    virtual void insertCover(int idx, const Cover& cover) = 0;
    virtual void removeAllCovers() = 0;
};

// The lyrics of a tag view, shaped like CoverContainer.
class LyricContainer
{
public:
    virtual ~LyricContainer() = default;

    virtual Lyric getLyric(int idx) const = 0;
    virtual void setLyric(int idx, const Lyric& lyric) = 0;
    virtual void addLyric(const Lyric& lyric) = 0;
    virtual int lyricsCount() const = 0;
    virtual int removeLyric(const Lyric& lyric) = 0;
    virtual void removeLyric(int idx) = 0;
    virtual void insertLyric(int idx, const Lyric& lyric) = 0;
    virtual void removeAllLyrics() = 0;
};

// One tag of a file as the rest of the program sees it: fields by code, pictures,
// lyrics, and whether the tag exists and has unsaved changes.
class MP3Tag : public MemorySize, public CoverContainer, public LyricContainer
{
public:
    MP3Tag() = default;
    ~MP3Tag() override = default;
    MP3Tag(const MP3Tag&) = delete;
    MP3Tag& operator=(const MP3Tag&) = delete;

    // Empties every field, the pictures and the lyrics; the flags stay.
    virtual void clear() = 0;
    // Marks a present tag as removed (modified, no longer present); the concrete
    // views then empty themselves.
    virtual void remove();
    // Makes an absent tag present (and modified), so that the next save writes
    // it with whatever it holds.
    void markPresent();
    // The content changed other than through the tag's own slots (copied from
    // another tag, an identifier set in its view): the next save writes it.
    void markChanged() { m_changed = true; }

    // The stored text, valid until the tag changes; empty for a code the tag lacks.
    virtual const wxString& getField(MP3FieldCode code) const = 0;
    // Stores the text as given; true when stored.
    virtual bool setField(MP3FieldCode code, const wxString& value) = 0;
    virtual bool isFieldInUnicode(MP3FieldCode code) const = 0;
    virtual bool isFieldToWriteInUnicode(MP3FieldCode code) const = 0;

    virtual bool isModified() const { return m_modified; }
    // The content differs from what was read or written last: every change of a
    // field, a picture or a lyric, a clear or a removal (a value the load measured,
    // such as the audio length, is no change). A save writes only a changed tag.
    bool isChanged() const { return m_changed; }
    virtual bool isPresent() const { return m_present; }
    virtual int sizeOnDisk() const { return m_sizeOnDisk; }

protected:
    // The tag's lists keep its flags.
    template <class Item, class Owner>
    friend class MirroredList;

    bool m_modified = false;
    bool m_changed = false;
    bool m_present = false;
    int32_t m_sizeOnDisk = 0;
};

#pragma once

#include <string>

#include "fio/FileIO.h"
#include "tag/Id3v1TagView.h"

// Reads and writes the 128-byte ID3v1/ID3v1.1 block at the end of a file.
// Made on the stack for one read or one write.
class Id3v1TagParser
{
public:
    enum : int { TagSize = 128 };

    Id3v1TagParser() = default;
    virtual ~Id3v1TagParser() = default;

    // Fills Title to Comment, Genre and Track of the view when the file ends with a
    // tag; the view stays untouched otherwise.
    virtual void load(fio::File& file, Id3v1TagView& view);
    // Writes the view over the existing tag or appends a new one; removes the tag
    // when every field is empty and `forced` is false. False on any failure.
    virtual bool store(fio::File& file, Id3v1TagView& view, bool forced);
    virtual bool isPresent() const { return m_found; }
    virtual void clear() {}
    virtual int sizeOnDisk() const { return m_size; }

    // The 128 bytes `store` writes for the view, or none when the tag is to be
    // removed (every field empty and not `forced`; when forced, an empty view
    // gets the Comment " ").
    static std::string BlockFor(Id3v1TagView& view, bool forced);
    // The block that `store` writes for the view (exposed for tests).
    static void BuildBlock(const Id3v1TagView& view, unsigned char block[TagSize]);
    // The track byte for a Track text: leading decimal digits after optional blanks
    // and sign; 0 (no track) when there are none, and for a number the byte cannot
    // hold (below 0, above 255).
    static unsigned char TrackByte(const wxString& track);
    // The genre byte for a Genre text: its genre number, else the text as a whole
    // number in 0-255, else 255.
    static unsigned char GenreByte(const wxString& genre);
    // The Genre text of a genre byte: its genre name; empty for 255, which means no
    // genre (and is what an empty text writes); another number its decimal text.
    static wxString GenreText(unsigned char genre);

private:
    bool m_found = false;
    int m_size = 0;
};

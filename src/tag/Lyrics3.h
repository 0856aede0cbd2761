#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>
#include <wx/string.h>

#include "MemorySize.h"
#include "tag/Cover.h"
#include "tag/Lyric.h"

namespace fio
{
class File;
}
class Id3v1TagView;

// The Lyrics3 block in front of the ID3v1 tag: reads versions 1 and 2, writes version 2.
// It carries the Writer, one lyric, linked pictures and the full-length Title, Artist,
// Album and Comment of the ID3v1 side. A version 2 block read or written keeps its
// fields as bytes: a save rewrites only the fields of values that changed (and the
// IND flags with the lyrics), and keeps the others, fields of unknown ids and bytes
// after the last field that read as no field.
class Lyrics3 : public MemorySize
{
public:
    Lyrics3();
    Lyrics3(const Lyrics3& other);
    Lyrics3& operator=(const Lyrics3& other);

    // Empties the lyric's texts, the five texts and the picture list; flags stay.
    void clear();

    std::vector<Cover>& covers() { return m_covers; }
    const std::vector<Cover>& covers() const { return m_covers; }
    Lyric& lyric() { return m_lyric; }
    const Lyric& lyric() const { return m_lyric; }

    bool isLoaded() const { return m_loaded; }
    void setLoaded(bool loaded) { m_loaded = loaded; }
    bool hasId3v1() const { return m_hasId3v1; }
    void setHasId3v1(bool has) { m_hasId3v1 = has; }
    int size() const { return m_size; }
    void setSize(int size) { m_size = size; }
    int version() const { return m_version; }
    void setVersion(int version) { m_version = static_cast<uint8_t>(version); }

    const wxString& extAlbum() const { return m_extAlbum; }
    const wxString& extArtist() const { return m_extArtist; }
    const wxString& extTitle() const { return m_extTitle; }
    const wxString& author() const { return m_author; }
    const wxString& info() const { return m_info; }

    int64_t memSize() const override;

    // Looks for a block before the ID3v1 tag (or at the end of the file) and reads it.
    // A version 2 block whose fields are damaged from some byte on is read up to
    // there; the rest is kept as it is.
    bool doLoad(fio::File& file, bool hasId3v1);
    // Puts the values of a read block into the ID3v1 fields, and remembers them: a
    // save that changed none of them keeps the block byte for byte.
    void toView(Id3v1TagView& view);
    // Writes, replaces or removes the block from the view's fields and the block's own
    // lyric and pictures. False on any file error; the file is then as it was.
    bool store(const Id3v1TagView& view, fio::File& file);
    // Works out what store() would write, without writing: the offset where the
    // old block (or the ID3v1 tag, or the end) begins and the new block (empty:
    // none). While the view, the lyric and the pictures hold what they held when the
    // block on disk was read or last written, that block is the new one, byte for
    // byte. `hasId3v1` tells whether the file ends with an ID3v1 tag. False when
    // the file cannot be read or holds a block whose size field is damaged.
    bool plan(const Id3v1TagView& view, fio::File& file, int64_t& cut, std::string& block, bool& hasId3v1);
    // Why the last plan() failed for the bytes it found (a damaged size field): empty
    // for a failed read, which the file's error tells, and a file too short.
    const wxString& failure() const { return m_failure; }
    // After a write of the block planned for the view (`n` bytes; none: no block).
    void setStored(const Id3v1TagView& view, const char* block, size_t n);
    // Puts back into `view` (the view the ID3v1 tag is to be written from) the ID3v1
    // tag's own text of each field that this block lengthened at its read and that
    // has not changed since, so that the ID3v1 tag keeps it. True when it did.
    bool keepId3v1Texts(Id3v1TagView& view) const;

    // The version 2 block for the current texts: the fields read or last written,
    // with those of changed values written anew (short texts and empty ones left
    // out); all written anew when there are none.
    std::string pack() const;

    // Where the version 2 end marker in front of the ID3v1 tag (or at the end of the
    // file) says its block begins, by its size field, whether or not a block begins
    // there; before the start of the file it is negative. False when there is no such
    // marker, its size field does not read, or the file cannot be read.
    static bool ClaimedBegin(fio::File& file, int64_t& begin);

    static constexpr int MaxFieldSize = 99999;
    static constexpr int MaxBlockSize = 999999;

private:
    enum class Found
    {
        Failed,
        None,
        Yes
    };

    static Found findId3v1(fio::File& file, int64_t& length, bool& has);
    static Found findEnd(fio::File& file, bool hasId3v1, int64_t length, int& version, int64_t& endPos);
    // Both give the block's bytes, from its begin marker through its end marker.
    static Found findV1Begin(fio::File& file, int64_t endPos, int64_t& begin, std::string& block);
    // The size field before the end marker and the begin it claims.
    static Found findV2Size(fio::File& file, int64_t endPos, int64_t& begin, wxString* why = nullptr);
    static Found findV2Begin(fio::File& file, int64_t endPos, int64_t& begin, std::string& block,
                             wxString* why = nullptr);

    // What a version 2 block is written from, in the order new fields are written.
    enum Item
    {
        LyricsItem,
        AlbumItem,
        ArtistItem,
        TitleItem,
        WriterItem,
        CommentItem,
        ImagesItem,
        ItemCount
    };
    using ItemSums = std::array<uint64_t, ItemCount>;
    // One field of a version 2 block with its id and size; an empty id: the bytes
    // from the first that read as no field to the end of the fields.
    struct Piece
    {
        std::string id;
        std::string bytes;
    };

    // Splits the fields (after "LYRICSBEGIN") into m_pieces; `take`: and reads them.
    void parseFields(const std::string& bytes, bool take);
    void takeField(const std::string& id, const wxString& value);
    void parseImgs(const wxString& value);
    void fromView(const Id3v1TagView& view);
    wxString packImgs() const;
    // The text of an item: the five texts as fromView took them, the lyrics, the
    // links (made in `scratch`, which also stands for no lyrics).
    const wxString& text(Item item, wxString& scratch) const;
    // The sums of the texts the block is written from: the view's for its fields,
    // the lyrics and the linked pictures.
    ItemSums itemSums(const Id3v1TagView& view) const;
    // The block's fields for the current texts (see pack); false when it holds
    // none but IND.
    bool packFields(std::string& block) const;

    wxString m_failure;
    bool m_loaded = false;
    bool m_hasId3v1 = false;
    int32_t m_size = 0;
    uint8_t m_version = 0;
    Lyric m_lyric;
    wxString m_extAlbum;
    wxString m_extArtist;
    wxString m_extTitle;
    wxString m_author;
    wxString m_info;
    std::vector<Cover> m_covers;
    // The fields of the version 2 block read or last written.
    std::vector<Piece> m_pieces;
    // The block on disk (the one read or last written) and the texts it was read
    // into or written from, by their sums. `fields`: m_pieces are that block's, and
    // a text whose sum is unchanged keeps its field.
    struct Sums
    {
        bool known = false;
        bool fields = false;
        uint64_t block = 0;
        ItemSums items{};
    };
    Sums m_onDisk;
    // The ID3v1 tag's own Title, Artist, Album and Comment where the block lengthened
    // them at its read (empty where it did not).
    std::array<wxString, 4> m_shortTexts;
    std::array<bool, 4> m_lengthened{};
};

// True when the text holds a time stamp such as [01:23].
bool HasLyricsTimeStamp(const wxString& text);

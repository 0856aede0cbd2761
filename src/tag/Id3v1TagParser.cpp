/*
 * Reads and writes the fixed 128-byte block that starts with "TAG" at the very end of a file. load
 * checks the last 128 bytes for that mark and copies each field into the view, turning the genre
 * byte into its name and the track byte into decimal text. store looks for the same mark, gets the
 * new bytes from BlockFor (and through it BuildBlock), and patches them over the old block or
 * after the file's end. Both set m_found and m_size, which isPresent and sizeOnDisk report.
 */
#include "tag/Id3v1TagParser.h"

#include <cstring>
#include <string>
#include <wx/debug.h>

#include "tag/Id3Genres.h"
#include "tag/Text8bit.h"

namespace
{

// Block layout.
constexpr size_t TitlePos = 3;
// Each field follows the last: 3+30=33, 33+30=63, 63+30=93, 93+4=97. A 28-byte comment then ends
// at 125, leaving byte 125 for the marker, 126 for the track and 127, the block's last byte, for
// the genre.
constexpr size_t ArtistPos = 33;
constexpr size_t AlbumPos = 63;
constexpr size_t YearPos = 93;
constexpr size_t CommentPos = 97;
constexpr size_t TextLen = 30;
constexpr size_t YearLen = 4;
constexpr size_t CommentLen = 28;     // ID3v1.1
constexpr size_t LongCommentLen = 30; // ID3v1.0
constexpr size_t V11MarkerPos = 125;
constexpr size_t TrackPos = 126;
constexpr size_t GenrePos = 127;

// Bytes of a field up to the first zero byte, as text.
wxString ReadText(const unsigned char* block, size_t pos, size_t len)
{
    // A field that fills all len bytes has no zero and is read whole, so a 30-character title
    // comes back complete.
    const char* p = reinterpret_cast<const char*>(block + pos);
    size_t n = 0;
    while (n < len && p[n] != '\0')
        ++n;
    return Latin1ToString(p, n);
}

// The field's bytes: the text up to its first zero character; a character with
// no byte becomes "?", so one such character never blanks the field.
std::string FieldBytes(const wxString& text)
{
    std::string bytes;
    bytes.reserve(text.length());
    for (wxUniChar c : text)
        bytes.push_back(c.GetValue() <= 0xFF ? static_cast<char>(c.GetValue()) : '?');
    const size_t zero = bytes.find('\0');
    if (zero != std::string::npos)
        bytes.resize(zero);
    return bytes;
}

void PutBytes(unsigned char* block, size_t pos, size_t len, const std::string& bytes)
{
    // At most len bytes are copied, so a longer text is cut; the rest of the field keeps the zeros
    // BuildBlock wrote first.
    std::memcpy(block + pos, bytes.data(), bytes.size() < len ? bytes.size() : len);
}

bool IsBlank(wxUniChar c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

unsigned char Id3v1TagParser::TrackByte(const wxString& track)
{
    const size_t n = track.length();
    size_t i = 0;
    while (i < n && IsBlank(track[i]))
        ++i;
    bool neg = false;
    if (i < n && (track[i] == '+' || track[i] == '-'))
    {
        neg = track[i] == '-';
        ++i;
    }
    // A number the byte cannot hold is no track, as a text is; the digits past 255
    // are not read.
    unsigned v = 0;
    // Examples: " +12" gives 12; "7a" stops at 'a' and gives 7; "300" reaches 300 on its third
    // digit and returns 0; "-5" reads 5, but the sign makes it 0.
    for (; i < n && track[i] >= '0' && track[i] <= '9'; ++i)
    {
        v = v * 10 + static_cast<unsigned>(track[i].GetValue() - '0');
        if (v > 255)
            return 0;
    }
    return neg ? 0 : static_cast<unsigned char>(v);
}

unsigned char Id3v1TagParser::GenreByte(const wxString& genre)
{
    // A known genre name wins, and only then is the text read as a number, so a "17" that is not a
    // name gives 17 and "300" falls through to 255.
    const int num = Id3Genres::Num(genre);
    if (num >= 0)
        return static_cast<unsigned char>(num);
    long long v = 0;
    if (ParseInt64(genre, v) && v >= 0 && v <= 255)
        return static_cast<unsigned char>(v);
    return 0xFF;
}

wxString Id3v1TagParser::GenreText(unsigned char genre)
{
    return genre == 0xFF ? wxString() : Id3Genres::NumToText(genre);
}

void Id3v1TagParser::BuildBlock(const Id3v1TagView& view, unsigned char block[TagSize])
{
    // Zeroing first gives every short field its terminator and padding, and leaves byte 125 zero
    // in the v1.1 layout.
    std::memset(block, 0, TagSize);
    std::memcpy(block, "TAG", 3);
    PutBytes(block, TitlePos, TextLen, FieldBytes(view.getField(MP3FieldCode::Title)));
    PutBytes(block, ArtistPos, TextLen, FieldBytes(view.getField(MP3FieldCode::Artist)));
    PutBytes(block, AlbumPos, TextLen, FieldBytes(view.getField(MP3FieldCode::Album)));
    PutBytes(block, YearPos, YearLen, FieldBytes(view.getField(MP3FieldCode::Year)));

    const std::string comment = FieldBytes(view.getField(MP3FieldCode::Comment));
    const unsigned char track = TrackByte(view.getField(MP3FieldCode::Track));
    // A comment over 28 bytes with no track takes the v1.0 layout: 29 bytes fill 97 to 125, so
    // byte 125 is non-zero and load reads the tag as v1.0. With a track, such a comment is cut to
    // 28 bytes to keep bytes 125 and 126.
    if (track == 0 && comment.size() > CommentLen)
    {
        // No track to keep: an ID3v1.0 tag keeps the whole 30-byte comment.
        PutBytes(block, CommentPos, LongCommentLen, comment);
    }
    else
    {
        PutBytes(block, CommentPos, CommentLen, comment);
        block[V11MarkerPos] = 0;
        block[TrackPos] = track;
    }
    block[GenrePos] = GenreByte(view.getField(MP3FieldCode::Genre));
}

void Id3v1TagParser::load(fio::File& file, Id3v1TagView& view)
{
    wxASSERT(file.isOpen());
    // Reset first, so every early return below leaves the parser reporting no tag.
    m_size = 0;
    m_found = false;

    const int64_t len = file.length();
    if (len < TagSize)
        return;
    unsigned char block[TagSize];
    if (!file.readAt(len - TagSize, block, TagSize))
        return;
    if (std::memcmp(block, "TAG", 3) != 0)
        return;

    // A zero byte 125 marks ID3v1.1 with a track byte; otherwise (ID3v1.0) the
    // comment runs over 30 bytes and there is no track.
    const bool v11 = block[V11MarkerPos] == 0;
    view.setField(MP3FieldCode::Title, ReadText(block, TitlePos, TextLen));
    view.setField(MP3FieldCode::Artist, ReadText(block, ArtistPos, TextLen));
    view.setField(MP3FieldCode::Album, ReadText(block, AlbumPos, TextLen));
    view.setField(MP3FieldCode::Year, ReadText(block, YearPos, YearLen));
    // In v1.0 the comment runs on through bytes 125 and 126.
    view.setField(MP3FieldCode::Comment, ReadText(block, CommentPos, v11 ? CommentLen : LongCommentLen));
    view.setField(MP3FieldCode::Genre, GenreText(block[GenrePos]));
    // A v1.0 tag has no track byte, so Track becomes the text for 0.
    view.setField(MP3FieldCode::Track, FormatInt(v11 ? block[TrackPos] : 0));

    m_size = TagSize;
    m_found = true;
}

std::string Id3v1TagParser::BlockFor(Id3v1TagView& view, bool forced)
{
    if (view.allEmpty())
    {
        if (!forced)
            return std::string();
        // The space is written into the caller's view, so the forced block carries a comment and
        // the caller sees the change.
        view.setField(MP3FieldCode::Comment, wxS(" "));
    }
    unsigned char block[TagSize];
    BuildBlock(view, block);
    return std::string(reinterpret_cast<const char*>(block), TagSize);
}

bool Id3v1TagParser::store(fio::File& file, Id3v1TagView& view, bool forced)
{
    wxASSERT(file.isOpen());

    const int64_t len = file.length();
    if (len < TagSize)
        return false;
    // Only the three mark bytes are read; a match means the old block is overwritten in place,
    // otherwise the new one goes at the file's end.
    char head[3];
    if (!file.readAt(len - TagSize, head, sizeof head))
        return false;
    const bool hasTag = std::memcmp(head, "TAG", 3) == 0;
    const int64_t pos = hasTag ? len - TagSize : len;

    const std::string block = BlockFor(view, forced);
    // With no tag to remove and nothing to write, the file is left as it is.
    if (block.empty() && !hasTag)
        return true;
    // The end passed is pos plus the block's size; for an empty block that is the old tag's start,
    // which is how removal drops the tag.
    if (!fio::PatchFile(file, {fio::Patch{pos, block}}, pos + int64_t(block.size())))
        return false;
    m_size = block.empty() ? 0 : int(TagSize);
    m_found = !block.empty();
    return true;
}

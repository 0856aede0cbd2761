/*
 * Reads, plans and writes the Lyrics3 block that sits just before a trailing ID3v1 tag, or at the
 * file's end. Loading runs findId3v1 and findEnd, then findV1Begin or findV2Begin; a version 2
 * block's fields are kept as Pieces and its texts as members. toView moves those texts into the
 * ID3v1 view and records a sum for every item. On save, plan compares the current item sums and
 * the re-read block's sum with m_onDisk: if nothing changed, the old bytes are reused; otherwise
 * fromView and packFields build a new block that keeps unchanged Pieces. store patches the file's
 * tail, and setStored resets the sums to the written block.
 */
#include "tag/Lyrics3.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <wx/log.h>

#include "fio/FileIO.h"
#include "tag/Id3v1TagView.h"
#include "tag/MP3FieldCode.h"
#include "fio/SaveNotes.h"
#include "fio/TagSum.h"
#include "tag/Text8bit.h"

namespace
{

const char BeginMarker[] = "LYRICSBEGIN";   // 11 bytes
const char EndV1[] = "LYRICSEND";           // 9 bytes
const char EndV2[] = "LYRICS200";           // 9 bytes
const int64_t BeginLen = 11;
const int64_t EndLen = 9;
// SizeLen is the width of the decimal size field in front of LYRICS200; EndLen serves both end
// markers because they have equal length.
const int64_t SizeLen = 6;
const int64_t Id3v1Len = 128;
// A version 1 block's begin marker is searched for in at most this many bytes before its end
// marker, plus the marker's own length.
const int64_t V1MaxBody = 5100;

// A decimal number of exactly the given bytes.
bool ParseNumber(const std::string& bytes, size_t pos, size_t n, long long& out)
{
    // Fails on a range past the end of bytes before converting anything, so a field cut short by
    // the end of the block reads as no number.
    if (pos + n > bytes.size())
        return false;
    return ParseInt64(Latin1ToString(bytes.data() + pos, n), out);
}

uint64_t SumOf(const void* bytes, size_t n)
{
    // Sums are only compared for equality; equal sums are taken to mean a block or text is
    // unchanged since it was read or written.
    return TagSum(static_cast<const uint8_t*>(bytes), n);
}

std::string Digits(long long value, int width)
{
    char buf[32];
    // Zero-padded to the width: 200 at width 5 gives 00200. Callers keep field sizes to at most
    // 99999, so the size fits its 5 digits.
    std::snprintf(buf, sizeof buf, "%0*lld", width, value);
    return buf;
}

uint64_t SumOfText(const wxString& text)
{
    // Sums the wide characters' bytes, so the same text gives the same sum each time it is summed.
    return SumOf(text.wc_str(), text.length() * sizeof(wchar_t));
}

// The fields of the block that a value of the view lengthens.
struct Lengthened
{
    MP3FieldCode code;
    const char* id;
};
// Entries 0 to 3 line up with m_lengthened, m_shortTexts and the full[] and items[] arrays in
// toView, keepId3v1Texts and setStored: Title, Artist, Album, Comment.
const Lengthened LengthenedFields[] = {
    {MP3FieldCode::Title, "ETT"},
    {MP3FieldCode::Artist, "EAR"},
    {MP3FieldCode::Album, "EAL"},
    {MP3FieldCode::Comment, "INF"},
};

// The field of each item, and the length up to which the ID3v1 tag holds the
// text whole (0: it holds none of it).
struct ItemField
{
    const char* id;
    size_t id3v1Holds;
};
// Indexed by Item, so the order must match the enum. packFields leaves out a text no longer than
// id3v1Holds.
const ItemField ItemFields[] = {
    {"LYR", 0},    // lyrics
    {"EAL", 30},   // album
    {"EAR", 30},   // artist
    {"ETT", 30},   // title
    {"AUT", 0},    // writer
    {"INF", 28},   // comment
    {"IMG", 0},    // linked pictures
};

} // namespace

bool HasLyricsTimeStamp(const wxString& text)
{
    auto digit = [](wxUniChar c) { return c >= wxS('0') && c <= wxS('9'); };
    const size_t n = text.length();
    // i + 7 <= n keeps all seven characters of [dd:dd] in range; a stamp such as [1:23], with one
    // minute digit, does not match.
    for (size_t i = 0; i + 7 <= n; ++i)
    {
        if (text[i] == wxS('[') && digit(text[i + 1]) && digit(text[i + 2]) && text[i + 3] == wxS(':') &&
            digit(text[i + 4]) && digit(text[i + 5]) && text[i + 6] == wxS(']'))
            return true;
    }
    return false;
}

Lyrics3::Lyrics3() = default;

// Copies the MemorySize base, then the members through operator=.
Lyrics3::Lyrics3(const Lyrics3& other) : MemorySize(other)
{
    *this = other;
}

Lyrics3& Lyrics3::operator=(const Lyrics3& other)
{
    if (this == &other)
        return *this;
    m_loaded = other.m_loaded;
    m_hasId3v1 = other.m_hasId3v1;
    m_size = other.m_size;
    m_version = other.m_version;
    m_lyric = other.m_lyric.clone();
    m_extAlbum = other.m_extAlbum;
    m_extArtist = other.m_extArtist;
    m_extTitle = other.m_extTitle;
    m_author = other.m_author;
    m_info = other.m_info;
    m_covers = other.m_covers;
    // Safe to copy: a block is kept only where the one on disk is the one summed.
    m_pieces = other.m_pieces;
    m_onDisk = other.m_onDisk;
    m_shortTexts = other.m_shortTexts;
    m_lengthened = other.m_lengthened;
    return *this;
}

void Lyrics3::clear()
{
    if (m_lyric.isOk())
    {
        m_lyric.setLanguage(wxString());
        m_lyric.setDescription(wxString());
        m_lyric.setText(wxString());
    }
    m_extAlbum.clear();
    m_extArtist.clear();
    m_extTitle.clear();
    m_author.clear();
    m_info.clear();
    m_covers.clear();
    // With no pieces and no sums, plan can't reuse the old block, and packFields writes every
    // field anew.
    m_pieces.clear();
    m_onDisk = Sums();
    m_shortTexts = {};
    m_lengthened = {};
}

int64_t Lyrics3::memSize() const
{
    int64_t n = 232 + 4 * static_cast<int64_t>(m_extAlbum.length() + m_extArtist.length() + m_extTitle.length() +
                                              m_author.length() + m_info.length());
    n += m_lyric.memSize();
    for (const Cover& c : m_covers)
        n += c.memSize();
    for (const Piece& p : m_pieces)
        n += static_cast<int64_t>(p.bytes.size());
    for (const wxString& t : m_shortTexts)
        n += 4 * static_cast<int64_t>(t.length());
    return n;
}

// --- locating the block ---

Lyrics3::Found Lyrics3::findId3v1(fio::File& file, int64_t& length, bool& has)
{
    // length is set before any return. A file shorter than 128 bytes gives Failed rather than
    // None, so plan and ClaimedBegin stop there.
    has = false;
    length = file.length();
    if (length < Id3v1Len)
        return Found::Failed;
    char tag[3];
    if (!file.readAt(length - Id3v1Len, tag, 3))
        return Found::Failed;
    has = std::memcmp(tag, "TAG", 3) == 0;
    return has ? Found::Yes : Found::None;
}

Lyrics3::Found Lyrics3::findEnd(fio::File& file, bool hasId3v1, int64_t length, int& version, int64_t& endPos)
{
    version = 0;
    // The end marker ends right before the ID3v1 tag, or at the file's end: a 10000-byte file with
    // a tag gives endPos = 10000 − 128 − 9 = 9863.
    endPos = (hasId3v1 ? length - Id3v1Len : length) - EndLen;
    if (endPos < 0)
        return Found::None;
    char marker[EndLen];
    if (!file.readAt(endPos, marker, EndLen))
        return Found::Failed;
    // Both markers are 9 bytes long, so a single read tells them apart.
    if (std::memcmp(marker, EndV1, EndLen) == 0)
        version = 1;
    else if (std::memcmp(marker, EndV2, EndLen) == 0)
        version = 2;
    return version ? Found::Yes : Found::None;
}

Lyrics3::Found Lyrics3::findV1Begin(fio::File& file, int64_t endPos, int64_t& begin, std::string& block)
{
    if (endPos < BeginLen)
        return Found::None;
    // The search starts 5111 bytes (body plus begin marker) before the end marker, or at 0: an
    // endPos of 9863 gives a start of 4752.
    const int64_t start = std::max<int64_t>(0, endPos - (V1MaxBody + BeginLen));
    // The window before the end marker, and the marker.
    std::string window(static_cast<size_t>(endPos + EndLen - start), '\0');
    if (!file.readAt(start, &window[0], window.size()))
        return Found::Failed;
    // The first LYRICSBEGIN in the window is taken. It must end at or before the end marker, so a
    // match that overlaps the marker is refused.
    const size_t at = window.find(BeginMarker, 0, BeginLen);
    if (at == std::string::npos || at + BeginLen > static_cast<size_t>(endPos - start))
        return Found::None;
    begin = start + static_cast<int64_t>(at);
    block = window.substr(at);
    return Found::Yes;
}

Lyrics3::Found Lyrics3::findV2Size(fio::File& file, int64_t endPos, int64_t& begin, wxString* why)
{
    if (endPos < BeginLen + SizeLen)
        return Found::None;
    // The size counts the bytes from the begin marker up to the size field. A block holding only
    // LYRICSBEGIN and IND0000200 has size 21, so begin = sizePos − 21.
    const int64_t sizePos = endPos - SizeLen;
    std::string digits(SizeLen, '\0');
    if (!file.readAt(sizePos, &digits[0], digits.size()))
        return Found::Failed;
    long long size = 0;
    // A size below 11 can't cover the begin marker. Such a size, or one that does not read, is
    // reported as damaged, and plan then fails instead of overwriting.
    if (!ParseNumber(digits, 0, digits.size(), size) || size < BeginLen || size > MaxBlockSize)
    {
        if (why)
            *why = wxS("the size field of the Lyrics3 block is damaged");
        return Found::Failed;
    }
    begin = sizePos - size;
    return Found::Yes;
}

Lyrics3::Found Lyrics3::findV2Begin(fio::File& file, int64_t endPos, int64_t& begin, std::string& block,
                                     wxString* why)
{
    const Found size = findV2Size(file, endPos, begin, why);
    if (size != Found::Yes)
        return size;
    if (begin < 0)
    {
        // Where the block to replace begins is unknown.
        if (why)
            *why = wxS("the Lyrics3 block claims more bytes than the file holds");
        return Found::Failed;
    }
    block.assign(static_cast<size_t>(endPos + EndLen - begin), '\0');
    if (!file.readAt(begin, &block[0], block.size()))
        return Found::Failed;
    // A size that points at bytes other than LYRICSBEGIN gives None. plan then writes its new
    // block in front of the ID3v1 tag, and the bytes of the old end marker stay before it.
    if (block.compare(0, BeginLen, BeginMarker) != 0)
        return Found::None;
    return Found::Yes;
}

// Unlike findV2Begin, it never checks for the begin marker, so it gives the claimed begin even
// where no block begins.
bool Lyrics3::ClaimedBegin(fio::File& file, int64_t& begin)
{
    int64_t length = 0;
    bool hasId3v1 = false;
    int version = 0;
    int64_t endPos = 0;
    return findId3v1(file, length, hasId3v1) != Found::Failed &&
           findEnd(file, hasId3v1, length, version, endPos) == Found::Yes && version == 2 &&
           findV2Size(file, endPos, begin) == Found::Yes;
}

// --- reading ---

bool Lyrics3::doLoad(fio::File& file, bool hasId3v1)
{
    // Resets the disk state before any check, so a failed load leaves no sums, and the next save
    // writes a block anew.
    m_hasId3v1 = hasId3v1;
    m_onDisk = Sums();
    m_pieces.clear();
    m_lengthened = {};
    const int64_t length = file.length();
    // The smallest block is a begin marker, one byte and an end marker: 21 bytes, or 149 with a
    // tag.
    if (length < (hasId3v1 ? Id3v1Len : 0) + BeginLen + 1 + EndLen)
        return false;
    int version = 0;
    int64_t endPos = 0;
    const Found end = findEnd(file, hasId3v1, length, version, endPos);
    // Recorded even when no block follows; it is 0 when no end marker matched.
    m_version = static_cast<uint8_t>(version);
    if (end != Found::Yes)
        return false;

    int64_t begin = 0;
    std::string block;
    if ((version == 1 ? findV1Begin(file, endPos, begin, block) : findV2Begin(file, endPos, begin, block)) !=
        Found::Yes)
        return false;
    // Sums the whole block, begin marker through end marker, before it is trimmed below; plan sums
    // its re-read bytes the same way, so the two can match.
    const uint64_t sum = SumOf(block.data(), block.size());
    if (version == 1)
    {
        if (!m_lyric.isOk())
            m_lyric.renew();
        m_lyric.setLanguage(wxS("eng"));
        // The version 1 text is every byte between the two markers, read as Latin-1.
        m_lyric.setText(Latin1ToString(block.data() + BeginLen, block.size() - BeginLen - EndLen));
    }
    else
    {
        // Drops the size field and end marker, leaving LYRICSBEGIN and the fields that parseFields
        // walks.
        block.resize(block.size() - SizeLen - EndLen);   // the fields
        parseFields(block, true);
        m_onDisk.fields = true;
    }
    // m_size covers the whole block, end marker included.
    m_size = static_cast<int32_t>(endPos - begin + EndLen);
    m_onDisk.block = sum;
    m_onDisk.known = true;
    return true;
}

void Lyrics3::parseFields(const std::string& bytes, bool take)
{
    const size_t len = bytes.size();
    size_t pos = BeginLen;
    // Each field is a 3-byte id, a 5-digit size and that many bytes: IND0000200 is id IND, size 2,
    // data 00.
    while (pos + 8 < len)
    {
        const std::string id = bytes.substr(pos, 3);
        long long n = 0;
        // Stops at a size that does not read, or at a first IND field of size 0; everything from
        // there on becomes one piece with an empty id.
        if (!ParseNumber(bytes, pos + 3, 5, n) || n < 0 || n > MaxFieldSize ||
            (pos == static_cast<size_t>(BeginLen) && id == "IND" && n < 1))
            break;
        const size_t start = pos + 8;
        // A size running past the end of the fields also stops the walk.
        if (static_cast<size_t>(n) > len - start)
            break;
        m_pieces.push_back({id, bytes.substr(pos, 8 + static_cast<size_t>(n))});
        if (take)
            takeField(id, Latin1ToString(bytes.data() + start, static_cast<size_t>(n)));
        pos = start + static_cast<size_t>(n);
    }
    if (pos < len)
        m_pieces.push_back({std::string(), bytes.substr(pos)});
}

void Lyrics3::takeField(const std::string& id, const wxString& value)
{
    // Unknown ids are kept only as pieces. An empty LYR leaves the lyric as it was.
    if (id == "LYR")
    {
        if (value.empty())
            return;
        if (!m_lyric.isOk())
            m_lyric.renew();
        m_lyric.setText(value);
        m_lyric.setLanguage(wxS("eng"));
    }
    else if (id == "EAL")
        m_extAlbum = value;
    else if (id == "EAR")
        m_extArtist = value;
    else if (id == "ETT")
        m_extTitle = value;
    else if (id == "AUT")
        m_author = value;
    else if (id == "INF")
        m_info = value;
    else if (id == "IMG")
        parseImgs(value);
}

void Lyrics3::parseImgs(const wxString& value)
{
    size_t pos = 0;
    const size_t n = value.length();
    while (pos < n)
    {
        // Lines end at CR or LF, so CR LF yields an empty line, which is skipped.
        size_t eol = value.find_first_of(wxS("\r\n"), pos);
        if (eol == wxString::npos)
            eol = n;
        const wxString line = value.substr(pos, eol - pos);
        pos = eol + 1;
        if (line.empty())
            continue;
        // Each line reads url||description||timestamp. A line without two separators ends the
        // parsing of all later lines; an empty url skips only its own line.
        const size_t first = line.find(wxS("||"));
        if (first == wxString::npos)
            return;
        const size_t second = line.find(wxS("||"), first + 2);
        if (second == wxString::npos)
            return;
        const wxString url = line.substr(0, first);
        if (url.empty())
            continue;
        Cover cover;
        cover.setMimeType(Cover::LinkMime);
        cover.setDescription(line.substr(first + 2, second - first - 2));
        cover.setUrl(url);
        cover.setTimeStamp(line.substr(second + 2));
        cover.setDataSize(static_cast<int>(url.length()));
        m_covers.push_back(cover);
    }
}

void Lyrics3::toView(Id3v1TagView& view)
{
    const wxString* full[] = {&m_extTitle, &m_extArtist, &m_extAlbum, &m_info};
    for (size_t i = 0; i < m_lengthened.size(); ++i)
    {
        const MP3FieldCode code = LengthenedFields[i].code;
        // A block text lengthens a field only when it is non-empty, differs from the field and
        // starts with it. For example, a 30-character ID3v1 title whose ETT is that title plus
        // more. The view then takes the full text, and the short one is kept.
        m_lengthened[i] = !full[i]->empty() && *full[i] != view.getField(code) && full[i]->StartsWith(view.getField(code));
        m_shortTexts[i] = m_lengthened[i] ? view.getField(code) : wxString();
        if (m_lengthened[i])
            view.setField(code, *full[i]);
    }
    view.setField(MP3FieldCode::Writer, m_author);
    view.setField(MP3FieldCode::Lyrics,
                  m_lyric.isOk() && !m_lyric.text().empty() ? wxString(wxS("1")) : wxString());
    view.setField(MP3FieldCode::Art, m_covers.empty() ? wxString() : wxString(wxS("1")));
    // Summed after the view holds the block's texts, so a view left untouched sums equal at save
    // and the block can be kept.
    m_onDisk.items = itemSums(view);
}

bool Lyrics3::keepId3v1Texts(Id3v1TagView& view) const
{
    // Without sums there is nothing to compare against, so the view stays as it is.
    if (!m_onDisk.known)
        return false;
    const Item items[] = {TitleItem, ArtistItem, AlbumItem, CommentItem};
    // Works on a copy, so view changes only when true is returned.
    Id3v1TagView kept = view;
    bool any = false;
    for (size_t i = 0; i < m_lengthened.size(); ++i)
    {
        const MP3FieldCode code = LengthenedFields[i].code;
        // Only fields whose text still sums as it did at toView get their short text back; an
        // edited field is written as edited.
        if (m_lengthened[i] && SumOfText(view.getField(code)) == m_onDisk.items[items[i]])
        {
            kept.setField(code, m_shortTexts[i]);
            any = true;
        }
    }
    // An ID3v1 tag that would be written empty takes the full texts.
    if (!any || kept.allEmpty())
        return false;
    view = kept;
    return true;
}

// --- writing ---

void Lyrics3::fromView(const Id3v1TagView& view)
{
    // Only the five texts come from the view; the lyric and the pictures stay the block's own.
    m_extAlbum = view.getField(MP3FieldCode::Album);
    m_extArtist = view.getField(MP3FieldCode::Artist);
    m_extTitle = view.getField(MP3FieldCode::Title);
    m_info = view.getField(MP3FieldCode::Comment);
    m_author = view.getField(MP3FieldCode::Writer);
}

wxString Lyrics3::packImgs() const
{
    wxString value;
    for (const Cover& c : m_covers)
    {
        // Only link covers are written, in the url||description||timestamp lines that parseImgs
        // reads.
        if (!c.isLink())
            continue;
        value << c.url() << wxS("||") << c.description() << wxS("||") << c.timeStamp() << wxS("\r\n");
    }
    return value;
}

const wxString& Lyrics3::text(Item item, wxString& scratch) const
{
    switch (item)
    {
    case LyricsItem:
        // With no lyric, the caller's scratch is returned, so an empty scratch reads as no lyrics.
        return m_lyric.isOk() ? m_lyric.text() : scratch;
    case AlbumItem:
        return m_extAlbum;
    case ArtistItem:
        return m_extArtist;
    case TitleItem:
        return m_extTitle;
    case WriterItem:
        return m_author;
    case CommentItem:
        return m_info;
    case ImagesItem:
    case ItemCount:
        break;
    }
    // The images text is built in scratch, so the reference lasts only as long as the caller's
    // scratch.
    scratch = packImgs();
    return scratch;
}

Lyrics3::ItemSums Lyrics3::itemSums(const Id3v1TagView& view) const
{
    ItemSums sums;
    wxString scratch;
    sums[LyricsItem] = SumOfText(text(LyricsItem, scratch));
    // Reads the five texts from the view, not the members, so plan can compare before fromView
    // copies them over.
    sums[AlbumItem] = SumOfText(view.getField(MP3FieldCode::Album));
    sums[ArtistItem] = SumOfText(view.getField(MP3FieldCode::Artist));
    sums[TitleItem] = SumOfText(view.getField(MP3FieldCode::Title));
    sums[WriterItem] = SumOfText(view.getField(MP3FieldCode::Writer));
    sums[CommentItem] = SumOfText(view.getField(MP3FieldCode::Comment));
    sums[ImagesItem] = SumOfText(packImgs());
    return sums;
}

bool Lyrics3::packFields(std::string& block) const
{
    // Kept pieces are used only when they are this block's version 2 fields; a version 1 or unread
    // block is rewritten whole.
    const bool keep = m_onDisk.known && m_onDisk.fields;
    std::vector<Piece> pieces;
    if (keep)
        pieces = m_pieces;
    if (pieces.empty())
        pieces.push_back({"IND", "IND0000200"});
    // New fields go after the last field, before bytes that read as no field.
    size_t end = pieces.size();
    if (pieces.back().id.empty())
        --end;
    size_t total = BeginLen;
    for (const Piece& p : pieces)
        total += p.bytes.size();

    bool lyricsChanged = false;
    for (int i = 0; i < ItemCount; ++i)
    {
        const Item item = static_cast<Item>(i);
        wxString scratch;
        const wxString& full = text(item, scratch);
        // An unchanged text keeps its piece at its place.
        if (keep && SumOfText(full) == m_onDisk.items[item])
            continue;
        const char* id = ItemFields[item].id;
        if (item == LyricsItem)
            lyricsChanged = true;
        // The old fields of a changed text go; the new one takes the first one's place.
        size_t at = end;
        // Walks backwards so that erasing doesn't shift pieces still to be visited; at ends on the
        // lowest index, the first old field's place.
        for (size_t k = pieces.size(); k-- > 0;)
        {
            if (pieces[k].id != id)
                continue;
            total -= pieces[k].bytes.size();
            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(k));
            at = k;
            --end;
        }
        // Only the comment is cut to 99999 characters; any other over-long text is reported below.
        const wxString& value =
            item == CommentItem && full.length() > static_cast<size_t>(MaxFieldSize) ? scratch = full.Left(MaxFieldSize)
                                                                                     : full;
        // What the ID3v1 tag holds whole need not be repeated here.
        if (value.empty() || value.length() <= ItemFields[item].id3v1Holds)
            continue;
        // Reached only for a text longer than what ID3v1 holds: a 31-character title is written,
        // but a 30-character one is not.
        std::string bytes;
        // A text outside Latin-1, over 99999 bytes, or one that would push the block past 999999
        // bytes is skipped with a note. Its old field is already gone, so that item ends up with
        // no field.
        if (!StringToLatin1(value, bytes))
        {
            SaveNotes::Note(SaveNote::Lyrics3Not8Bit, {id});
            continue;
        }
        if (bytes.size() > static_cast<size_t>(MaxFieldSize))
        {
            SaveNotes::Note(SaveNote::Lyrics3TooLong, {id});
            continue;
        }
        if (total + 8 + bytes.size() > static_cast<size_t>(MaxBlockSize))
        {
            SaveNotes::Note(SaveNote::Lyrics3BlockFull, {id});
            continue;
        }
        // The field is the id, the 5-digit size, then the bytes: 40 bytes of album gives EAL00040
        // followed by the text.
        std::string field = id + Digits(static_cast<long long>(bytes.size()), 5);
        field += bytes;
        total += field.size();
        pieces.insert(pieces.begin() + static_cast<std::ptrdiff_t>(at), Piece{id, std::move(field)});
        ++end;
    }
    // The IND flags follow the lyrics.
    if (lyricsChanged && pieces.front().id == "IND")
    {
        std::string& ind = pieces.front().bytes;
        bool lyrics = false;
        for (const Piece& p : pieces)
            lyrics = lyrics || p.id == "LYR";
        if (ind.size() > 8)
            ind[8] = lyrics ? '1' : '0';
        if (ind.size() > 9)
            ind[9] = lyrics && HasLyricsTimeStamp(m_lyric.text()) ? '1' : '0';
    }

    block.clear();
    block.reserve(total + SizeLen + EndLen);
    block += BeginMarker;
    bool fields = false;
    for (const Piece& p : pieces)
    {
        block += p.bytes;
        fields = fields || p.id != "IND";
    }
    // The size counts the begin marker and the fields: 21 for a block holding only IND.
    block += Digits(static_cast<long long>(block.size()), 6);
    block += EndV2;
    // False for a block holding only IND; plan then writes no block at all.
    return fields;
}

std::string Lyrics3::pack() const
{
    std::string block;
    // The result is ignored, so an IND-only block is returned too.
    packFields(block);
    return block;
}

bool Lyrics3::plan(const Id3v1TagView& view, fio::File& file, int64_t& cut, std::string& block, bool& hasId3v1)
{
    // Cleared first, so failure() speaks only for this call.
    m_failure.clear();

    int64_t length = 0;
    hasId3v1 = false;
    if (findId3v1(file, length, hasId3v1) == Found::Failed)
        return false;

    m_version = 0;
    int version = 0;
    int64_t endPos = 0;
    const Found end = findEnd(file, hasId3v1, length, version, endPos);
    if (end == Found::Failed)
        return false;
    m_version = static_cast<uint8_t>(version);

    // With no block found, the new one goes in front of the ID3v1 tag, or at the end.
    cut = hasId3v1 ? length - Id3v1Len : length;
    if (end == Found::Yes)
    {
        int64_t begin = 0;
        std::string old;
        const Found found = version == 1 ? findV1Begin(file, endPos, begin, old)
                                         : findV2Begin(file, endPos, begin, old, &m_failure);
        if (found == Found::Failed)
            return false;
        if (found == Found::Yes)
        {
            // The old block is replaced from its begin marker on.
            cut = begin;
            // Nothing in it changed: another program's block stays as it wrote it
            // (fields of its own, texts that the ID3v1 tag holds too, version 1).
            if (m_onDisk.known && itemSums(view) == m_onDisk.items && SumOf(old.data(), old.size()) == m_onDisk.block)
            {
                block.swap(old);
                return true;
            }
        }
    }

    fromView(view);
    // An empty block means the tail from cut is rewritten as just the ID3v1 tag, which removes an
    // old block.
    if (!packFields(block))
        block.clear();
    return true;
}

void Lyrics3::setStored(const Id3v1TagView& view, const char* block, size_t n)
{
    m_size = static_cast<int32_t>(n);
    const ItemSums items = itemSums(view);
    // A text that changed is no longer one the block lengthened.
    const Item lengthened[] = {TitleItem, ArtistItem, AlbumItem, CommentItem};
    // Compared against the old sums before m_onDisk is replaced; a field edited since toView loses
    // its short text.
    for (size_t i = 0; i < m_lengthened.size(); ++i)
        if (!m_onDisk.known || items[lengthened[i]] != m_onDisk.items[lengthened[i]])
            m_lengthened[i] = false;
    m_onDisk = Sums{true, true, SumOf(block, n), items};
    m_pieces.clear();
    const std::string bytes(block, n);
    // Re-split into pieces without taking texts, since the members already hold them; the
    // substring keeps LYRICSBEGIN, which parseFields skips.
    if (n >= static_cast<size_t>(BeginLen + SizeLen + EndLen) && bytes.compare(n - EndLen, EndLen, EndV2) == 0)
        parseFields(bytes.substr(0, n - SizeLen - EndLen), false);
    else if (n > 0)
        m_onDisk.fields = false;   // a version 1 block kept as it was
}

bool Lyrics3::store(const Id3v1TagView& view, fio::File& file)
{
    int64_t cut = 0;
    std::string block;
    bool hasId3v1 = false;
    const int64_t length = file.length();
    if (length < 0 || !plan(view, file, cut, block, hasId3v1))
        return false;

    // The old tail runs from cut to the end: the old block, if any, and the ID3v1 tag.
    std::string oldTail(static_cast<size_t>(length - cut), '\0');
    if (!oldTail.empty() && !file.readAt(cut, &oldTail[0], oldTail.size()))
        return false;
    std::string newTail = block;
    // The new tail is the block followed by the last 128 bytes of the file as they were.
    if (hasId3v1)
        newTail.append(oldTail, oldTail.size() - Id3v1Len, Id3v1Len);
    // An unchanged tail is not written. Otherwise a single patch at cut writes the new tail,
    // passing cut plus its size as where the file ends, so a shorter block shrinks the file.
    if (newTail != oldTail &&
        !fio::PatchFile(file, {fio::Patch{cut, newTail}}, cut + static_cast<int64_t>(newTail.size())))
        return false;
    // Runs only after the write succeeded, so the sums describe the file.
    setStored(view, block.data(), block.size());
    return true;
}

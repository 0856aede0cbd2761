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
const int64_t SizeLen = 6;
const int64_t Id3v1Len = 128;
const int64_t V1MaxBody = 5100;

// A decimal number of exactly the given bytes.
bool ParseNumber(const std::string& bytes, size_t pos, size_t n, long long& out)
{
    if (pos + n > bytes.size())
        return false;
    return ParseInt64(Latin1ToString(bytes.data() + pos, n), out);
}

uint64_t SumOf(const void* bytes, size_t n)
{
    return TagSum(static_cast<const uint8_t*>(bytes), n);
}

std::string Digits(long long value, int width)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0*lld", width, value);
    return buf;
}

} // namespace

bool HasLyricsTimeStamp(const wxString& text)
{
    auto digit = [](wxUniChar c) { return c >= wxS('0') && c <= wxS('9'); };
    const size_t n = text.length();
    for (size_t i = 0; i + 7 <= n; ++i)
    {
        if (text[i] == wxS('[') && digit(text[i + 1]) && digit(text[i + 2]) && text[i + 3] == wxS(':') &&
            digit(text[i + 4]) && digit(text[i + 5]) && text[i + 6] == wxS(']'))
            return true;
    }
    return false;
}

Lyrics3::Lyrics3() = default;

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
    m_onDisk = other.m_onDisk;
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
    m_onDisk = Sums();
}

int64_t Lyrics3::memSize() const
{
    int64_t n = 232 + 4 * static_cast<int64_t>(m_extAlbum.length() + m_extArtist.length() + m_extTitle.length() +
                                              m_author.length() + m_info.length());
    n += m_lyric.memSize();
    for (const Cover& c : m_covers)
        n += c.memSize();
    return n;
}

// --- locating the block ---

Lyrics3::Found Lyrics3::findId3v1(fio::File& file, int64_t& length, bool& has)
{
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
    endPos = (hasId3v1 ? length - Id3v1Len : length) - EndLen;
    if (endPos < 0)
        return Found::None;
    char marker[EndLen];
    if (!file.readAt(endPos, marker, EndLen))
        return Found::Failed;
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
    const int64_t start = std::max<int64_t>(0, endPos - (V1MaxBody + BeginLen));
    // The window before the end marker, and the marker.
    std::string window(static_cast<size_t>(endPos + EndLen - start), '\0');
    if (!file.readAt(start, &window[0], window.size()))
        return Found::Failed;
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
    const int64_t sizePos = endPos - SizeLen;
    std::string digits(SizeLen, '\0');
    if (!file.readAt(sizePos, &digits[0], digits.size()))
        return Found::Failed;
    long long size = 0;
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
    if (block.compare(0, BeginLen, BeginMarker) != 0)
        return Found::None;
    return Found::Yes;
}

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
    m_hasId3v1 = hasId3v1;
    m_onDisk = Sums();
    const int64_t length = file.length();
    if (length < (hasId3v1 ? Id3v1Len : 0) + BeginLen + 1 + EndLen)
        return false;
    int version = 0;
    int64_t endPos = 0;
    const Found end = findEnd(file, hasId3v1, length, version, endPos);
    m_version = static_cast<uint8_t>(version);
    if (end != Found::Yes)
        return false;

    int64_t begin = 0;
    std::string block;
    if ((version == 1 ? findV1Begin(file, endPos, begin, block) : findV2Begin(file, endPos, begin, block)) !=
        Found::Yes)
        return false;
    const uint64_t sum = SumOf(block.data(), block.size());
    if (version == 1)
    {
        if (!m_lyric.isOk())
            m_lyric.renew();
        m_lyric.setLanguage(wxS("eng"));
        m_lyric.setText(Latin1ToString(block.data() + BeginLen, block.size() - BeginLen - EndLen));
    }
    else
    {
        block.resize(block.size() - SizeLen - EndLen);   // the fields
        if (!parseFields(block))
            return false;
    }
    m_size = static_cast<int32_t>(endPos - begin + EndLen);
    m_onDisk.block = sum;
    m_onDisk.known = true;
    return true;
}

bool Lyrics3::parseFields(const std::string& bytes)
{
    const size_t len = bytes.size();
    size_t pos = BeginLen;
    if (len >= BeginLen + 3 && bytes.compare(BeginLen, 3, "IND") == 0)
    {
        long long n = 0;
        if (!ParseNumber(bytes, BeginLen + 3, 5, n) || n < 1)
            return false;
        if (static_cast<unsigned long long>(n) > len - (BeginLen + 8))
            return false;
        pos = BeginLen + 8 + static_cast<size_t>(n);
    }
    while (pos + 8 < len)
    {
        const std::string id = bytes.substr(pos, 3);
        long long n = 0;
        if (!ParseNumber(bytes, pos + 3, 5, n) || n < 0 || n > MaxFieldSize)
            return false;
        const size_t start = pos + 8;
        if (static_cast<size_t>(n) > len - start)
            return false;
        takeField(id, Latin1ToString(bytes.data() + start, static_cast<size_t>(n)));
        pos = start + static_cast<size_t>(n);
    }
    return true;
}

void Lyrics3::takeField(const std::string& id, const wxString& value)
{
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
        size_t eol = value.find_first_of(wxS("\r\n"), pos);
        if (eol == wxString::npos)
            eol = n;
        const wxString line = value.substr(pos, eol - pos);
        pos = eol + 1;
        if (line.empty())
            continue;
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
    auto extend = [&view](MP3FieldCode code, const wxString& full) {
        if (!full.empty() && full.StartsWith(view.getField(code)))
            view.setField(code, full);
    };
    extend(MP3FieldCode::Album, m_extAlbum);
    extend(MP3FieldCode::Artist, m_extArtist);
    extend(MP3FieldCode::Title, m_extTitle);
    extend(MP3FieldCode::Comment, m_info);
    view.setField(MP3FieldCode::Writer, m_author);
    view.setField(MP3FieldCode::Lyrics,
                  m_lyric.isOk() && !m_lyric.text().empty() ? wxString(wxS("1")) : wxString());
    view.setField(MP3FieldCode::Art, m_covers.empty() ? wxString() : wxString(wxS("1")));
    m_onDisk.values = valuesSum(view);
}

// --- writing ---

void Lyrics3::fromView(const Id3v1TagView& view)
{
    m_extAlbum = view.getField(MP3FieldCode::Album);
    m_extArtist = view.getField(MP3FieldCode::Artist);
    m_extTitle = view.getField(MP3FieldCode::Title);
    m_info = view.getField(MP3FieldCode::Comment);
    m_author = view.getField(MP3FieldCode::Writer);
}

void Lyrics3::dropShortFields()
{
    // What the ID3v1 tag holds whole need not be repeated here.
    if (m_extAlbum.length() <= 30)
        m_extAlbum.clear();
    if (m_extArtist.length() <= 30)
        m_extArtist.clear();
    if (m_extTitle.length() <= 30)
        m_extTitle.clear();
    if (m_info.length() > static_cast<size_t>(MaxFieldSize))
        m_info.Truncate(MaxFieldSize);
    if (m_info.length() <= 28)
        m_info.clear();
}

bool Lyrics3::hasContent() const
{
    return (m_lyric.isOk() && !m_lyric.text().empty()) || !m_extAlbum.empty() || !m_extArtist.empty() ||
           !m_extTitle.empty() || !m_author.empty() || !m_info.empty() || !m_covers.empty();
}

wxString Lyrics3::packImgs() const
{
    wxString value;
    for (const Cover& c : m_covers)
    {
        if (!c.isLink())
            continue;
        value << c.url() << wxS("||") << c.description() << wxS("||") << c.timeStamp() << wxS("\r\n");
    }
    return value;
}

uint64_t Lyrics3::valuesSum(const Id3v1TagView& view) const
{
    // Each text with its length before it, so that no two lists give the same bytes.
    std::vector<uint32_t> all;
    const auto add = [&all](const wxString& text) {
        all.push_back(static_cast<uint32_t>(text.length()));
        for (wxUniChar c : text)
            all.push_back(c.GetValue());
    };
    for (MP3FieldCode code : {MP3FieldCode::Title, MP3FieldCode::Artist, MP3FieldCode::Album, MP3FieldCode::Comment,
                              MP3FieldCode::Writer})
        add(view.getField(code));
    add(m_lyric.isOk() ? m_lyric.text() : wxString());
    add(packImgs());
    return SumOf(all.data(), all.size() * sizeof(uint32_t));
}

std::string Lyrics3::pack() const
{
    struct Field
    {
        const char* id;
        wxString value;
    };
    std::vector<Field> fields;
    if (m_lyric.isOk() && !m_lyric.text().empty())
        fields.push_back({"LYR", m_lyric.text()});
    fields.push_back({"EAL", m_extAlbum});
    fields.push_back({"EAR", m_extArtist});
    fields.push_back({"ETT", m_extTitle});
    fields.push_back({"AUT", m_author});
    fields.push_back({"INF", m_info});
    fields.push_back({"IMG", packImgs()});

    const size_t fixed = BeginLen + 10 + SizeLen + EndLen;   // markers, IND field and size
    std::string body;
    bool lyricsWritten = false;
    for (const Field& f : fields)
    {
        if (f.value.empty())
            continue;
        std::string bytes;
        if (!StringToLatin1(f.value, bytes))
        {
            SaveNotes::Note(SaveNote::Lyrics3Not8Bit, {f.id});
            continue;
        }
        if (bytes.size() > static_cast<size_t>(MaxFieldSize))
        {
            SaveNotes::Note(SaveNote::Lyrics3TooLong, {f.id});
            continue;
        }
        if (BeginLen + 10 + body.size() + 8 + bytes.size() > static_cast<size_t>(MaxBlockSize))
        {
            SaveNotes::Note(SaveNote::Lyrics3BlockFull, {f.id});
            continue;
        }
        body += f.id;
        body += Digits(static_cast<long long>(bytes.size()), 5);
        body += bytes;
        if (std::strcmp(f.id, "LYR") == 0)
            lyricsWritten = true;
    }

    std::string block;
    block.reserve(fixed + body.size());
    block += BeginMarker;
    block += "IND00002";
    block += lyricsWritten ? '1' : '0';
    block += lyricsWritten && HasLyricsTimeStamp(m_lyric.text()) ? '1' : '0';
    block += body;
    block += Digits(static_cast<long long>(block.size()), 6);
    block += EndV2;
    return block;
}

bool Lyrics3::plan(const Id3v1TagView& view, fio::File& file, int64_t& cut, std::string& block, bool& hasId3v1)
{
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
            cut = begin;
            // Nothing in it changed: another program's block stays as it wrote it
            // (fields of its own, texts that the ID3v1 tag holds too, version 1).
            if (m_onDisk.known && valuesSum(view) == m_onDisk.values && SumOf(old.data(), old.size()) == m_onDisk.block)
            {
                block.swap(old);
                return true;
            }
        }
    }

    fromView(view);
    dropShortFields();
    block = hasContent() ? pack() : std::string();
    return true;
}

void Lyrics3::setStored(const Id3v1TagView& view, const char* block, size_t n)
{
    m_size = static_cast<int32_t>(n);
    m_onDisk = Sums();
    if (n > 0)
        m_onDisk = Sums{true, SumOf(block, n), valuesSum(view)};
}

bool Lyrics3::store(const Id3v1TagView& view, fio::File& file)
{
    int64_t cut = 0;
    std::string block;
    bool hasId3v1 = false;
    const int64_t length = file.length();
    if (length < 0 || !plan(view, file, cut, block, hasId3v1))
        return false;

    std::string oldTail(static_cast<size_t>(length - cut), '\0');
    if (!oldTail.empty() && !file.readAt(cut, &oldTail[0], oldTail.size()))
        return false;
    std::string newTail = block;
    if (hasId3v1)
        newTail.append(oldTail, oldTail.size() - Id3v1Len, Id3v1Len);
    if (newTail != oldTail &&
        !fio::PatchFile(file, {fio::Patch{cut, newTail}}, cut + static_cast<int64_t>(newTail.size())))
        return false;
    setStored(view, block.data(), block.size());
    return true;
}

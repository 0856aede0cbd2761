#include "tag/Id3v2TagParser.h"
#include "fio/SaveNotes.h"
#include "fio/TagSum.h"

#include "tag/ByteOrder.h"
#include "fio/FileIO.h"
#include "tag/Id3v2FrameFactory.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/debug.h>
#include <wx/log.h>
#include <wx/strconv.h>

namespace
{
const uint8_t Id3Magic[3] = {'I', 'D', '3'};
// The largest value a syncsafe size can hold.
const uint32_t MaxSyncsafe = (1u << 28) - 1;

void PutSyncsafe(uint8_t* b, uint32_t v)
{
    b[0] = static_cast<uint8_t>((v >> 21) & 0x7F);
    b[1] = static_cast<uint8_t>((v >> 14) & 0x7F);
    b[2] = static_cast<uint8_t>((v >> 7) & 0x7F);
    b[3] = static_cast<uint8_t>(v & 0x7F);
}

// Drops every zero byte that follows 0xFF in [from, from + n), writing the
// result at `to` (to <= from); answers the bytes written.
uint32_t RemoveUnsync(uint8_t* data, uint32_t to, uint32_t from, uint32_t n)
{
    uint8_t prev = 0;
    const uint32_t start = to;
    for (uint32_t i = from; i < from + n; ++i)
    {
        const uint8_t b = data[i];
        const bool drop = b == 0 && prev == 0xFF;
        prev = b;
        if (!drop)
            data[to++] = b;
    }
    return to - start;
}

// Four bytes that can start a frame: capital letters and digits.
bool LooksLikeFrameId(const uint8_t* b, uint32_t n)
{
    for (uint32_t i = 0; i < n; ++i)
        if (!((b[i] >= 'A' && b[i] <= 'Z') || (b[i] >= '0' && b[i] <= '9')))
            return false;
    return true;
}

// Whether walking the frames of a version 2.4 body with syncsafe (or plain
// 32-bit) sizes lands on a frame, on padding or on the end every time.
bool FramesLand(const uint8_t* data, uint32_t size, bool syncsafe)
{
    uint32_t pos = 0;
    while (size - pos >= 10 && data[pos] != 0)
    {
        if (!LooksLikeFrameId(data + pos, 4))
            return false;
        const uint8_t* b = data + pos + 4;
        if (syncsafe && ((b[0] | b[1] | b[2] | b[3]) & 0x80))
            return false;
        const uint32_t n = syncsafe ? Id3v2TagParseStrategy::syncsafeToInt(b) : BigEndian32(b);
        if (n > size - pos - 10)
            return false;
        pos += 10 + n;
    }
    return true;
}

// Where a frame read in its own right could start: `n` bytes at `p` hold a header
// with an id of capital letters and digits that begins with a letter, flags that
// the version knows, and a size that keeps the frame inside the tag, followed by
// the end of the tag, padding or another such id.
bool PlausibleFrameAt(const uint8_t* p, uint32_t n, Id3v2Version ver)
{
    const uint32_t headerSize = ver == Id3v2r2 ? 6 : 10;
    const uint32_t idLen = ver == Id3v2r2 ? 3 : 4;
    if (n < headerSize || p[0] < 'A' || p[0] > 'Z' || !LooksLikeFrameId(p, idLen))
        return false;
    uint32_t size = 0;
    if (ver == Id3v2r2)
        size = uint32_t(p[3]) << 16 | uint32_t(p[4]) << 8 | p[5];
    else if (ver == Id3v2r3)
    {
        if ((p[8] & 0x1F) || (p[9] & 0x1F))
            return false;
        size = BigEndian32(p + 4);
    }
    else
    {
        if (((p[4] | p[5] | p[6] | p[7]) & 0x80) || (p[8] & 0x8F) || (p[9] & 0xB0))
            return false;
        size = Id3v2TagParseStrategy::syncsafeToInt(p + 4);
    }
    if (size == 0 || size > n - headerSize)
        return false;
    const uint32_t end = headerSize + size;
    return end == n || p[end] == 0 || (n - end >= idLen && LooksLikeFrameId(p + end, idLen));
}

// The offset of the next plausible frame header after `from` in the `n` bytes at
// `data`, or n when there is none.
uint32_t NextPlausibleFrame(const uint8_t* data, uint32_t n, uint32_t from, Id3v2Version ver)
{
    for (uint32_t at = from + 1; at < n; ++at)
        if (PlausibleFrameAt(data + at, n - at, ver))
            return at;
    return n;
}

// Whether only zero bytes follow `from`.
bool OnlyPadding(const uint8_t* data, uint32_t n, uint32_t from)
{
    for (uint32_t i = from; i < n; ++i)
        if (data[i] != 0)
            return false;
    return true;
}

wxString Why(const char* why)
{
    return wxString::FromAscii(why ? why : "");
}

} // namespace

// Strategies

uint32_t Id3v2TagParseStrategy::syncsafeToInt(const uint8_t* b)
{
    return ((uint32_t(b[0]) * 128 + b[1]) * 128 + b[2]) * 128 + b[3];
}

std::unique_ptr<Id3v2TagParseStrategy> Id3v2TagParseStrategy::ForMajorVersion(uint8_t major)
{
    switch (major)
    {
    case 2:
        return std::make_unique<Id3v22TagParseStrategy>();
    case 3:
        return std::make_unique<Id3v23TagParseStrategy>();
    case 4:
        return std::make_unique<Id3v24TagParseStrategy>();
    default:
        return nullptr;
    }
}

bool Id3v2TagParseStrategy::parseHeader(fio::File& file, const uint8_t* header, int64_t fileLength, const char*& why)
{
    m_flags = header[5];
    for (int i = 6; i < 10; ++i)
    {
        if (header[i] & 0x80)
        {
            why = "bad size in the tag header";
            return false;
        }
    }
    m_tagSize = syncsafeToInt(header + 6);
    m_bodyOffset = 10;
    m_totalSize = m_tagSize + 10 + footerSize();
    if (fileLength < int64_t(m_totalSize))
    {
        why = "the tag is longer than the file";
        return false;
    }
    return parseExtendedHeader(file, fileLength, why);
}

std::unique_ptr<TagId3v2Frame> Id3v2TagParseStrategy::createFrame(Id3TagDataInputStream& tagData)
{
    const uint32_t idLen = frameHeaderSize() == 6 ? 3 : 4;
    const uint32_t n = idLen < tagData.bytesLeft() ? idLen : tagData.bytesLeft();
    return TagId3v2FrameFactory::createFrameObject(tagData.current(), n, version());
}

uint32_t Id3v2TagParseStrategy::frameSizeAt(const uint8_t* header) const
{
    if (frameHeaderSize() == 6)
        return uint32_t(header[3]) << 16 | uint32_t(header[4]) << 8 | header[5];
    return BigEndian32(header + 4);
}

uint32_t Id3v24TagParseStrategy::frameSizeAt(const uint8_t* header) const
{
    return syncsafeToInt(header + 4);
}

uint32_t Id3v2TagParseStrategy::prepareBody(uint8_t* data, uint32_t size)
{
    if (!(m_flags & FlagUnsynchronisation))
        return size;
    // Versions 2.2 and 2.3 count frame sizes after unsynchronisation was undone,
    // so the whole body is restored at once.
    Id3TagDataInputStream s(data, size);
    s.removeUnsynchronisation();
    return s.size();
}

bool Id3v22TagParseStrategy::parseHeader(fio::File& file, const uint8_t* header, int64_t fileLength, const char*& why)
{
    if (header[5] & FlagExtendedHeader)
    {
        why = "compressed version 2.2 tag";
        return false;
    }
    return Id3v2TagParseStrategy::parseHeader(file, header, fileLength, why);
}

bool Id3v23TagParseStrategy::parseExtendedHeader(fio::File& file, int64_t, const char*& why)
{
    if (!(m_flags & FlagExtendedHeader))
        return true;
    why = "bad extended header";
    uint8_t b[4];
    if (!file.readAt(10, b, 4))
        return false;
    const uint32_t n = BigEndian32(b);
    if (n > 10 || n + 4 > m_tagSize)
        return false;
    m_tagSize -= n + 4;
    m_bodyOffset += n + 4;
    why = nullptr;
    return true;
}

bool Id3v24TagParseStrategy::parseHeader(fio::File& file, const uint8_t* header, int64_t fileLength, const char*& why)
{
    if ((header[5] & FlagFooter) && syncsafeToInt(header + 6) < 10)
    {
        why = "bad tag size";
        return false;
    }
    return Id3v2TagParseStrategy::parseHeader(file, header, fileLength, why);
}

bool Id3v24TagParseStrategy::parseExtendedHeader(fio::File& file, int64_t, const char*& why)
{
    if (!(m_flags & FlagExtendedHeader))
        return true;
    why = "bad extended header";
    uint8_t b[6];
    if (m_tagSize < 6 || !file.readAt(10, b, 6))
        return false;
    if (LooksLikeFrameId(b, 4))
    {
        // The flag is set but a frame follows the header: no extended header
        // was written (as other readers, read the tag without one).
        m_flags &= static_cast<uint8_t>(~FlagExtendedHeader);
        why = nullptr;
        return true;
    }
    const uint32_t n = syncsafeToInt(b);
    if (n < 6 || n > m_tagSize)
        return false;
    m_tagSize -= n;
    m_bodyOffset += n;
    why = nullptr;
    return true;
}

uint32_t Id3v24TagParseStrategy::prepareBody(uint8_t* data, uint32_t size)
{
    const bool tagUnsync = (m_flags & FlagUnsynchronisation) != 0;
    // A common writer puts plain 32-bit sizes into version 2.4 frame headers: they
    // are read so when the syncsafe reading does not land on frames and they do.
    const bool plainSizes = !FramesLand(data, size, true) && FramesLand(data, size, false);
    uint32_t in = 0, out = 0;
    while (size - in >= 10 && data[in] != 0)
    {
        const uint32_t dataSize = plainSizes ? BigEndian32(data + in + 4) : syncsafeToInt(data + in + 4);
        if (dataSize > size - in - 10)
            break;   // the frame reader ends the frame area here
        if (out != in)
            std::memmove(data + out, data + in, 10);
        uint32_t newSize = dataSize;
        if (tagUnsync || (data[out + 9] & Id3v24FrameHeaderParser::Unsynchronisation))
        {
            newSize = RemoveUnsync(data, out + 10, in + 10, dataSize);
            PutSyncsafe(data + out + 4, newSize);
            data[out + 9] &= static_cast<uint8_t>(~Id3v24FrameHeaderParser::Unsynchronisation);
        }
        else if (plainSizes)
            PutSyncsafe(data + out + 4, newSize);
        else if (out != in)
            std::memmove(data + out + 10, data + in + 10, dataSize);
        in += 10 + dataSize;
        out += 10 + newSize;
    }
    if (out != in)
        std::memmove(data + out, data + in, size - in);
    return out + (size - in);
}

// Parser

namespace
{
// The largest body buffer kept for the next tag.
constexpr size_t MaxKeptBody = 2 << 20;
} // namespace

Id3v2TagParser::Id3v2TagParser() = default;

Id3v2TagParser::~Id3v2TagParser() = default;

void Id3v2TagParser::clear()
{
    m_present = false;
    m_tagSize = 0;
}

Id3v2TagParser::HeaderResult Id3v2TagParser::ReadHeader(fio::File& file,
                                                        std::unique_ptr<Id3v2TagParseStrategy>& strategy,
                                                        const char*& why)
{
    why = nullptr;
    const int64_t length = file.length();
    uint8_t h[10];
    if (length < 10 || !file.readAt(0, h, 10))
        return IoError;
    if (std::memcmp(h, Id3Magic, 3) != 0)
        return NoTag;
    std::unique_ptr<Id3v2TagParseStrategy> s = Id3v2TagParseStrategy::ForMajorVersion(h[3]);
    if (!s)
    {
        why = "unknown version";
        return Refused;
    }
    if (!s->parseHeader(file, h, length, why))
    {
        if (!why)
            why = "file error";
        return Refused;
    }
    strategy = std::move(s);
    if (strategy->tagSize() > MaxTagSize)
    {
        why = "the tag is larger than 8 MiB";
        return TooLarge;
    }
    return Accepted;
}

bool Id3v2TagParser::parseHeader(fio::File& file)
{
    std::unique_ptr<Id3v2TagParseStrategy> s;
    const char* why = nullptr;
    const HeaderResult r = ReadHeader(file, s, why);
    if (r != Accepted && r != TooLarge)
        return false;
    m_strategy = std::move(s);
    m_ver = m_strategy->version();
    m_tagSize = m_strategy->tagSize();
    m_sizeOnDisk = m_strategy->totalSize();
    return r == Accepted;
}

bool Id3v2TagParser::load(fio::File& file, Id3v2TagRawView& view)
{
    wxASSERT_MSG(file.isOpen(), "file.IsOpened()");
    m_present = false;
    if (!parseHeader(file) || !parseTagData(file, view))
        return false;
    view.m_ver = m_ver;
    m_present = true;
    return true;
}

bool Id3v2TagParser::parseTagData(fio::File& file, Id3v2TagRawView& view)
{
    view.m_frames.clear();
    view.m_frames.reserve(16);   // most tags hold fewer frames: one allocation
    // One body buffer per thread: loading file after file, a large tag (a cover)
    // does not allocate and give back its size each time. Frames copy what they keep.
    thread_local fio::ReadBuffer buf;
    if (buf.capacity() > MaxKeptBody && m_tagSize <= MaxKeptBody)
        fio::ReadBuffer().swap(buf);
    try
    {
        buf.resize(m_tagSize);
    }
    catch (const std::bad_alloc&)
    {
        wxLogError(wxS("Not enough memory to read tag data"));
        return false;
    }
    // The sum of the whole tag as on disk (for a later save to compare it by), from
    // the bytes read ahead when they hold it, else read with the body in one read.
    const uint32_t at = m_strategy->bodyOffset();
    uint8_t* body = buf.data();
    m_sumKnown = false;
    if (const uint8_t* whole = file.held(0, m_sizeOnDisk))
    {
        m_sum = TagSum(whole, m_sizeOnDisk);
        m_sumKnown = true;
        if (m_tagSize > 0 && !file.readAt(at, body, m_tagSize))
            return false;
    }
    else if (uint64_t(at) + m_tagSize <= m_sizeOnDisk)
    {
        try
        {
            // The whole tag is read again from its start: what the buffer holds is
            // not moved along when it grows (a byte at a time through the allocator).
            buf.clear();
            buf.resize(m_sizeOnDisk);
        }
        catch (const std::bad_alloc&)
        {
            wxLogError(wxS("Not enough memory to read tag data"));
            return false;
        }
        if (!file.readAt(0, buf.data(), m_sizeOnDisk))
            return false;
        m_sum = TagSum(buf.data(), m_sizeOnDisk);
        m_sumKnown = true;
        body = buf.data() + at;
    }
    else if (m_tagSize > 0 && !file.readAt(at, body, m_tagSize))
        return false;
    const uint32_t size = m_tagSize > 0 ? m_strategy->prepareBody(body, m_tagSize) : 0;
    Id3TagDataInputStream tagData(body, size);
    const bool roomShort = Id3v2TagRawView::InflatedRoom() < tagData.inflateBudget();
    tagData.inflateBudget() = std::min(tagData.inflateBudget(), Id3v2TagRawView::InflatedRoom());
    const uint32_t headerSize = m_strategy->frameHeaderSize();
    const Id3v2Version ver = m_strategy->version();
    while (tagData.bytesLeft() >= headerSize && *tagData.current() != 0)
    {
        const uint64_t whole = uint64_t(headerSize) + m_strategy->frameSizeAt(tagData.current());
        const uint32_t left = tagData.bytesLeft();
        std::unique_ptr<TagId3v2Frame> frame = whole <= left ? m_strategy->createFrame(tagData) : nullptr;
        if (!frame)
        {
            // An id that is no frame id is passed over when its size lands on a
            // frame, on padding or on the end.
            const uint32_t idLen = headerSize == 6 ? 3 : 4;
            const uint32_t skip = static_cast<uint32_t>(whole);
            const uint8_t* next = tagData.current() + skip;
            if (whole <= left && (skip == left || *next == 0 || (left - skip >= headerSize && LooksLikeFrameId(next, idLen))))
            {
                tagData.skip(skip);
                continue;
            }
            // A garbage id or size: what follows is read from the next plausible
            // frame header on, unless it is padding.
            if (OnlyPadding(body, size, tagData.position()))
                break;
            tagData.skip(NextPlausibleFrame(body, size, tagData.position(), ver) - tagData.position());
            continue;
        }
        const uint32_t before = tagData.position();
        if (frame->parse(tagData))
            view.m_frames.push_back(std::move(frame));
        if (tagData.position() <= before)
            break;   // a frame always moves the position on; never loop on one
    }
    view.holdInflated(tagData.inflatedKept());
    if (roomShort)
    {
        // Frames a view reads, kept compressed as the tags loaded hold what they may
        // inflate in all: the load says so.
        std::vector<std::string> unshown;
        for (const std::unique_ptr<TagId3v2Frame>& f : view.m_frames)
            if (f->isOpaque() && f->code() != MP3FieldCode::Marker && f->header()->isCompressed() &&
                !f->header()->isEncrypted())
                unshown.push_back(std::string(f->header()->frameId().mb_str(wxConvISO8859_1)));
        SaveNotes::Note(SaveNote::FramesUnshown, unshown);
    }
    return true;
}

bool Id3v2TagParser::fitInflateBound(Id3v2FramesList& frames)
{
    // A load inflates compressed frames in the order written while its bound lasts,
    // and keeps the rest compressed, unshown. The frames written compressed are the
    // ones the last load showed (or their values): they go first, ahead of frames it
    // kept compressed, and together they stay within the bound.
    const auto readAtLoad = [](const std::unique_ptr<TagId3v2Frame>& f) {
        return f->isOpaque() && f->header() && f->header()->isCompressed() && !f->header()->isEncrypted() &&
               f->code() != MP3FieldCode::Marker;
    };
    if (std::any_of(frames.begin(), frames.end(), readAtLoad))
        std::stable_partition(frames.begin(), frames.end(), [&](const auto& f) { return !readAtLoad(f); });
    const auto inflated = [&]() {
        uint64_t n = 0;
        for (const std::unique_ptr<TagId3v2Frame>& f : frames)
            if (f->writesCompressed())
                n += f->plainDataSize();
        return n;
    };
    if (inflated() <= Id3TagDataInputStream::MaxInflated)
        return true;
    // UTF-16 doubles the texts that ISO-8859-1 holds.
    for (const std::unique_ptr<TagId3v2Frame>& f : frames)
        if (f->writesCompressed())
            f->writeInLatin1();
    return inflated() <= Id3TagDataInputStream::MaxInflated;
}

bool Id3v2TagParser::packTag(const std::vector<uint8_t>& frames, std::vector<uint8_t>& out)
{
    try
    {
        out.assign(size_t(m_tagSize) + 10, 0);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    out[0] = 'I';
    out[1] = 'D';
    out[2] = '3';
    out[3] = 3;
    PutSyncsafe(out.data() + 6, m_tagSize);
    std::copy(frames.begin(), frames.end(), out.begin() + 10);
    return true;
}

bool Id3v2TagParser::plan(fio::File& file, Id3v2TagRawView& view, Id3v2WritePlan& out)
{
    wxASSERT_MSG(file.isOpen(), "file.IsOpened()");
    wxASSERT_MSG(m_ver == Id3v2r3, "m_ver == Id3v2r3");
    out = Id3v2WritePlan();
    wxCHECK_MSG(view.m_ver == Id3v2r3, false, "view.m_ver == Id3v2r3");
    m_present = !view.m_frames.empty();

    // The old tag must be one the reader accepts: a tag it refuses is never
    // replaced by what the view holds (which then lacks its frames).
    std::unique_ptr<Id3v2TagParseStrategy> old;
    const char* why = nullptr;
    const int64_t length = file.length();
    if (length < 0)
        return false;
    switch (ReadHeader(file, old, why))
    {
    case NoTag:
        break;
    case Accepted:
        out.oldSize = old->totalSize();
        break;
    case IoError:
        out.readFailed = true;
        if (length < 10)
            out.refused = wxS("the file is shorter than a tag header");
        return false;
    case TooLarge:
    case Refused:
        out.refused = Why(why);
        return false;
    }

    if (view.m_frames.empty())
    {
        if (out.oldSize == 0)
            return true;   // nothing to write, nothing to replace
        view.m_frames.push_back(CreateEmptyTagFrame());
    }
    if (!fitInflateBound(view.m_frames))
    {
        out.refused = wxS("its compressed frames would inflate to more than 8 MiB");
        return false;
    }
    // The frames as written (compressed frames compressed), within the size limit.
    const wxString tooLarge = wxS("it would be larger than 8 MiB");
    std::vector<uint8_t> frames;
    try
    {
        for (const std::unique_ptr<TagId3v2Frame>& frame : view.m_frames)
        {
            wxCHECK_MSG(frame->version() == Id3v2r3, false, "frame->version() == Id3v2r3");
            if (!frame->writesCompressed() && frames.size() + uint64_t(frame->getPackedSize()) > MaxTagSize)
            {
                out.refused = tooLarge;
                return false;
            }
            frame->write(frames);   // a frame without data writes nothing
            if (frames.size() > MaxTagSize)
            {
                out.refused = tooLarge;
                return false;
            }
        }
    }
    catch (const std::bad_alloc&)
    {
        out.refused = wxS("not enough memory");
        return false;
    }
    const uint64_t framesSize = frames.size();

    out.inPlace = uint64_t(out.oldSize) >= framesSize + 10;
    const uint64_t newTagSize = out.inPlace ? uint64_t(out.oldSize) - 10 : framesSize + NewTagPadding;
    if (newTagSize > MaxTagSize || newTagSize > MaxSyncsafe)
    {
        out.refused = tooLarge;
        return false;
    }
    m_tagSize = static_cast<uint32_t>(newTagSize);
    if (!packTag(frames, out.tag))
    {
        out.refused = wxS("not enough memory");
        return false;
    }
    out.write = true;
    return true;
}

bool Id3v2TagParser::store(fio::File& file, Id3v2TagRawView& view)
{
    m_replaced = false;
    Id3v2WritePlan p;
    if (!plan(file, view, p))
    {
        // The plan tells its caller why; this caller has no other way to say it.
        if (!p.refused.empty())
            wxLogWarning(wxS("The ID3v2 tag of \"%s\" was left unchanged: %s."), file.path(), p.refused);
        return false;
    }
    if (!p.write)
        return true;
    const int64_t length = file.length();
    if (length < 0)
        return false;
    const bool ok = p.inPlace ? fio::PatchFile(file, {fio::Patch{0, std::string(p.tag.begin(), p.tag.end())}}, length)
                              : writeReplacing(file, p.tag, p.oldSize, length);
    if (ok)
        m_sizeOnDisk = m_tagSize + 10;
    return ok;
}

bool Id3v2TagParser::writeReplacing(fio::File& file, const std::vector<uint8_t>& tag, uint32_t oldSize,
                                    int64_t length)
{
    wxCHECK_MSG(!file.path().empty(), false, "!file.path().empty()");
    fio::RewriteFile rf(file.path());
    if (!rf.open() || !rf.file().writeAll(tag.data(), tag.size()) ||
        !fio::CopyRange(file, oldSize, length, rf.file(), int64_t(tag.size())) || !rf.commit())
        return false;
    // The caller's file follows the new content under the same path.
    fio::File reopened;
    if (!reopened.open(rf.target(), fio::File::ReadWrite))
        return false;
    file.adopt(reopened.fd(), file.path());
    reopened.release();
    m_replaced = true;
    return true;
}

bool SkipId3v2Tag(fio::File& file)
{
    uint8_t h[10];
    if (!file.seek(0) || !file.readExact(h, 10))
    {
        file.seek(0);
        return false;
    }
    if (std::memcmp(h, Id3Magic, 3) != 0)
        return file.seek(0);
    int64_t pos = 10 + int64_t(Id3v2TagParseStrategy::syncsafeToInt(h + 6));
    const int64_t length = file.length();
    if (length >= 0 && pos > length)
        pos = length;
    return file.seek(pos);
}

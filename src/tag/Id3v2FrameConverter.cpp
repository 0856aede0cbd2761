#include "tag/Id3v2FrameConverter.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>
#include <wx/log.h>

#include "tag/ByteOrder.h"
#include "tag/Id3TagDataInputStream.h"
#include "tag/Id3TagDataOutputStream.h"
#include "tag/Id3v2FrameHeader.h"
#include "tag/Id3v2FrameIds.h"
#include "tag/Id3v2Frames.h"
#include "tag/Id3v2TagParser.h"
#include "fio/SaveNotes.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// Version 2.2 ids of frames in no table and their version 2.3 ids.
const std::map<std::string, std::string> Ids22To23 = {
    {"BUF", "RBUF"}, {"CRA", "AENC"}, {"ETC", "ETCO"}, {"EQU", "EQUA"}, {"GEO", "GEOB"}, {"GP1", "GRP1"},
    {"IPL", "IPLS"}, {"LNK", "LINK"}, {"MLL", "MLLT"}, {"MVI", "MVIN"}, {"MVN", "MVNM"}, {"PCS", "PCST"},
    {"REV", "RVRB"}, {"RVA", "RVAD"}, {"SLT", "SYLT"}, {"STC", "SYTC"}, {"TCP", "TCMP"}, {"TCT", "TCAT"},
    {"TDA", "TDAT"}, {"TDS", "TDES"}, {"TDY", "TDLY"}, {"TFT", "TFLT"}, {"TID", "TGID"}, {"TIM", "TIME"},
    {"TKE", "TKEY"}, {"TKW", "TKWD"}, {"TLA", "TLAN"}, {"TMT", "TMED"}, {"TPA", "TPOS"}, {"TRC", "TSRC"},
    {"TRD", "TRDA"}, {"TS2", "TSO2"}, {"TSA", "TSOA"}, {"TSC", "TSOC"}, {"TSI", "TSIZ"}, {"TSP", "TSOP"},
    {"TSS", "TSSE"}, {"TST", "TSOT"}, {"WFD", "WFED"},
};

// Version 2.4 frames that version 2.3 cannot hold in any form.
const std::set<std::string> Only24 = {"ASPI", "EQU2", "RVA2", "SEEK", "SIGN", "TDEN",
                                      "TDRL", "TDTG", "TMOO", "TPRO", "TSST"};

// The layout of the data after the encoding byte of frames that carry one:
// 'e' a text in that encoding with its terminator, 'E' the rest as texts in it
// (separated by terminators), 'l' an 8-bit text with its terminator, a digit
// that many bytes, '*' the rest as it is, 's' the rest as synchronised texts
// (a text and a 4-byte time stamp each). Text frames other than TXXX are 'E'.
const std::map<std::string, const char*> EncodedLayouts = {
    {"APIC", "l1e*"}, {"COMM", "3eE"}, {"COMR", "l8l1eel*"}, {"GEOB", "lee*"}, {"IPLS", "E"},
    {"OWNE", "l8E"},  {"SYLT", "311es"}, {"TXXX", "eE"},      {"USER", "3E"},  {"USLT", "3eE"},
    {"WXXX", "e*"},
};

std::string IdOf(const TagId3v2Frame& frame)
{
    const wxString id = frame.header() ? frame.header()->frameId() : wxString();
    return std::string(id.mb_str(wxConvISO8859_1));
}

// Texts separated by NUL, read in an encoding.
std::vector<wxString> ReadTexts(const uint8_t* data, uint32_t n, uint8_t encoding)
{
    Id3TagDataInputStream in(const_cast<uint8_t*>(data), n);
    std::vector<wxString> out;
    const wxString all = in.readTextList(encoding, n);
    size_t from = 0;
    for (;;)
    {
        const size_t nul = all.find(wxUniChar(0), from);
        out.push_back(all.substr(from, nul == wxString::npos ? wxString::npos : nul - from));
        if (nul == wxString::npos)
            break;
        from = nul + 1;
    }
    return out;
}

// The bytes an output stream writes for a text.
template <class Write>
void Append(Bytes& out, uint64_t size, Write write)
{
    const size_t at = out.size();
    out.resize(at + size_t(size));
    Id3TagDataOutputStream s(out.data() + at, static_cast<uint32_t>(size));
    write(s);
    out.resize(at + s.position());
}

// UTF-16 with a byte-order mark and a terminator.
void AppendUtf16NT(Bytes& out, const wxString& text)
{
    Append(out, 4 + 2 * uint64_t(Id3TagDataOutputStream::getUtf16Len(text)),
           [&](Id3TagDataOutputStream& s) { s.writeUtf16NT(text); });
}

// Texts joined by U+0000, each in UTF-16 with a byte-order mark and terminated
// (as other writers do).
void AppendUtf16List(Bytes& out, const wxString& texts)
{
    Append(out, Id3TagDataOutputStream::getUtf16ListSize(texts) + 2, [&](Id3TagDataOutputStream& s) {
        s.writeUtf16List(texts);
        s.writeByte(0);
        s.writeByte(0);
    });
}

Bytes Utf16Texts(const std::vector<wxString>& texts)
{
    wxString joined;
    for (size_t i = 0; i < texts.size(); ++i)
    {
        if (i)
            joined += wxUniChar(0);
        joined += texts[i];
    }
    Bytes out{1};
    AppendUtf16List(out, joined);
    return out;
}

// Length of a NUL-terminated 8-bit text at `p` within `n` bytes (without the NUL),
// or n when there is no terminator.
uint32_t Latin1Length(const uint8_t* p, uint32_t n)
{
    if (n == 0)
        return 0;   // an empty vector's data may be null, which memchr must not get
    const void* z = std::memchr(p, 0, n);
    return z ? static_cast<uint32_t>(static_cast<const uint8_t*>(z) - p) : n;
}

const char* LayoutOf(const std::string& id)
{
    const auto it = EncodedLayouts.find(id);
    if (it != EncodedLayouts.end())
        return it->second;
    return !id.empty() && id[0] == 'T' ? "E" : nullptr;
}

// The data of a frame whose texts are UTF-16BE or UTF-8 (encodings 2 and 3, which
// version 2.3 does not know) with those texts in UTF-16 with a byte-order mark.
// False when the frame carries no encoding or one of 0 and 1 (`out` untouched),
// and, with `bad` set, when its data does not follow its layout or names no
// known encoding: such a frame cannot go into a version 2.3 tag.
bool Reencode(const std::string& id, const Bytes& data, Bytes& out, bool& bad)
{
    bad = false;
    const char* layout = LayoutOf(id);
    if (!layout || data.empty() || data[0] <= Id3TagDataInputStream::Utf16Bom)
        return false;
    const uint8_t enc = data[0];
    if (enc > Id3TagDataInputStream::Utf8)
    {
        bad = true;
        return false;
    }
    Id3TagDataInputStream in(const_cast<uint8_t*>(data.data()) + 1, static_cast<uint32_t>(data.size() - 1));
    Bytes result{Id3TagDataInputStream::Utf16Bom};
    for (const char* p = layout; *p; ++p)
    {
        const char part = *p;
        if (part >= '1' && part <= '9')
        {
            const uint32_t n = uint32_t(part - '0');
            if (in.bytesLeft() < n)
            {
                bad = true;
                return false;
            }
            result.insert(result.end(), in.current(), in.current() + n);
            in.skip(n);
        }
        else if (part == 'l')
        {
            const uint32_t n = Latin1Length(in.current(), in.bytesLeft());
            if (n == in.bytesLeft())
            {
                bad = true;
                return false;
            }
            result.insert(result.end(), in.current(), in.current() + n + 1);
            in.skip(n + 1);
        }
        else if (part == 'e' || part == 's')
        {
            do
            {
                const wxString text = in.readTextNT(enc, in.bytesLeft());
                if (in.lastRead() == 0)
                {
                    bad = true;
                    return false;
                }
                AppendUtf16NT(result, text);
                if (part == 's')
                {
                    if (in.bytesLeft() < 4)
                    {
                        bad = true;
                        return false;
                    }
                    result.insert(result.end(), in.current(), in.current() + 4);
                    in.skip(4);
                }
            } while (part == 's' && in.bytesLeft() > 0);
        }
        else if (part == 'E')
        {
            AppendUtf16List(result, in.readTextList(enc, in.bytesLeft()));
        }
        else if (part == '*')
        {
            result.insert(result.end(), in.current(), in.current() + in.bytesLeft());
            in.skip(in.bytesLeft());
        }
    }
    out.swap(result);
    return true;
}

// The version 2.3 id of a version 2.2 frame, or empty when it has none.
std::string Id23Of22(const std::string& id)
{
    wchar_t key[4] = {};
    for (size_t i = 0; i < 3 && i < id.size(); ++i)
        key[i] = static_cast<wchar_t>(static_cast<unsigned char>(id[i]));
    if (id.size() == 3)
        if (const FrameIdReadRow* row = FindFrameIdRow(key, Id3v2r2))
            return std::string(GetId3v23FrameIdByCode(MP3FieldCode(row->code)).mb_str(wxConvISO8859_1));
    const auto it = Ids22To23.find(id);
    return it == Ids22To23.end() ? std::string() : it->second;
}

// Whether a save reads the data of a frame of that id to write it in version 2.3:
// texts in encodings version 2.3 does not know, chapters, people lists and dates.
bool ReadsData(const std::string& id)
{
    return LayoutOf(id) || id == "CHAP" || id == "CTOC" || id == "TIPL" || id == "TMCL";
}

// Chapters hold frames, which may be chapters again: deeper than this they go.
const int MaxChapterDepth = 2;

// What converting a tag's frames carries along: the ids of the frames (chapter
// sub-frames included) that have no version 2.3 form, and the bytes compressed
// sub-frames may still inflate to, together.
struct Conversion
{
    std::vector<std::string> dropped;
    uint32_t inflateBudget = Id3TagDataInputStream::MaxInflated;
};

bool ConvertData(const std::string& id, const Bytes& data, Id3v2Version ver, Bytes& out, bool& keep, int depth,
                 Conversion& conv);

// Undoes the unsynchronisation of a frame's data: the 0x00 after each 0xFF goes.
void RemoveUnsync(Bytes& data)
{
    size_t out = 0;
    for (size_t in = 0; in < data.size(); ++in)
    {
        data[out++] = data[in];
        if (data[in] == 0xFF && in + 1 < data.size() && data[in + 1] == 0)
            ++in;
    }
    data.resize(out);
}

// The zlib data of a sub-frame inflated to be converted, kept to be written
// again as it was when the conversion leaves the data as it is.
struct Inflated
{
    bool done = false;
    Bytes zlib;
};

// A version 2.4 sub-frame made plain where it can be: its data no longer
// unsynchronised, and compressed data inflated (within the tag's bound; it is
// compressed again when written). `format24` loses the flags undone. False when
// compressed data without a data length indicator does not inflate: version 2.3
// has no form for it. Data with one that does not inflate stays as it is.
bool Plain24(uint8_t& format24, Bytes& data, Conversion& conv, Inflated& inflated)
{
    typedef Id3v24FrameHeaderParser F4;
    if (format24 & F4::Unsynchronisation)
    {
        RemoveUnsync(data);
        format24 &= static_cast<uint8_t>(~F4::Unsynchronisation);
    }
    if (!(format24 & F4::Compression) || (format24 & F4::Encryption))
        return true;
    const size_t group = (format24 & F4::Grouping) ? 1 : 0;
    const size_t at = group + ((format24 & F4::DataLength) ? 4 : 0);
    if (data.size() < at)
        return false;
    Bytes plain;
    if (!InflateFrameData(data.data() + at, static_cast<uint32_t>(data.size() - at), conv.inflateBudget, plain))
        return (format24 & F4::DataLength) != 0;
    inflated.done = true;
    inflated.zlib.assign(data.begin() + static_cast<std::ptrdiff_t>(at), data.end());
    data.resize(group);
    data.insert(data.end(), plain.begin(), plain.end());
    format24 &= static_cast<uint8_t>(~(F4::Compression | F4::DataLength));
    return true;
}

// A version 2.3 frame: header, the bytes its format flags announce, data.
void AppendFrame23(Bytes& out, const std::string& id, uint8_t status, uint8_t format, const Bytes& extra,
                   const Bytes& data)
{
    const size_t n = extra.size() + data.size();
    uint8_t header[10];
    std::memcpy(header, id.data(), 4);
    PutBigEndian32(header + 4, static_cast<uint32_t>(n));
    header[8] = status;
    header[9] = format;
    out.insert(out.end(), header, header + 10);
    out.insert(out.end(), extra.begin(), extra.end());
    out.insert(out.end(), data.begin(), data.end());
}

// The flags of a version 2.4 frame in version 2.3: status and format flags and
// the bytes the format flags put before the data (decompressed size, method,
// group); `data` loses the version 2.4 bytes. False when the frame has no version
// 2.3 form (unsynchronised, or compressed without its decompressed size).
bool Flags24To23(uint8_t status24, uint8_t format24, Bytes& data, uint8_t& status, uint8_t& format, Bytes& extra)
{
    typedef Id3v24FrameHeaderParser F4;
    typedef Id3v23FrameHeaderParser F3;
    status = static_cast<uint8_t>(((status24 & F4::TagAlter) ? F3::TagAlter : 0) |
                                  ((status24 & F4::FileAlter) ? F3::FileAlter : 0) |
                                  ((status24 & F4::ReadOnly) ? F3::ReadOnly : 0));
    format = 0;
    extra.clear();
    if (format24 & F4::Unsynchronisation)
        return false;
    const size_t need = ((format24 & F4::Grouping) ? 1 : 0) + ((format24 & F4::Encryption) ? 1 : 0) +
                        ((format24 & F4::DataLength) ? 4 : 0);
    if (data.size() < need || ((format24 & F4::Compression) && !(format24 & F4::DataLength)))
        return false;
    size_t at = 0;
    const int group = (format24 & F4::Grouping) ? data[at++] : -1;
    const int method = (format24 & F4::Encryption) ? data[at++] : -1;
    if (format24 & F4::DataLength)
    {
        if (format24 & F4::Compression)
        {
            extra.resize(4);
            PutBigEndian32(extra.data(), Id3v2TagParseStrategy::syncsafeToInt(data.data() + at));
            format |= F3::Compression;
        }
        at += 4;
    }
    if (method >= 0)
    {
        extra.push_back(static_cast<uint8_t>(method));
        format |= F3::Encryption;
    }
    if (group >= 0)
    {
        extra.push_back(static_cast<uint8_t>(group));
        format |= F3::Grouping;
    }
    data.erase(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(at));
    return true;
}

// The sub-frames of a chapter frame from `pos` on, as version 2.3 frames.
bool ConvertSubFrames(const Bytes& data, size_t pos, Id3v2Version ver, Bytes& out, int depth, Conversion& conv)
{
    const size_t headerSize = ver == Id3v2r2 ? 6 : 10;
    while (data.size() - pos >= headerSize && data[pos] != 0)
    {
        const uint8_t* h = data.data() + pos;
        const uint32_t size = ver == Id3v2r4 ? Id3v2TagParseStrategy::syncsafeToInt(h + 4) : BigEndian32(h + 4);
        if (size > data.size() - pos - headerSize)
            return false;
        const std::string id(reinterpret_cast<const char*>(h), 4);
        Bytes sub(h + headerSize, h + headerSize + size);
        pos += headerSize + size;
        uint8_t status = ver == Id3v2r3 ? h[8] : 0, format = 0;
        Bytes extra;
        if (ver == Id3v2r3 && h[9] != 0)
        {
            // Compressed, encrypted or grouped: kept as it is.
            out.insert(out.end(), h, h + headerSize + size);
            continue;
        }
        Inflated inflated;
        if (ver == Id3v2r4 && (h[8] != 0 || h[9] != 0))
        {
            uint8_t format24 = h[9];
            if (!Plain24(format24, sub, conv, inflated) || !Flags24To23(h[8], format24, sub, status, format, extra))
            {
                conv.dropped.push_back(id);   // no version 2.3 form
                continue;
            }
            if (format & (Id3v23FrameHeaderParser::Compression | Id3v23FrameHeaderParser::Encryption))
            {
                // The data as it is, with its flags' bytes.
                extra.insert(extra.end(), sub.begin(), sub.end());
                AppendFrame23(out, id, status, format, extra, Bytes());
                continue;
            }
        }
        bool keep = true;
        Bytes converted;
        const bool changed = ConvertData(id, sub, ver, converted, keep, depth, conv);
        if (!keep)
        {
            conv.dropped.push_back(id);
            continue;
        }
        const Bytes& data = changed ? converted : sub;
        if (!inflated.done)
        {
            AppendFrame23(out, id, status, format, extra, data);
            continue;
        }
        // Compressed again (as it was read, when its data stays the same), after
        // the size before compression.
        if (changed && !DeflateFrameData(data.data(), data.size(), inflated.zlib))
        {
            AppendFrame23(out, id, status, format, extra, data);
            continue;
        }
        uint8_t plainSize[4];
        PutBigEndian32(plainSize, static_cast<uint32_t>(data.size()));
        extra.insert(extra.begin(), plainSize, plainSize + 4);
        AppendFrame23(out, id, status, static_cast<uint8_t>(format | Id3v23FrameHeaderParser::Compression), extra,
                      inflated.zlib);
    }
    return true;
}

// The version 2.3 data of a frame read in version `ver` (2.3 included: a chapter
// or a text in an encoding version 2.3 does not know). True with the data in
// `out` when it differs; `keep` false when the frame has no version 2.3 form.
bool ConvertData(const std::string& id, const Bytes& data, Id3v2Version ver, Bytes& out, bool& keep, int depth,
                 Conversion& conv)
{
    keep = true;
    if (ver == Id3v2r4 && Only24.count(id))
    {
        keep = false;
        return false;
    }
    if (id == "CHAP" || id == "CTOC")
    {
        if (depth >= MaxChapterDepth)
        {
            keep = false;
            return false;
        }
        // Element id; CHAP: four 32-bit times and offsets; CTOC: flags, count and
        // child element ids. Then the sub-frames.
        const uint32_t n = static_cast<uint32_t>(data.size());
        size_t pos = Latin1Length(data.data(), n) + 1;
        if (id == "CHAP")
            pos += 16;
        else if (pos + 2 <= n)
        {
            const uint8_t count = data[pos + 1];
            pos += 2;
            for (uint8_t i = 0; i < count && pos < n; ++i)
                pos += Latin1Length(data.data() + pos, static_cast<uint32_t>(n - pos)) + 1;
        }
        if (pos > n)
            return false;
        out.assign(data.begin(), data.begin() + pos);
        if (!ConvertSubFrames(data, pos, ver, out, depth + 1, conv))
            out.resize(pos);   // damaged sub-frames go
        return out != data;
    }
    bool bad = false;
    if (Reencode(id, data, out, bad))
        return true;
    // A frame of a version 2.3 tag that cannot be read stays as it was; one of
    // another version has no version 2.3 form.
    if (bad && ver != Id3v2r3)
        keep = false;
    return false;
}

// LNK names the linked frame with a version 2.2 id: LINK with its 2.3 id.
bool ConvertLink(const Bytes& data, Bytes& out)
{
    if (data.size() < 3)
        return false;
    const std::string linked = Id23Of22(std::string(reinterpret_cast<const char*>(data.data()), 3));
    if (linked.size() != 4)
        return false;
    out.assign(linked.begin(), linked.end());
    out.insert(out.end(), data.begin() + 3, data.end());
    return true;
}

// "yyyy-MM-ddTHH:mm:ss" (any prefix of it) into TDAT (DDMM) and TIME (HHMM).
void DateAndTime(const wxString& stamp, wxString& date, wxString& time)
{
    auto digits = [&](size_t at, size_t n) {
        if (stamp.length() < at + n)
            return false;
        for (size_t i = at; i < at + n; ++i)
            if (stamp[i] < '0' || stamp[i] > '9')
                return false;
        return true;
    };
    if (digits(5, 2) && digits(8, 2))
        date = stamp.substr(8, 2) + stamp.substr(5, 2);
    if (!date.empty() && digits(11, 2) && digits(14, 2))
        time = stamp.substr(11, 2) + stamp.substr(14, 2);
}

bool HasFrame(const Id3v2FramesList& frames, const std::string& id)
{
    for (const auto& f : frames)
        if (f->version() == Id3v2r3 && IdOf(*f) == id)
            return true;
    return false;
}
} // namespace

void ConvertFramesTo23(Id3v2TagRawView& rawView)
{
    const Id3v2Version ver = rawView.version();
    Id3v2FramesList& frames = rawView.frames();
    Conversion conv;
    std::vector<std::string>& dropped = conv.dropped;
    if (ver == Id3v2r3)
    {
        // Frames kept as read that other writers put into version 2.3 tags with
        // texts in UTF-8 (or chapters holding such frames) get UTF-16.
        for (auto it = frames.begin(); it != frames.end();)
        {
            TagId3v2Frame& frame = **it;
            bool keep = true;
            Bytes converted;
            if (frame.code() == MP3FieldCode::Marker && !frame.isOpaque() &&
                ConvertData(IdOf(frame), frame.rawBytes(), Id3v2r3, converted, keep, 0, conv))
                frame.setRawBytes(std::move(converted));
            if (!keep)
            {
                dropped.push_back(IdOf(frame));
                it->reset();   // taken out below, all at once
            }
            ++it;
        }
        frames.erase(std::remove(frames.begin(), frames.end(), nullptr), frames.end());
    }
    else
    {
        Id3v2FramesList out;
        std::vector<wxString> people;
        wxString stamp;
        for (std::unique_ptr<TagId3v2Frame>& frame : frames)
        {
            std::string id = IdOf(*frame);
            // The data of a frame kept compressed, inflated where it has to be read.
            Bytes inflated;
            const bool kept = frame->isOpaque();
            if (kept)
            {
                const Id3v2FrameHeaderParser& h = *frame->header();
                if (Only24.count(id))
                {
                    dropped.push_back(id);
                    continue;
                }
                // Data whose size before compression passes what a load inflates was not
                // read at the load (its field shows nothing): nor is it here, or the
                // next load would show it.
                const bool read = (!h.hasDataLength() || ReadsData(id)) &&
                                  !(h.hasDataLength() && h.dataLength() > conv.inflateBudget);
                if (!read || !frame->inflateKept(inflated, conv.inflateBudget))
                {
                    // The data goes over as it is, where version 2.3 has the frame and
                    // the layout of its flags' bytes.
                    if (id == "TIPL" || id == "TMCL" || id == "TDRC" || id == "TDOR" || frame->isUnreadable() ||
                        (h.isCompressed() && !h.hasDataLength()))
                    {
                        dropped.push_back(id);
                        continue;
                    }
                    frame->convertTo23();
                    out.push_back(std::move(frame));
                    continue;
                }
            }
            else if (frame->code() != MP3FieldCode::Marker)
            {
                frame->convertTo23();   // its class writes the version 2.3 layout
                out.push_back(std::move(frame));
                continue;
            }
            const Bytes& data = kept ? inflated : frame->rawBytes();
            Bytes converted;
            bool changed = false;
            if (ver == Id3v2r2)
            {
                const std::string id23 = Id23Of22(id);
                if (id23.empty() || (id23 == "LINK" && !(changed = ConvertLink(data, converted))))
                {
                    dropped.push_back(id);
                    continue;
                }
                id = id23;
            }
            else if ((id == "TIPL" || id == "TMCL") && !data.empty())
            {
                for (const wxString& t : ReadTexts(data.data() + 1, static_cast<uint32_t>(data.size() - 1), data[0]))
                    people.push_back(t);
                continue;
            }
            else if (id == "TDRC" || id == "TDOR")
            {
                // The years go to TYER and TORY through the view.
                if (id == "TDRC" && !data.empty())
                {
                    const std::vector<wxString> t =
                        ReadTexts(data.data() + 1, static_cast<uint32_t>(data.size() - 1), data[0]);
                    if (!t.empty())
                        stamp = t[0];
                }
                continue;
            }
            bool keep = true;
            if (!changed)
                changed = ConvertData(id, data, ver, converted, keep, 0, conv);
            if (!keep)
            {
                dropped.push_back(id);
                continue;
            }
            if (kept)
            {
                // Kept compressed: its data as converted, compressed again (as it was
                // read when the conversion left it as it is).
                if (!frame->keepCompressed(changed ? converted : inflated, !changed) &&
                    !frame->header()->hasDataLength())
                {
                    dropped.push_back(id);
                    continue;
                }
                frame->convertTo23();
                out.push_back(std::move(frame));
                continue;
            }
            out.push_back(TagId3v2Frame::CreateGeneric23(id, changed ? std::move(converted) : data, frame->header()));
        }
        frames.swap(out);

        wxString date, time;
        DateAndTime(stamp, date, time);
        if (!date.empty() && !HasFrame(frames, "TDAT"))
            frames.push_back(TagId3v2Frame::CreateGeneric23("TDAT", Utf16Texts({date})));
        if (!time.empty() && !HasFrame(frames, "TIME"))
            frames.push_back(TagId3v2Frame::CreateGeneric23("TIME", Utf16Texts({time})));
        if (!people.empty() && !HasFrame(frames, "IPLS"))
            frames.push_back(TagId3v2Frame::CreateGeneric23("IPLS", Utf16Texts(people)));
        rawView.setVersion(Id3v2r3);
    }
    // The save names them to the user, with the file.
    SaveNotes::Note(SaveNote::FramesLeftOut, dropped);
}

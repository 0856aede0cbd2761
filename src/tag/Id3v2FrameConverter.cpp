#include "tag/Id3v2FrameConverter.h"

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
#include "tag/Id3v2Frames.h"
#include "tag/Id3v2TagParser.h"

namespace
{
typedef std::vector<uint8_t> Bytes;

// Version 2.2 ids of frames in no table and their version 2.3 ids.
const std::map<std::string, std::string> Ids22To23 = {
    {"BUF", "RBUF"}, {"CRA", "AENC"}, {"ETC", "ETCO"}, {"EQU", "EQUA"}, {"GEO", "GEOB"}, {"IPL", "IPLS"},
    {"MLL", "MLLT"}, {"PCS", "PCST"}, {"REV", "RVRB"}, {"RVA", "RVAD"}, {"SLT", "SYLT"}, {"STC", "SYTC"},
    {"TCP", "TCMP"}, {"TCT", "TCAT"}, {"TDA", "TDAT"}, {"TDS", "TDES"}, {"TDY", "TDLY"}, {"TFT", "TFLT"},
    {"TID", "TGID"}, {"TIM", "TIME"}, {"TKE", "TKEY"}, {"TKW", "TKWD"}, {"TLA", "TLAN"}, {"TMT", "TMED"},
    {"TRC", "TSRC"}, {"TRD", "TRDA"}, {"TS2", "TSO2"}, {"TSA", "TSOA"}, {"TSC", "TSOC"}, {"TSI", "TSIZ"},
    {"TSP", "TSOP"}, {"TSS", "TSSE"}, {"TST", "TSOT"}, {"WFD", "WFED"},
};

// Version 2.4 frames that version 2.3 cannot hold in any form.
const std::set<std::string> Only24 = {"ASPI", "EQU2", "RVA2", "SEEK", "SIGN", "TDEN",
                                      "TDRL", "TDTG", "TMOO", "TPRO", "TSST"};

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
    while (in.bytesLeft() > 0)
    {
        const uint32_t before = in.position();
        wxString text = in.readTextNT(encoding, in.bytesLeft());
        if (in.position() == before)
        {
            out.push_back(in.readText(encoding, in.bytesLeft()));
            break;
        }
        out.push_back(text);
    }
    return out;
}

// UTF-16 with a byte-order mark, each text terminated (as other writers do).
void AppendUtf16(Bytes& out, const wxString& text)
{
    std::vector<uint8_t> buf(Id3TagDataOutputStream::getUtf16Len(text) * 2 + 4);
    Id3TagDataOutputStream s(buf.data(), static_cast<uint32_t>(buf.size()));
    s.writeUtf16NT(text);
    out.insert(out.end(), buf.begin(), buf.begin() + s.position());
}

Bytes Utf16Texts(const std::vector<wxString>& texts)
{
    Bytes out{1};
    for (const wxString& t : texts)
        AppendUtf16(out, t);
    return out;
}

bool NeedsReencoding(uint8_t encoding)
{
    return encoding == Id3TagDataInputStream::Utf16BE || encoding == Id3TagDataInputStream::Utf8;
}

// Length of a NUL-terminated 8-bit text at `p` within `n` bytes (without the NUL),
// or n when there is no terminator.
uint32_t Latin1Length(const uint8_t* p, uint32_t n)
{
    const void* z = std::memchr(p, 0, n);
    return z ? static_cast<uint32_t>(static_cast<const uint8_t*>(z) - p) : n;
}

// Chapters hold frames, which may be chapters again: deeper than this they go.
const int MaxChapterDepth = 2;

Bytes ConvertData(const std::string& id, const Bytes& data, Id3v2Version ver, bool& keep, int depth);

// The sub-frames of a chapter frame from `pos` on, as version 2.3 frames.
bool ConvertSubFrames(const Bytes& data, size_t pos, Id3v2Version ver, Bytes& out, int depth)
{
    const size_t headerSize = ver == Id3v2r2 ? 6 : 10;
    while (data.size() - pos >= headerSize && data[pos] != 0)
    {
        const uint8_t* h = data.data() + pos;
        const uint32_t size = ver == Id3v2r4 ? Id3v2TagParseStrategy::syncsafeToInt(h + 4) : BigEndian32(h + 4);
        if (size > data.size() - pos - headerSize)
            return false;
        const std::string id(reinterpret_cast<const char*>(h), 4);
        const Bytes sub(h + headerSize, h + headerSize + size);
        pos += headerSize + size;
        if (h[9] != 0)
            continue;   // compressed, encrypted or grouped data is not converted
        bool keep = true;
        const Bytes converted = ConvertData(id, sub, ver, keep, depth);
        if (!keep)
            continue;
        uint8_t header[10];
        std::memcpy(header, id.data(), 4);
        header[4] = static_cast<uint8_t>(converted.size() >> 24);
        header[5] = static_cast<uint8_t>(converted.size() >> 16);
        header[6] = static_cast<uint8_t>(converted.size() >> 8);
        header[7] = static_cast<uint8_t>(converted.size());
        header[8] = 0;
        header[9] = 0;
        out.insert(out.end(), header, header + 10);
        out.insert(out.end(), converted.begin(), converted.end());
    }
    return true;
}

// The version 2.3 data of a frame read in another version; `keep` false when it
// has no such form.
Bytes ConvertData(const std::string& id, const Bytes& data, Id3v2Version ver, bool& keep, int depth)
{
    keep = true;
    if (ver == Id3v2r4 && Only24.count(id))
    {
        keep = false;
        return data;
    }
    if (id[0] == 'T' && !data.empty() && NeedsReencoding(data[0]))
        return Utf16Texts(ReadTexts(data.data() + 1, static_cast<uint32_t>(data.size() - 1), data[0]));
    if (id == "GEOB" && !data.empty() && NeedsReencoding(data[0]))
    {
        // Encoding, MIME type (8-bit), file name, description, object.
        const uint8_t enc = data[0];
        const uint32_t n = static_cast<uint32_t>(data.size());
        const uint32_t mime = Latin1Length(data.data() + 1, n - 1);
        if (mime + 1 >= n)
            return data;
        Id3TagDataInputStream in(const_cast<uint8_t*>(data.data()) + mime + 2, n - mime - 2);
        const wxString file = in.readTextNT(enc, in.bytesLeft());
        const wxString description = in.readTextNT(enc, in.bytesLeft());
        Bytes out{1};
        out.insert(out.end(), data.begin() + 1, data.begin() + mime + 2);
        AppendUtf16(out, file);
        AppendUtf16(out, description);
        out.insert(out.end(), in.current(), in.current() + in.bytesLeft());
        return out;
    }
    if (id == "CHAP" || id == "CTOC")
    {
        if (depth >= MaxChapterDepth)
        {
            keep = false;
            return data;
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
            return data;
        Bytes out(data.begin(), data.begin() + pos);
        if (!ConvertSubFrames(data, pos, ver, out, depth + 1))
            return Bytes(data.begin(), data.begin() + pos);   // damaged sub-frames go
        return out;
    }
    return data;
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
    if (ver == Id3v2r3)
        return;
    Id3v2FramesList& frames = rawView.frames();
    Id3v2FramesList out;
    std::vector<wxString> people;
    wxString stamp;
    std::vector<std::string> dropped;
    for (std::unique_ptr<TagId3v2Frame>& frame : frames)
    {
        if (frame->code() != MP3FieldCode::Marker)
        {
            frame->convertTo23();   // its class writes the version 2.3 layout
            out.push_back(std::move(frame));
            continue;
        }
        std::string id = IdOf(*frame);
        const Bytes& data = frame->rawBytes();
        if (ver == Id3v2r2)
        {
            const auto it = Ids22To23.find(id);
            if (it == Ids22To23.end())
            {
                dropped.push_back(id);
                continue;
            }
            id = it->second;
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
        Bytes converted = ConvertData(id, data, ver, keep, 0);
        if (!keep)
        {
            dropped.push_back(id);
            continue;
        }
        uint8_t status = 0;
        if (frame->header()->tagAlterPreservation())
            status |= Id3v23FrameHeaderParser::TagAlter;
        if (frame->header()->fileAlterPreservation())
            status |= Id3v23FrameHeaderParser::FileAlter;
        out.push_back(TagId3v2Frame::CreateGeneric23(id, std::move(converted), status));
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
    if (!dropped.empty())
    {
        wxString names;
        for (const std::string& id : dropped)
            names << (names.empty() ? wxS("") : wxS(", ")) << wxString::FromAscii(id.c_str());
        wxLogMessage(wxS("Frames that an ID3v2.3 tag cannot hold were left out: %s."), names);
    }
}

/*
 * Turns every frame of each fixture MP3 into a line of its id and its hex-encoded fields, sorts
 * the lines, and compares them with what a Python script run through RunPython prints for the same
 * file. Frames kept raw, other than PRIV, are compared by id alone, with Generic standing for the
 * value on both sides. The write test converts every frame to version 2.3, changes the title and
 * stores the tag. It then checks whether the tag was rewritten in place or grown, that the padding
 * is zeros, that the audio after the tag is unchanged, and that mutagen and this reader both read
 * the new tag the same way.
 */
#include <gtest/gtest.h>

#include "Id3v2TagTestUtil.h"
#include "LogCapture.h"

#include <algorithm>
#include <sstream>

// The reader against mutagen's reading of the same files, and the writer's
// output read back by mutagen.

namespace
{
std::string Utf8Hex(const wxString& s)
{
    // Lower-case hex of the UTF-8 bytes, so each line is plain ASCII; for example, U+00E9 gives
    // "c3a9".
    const wxScopedCharBuffer b = s.utf8_str();
    static const char* d = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < b.length(); ++i)
    {
        const uint8_t c = static_cast<uint8_t>(b.data()[i]);
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

std::string LowerHex(const std::string& bytes)
{
    static const char* d = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes)
    {
        out += d[c >> 4];
        out += d[c & 15];
    }
    return out;
}

const char* const Generic = "*";

// A frame as dump.py describes it; Generic for a frame this program keeps raw.
std::string Describe(const TagId3v2Frame& f)
{
    // Fields are joined with | in a fixed order per frame kind, and the whole is hex-encoded, so
    // the script's lines must use the same order and joiner to compare equal.
    const wxString bar = wxS("|");
    wxString v;
    if (auto* c = dynamic_cast<const TagId3v2FrameCOMM*>(&f))
        v = c->language() + bar + c->description() + bar + c->getValue();
    else if (auto* t = dynamic_cast<const TagId3v2FrameTXXX*>(&f))
        v = t->description() + bar + t->getValue();
    else if (auto* w = dynamic_cast<const TagId3v2FrameWXXX*>(&f))
        v = w->description() + bar + w->getValue();
    else if (auto* a = dynamic_cast<const TagId3v2FrameAPIC*>(&f))
        v = a->cover().mimeType() + bar + wxString::Format(wxS("%d"), a->cover().pictureType()) + bar +
            a->cover().description() + bar + wxString::FromAscii(LowerHex(a->cover().bytes()).c_str());
    else if (auto* u = dynamic_cast<const TagId3v2FrameUSLT*>(&f))
        v = u->lyric().language() + bar + u->lyric().description() + bar + u->lyric().text();
    else if (auto* p = dynamic_cast<const TagId3v2FramePOPM*>(&f))
        v = p->email() + bar + p->getValue();
    else if (f.code() == MP3FieldCode::Marker)
    {
        // Among frames kept raw, only PRIV is compared by its bytes; any other returns Generic
        // without hex encoding.
        if (f.header()->frameId() != wxS("PRIV"))
            return Generic;
        v = wxString::FromAscii(LowerHex(std::string(f.rawBytes().begin(), f.rawBytes().end())).c_str());
    }
    else
        v = f.getValue();
    return Utf8Hex(v);
}

wxString IdOf(const TagId3v2Frame& f)
{
    // mutagen names version 2.2 frames by their version 2.3 ids.
    if (f.version() == Id3v2r2 && f.code() != MP3FieldCode::Marker)
        return GetId3v23FrameIdByCode(f.code());
    // Frames kept raw keep the id read from the file in every version, as do all frames outside
    // version 2.2.
    return f.header()->frameId();
}

std::vector<std::string> OurDump(const Id3v2TagRawView& raw)
{
    std::vector<std::string> lines;
    for (const auto& f : raw.frames())
        lines.push_back(std::string(IdOf(*f).utf8_str()) + "\t" + Describe(*f));
    // Sorting makes the comparison ignore frame order; duplicate lines stay.
    std::sort(lines.begin(), lines.end());
    return lines;
}

// mutagen's frames, with the values of frames we keep raw replaced by Generic.
std::vector<std::string> MutagenDump(const wxString& path, const std::vector<std::string>& ours)
{
    std::string out;
    const int rc = RunPython(ReadAll(FixturePath(wxS("id3v2tag/dump.py"))), {std::string(path.utf8_str())}, out);
    EXPECT_EQ(0, rc) << out;
    std::vector<std::string> lines;
    std::istringstream in(out);
    std::string line;
    while (std::getline(in, line))
    {
        // The id is the text before the first tab, or the whole line if there is none.
        const std::string id = line.substr(0, line.find('\t'));
        // Any mutagen line whose id this program keeps raw loses its value, so both dumps hold the
        // same id-and-Generic line.
        if (std::find(ours.begin(), ours.end(), id + "\t" + Generic) != ours.end())
            line = id + "\t" + Generic;
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// A version 2.3 frame with the values of a frame of another version; none for a raw frame.
std::unique_ptr<TagId3v2Frame> ToV23(const TagId3v2Frame& f)
{
    if (f.code() == MP3FieldCode::Marker)
        return nullptr;
    std::unique_ptr<TagId3v2Frame> n = TagId3v2FrameFactory::createFrameObject(Id3v2r3, f.code());
    if (auto* c = dynamic_cast<const TagId3v2FrameCOMM*>(&f))
    {
        static_cast<TagId3v2FrameCOMM&>(*n).setLanguage(c->language());
        static_cast<TagId3v2FrameCOMM&>(*n).setDescription(c->description());
    }
    else if (auto* t = dynamic_cast<const TagId3v2FrameTXXX*>(&f))
        static_cast<TagId3v2FrameTXXX&>(*n).setDescription(t->description());
    else if (auto* w = dynamic_cast<const TagId3v2FrameWXXX*>(&f))
        static_cast<TagId3v2FrameWXXX&>(*n).setDescription(w->description());
    // This chain is separate from the one above. APIC and USLT copy their whole cover or lyric,
    // and every other kind, COMM, TXXX and WXXX included, copies its value.
    if (auto* a = dynamic_cast<const TagId3v2FrameAPIC*>(&f))
        static_cast<TagId3v2FrameAPIC&>(*n).setCover(a->cover());
    else if (auto* u = dynamic_cast<const TagId3v2FrameUSLT*>(&f))
        static_cast<TagId3v2FrameUSLT&>(*n).setLyric(u->lyric());
    else
        n->setValue(f.getValue());
    return n;
}

const char* const Fixtures[] = {
    "id3v2tag/v23.mp3",           "id3v2tag/v23_nopad.mp3",        "id3v2tag/v23_ext6.mp3",
    "id3v2tag/v23_ext10.mp3",     "id3v2tag/v23_unsync.mp3",       "id3v2tag/v24.mp3",
    "id3v2tag/v24_ext.mp3",       "id3v2tag/v24_ext_update.mp3",   "id3v2tag/v24_unsync_tag.mp3",
    "id3v2tag/v24_unsync_frame.mp3", "id3v2tag/v24_footer.mp3",    "id3v2tag/v22.mp3",
    "id3v23.mp3",                 "id3v24_utf8.mp3",               "id3v24_tdrc.mp3",
    "apic.mp3",                   "v1v2.mp3",
};
} // namespace

TEST(Id3v2TagInterop, ReadsTheFramesMutagenReads)
{
    for (const char* name : Fixtures)
    {
        SCOPED_TRACE(name);
        const wxString path = FixturePath(wxString::FromAscii(name));
        Id3v2TagRawView raw;
        Id3v2TagParser p;
        ASSERT_TRUE(LoadFile(path, raw, p));
        const std::string file = ReadAll(path);
        const uint8_t major = static_cast<uint8_t>(file[3]);
        // The version number must be the major version minus two, so major 4 gives 2.
        EXPECT_EQ(major - 2, int(raw.version()));
        // In version 2.4, flag 0x10 in byte 5 announces a 10-byte footer.
        const uint32_t footer = (major == 4 && (file[5] & 0x10)) ? 10 : 0;
        // The header, the syncsafe body size and the footer add up, so a body of 1000 with a
        // footer gives 1020.
        EXPECT_EQ(10 + Syncsafe(file, 6) + footer, p.sizeOnDisk());
        const std::vector<std::string> ours = OurDump(raw);
        // Each fixture must give at least two frames, so an empty read cannot pass by matching an
        // empty dump.
        EXPECT_GE(ours.size(), 2u);
        EXPECT_EQ(MutagenDump(path, ours), ours);
    }
}

TEST(Id3v2TagInterop, WrittenTagReadsBackInMutagenAndKeepsTheAudio)
{
    TempDir dir;
    for (const char* name : Fixtures)
    {
        SCOPED_TRACE(name);
        // Each fixture is copied to the same temporary path, so the store never writes to the
        // fixture.
        const wxString path = dir.file(wxS("f.mp3"));
        const std::string original = ReadAll(FixturePath(wxString::FromAscii(name)));
        ASSERT_TRUE(WriteAll(path, original));
        Id3v2TagRawView raw;
        Id3v2TagParser reader;
        ASSERT_TRUE(LoadFile(path, raw, reader));
        const uint32_t oldSize = reader.sizeOnDisk();

        // What the tag view hands over: version 2.3 frames only, one title changed.
        Id3v2TagRawView out;
        for (const auto& f : raw.frames())
        {
            std::unique_ptr<TagId3v2Frame> n;
            if (raw.version() == Id3v2r3)
                n = std::move(const_cast<std::unique_ptr<TagId3v2Frame>&>(f));
            else
                n = ToV23(*f);
            // The new title needs characters outside Latin-1, one of them beyond the BMP.
            if (n && n->code() == MP3FieldCode::Title)
                n->setValue(wxString(L"New title \u2603 \U0001F600"));
            if (n)
                out.frames().push_back(std::move(n));
        }
        const uint64_t framesSize = FramesSize(out);

        Id3v2TagParser writer;
        ASSERT_TRUE(StoreFile(path, out, writer));
        const std::string written = ReadAll(path);
        // The old tag, header included, must hold the new header and frames. With an oldSize of
        // 2058 and 2000 bytes of frames, the tag is rewritten in place.
        const bool inPlace = oldSize >= framesSize + 10;
        EXPECT_EQ(!inPlace, writer.wasReplaced());
        const uint32_t tagSize = Syncsafe(written, 6);
        // ID3, major version 3, revision 0, no flags.
        EXPECT_EQ(std::string("ID3\x03\0\0", 6), written.substr(0, 6));
        if (inPlace)
        {
            EXPECT_EQ(original.size(), written.size());
            EXPECT_EQ(oldSize - 10, tagSize);
        }
        else
        {
            // Otherwise the tag gets 1024 bytes of padding. An original of 5000 bytes with an
            // oldSize of 200 and 300 bytes of frames becomes 5000 + 300 + 1034 - 200 = 6134 bytes.
            EXPECT_EQ(original.size() + framesSize + 1034 - oldSize, written.size());
            EXPECT_EQ(framesSize + 1024, tagSize);
        }
        EXPECT_EQ(10 + tagSize, writer.sizeOnDisk());
        // Everything after the old tag must reappear after the new one.
        EXPECT_TRUE(original.substr(oldSize) == written.substr(10 + tagSize)) << "audio changed";
        // Frames, then zero padding to the end of the tag.
        const std::string padding = written.substr(10 + framesSize, tagSize - framesSize);
        EXPECT_EQ(std::string::npos, padding.find_first_not_of('\0'));

        const std::vector<std::string> expected = OurDump(out);
        // expected comes from out, so mutagen must see the new title and the frames converted to
        // 2.3.
        EXPECT_EQ(MutagenDump(path, expected), expected);

        // And our reader reads back what it wrote.
        Id3v2TagRawView back;
        Id3v2TagParser again;
        ASSERT_TRUE(LoadFile(path, back, again));
        EXPECT_EQ(expected, OurDump(back));
    }
}

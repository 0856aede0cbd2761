/*
 * Checks APIC and PIC frames, whose picture bytes are kept and written back as they are, with no
 * decoding. Walk appends a TPE1 frame (TP1 in version 2.2), so a refused picture frame shows as a
 * walk of one frame that still reaches "next". Apic returns the picture frame only when both
 * frames came back. The read cases cover MIME type spellings, the picture type range, links marked
 * by the MIME type "-->", the three-letter formats of version 2.2, and bodies that are refused.
 * The write tests pack covers and links and read them back.
 */
#include <gtest/gtest.h>

#include "Id3v2TestUtil.h"
#include "TestSupport.h"

namespace
{
Bytes Png()
{
    const std::string s = ReadAll(FixturePath(wxS("id3v2/picture.png")));
    return Bytes(s.begin(), s.end());
}

// A JPEG start (SOI, APP0): recognised from its header, never decoded here.
const Bytes Jpeg = Hex("FF D8 FF E0 00 10 'JFIF' 00 01 01 00 00 01 00 01 00 00 FF D9");

// A PNG header announcing 100000 x 100000 pixels followed by no image data: kept
// as it is, since nothing is decoded.
const Bytes HugePng = Hex("89 'PNG' 0D 0A 1A 0A 00 00 00 0D 'IHDR' 00 01 86 A0 00 01 86 A0 08 02 00 00 00 12 34 56 78");

// What a web page answered in place of a picture: no picture, still the user's frame.
const std::string kText = "<html><body>404: the cover you asked for was not found.</body></html>";
const Bytes NotAPicture(kText.begin(), kText.end());

// Body of an APIC frame in the layout this program writes.
Bytes ApicBody(const std::string& mime, uint8_t type, const Bytes& descUtf16, const Bytes& data)
{
    // The layout is: encoding byte 01 (UTF-16), the MIME type and its 00, one picture-type byte, a
    // FF FE BOM, the caller's UTF-16LE description and its 00 00 terminator, then the picture
    // bytes.
    return Concat({Hex("01"), Bytes(mime.begin(), mime.end()), Hex("00"), Bytes{type}, Hex("FF FE"), descUtf16,
                   Hex("00 00"), data});
}

std::vector<std::unique_ptr<TagId3v2Frame>> Walk(const Bytes& frame, Id3v2Version ver = Id3v2r3)
{
    // Version 2.2 frame ids have three characters, hence TP1.
    const Bytes next = FrameBytes(ver == Id3v2r2 ? "TP1" : "TPE1", Hex("00 'next'"), ver);
    return WalkFrames(Concat({frame, next}), ver);
}

const TagId3v2FrameAPIC* Apic(const std::vector<std::unique_ptr<TagId3v2Frame>>& frames)
{
    // Null unless the walk kept both frames, so a refused picture is never mistaken for the TPE1
    // frame left behind.
    return frames.size() == 2 ? dynamic_cast<const TagId3v2FrameAPIC*>(frames[0].get()) : nullptr;
}
} // namespace

TEST(Id3v2PictureFrame, PictureBytesAreKeptAndWrittenBackUnchanged)
{
    for (const Bytes& picture : {Png(), Jpeg, HugePng, NotAPicture})
    {
        // Only the two PNG pictures start with 0x89; the JPEG and the HTML text are given
        // image/jpeg.
        const bool png = picture[0] == 0x89;
        // Picture type 3 and the UTF-16LE description F, U+00FC.
        const Bytes frame = FrameBytes("APIC", ApicBody(png ? "image/png" : "image/jpeg", 3, Hex("'F' 00 FC 00"), picture));
        auto frames = Walk(frame);
        const TagId3v2FrameAPIC* f = Apic(frames);
        ASSERT_TRUE(f) << ToHex(picture);
        const Cover& c = f->cover();
        ASSERT_TRUE(c.isOk());
        EXPECT_FALSE(c.isLink());
        EXPECT_EQ(std::string(picture.begin(), picture.end()), c.bytes());
        EXPECT_EQ(png ? wxS("image/png") : wxS("image/jpeg"), c.mimeType());
        EXPECT_EQ(3, c.pictureType());
        EXPECT_EQ(W(L"F\xFC"), c.description());
        EXPECT_EQ(static_cast<int>(picture.size()), c.dataSize());
        EXPECT_TRUE(f->isUnicode());
        // Only the HTML text counts as holding no picture; HugePng, a header with no image data,
        // does not.
        EXPECT_EQ(picture == NotAPicture, c.holdsNoPicture());

        // Written back byte for byte.
        TagId3v2FrameAPIC& mut = const_cast<TagId3v2FrameAPIC&>(*f);
        const Bytes written = PackFrame(mut);
        // Since nothing is decoded or re-encoded, even the HTML text and the huge header are
        // expected to write back identical bytes.
        EXPECT_EQ(ToHex(frame), ToHex(written));
        EXPECT_EQ(mut.getPackedSize(), written.size());
    }
}

TEST(Id3v2PictureFrame, ReadCases)
{
    const Bytes png = Png();
    const struct
    {
        const char* name;
        Bytes frame;
        Id3v2Version ver;
        bool kept;
        const wchar_t* mime;
        int type;
        // Only links carry a URL; for embedded pictures it is expected to be empty.
        const wchar_t* url;
    } cases[] = {
        {"jpg spelled image/jpg", FrameBytes("APIC", ApicBody("image/jpg", 0, Hex("'a' 00"), Jpeg)), Id3v2r3, true,
         L"image/jpeg", 0, L""},
        {"picture type 21 reads as 0", FrameBytes("APIC", ApicBody("image/png", 21, Bytes(), png)), Id3v2r3, true,
         L"image/png", 0, L""},
        {"picture type 20 kept", FrameBytes("APIC", ApicBody("image/png", 20, Bytes(), png)), Id3v2r3, true,
         L"image/png", 20, L""},
        {"8-bit description", FrameBytes("APIC", Concat({Hex("00 'image/png' 00 03 'd' 00"), png})), Id3v2r3, true,
         L"image/png", 3, L""},
        {"link", FrameBytes("APIC", Hex("00 '-->' 00 04 00 'covers/front.jpg'")), Id3v2r3, true, L"-->", 4,
         L"covers/front.jpg"},
        {"PNG bytes under a JPEG MIME type", FrameBytes("APIC", ApicBody("image/jpeg", 3, Bytes(), png)), Id3v2r3, true,
         L"image/jpeg", 3, L""},
        {"version 2.2 PNG", FrameBytes("PIC", Concat({Hex("00 'PNG' 03 'd' 00"), png}), Id3v2r2), Id3v2r2, true,
         L"image/png", 3, L""},
        {"version 2.2 JPG", FrameBytes("PIC", Concat({Hex("00 'JPG' 03 00"), Jpeg}), Id3v2r2), Id3v2r2, true,
         L"image/jpeg", 3, L""},
        {"version 2.2 link", FrameBytes("PIC", Hex("00 '-->' 00 00 'a.png'"), Id3v2r2), Id3v2r2, true, L"-->", 0,
         L"a.png"},
        {"version 2.4 UTF-8", FrameBytes("APIC", Concat({Hex("03 'image/png' 00 03 C3 BC 00"), png}), Id3v2r4),
         Id3v2r4, true, L"image/png", 3, L""},
        // Kept as they are, though the program cannot show them.
        {"MIME type without handler", FrameBytes("APIC", ApicBody("application/x-foo", 3, Bytes(), png)), Id3v2r3,
         true, L"application/x-foo", 3, L""},
        {"empty MIME type", FrameBytes("APIC", ApicBody("", 3, Bytes(), png)), Id3v2r3, true, L"", 3, L""},
        {"bytes no handler recognises", FrameBytes("APIC", ApicBody("image/png", 3, Bytes(), Hex("'hello world'"))),
         Id3v2r3, true, L"image/png", 3, L""},
        {"version 2.2 unknown format", FrameBytes("PIC", Concat({Hex("00 'XYZ' 03 00"), png}), Id3v2r2), Id3v2r2,
         true, L"image/xyz", 3, L""},
        // Refused: the frame is dropped and the next one read.
        {"MIME type without terminator", FrameBytes("APIC", Hex("00 'image/png'")), Id3v2r3, false, L"", 0, L""},
        {"no picture type byte", FrameBytes("APIC", Hex("00 'image/png' 00")), Id3v2r3, false, L"", 0, L""},
        {"description without terminator", FrameBytes("APIC", Hex("01 'image/png' 00 03 FF FE 41 00 42 00")), Id3v2r3,
         false, L"", 0, L""},
        {"no picture bytes", FrameBytes("APIC", ApicBody("image/png", 3, Bytes(), Bytes())), Id3v2r3, false, L"", 0, L""},
        {"version 2.2 format cut short", FrameBytes("PIC", Hex("00 'PN' 03 00 00"), Id3v2r2), Id3v2r2, false, L"", 0, L""},
        {"frame too short", FrameBytes("APIC", Hex("00 '-->'")), Id3v2r3, false, L"", 0, L""},
    };
    // Some values change on reading: type 21 reads as 0 while 20 is kept, image/jpg becomes
    // image/jpeg, and the 2.2 format XYZ becomes image/xyz. Every other MIME type is kept as
    // stored, even when it does not match the picture bytes.
    for (const auto& c : cases)
    {
        auto frames = Walk(c.frame, c.ver);
        ASSERT_EQ(c.kept ? 2u : 1u, frames.size()) << c.name;
        EXPECT_EQ(wxS("next"), frames.back()->getValue()) << c.name;
        if (!c.kept)
            continue;
        const TagId3v2FrameAPIC* f = Apic(frames);
        ASSERT_TRUE(f) << c.name;
        EXPECT_EQ(W(c.mime), f->cover().mimeType()) << c.name;
        EXPECT_EQ(c.type, f->cover().pictureType()) << c.name;
        EXPECT_EQ(W(c.url), f->cover().url()) << c.name;
        // A cover counts as a link exactly when its MIME type reads as "-->".
        EXPECT_EQ(wxString(c.mime) == wxS("-->"), f->cover().isLink()) << c.name;
    }
}

TEST(Id3v2PictureFrame, RefusedFrameHoldsNoCover)
{
    auto f = MakeFrame(wxS("APIC"), Id3v2r3);
    EXPECT_TRUE(static_cast<TagId3v2FrameAPIC&>(*f).cover().isOk());   // a new frame has a cover
    // The body ends right after the MIME type's terminator, with no picture type byte.
    EXPECT_FALSE(ParseOne(*f, FrameBytes("APIC", Hex("00 'image/png' 00"))));
    EXPECT_FALSE(static_cast<TagId3v2FrameAPIC&>(*f).cover().isOk());
    EXPECT_EQ(10u, f->getPackedSize());   // header only: nothing to write
}

TEST(Id3v2PictureFrame, WrittenFramesAndSizes)
{
    const Bytes png = Png();
    // The last description holds a lone high surrogate, which cannot be written in UTF-16 and
    // comes back as U+FFFD.
    const wxString descs[] = {W(L""), W(L"Front"), W(L"\x416\U0001F600\xD800")};
    for (const wxString& d : descs)
    {
        // Embedded.
        auto f = MakeFrame(wxS("APIC"), Id3v2r3);
        Cover c = Cover::fromBytes(std::string(png.begin(), png.end()), wxS("image/png"));
        c.setDescription(d);
        c.setPictureType(3);
        static_cast<TagId3v2FrameAPIC&>(*f).setCover(c);
        const Bytes written = PackFrame(*f);
        ASSERT_EQ(f->getPackedSize(), written.size());
        auto back = MakeFrame(wxS("APIC"), Id3v2r3);
        ASSERT_TRUE(ParseOne(*back, written));
        const Cover& bc = static_cast<TagId3v2FrameAPIC&>(*back).cover();
        EXPECT_EQ(c.bytes(), bc.bytes());
        wxString expected = d;
        expected.Replace(W(L"\xD800"), W(L"\xFFFD"));
        EXPECT_EQ(expected, bc.description());

        // Linked.
        Cover link;
        link.setMimeType(wxS("-->"));
        link.setUrl(wxS("../Art/front.jpg"));
        link.setDescription(d);
        // f and back are reused, so this also checks that setting and parsing replace an embedded
        // cover with a link.
        static_cast<TagId3v2FrameAPIC&>(*f).setCover(link);
        const Bytes lw = PackFrame(*f);
        ASSERT_EQ(f->getPackedSize(), lw.size());
        // For a link, dataSize counts the URL: "../Art/front.jpg" is 16 characters.
        EXPECT_EQ(16, link.dataSize());
        ASSERT_TRUE(ParseOne(*back, lw));
        EXPECT_EQ(wxS("../Art/front.jpg"), static_cast<TagId3v2FrameAPIC&>(*back).cover().url());
    }
    auto f = MakeFrame(wxS("APIC"), Id3v2r3);
    Cover link;
    link.setMimeType(wxS("-->"));
    link.setUrl(wxS("a"));
    link.setPictureType(4);
    static_cast<TagId3v2FrameAPIC&>(*f).setCover(link);
    // The size 0x0B is 1 encoding byte + 3 for "-->" + 1 terminator + 1 picture type + 4 for the
    // BOM and the empty description's terminator + 1 for the URL, which has no terminator of its
    // own.
    EXPECT_EQ(ToHex(Hex("'APIC' 00 00 00 0B 00 00 01 '-->' 00 04 FF FE 00 00 'a'")), ToHex(PackFrame(*f)));

    // An embedded cover without a picture writes nothing.
    static_cast<TagId3v2FrameAPIC&>(*f).setCover(Cover());
    // A default Cover is embedded with no bytes, and 10 is the frame header alone.
    EXPECT_EQ(10u, f->getPackedSize());
}

/*
 * Tests the Cover value: loading a file embedded or as a link, with limits on file size, picture
 * dimensions and file kind; saving as a byte copy or a new encoding; covers built from tag bytes;
 * sharing between copies; link path resolution; and moving between the embedded and link forms.
 * Pictures are generated in memory by Picture and Encode. Errors are read back from a LogCapture,
 * and fio::Faults makes a chosen I/O call fail by its count.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "TestSupport.h"
#include "picture/PictureImage.h"
#include "tag/Cover.h"
#include "fio/FileIO.h"
#include "tag/PictureCodec.h"

#include <chrono>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/mstream.h>

namespace
{

// Fills a w x h picture with a gradient so that encoded files are real, decodable pictures.
// Channel values wrap modulo 256 on larger pictures, which only changes the pattern.
wxImage Picture(int w, int h)
{
    wxImage img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.SetRGB(x, y, static_cast<unsigned char>(x * 3), static_cast<unsigned char>(y * 11), 40);
    return img;
}

// Encodes through the wx image handler into memory. A failed save is recorded as a test failure,
// but the function still returns whatever bytes were written.
std::string Encode(const wxImage& img, wxBitmapType type)
{
    wxMemoryOutputStream os;
    EXPECT_TRUE(img.SaveFile(os, type));
    std::string out(static_cast<size_t>(os.GetLength()), '\0');
    os.CopyTo(&out[0], out.size());
    return out;
}

// The installed picture codec is out of use while one of these lives.
class WithoutCodec
{
public:
    // Keeps the current codec and installs none; the destructor puts the kept one back, so nested
    // instances must end in reverse order of creation.
    WithoutCodec() : m_kept(PictureCodec::Installed()) { PictureCodec::Install(nullptr); }
    ~WithoutCodec() { PictureCodec::Install(m_kept); }

private:
    const PictureCodec* m_kept;
};

bool Exists(const wxString& path)
{
    // stat sees any kind of entry, so a leftover folder or FIFO also counts as existing.
    struct stat st;
    return ::stat(path.utf8_str(), &st) == 0;
}

// The one error logged, with the file name as given.
void ExpectOnlyError(const LogCapture& log, const wxString& name, const char* text)
{
    // Exactly one message must have been logged since the capture began or was last cleared. It
    // must end with the error prefix, the quoted name exactly as passed to Load, and the text.
    ASSERT_EQ(1u, log.messages().size());
    const wxString expected = wxS("Error: '") + name + wxS("' : ") + wxString::FromUTF8(text);
    EXPECT_TRUE(log.messages()[0].EndsWith(expected)) << log.messages()[0].utf8_str();
}

// These texts are matched character for character against the logged errors.
const char* const kUnreadable = "Can not read the file.";
const char* const kTooBig = "The size of the file is more then 2 MB. It can not be used as an art.";
const char* const kTooLarge = "The dimensions of a picture is more then 1200x1200. It can not be used as an art.";
const char* const kNoDecode = "Impossible to load file.";

} // namespace

TEST(Cover, DefaultCover)
{
    const Cover c;
    EXPECT_TRUE(c.isOk());
    EXPECT_FALSE(c.isLink());
    EXPECT_EQ(0, c.pictureType());
    EXPECT_EQ(0, c.dataSize());
    EXPECT_TRUE(c.mimeType().empty());
    EXPECT_EQ(ImageFormat::Unknown, c.imageFormat());
    EXPECT_TRUE(c.bytes().empty());
    EXPECT_EQ(wxS(""), c.fileExtension());
    // A default cover reports 172 bytes with empty strings and no data; the next test adds to this
    // base.
    EXPECT_EQ(172, c.memSize());
    // Unlike a default cover, none() is not ok.
    EXPECT_FALSE(Cover::none().isOk());
}

TEST(Cover, MemSizeCountsDescriptionMimeAndDataSize)
{
    Cover c;
    c.setDescription(wxS("front"));
    c.setMimeType(wxS("image/png"));
    c.setDataSize(1000);
    c.setUrl(wxS("not counted"));
    c.setTimeStamp(wxS("not counted"));
    // Each character of the description and the MIME type counts 4 bytes: "front" adds 4 × 5 = 20
    // and "image/png" adds 4 × 9 = 36. The data size adds 1000, giving 1228 in all; the URL and
    // time stamp add nothing.
    EXPECT_EQ(172 + 4 * 5 + 4 * 9 + 1000, c.memSize());
}

// A file of exactly the limit loads, one byte more is refused in both forms;
// the picture is a real JPEG padded behind its end marker.
TEST(Cover, FileSizeLimit)
{
    TempDir dir;
    std::string jpeg = Encode(Picture(16, 16), wxBITMAP_TYPE_JPEG);
    // 2097152 is 2 × 1024 × 1024. The zero padding lies after the JPEG end marker, so the picture
    // still decodes 16 pixels wide.
    jpeg.resize(2097152, '\0');
    const wxString exact = dir.file(wxS("exact.jpg")), over = dir.file(wxS("over.jpg"));
    ASSERT_TRUE(WriteAll(exact, jpeg));
    // One byte over the limit.
    ASSERT_TRUE(WriteAll(over, jpeg + '\0'));

    LogCapture log;
    Cover c;
    ASSERT_TRUE(c.Load(exact, wxS("d"), 3, dir.path(), false));
    EXPECT_EQ(wxS("image/jpeg"), c.mimeType());
    EXPECT_EQ(2097152, c.dataSize());
    EXPECT_EQ(jpeg, c.bytes());
    EXPECT_EQ(16, DecodePicture(c).GetWidth());
    EXPECT_TRUE(log.messages().empty());

    // The size check applies to links as well, so a link to the oversized file is refused with the
    // same single error.
    for (bool asLink : {false, true})
    {
        Cover big;
        log.clear();
        EXPECT_FALSE(big.Load(over, wxS("d"), 3, dir.path(), asLink));
        EXPECT_FALSE(big.isOk());
        ExpectOnlyError(log, over, kTooBig);
    }
}

// The dimensions come from the header: a PNG that claims 5000 x 5000 and holds no
// pixel data is refused for its size, not as an undecodable file.
TEST(Cover, DimensionLimitFromHeader)
{
    TempDir dir;
    const wxString square = dir.file(wxS("square.png")), wide = dir.file(wxS("wide.png")),
                   claim = dir.file(wxS("claim.png"));
    ASSERT_TRUE(WriteAll(square, Encode(Picture(1200, 1200), wxBITMAP_TYPE_PNG)));
    ASSERT_TRUE(WriteAll(wide, Encode(Picture(1201, 10), wxBITMAP_TYPE_PNG)));
    // The first 24 bytes of a PNG end with the IHDR width and height, each four big-endian bytes
    // at offsets 16 and 20. Overwriting them and writing nothing more leaves a header with no
    // pixel data.
    std::string header = Encode(Picture(2, 2), wxBITMAP_TYPE_PNG).substr(0, 24);
    header[16] = 0, header[17] = 0, header[18] = 0x13, header[19] = static_cast<char>(0x88);
    header[20] = 0, header[21] = 0, header[22] = 0x13, header[23] = static_cast<char>(0x88);
    ASSERT_TRUE(WriteAll(claim, header));

    LogCapture log;
    Cover ok;
    // 1200 x 1200 is the largest accepted square; the wide picture below is one pixel wider and is
    // refused.
    EXPECT_TRUE(ok.Load(square, wxString(), 0, dir.path(), false));
    EXPECT_EQ(1200, ok.imageInfo().width);
    EXPECT_TRUE(log.messages().empty());
    for (const wxString& name : {wide, claim})
    {
        log.clear();
        Cover c;
        EXPECT_FALSE(c.Load(name, wxString(), 0, dir.path(), false));
        EXPECT_FALSE(c.isOk());
        ExpectOnlyError(log, name, kTooLarge);
    }
}

TEST(Cover, AnyRegularFileCanBeLinkedButOnlyPicturesLoaded)
{
    TempDir dir;
    ASSERT_EQ(0, ::mkdir(dir.file(wxS("music")).utf8_str(), 0700));
    const wxString text = dir.file(wxS("notes.txt"));
    ASSERT_TRUE(WriteAll(text, "0123456789"));

    LogCapture log;
    Cover link;
    // The last argument asks for a link. Its URL is made relative to the folder given as the
    // fourth argument, so from music the text file is ../notes.txt.
    ASSERT_TRUE(link.Load(text, wxS("desc"), 4, dir.file(wxS("music")), true));
    EXPECT_TRUE(link.isLink());
    // "-->" is the MIME type that marks a link, and dataSize is the linked file's size in bytes,
    // here 10.
    EXPECT_EQ(wxS("-->"), link.mimeType());
    EXPECT_EQ(10, link.dataSize());
    EXPECT_EQ(wxS("../notes.txt"), link.url());
    EXPECT_EQ(wxS("desc"), link.description());
    EXPECT_EQ(4, link.pictureType());
    EXPECT_TRUE(log.messages().empty());

    Cover pic;
    // Embedding needs a decodable picture, so the same text file fails with the decode error.
    EXPECT_FALSE(pic.Load(text, wxS("desc"), 4, dir.path(), false));
    EXPECT_FALSE(pic.isOk());
    ExpectOnlyError(log, text, kNoDecode);
}

// A missing file, a folder and a FIFO are all unreadable, in both forms; the FIFO
// is refused at once, without waiting for a writer.
TEST(Cover, OnlyRegularFilesAreRead)
{
    TempDir dir;
    const wxString fifo = dir.file(wxS("pipe.jpg"));
    ASSERT_EQ(0, ::mkfifo(fifo.utf8_str(), 0600));
    // Passing the temporary folder itself covers the folder case.
    const wxString names[] = {dir.file(wxS("missing.jpg")), dir.path(), fifo};
    const auto start = std::chrono::steady_clock::now();
    for (const wxString& name : names)
        for (bool asLink : {false, true})
        {
            LogCapture log;
            Cover c;
            EXPECT_FALSE(c.Load(name, wxString(), 0, dir.path(), asLink)) << name.utf8_str();
            EXPECT_FALSE(c.isOk());
            ExpectOnlyError(log, name, kUnreadable);
        }

    // A tag's link naming the FIFO: embed fails and the link stays.
    Cover link;
    link.setUrl(wxS("pipe.jpg"));
    link.setMimeType(wxS("-->"));
    LogCapture log;
    // The relative URL resolves against the folder of the mp3 path, here the temporary folder, so
    // embed tries to read the FIFO.
    EXPECT_FALSE(link.embed(dir.file(wxS("song.mp3"))));
    EXPECT_TRUE(link.isLink());
    EXPECT_EQ(wxS("pipe.jpg"), link.url());
    EXPECT_TRUE(log.contains(wxS("Can not read the file.")));
    // The elapsed time covers every load and the embed above, so an open that blocked on the FIFO
    // would exceed the bound.
    EXPECT_LT(std::chrono::steady_clock::now() - start, ScaledBound(kWaitBound));
}

TEST(Cover, SaveWritesTheKeptBytesOrANewEncoding)
{
    TempDir dir;
    // Behind the end marker: a decoder drops it, a byte copy keeps it.
    const std::string png = Encode(Picture(30, 20), wxBITMAP_TYPE_PNG) + "trailing bytes";
    const wxString src = dir.file(wxS("src.png"));
    ASSERT_TRUE(WriteAll(src, png));
    Cover c;
    // The cover keeps the file's bytes as read, trailing bytes included.
    ASSERT_TRUE(c.Load(src, wxString(), 3, dir.path(), false));
    EXPECT_EQ(wxS("image/png"), c.mimeType());

    const wxString same = dir.file(wxS("copy.PNG"));
    ASSERT_TRUE(WriteAll(same, "an older file"));
    // The uppercase .PNG still matches the kept format. The older file is therefore overwritten
    // with an exact byte copy.
    EXPECT_TRUE(c.Save(same));
    EXPECT_EQ(png, ReadAll(same));

    const wxString jpg = dir.file(wxS("copy.jpeg"));
    // JPEG differs from the kept PNG, so the picture is decoded and re-encoded; the sniffed header
    // confirms the format and the 30 x 20 size.
    EXPECT_TRUE(c.Save(jpg));
    const std::string written = ReadAll(jpg);
    const ImageInfo info = ImageInfo::Sniff(written);
    EXPECT_EQ(ImageFormat::Jpeg, info.format);
    EXPECT_EQ(30, info.width);
    EXPECT_EQ(20, info.height);
    EXPECT_EQ(png, c.bytes());   // the cover still holds its own bytes

    // Failures are reported and leave nothing behind.
    EXPECT_FALSE(c.Save(dir.file(wxS("no-such-folder/x.png"))));
    // An extension with no known format is refused before any file is created.
    EXPECT_FALSE(c.Save(dir.file(wxS("x.unknown"))));
    EXPECT_FALSE(Exists(dir.file(wxS("x.unknown"))));
    fio::Faults::failAt(2);   // the write of the new file
    EXPECT_FALSE(c.Save(dir.file(wxS("fault.png"))));
    fio::Faults::reset();
    EXPECT_FALSE(Exists(dir.file(wxS("fault.png"))));

    Cover link;
    ASSERT_TRUE(link.Load(src, wxString(), 0, dir.path(), true));
    // A link holds no picture bytes, so it cannot be saved, and neither can a default cover.
    EXPECT_FALSE(link.Save(dir.file(wxS("link.png"))));
    EXPECT_FALSE(Exists(dir.file(wxS("link.png"))));
    EXPECT_FALSE(Cover().Save(dir.file(wxS("nothing.png"))));
}

// A program on the engine alone installs no codec: a picture file is then taken by
// its header, and a picture is saved only in the format its bytes are in.
TEST(Cover, WithoutACodecTheHeaderDecides)
{
    TempDir dir;
    const std::string png = Encode(Picture(30, 20), wxBITMAP_TYPE_PNG);
    const wxString whole = dir.file(wxS("whole.png")), cut = dir.file(wxS("cut.png"));
    ASSERT_TRUE(WriteAll(whole, png));
    ASSERT_TRUE(WriteAll(cut, png.substr(0, 40)));   // the header without the pixels

    LogCapture log;
    Cover withCodec;
    // With the installed codec the cut file must decode fully, so it fails.
    EXPECT_FALSE(withCodec.Load(cut, wxString(), 0, dir.path(), false));
    ExpectOnlyError(log, cut, kNoDecode);

    {
        const WithoutCodec engineAlone;
        Cover c, header;
        // Without a codec a recognised header is enough to accept the file, even with the pixels
        // cut off.
        EXPECT_TRUE(c.Load(whole, wxString(), 3, dir.path(), false));
        EXPECT_TRUE(header.Load(cut, wxString(), 3, dir.path(), false));
        EXPECT_EQ(wxS("image/png"), header.mimeType());
        // Only the PNG byte copy is possible; a JPEG would need encoding.
        EXPECT_TRUE(c.Save(dir.file(wxS("copy.png"))));
        EXPECT_FALSE(c.Save(dir.file(wxS("copy.jpg"))));
    }

    EXPECT_EQ(png, ReadAll(dir.file(wxS("copy.png"))));
    EXPECT_FALSE(Exists(dir.file(wxS("copy.jpg"))));
    // Only the error from the load made with the codec is logged; the refused JPEG save inside the
    // block added no message.
    EXPECT_EQ(1u, log.messages().size());
}

TEST(Cover, PictureFromTagBytes)
{
    TempDir dir;
    const std::string jpeg = Encode(Picture(12, 8), wxBITMAP_TYPE_JPEG);
    // The MIME type is kept exactly as given, while the format comes from the byte header, which
    // also supplies the jpg extension.
    const Cover c = Cover::fromBytes(jpeg, wxS("image/jpg"));
    EXPECT_EQ(wxS("image/jpg"), c.mimeType());
    EXPECT_EQ(static_cast<int>(jpeg.size()), c.dataSize());
    EXPECT_EQ(ImageFormat::Jpeg, c.imageFormat());
    EXPECT_EQ(wxS("jpg"), c.fileExtension());
    EXPECT_EQ(12, DecodePicture(c).GetWidth());
    EXPECT_TRUE(c.Save(dir.file(wxS("a.jpg"))));
    EXPECT_EQ(jpeg, ReadAll(dir.file(wxS("a.jpg"))));

    // Bytes whose header is unknown keep the MIME type's format for a byte copy.
    const Cover odd = Cover::fromBytes("not a picture", wxS("image/png"));
    // With an unrecognised header, the format falls back to the one the MIME type names.
    EXPECT_EQ(ImageFormat::Png, odd.imageFormat());
    EXPECT_FALSE(DecodePicture(odd).IsOk());
    EXPECT_TRUE(odd.Save(dir.file(wxS("odd.png"))));
    EXPECT_EQ("not a picture", ReadAll(dir.file(wxS("odd.png"))));
    EXPECT_FALSE(odd.Save(dir.file(wxS("odd.bmp"))));   // needs decoding, which fails

    // A header announcing a huge picture is never decoded.
    std::string huge = Encode(Picture(2, 2), wxBITMAP_TYPE_PNG);
    huge[16] = 0, huge[17] = 0, huge[18] = 0x75, huge[19] = 0x30;   // 30000 x 2
    // imageInfo reports the width read from the header, 30000, which is far above the dimension
    // limit.
    const Cover bomb = Cover::fromBytes(huge, wxS("image/png"));
    EXPECT_EQ(30000, bomb.imageInfo().width);
    EXPECT_FALSE(DecodePicture(bomb).IsOk());
}

TEST(Cover, CopiesShareClonesDoNot)
{
    Cover a = Cover::fromBytes(Encode(Picture(4, 4), wxBITMAP_TYPE_PNG), wxS("image/png"));
    a.setDescription(wxS("old"));
    a.setPictureType(3);
    a.setTimeStamp(wxS("[00:12]"));
    const Cover before = a;
    // A plain copy shares one record with the original, so the two are the same cover and an edit
    // through either is seen by both.
    EXPECT_TRUE(before.isSame(a));

    a.setDescription(wxS("seen by all copies"));
    EXPECT_EQ(wxS("seen by all copies"), before.description());

    // setProperties gives a a record of its own with the new description and type, so the earlier
    // copy keeps the previous values; the bytes and time stamp carry over.
    a.setProperties(wxS("new"), 4);
    EXPECT_EQ(wxS("new"), a.description());
    EXPECT_EQ(4, a.pictureType());
    EXPECT_EQ(wxS("seen by all copies"), before.description());
    EXPECT_EQ(3, before.pictureType());
    EXPECT_FALSE(before.isSame(a));
    EXPECT_EQ(wxS("[00:12]"), a.timeStamp());
    EXPECT_EQ(before.bytes(), a.bytes());

    // clone makes a separate record with equal contents, so later edits to a leave it unchanged.
    const Cover c = a.clone();
    EXPECT_FALSE(c.isSame(a));
    EXPECT_EQ(a.description(), c.description());
    EXPECT_EQ(a.mimeType(), c.mimeType());
    EXPECT_EQ(a.dataSize(), c.dataSize());
    EXPECT_EQ(wxS("[00:12]"), c.timeStamp());
    EXPECT_EQ(a.bytes(), c.bytes());
    a.setDescription(wxS("only a"));
    EXPECT_EQ(wxS("new"), c.description());

    // Two none() covers are never the same.
    EXPECT_FALSE(Cover::none().isSame(Cover::none()));
}

TEST(Cover, LinkPathResolvesAgainstTheMp3Folder)
{
    const wxString mp3 = wxS("/music/album/01.mp3");
    // Relative URLs resolve against the folder that holds the mp3. Backslashes count as
    // separators, . and .. segments are folded, and .. above the root stops at /. Absolute URLs
    // come back unchanged, and $HOME and ~ are not expanded.
    const std::pair<const char*, const char*> cases[] = {
        {"../Art/front.jpg", "/music/Art/front.jpg"},
        {"..\\Art\\front.jpg", "/music/Art/front.jpg"},
        {"./x/./y.png", "/music/album/x/y.png"},
        {"front.png", "/music/album/front.png"},
        {"/pics/../a.png", "/pics/../a.png"},   // absolute: unchanged
        {"$HOME/a.jpg", "/music/album/$HOME/a.jpg"},
        {"~/a.jpg", "/music/album/~/a.jpg"},
        {"../../../../a.jpg", "/a.jpg"},
    };
    for (const auto& c : cases)
    {
        Cover cover;
        cover.setUrl(wxString::FromUTF8(c.first));
        cover.setMimeType(wxS("-->"));
        EXPECT_EQ(wxString::FromUTF8(c.second), cover.linkPath(mp3)) << c.first;
    }
}

TEST(Cover, FileExtension)
{
    const Cover jpeg = Cover::fromBytes(Encode(Picture(4, 4), wxBITMAP_TYPE_JPEG), wxS("image/jpeg"));
    // An embedded cover takes its extension from the picture format, not from the MIME type.
    EXPECT_EQ(wxS("jpg"), jpeg.fileExtension());
    // For links, the extension is the text after the last dot of the last path component, with its
    // case kept. A dot in a folder name gives none, whether the separator is / or \.
    const std::pair<const char*, const char*> links[] = {
        {"art/front.png", "png"}, {"art.d/front", ""}, {"a\\b.c\\front", ""}, {"x.tar.GIF", "GIF"}};
    for (const auto& l : links)
    {
        Cover c;
        c.setUrl(wxString::FromUTF8(l.first));
        c.setMimeType(wxS("-->"));
        EXPECT_EQ(wxString::FromUTF8(l.second), c.fileExtension()) << l.first;
    }
}

TEST(Cover, EmbedAndMakeLinkMoveBetweenTheForms)
{
    TempDir dir;
    ASSERT_EQ(0, ::mkdir(dir.file(wxS("music")).utf8_str(), 0700));
    ASSERT_EQ(0, ::mkdir(dir.file(wxS("art")).utf8_str(), 0700));
    const wxString mp3 = dir.file(wxS("music/song.mp3"));
    const std::string png = Encode(Picture(20, 10), wxBITMAP_TYPE_PNG);
    const wxString picture = dir.file(wxS("art/front.png"));
    ASSERT_TRUE(WriteAll(picture, png));

    Cover c;
    // Loaded as a link relative to music; linkPath turns it back into the absolute picture path.
    ASSERT_TRUE(c.Load(picture, wxS("front"), 3, dir.file(wxS("music")), true));
    EXPECT_EQ(wxS("../art/front.png"), c.url());
    EXPECT_EQ(picture, c.linkPath(mp3));
    const Cover shared = c;
    // embed changes the shared record in place, so the copy made before is still the same cover
    // and sees the embedded form.
    ASSERT_TRUE(c.embed(mp3));
    EXPECT_TRUE(shared.isSame(c));
    EXPECT_FALSE(c.isLink());
    EXPECT_TRUE(c.url().empty());
    EXPECT_EQ(wxS("image/png"), c.mimeType());
    EXPECT_EQ(wxS("front"), c.description());
    EXPECT_EQ(3, c.pictureType());
    EXPECT_EQ(png, c.bytes());

    // Into a folder that does not exist: stays embedded.
    EXPECT_FALSE(c.makeLink(dir.file(wxS("none/x.png")), dir.file(wxS("music"))));
    EXPECT_FALSE(c.isLink());
    EXPECT_EQ(png, c.bytes());

    // Over an existing file of the chosen name, the kept bytes.
    const wxString target = dir.file(wxS("art/back.png"));
    ASSERT_TRUE(WriteAll(target, "old"));
    // The existing file is overwritten with the kept PNG bytes. Afterwards the cover holds no
    // picture, only the link, with the same description.
    ASSERT_TRUE(c.makeLink(target, dir.file(wxS("music"))));
    EXPECT_TRUE(c.isLink());
    EXPECT_EQ(wxS("../art/back.png"), c.url());
    EXPECT_FALSE(c.hasPicture());
    EXPECT_EQ(wxS("front"), c.description());
    EXPECT_EQ(png, ReadAll(target));

    // A missing link target: false, the same link in a new record, the reason logged.
    ASSERT_EQ(0, ::unlink(target.utf8_str()));
    LogCapture log;
    const Cover before = c;
    // A failed embed leaves the same link in a new record, so the copy taken before is no longer
    // the same cover.
    EXPECT_FALSE(c.embed(mp3));
    EXPECT_TRUE(c.isLink());
    EXPECT_EQ(wxS("../art/back.png"), c.url());
    EXPECT_FALSE(before.isSame(c));
    ExpectOnlyError(log, target, kUnreadable);

    // Another format than the kept one is encoded.
    Cover e = Cover::fromBytes(png, wxS("image/png"));
    // BMP differs from the kept PNG, so the picture is encoded. The URL is relative to music,
    // where the file lies.
    ASSERT_TRUE(e.makeLink(dir.file(wxS("music/cover.bmp")), dir.file(wxS("music"))));
    EXPECT_EQ(wxS("cover.bmp"), e.url());
    EXPECT_EQ(ImageFormat::Bmp, ImageInfo::Sniff(ReadAll(dir.file(wxS("music/cover.bmp")))).format);
}

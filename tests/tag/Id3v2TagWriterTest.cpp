/*
 * Saves tags through StoreFile or Id3v2TagParser::store into files built in a TempDir, then
 * compares the bytes on disk with ExpectedTag: the 2.3 header, the packed frames and the zero
 * padding a tag of a given size must have. A new tag, or one that outgrows the old extent, gets
 * 1024 bytes of padding and reports wasReplaced. A tag that fits reuses the old extent instead.
 * Refused old tags, an oversized new tag and injected I/O failures must leave the file byte for
 * byte as it was, and FilesIn shows that no second file is left in the folder.
 */
#include <gtest/gtest.h>

#include "Id3v2TagTestUtil.h"
#include "LogCapture.h"

#include <filesystem>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

// Writing: where the tag goes, what it looks like, and that a failed or refused
// save leaves the file as it was.

namespace
{
// The bytes a tag of `tagSize` holding `raw`'s frames must have.
std::string ExpectedTag(Id3v2TagRawView& raw, uint32_t tagSize)
{
    // The header is always version 3 with no flags, whatever version the old tag had; the frames
    // follow in raw's order.
    Bytes out = TagHeader(3, 0, tagSize);
    for (auto& f : raw.frames())
    {
        const Bytes b = PackFrame(*f);
        out.insert(out.end(), b.begin(), b.end());
    }
    // Zero padding up to the 10 header bytes plus tagSize. A tagSize smaller than the frames would
    // cut them off instead.
    out.resize(10 + tagSize, 0);
    return Str(out);
}

Id3v2TagRawView& Frames(Id3v2TagRawView& raw, std::initializer_list<std::pair<MP3FieldCode, const wchar_t*>> values)
{
    // Clears the view first, so a reused view holds only the listed frames.
    raw.frames().clear();
    for (const auto& v : values)
        raw.frames().push_back(NewFrame(v.first, wxString(v.second)));
    return raw;
}

std::vector<std::string> FilesIn(const wxString& dir)
{
    std::vector<std::string> names;
    // Lists every entry in the folder, so a temporary or backup file left beside the target makes
    // the result differ from a lone "a.mp3".
    for (const auto& e : std::filesystem::directory_iterator(std::string(dir.utf8_str())))
        names.push_back(e.path().filename().string());
    return names;
}
} // namespace

TEST(Id3v2TagWriter, FileWithoutTagGetsTagAndPaddingInFront)
{
    TempDir dir;
    const wxString path = dir.file(wxS("a.mp3"));
    const std::string audio = Audio();
    WriteAll(path, audio);
    Id3v2TagRawView raw;
    Frames(raw, {{MP3FieldCode::Title, L"Title"}, {MP3FieldCode::Artist, L"Artist \u00e9"}});
    const uint64_t f = FramesSize(raw);
    Id3v2TagParser p;
    ASSERT_TRUE(StoreFile(path, raw, p));
    EXPECT_TRUE(p.isPresent());
    // A file with no tag at all reports wasReplaced, as a tag that outgrows its room does.
    EXPECT_TRUE(p.wasReplaced());
    // The size is 10 header bytes plus the frames plus 1024 bytes of padding. With f = 40 the tag
    // takes 1074 bytes and its header declares 1064.
    EXPECT_EQ(f + 1034, p.sizeOnDisk());
    EXPECT_TRUE(ExpectedTag(raw, static_cast<uint32_t>(f + 1024)) + audio == ReadAll(path));
}

TEST(Id3v2TagWriter, SmallerOrEqualTagKeepsTheOldExtent)
{
    TempDir dir;
    const wxString path = dir.file(wxS("a.mp3"));
    const std::string audio = Audio();
    Id3v2TagRawView raw;
    Frames(raw, {{MP3FieldCode::Title, L"T"}, {MP3FieldCode::Album, L"Album"}});
    const uint32_t f = static_cast<uint32_t>(FramesSize(raw));
    // A larger old tag (2.3 and 2.4), and one whose extent the frames fill exactly.
    for (uint32_t oldTagSize : {500u, f})
    {
        for (uint8_t major : {3, 4})
        {
            SCOPED_TRACE(std::to_string(oldTagSize) + " v" + std::to_string(major));
            // The old tag is written again before each pass, since each store changes the file.
            WriteAll(path, Str(Tag(major, TextFrame("TIT2", "Old"), oldTagSize)) + audio);
            const uint32_t oldSize = oldTagSize + 10;
            Id3v2TagParser p;
            ASSERT_TRUE(StoreFile(path, raw, p));
            EXPECT_FALSE(p.wasReplaced());
            EXPECT_EQ(oldSize, p.sizeOnDisk());
            // A 2.4 old tag comes back as 2.3 at the same extent, with the rest of the old body
            // zeroed. In the pass where oldTagSize is f, the frames fill the body exactly, so an
            // equal size is enough to stay in place.
            EXPECT_TRUE(ExpectedTag(raw, oldSize - 10) + audio == ReadAll(path));
        }
    }
}

TEST(Id3v2TagWriter, TagOneByteTooLargeMovesTheAudioByTheRule)
{
    TempDir dir;
    const wxString path = dir.file(wxS("a.mp3"));
    const std::string audio = Audio();
    Id3v2TagRawView raw;
    Frames(raw, {{MP3FieldCode::Title, L"Title"}, {MP3FieldCode::Comment, L"Comment"}});
    const uint32_t f = static_cast<uint32_t>(FramesSize(raw));
    // oldSize counts the 10 header bytes, so the old body is f - 1 bytes, one byte short of the
    // frames.
    const uint32_t oldSize = f + 9;   // one byte short
    WriteAll(path, Str(Tag(3, TextFrame("TIT2", "x"), oldSize - 10)) + audio);
    Id3v2TagParser p;
    ASSERT_TRUE(StoreFile(path, raw, p));
    const std::string after = ReadAll(path);
    // The file grows by the difference between the two extents. With f = 30, oldSize is 39 and the
    // new tag is 1064 bytes, so the file grows by 1025.
    EXPECT_EQ(oldSize + audio.size() + (f + 1034 - oldSize), after.size());
    EXPECT_TRUE(ExpectedTag(raw, f + 1024) + audio == after);
}

TEST(Id3v2TagWriter, FooterOfTheOldTagIsReplacedToo)
{
    TempDir dir;
    const wxString path = dir.file(wxS("a.mp3"));
    const std::string audio = Audio();
    const Bytes body = FrameBytes("TIT2", Hex("03 'Old'"), Id3v2r4);
    const Bytes head = Tag(4, body, 200, 0x10);
    // The footer is "3DI" followed by the header's version, flag and size bytes (offsets 3 to 9),
    // placed right after the 200-byte body. The 0x10 flag above goes with it.
    const std::string old = Str(head) + "3DI" + Str(head).substr(3, 7) + audio;
    for (bool grow : {false, true})
    {
        SCOPED_TRACE(grow);
        WriteAll(path, old);
        Id3v2TagRawView raw;
        Frames(raw, {{MP3FieldCode::Title, grow ? L"A title much longer than the old tag's two hundred bytes of room, "
                                L"which makes the writer build a new file: abcdefghijklmnopqrstuvwxyz "
                                L"abcdefghijklmnopqrstuvwxyz"
                              : L"New"}});
        Id3v2TagParser p;
        ASSERT_TRUE(StoreFile(path, raw, p));
        const std::string after = ReadAll(path);
        // In place, the new tag takes the 200 body bytes plus the 10 footer bytes, 210 in all, and
        // carries no footer. Grown, it is the frames plus 1024 bytes of padding.
        const uint32_t tagSize = grow ? static_cast<uint32_t>(FramesSize(raw)) + 1024 : 210;   // footer included
        EXPECT_EQ(grow, p.wasReplaced());
        EXPECT_TRUE(ExpectedTag(raw, tagSize) + audio == after);
        // No copy of the footer survives, neither inside the new padding nor in front of the
        // audio.
        EXPECT_EQ(std::string::npos, after.find("3DI"));
    }
}

TEST(Id3v2TagWriter, EmptiedTagBecomesOneBlankComment)
{
    TempDir dir;
    const wxString path = dir.file(wxS("a.mp3"));
    const std::string audio = Audio();
    WriteAll(path, Str(Tag(3, TextFrame("TIT2", "Gone"), 100)) + audio);
    Id3v2TagRawView raw;
    Id3v2TagParser p;
    // The view is empty but the file has a tag. The store fills the view with one frame of code 13
    // whose value is a single space, writes it at the old extent of 100, and isPresent reads
    // false.
    ASSERT_TRUE(StoreFile(path, raw, p));
    EXPECT_FALSE(p.isPresent());
    ASSERT_EQ(1u, raw.frames().size());
    EXPECT_EQ(13, int(raw.frames()[0]->code()));
    EXPECT_EQ(wxS(" "), raw.frames()[0]->getValue());
    EXPECT_TRUE(ExpectedTag(raw, 100) + audio == ReadAll(path));

    // No tag and no frames: the file is not touched.
    WriteAll(path, audio);
    struct stat before;
    ASSERT_EQ(0, ::stat(path.utf8_str(), &before));
    Id3v2TagRawView none;
    Id3v2TagParser q;
    EXPECT_TRUE(StoreFile(path, none, q));
    EXPECT_TRUE(none.frames().empty());
    // Nothing is written, so the parser reports no tag on disk.
    EXPECT_EQ(0u, q.sizeOnDisk());
    EXPECT_TRUE(audio == ReadAll(path));
}

TEST(Id3v2TagWriter, RefusedTagOnDiskIsNeverOverwritten)
{
    TempDir dir;
    const wxString path = dir.file(wxS("a.mp3"));
    const std::string audio = Audio(300);
    // Each case is a whole file whose leading tag the writer must refuse. The last case is too
    // short to hold a tag header at all.
    struct Case
    {
        const char* name;
        std::string file;
    } cases[] = {
        {"larger than 8 MiB", Str(Tag(3, TextFrame("TIT2", "Big"), 8388609)) + audio},
        {"version 5", Str(Tag(5, TextFrame("TIT2", "x"), 100)) + audio},
        {"size byte 0x80", Str(Hex("'ID3' 03 00 00 00 00 01 80")) + audio},
        {"2.3 extended header of 11", Str(Tag(3, Hex("00 00 00 0B"), 100, 0x40)) + audio},
        {"2.4 extended header of 5", Str(Tag(4, Hex("00 00 00 05 01 00"), 100, 0x40)) + audio},
        {"2.2 compressed", Str(Tag(2, Bytes(), 100, 0x40)) + audio},
        {"longer than the file", Str(TagHeader(3, 0, 5000)) + audio},
        {"shorter than 10 bytes", "ID3\x03"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteAll(path, c.file);
        Id3v2TagRawView raw;
        Frames(raw, {{MP3FieldCode::Title, L"New"}});
        LogCapture log;
        Id3v2TagParser p;
        // The store fails, and neither the new frames nor a temporary file reach the folder.
        EXPECT_FALSE(StoreFile(path, raw, p));
        EXPECT_TRUE(c.file == ReadAll(path));
        EXPECT_EQ(std::vector<std::string>{"a.mp3"}, FilesIn(dir.path()));
        // Only files that hold a full 10-byte header are checked for the "left unchanged" log
        // line. The 4-byte file is checked just for its bytes and the folder.
        if (c.file.size() >= 10)
        {
            EXPECT_TRUE(log.contains(wxS("left unchanged")));
        }
    }
}

TEST(Id3v2TagWriter, NewTagOverTheLimitIsNotWritten)
{
    TempDir dir;
    const wxString path = dir.file(wxS("a.mp3"));
    const std::string audio = Audio();
    WriteAll(path, audio);
    Id3v2TagRawView raw;
    auto apic = TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode::Art);
    std::string png = ReadAll(FixturePath(wxS("cover.png")));
    // Padding the image with zeros to 8 MiB makes this one frame larger than 8 MiB without needing
    // a large fixture.
    png.resize(8 * 1024 * 1024, '\0');
    static_cast<TagId3v2FrameAPIC&>(*apic).setCover(Cover::fromBytes(png, wxS("image/png")));
    raw.frames().push_back(std::move(apic));
    LogCapture log;
    Id3v2TagParser p;
    // The oversized tag is refused: the audio is untouched and only a.mp3 remains in the folder.
    EXPECT_FALSE(StoreFile(path, raw, p));
    EXPECT_TRUE(audio == ReadAll(path));
    EXPECT_EQ(std::vector<std::string>{"a.mp3"}, FilesIn(dir.path()));
}

// Every checked call of a save fails in turn; until the save succeeds the file
// must be exactly the original and no new file may be left behind.
TEST(Id3v2TagWriter, FailureAtAnyStepLeavesTheOriginal)
{
    // One title fits the old 150-byte body and is written in place. The other does not, so the
    // file is replaced.
    struct Case
    {
        const char* name;
        const wchar_t* title;
        bool replaces;
    } cases[] = {
        {"in place", L"Short", false},
        {"grown", L"A title that needs more room than the old tag has: ......................................"
                  L"..........................................................................................",
         true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir;
        const wxString path = dir.file(wxS("a.mp3"));
        // The old tag is 10 header bytes plus a 150-byte body, so the audio starts at offset 160,
        // which the final comparison uses.
        const std::string original = Str(Tag(3, TextFrame("TIT2", "Old"), 150)) + Audio(3 << 20);
        bool saved = false;
        // n is the checked call that is made to fail. It starts at 1 and rises until a store
        // succeeds.
        long n = 1;
        for (; n < 200 && !saved; ++n)
        {
            SCOPED_TRACE(n);
            // Each attempt starts from the original bytes and mode 0640, so the later stat proves
            // that a replacement keeps the mode.
            ASSERT_TRUE(WriteAll(path, original));
            ::chmod(path.utf8_str(), 0640);
            Id3v2TagRawView raw;
            Frames(raw, {{MP3FieldCode::Title, c.title}});
            fio::File file;
            ASSERT_TRUE(file.open(path, fio::File::ReadWrite));
            LogCapture log;
            Id3v2TagParser p;
            // Arms the fault for the nth checked call. calls() then counts the checked calls the
            // store made, and reset() disarms the fault before the checks below do their own I/O.
            fio::Faults::failAt(n);
            saved = p.store(file, raw);
            const long calls = fio::Faults::calls();
            fio::Faults::reset();
            if (saved)
            {
                EXPECT_EQ(c.replaces, p.wasReplaced());
                // Only the folder's sync after the rename may fail and still count
                // as saved: the new file is complete and in place by then.
                if (calls >= n)
                {
                    EXPECT_TRUE(c.replaces);
                    EXPECT_TRUE(log.contains(wxS("could not be synchronised")));
                }
                // The caller's file is the saved one.
                char head[10];
                // Reads through the handle opened before the store, so a replaced file must also
                // be the one this handle now sees.
                ASSERT_TRUE(file.readAt(0, head, 10));
                EXPECT_EQ(std::string(ReadAll(path).substr(0, 10)), std::string(head, 10));
                struct stat st;
                ASSERT_EQ(0, ::stat(path.utf8_str(), &st));
                EXPECT_EQ(0640u, st.st_mode & 07777);
                Id3v2TagRawView back;
                Id3v2TagParser q;
                ASSERT_TRUE(q.load(file, back));
                ASSERT_EQ(1u, back.frames().size());
                EXPECT_EQ(wxString(c.title), back.frames()[0]->getValue());
                // The audio that followed the old 160 bytes must follow the new tag unchanged.
                EXPECT_TRUE(original.substr(160) == ReadAll(path).substr(q.sizeOnDisk()));
                break;
            }
            // A failed store must have reached the armed call; otherwise it failed for some other
            // reason.
            ASSERT_GE(calls, n);   // the failure was injected
            EXPECT_TRUE(original == ReadAll(path));
            EXPECT_EQ(std::vector<std::string>{"a.mp3"}, FilesIn(dir.path()));
        }
        EXPECT_TRUE(saved);
        // break skips ++n, so n is the attempt that succeeded. More than 8 (or 4) means that many
        // injected failures came first.
        EXPECT_GT(n, c.replaces ? 8 : 4);   // several steps were tried
    }
}

TEST(Id3v2TagWriter, GrownTagThroughASymbolicLinkReplacesTheFileItNames)
{
    TempDir dir;
    const wxString real = dir.file(wxS("real.mp3"));
    const wxString link = dir.file(wxS("link.mp3"));
    const std::string audio = Audio();
    WriteAll(real, audio);
    // The target is relative, so it resolves inside the link's own folder.
    ASSERT_EQ(0, ::symlink("real.mp3", link.utf8_str()));
    Id3v2TagRawView raw;
    Frames(raw, {{MP3FieldCode::Title, L"Via link"}});
    Id3v2TagParser p;
    ASSERT_TRUE(StoreFile(link, raw, p));
    struct stat st;
    ASSERT_EQ(0, ::lstat(link.utf8_str(), &st));
    // lstat does not follow the link, so this shows the link is still a link after the grown tag
    // replaced the file.
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    const std::string after = ReadAll(real);
    EXPECT_EQ("ID3", after.substr(0, 3));
    // In the real file, the audio follows the new tag unchanged.
    EXPECT_TRUE(audio == after.substr(p.sizeOnDisk()));
}

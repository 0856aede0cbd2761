/*
 * Tests for the picture commands that write files. These are the batch and pane Save, the batch
 * and pane Link, Embed, and the wait for a slow decoder. Batch commands read the songs from
 * `m_grid.m_selected`, and pane commands read the pictures from `m_thumbs`. The scripted prompter
 * answers each folder or file dialog from its queues in order and records every question in
 * `asked`, which the tests then check. Each test builds its songs, pictures and linked files in
 * the fixture's temporary folder, runs one command and inspects the files written and the tags
 * afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sys/stat.h>
#include <wx/dir.h>

#include "CoverTestEnv.h"
#include "PictureBytes.h"
#include "TestDecoderScope.h"
#include "core/CommandCoverAdd.h"
#include "core/CommandCoverEmbed.h"
#include "core/CommandCoverSave.h"

namespace
{
// The names of the files in a folder, sorted.
std::vector<wxString> FilesIn(const wxString& folder)
{
    std::vector<wxString> names;
    wxDir dir(folder);
    wxString name;
    // `wxDIR_FILES` lists files only, so subfolders in the same folder never show up among the
    // names.
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = dir.GetNext(&name))
        names.push_back(name);
    // The sort makes the result independent of directory order. Capitals sort before lowercase, so
    // "Two-2.png" comes before "front (2).jpg".
    std::sort(names.begin(), names.end());
    return names;
}

struct stat StatOf(const wxString& path)
{
    // `EXPECT_EQ` rather than `ASSERT_EQ` lets a failed `stat` go on with the zeroed struct, so
    // later comparisons fail instead of reading garbage.
    struct stat st = {};
    EXPECT_EQ(0, ::stat(path.utf8_str(), &st));
    return st;
}

// Adds the pane's thumbnail selection, which the single-song commands take as the pictures to act
// on.
class CoverFiles : public CoverTestEnv
{
protected:
    VectorCoverThumbs m_thumbs;
};
} // namespace

TEST_F(CoverFiles, SaveWritesTheGoldenNamesWithTheTagsBytesAndNamesWhatItCouldNotCopy)
{
    fillSongs({wxS("Bad.mp3"), wxS("LinkA.mp3"), wxS("LinkB.mp3"), wxS("Odd.mp3"), wxS("Song.mp3"), wxS("Two.mp3")});
    // The enum names each song by its place in the list above, which is also its file number.
    enum { Bad, LinkA, LinkB, Odd, Song, Two };
    setAppMode(Id3v2Tag);
    // Different shades give different bytes, so each written file can be matched to its source,
    // and `frontA` and `frontB` tell the two "front.jpg" files apart.
    const std::string jpeg = Jpeg(1), png = Png(2), odd = "ODD-FORMAT-BYTES", frontA = Jpeg(3), frontB = Jpeg(4);
    v2(Song).addCover(Embedded(jpeg, wxS("image/jpeg")));
    v2(Two).addCover(Embedded(jpeg, wxS("image/jpeg")));
    v2(Two).addCover(Embedded(png, wxS("image/png")));
    v2(Odd).addCover(Embedded(odd, wxS("image/x-odd")));
    MakeDir(path(wxS("art")));
    MakeDir(path(wxS("other")));
    ASSERT_TRUE(WriteAll(path(wxS("art/front.jpg")), frontA));
    ASSERT_TRUE(WriteAll(path(wxS("other/front.jpg")), frontB));
    // Both links end in "front.jpg", so the second copy must take a new name in the output folder.
    v2(LinkA).addCover(Link(wxS("art/front.jpg")));
    v2(LinkB).addCover(Link(wxS("other/front.jpg")));

    // Links that must not be copied: a FIFO, a 3 MB file, a text file, "~/x.jpg".
    ASSERT_EQ(0, ::mkfifo(path(wxS("fifo.jpg")).utf8_str(), 0600));
    // A real JPEG at the start, padded past 3 MB, so only the size can disqualify it.
    ASSERT_TRUE(WriteAll(path(wxS("big.jpg")), frontA + std::string(3 * 1024 * 1024, 'x')));
    ASSERT_TRUE(WriteAll(path(wxS("text.jpg")), "just some text\n"));
    const wxString home = path(wxS("home"));
    MakeDir(home);
    ASSERT_TRUE(WriteAll(home + wxS("/x.jpg"), frontA));
    // With HOME pointing at a folder that holds x.jpg, "~/x.jpg" could be resolved, and it still
    // must be refused. `homeScope` restores HOME at the end of the test.
    EnvVar homeScope("HOME", home);
    for (const wxChar* url : {wxS("fifo.jpg"), wxS("big.jpg"), wxS("text.jpg"), wxS("~/x.jpg")})
        v2(Bad).addCover(Link(url));

    const wxString out = path(wxS("out"));
    MakeDir(out);
    // The answer to the "Choose directory" dialog.
    m_prompter.paths.push_back(out);
    m_grid.m_selected = {Bad, LinkA, LinkB, Odd, Song, Two};
    CommandCoverSaveBatch batch(*m_changer, m_grid);
    // The command reports false here though it wrote files; `wroteAny` is what tells that files
    // were written.
    EXPECT_FALSE(batch.execute());
    EXPECT_TRUE(batch.wroteAny());

    // A song with one picture gives its own name, and Two's pictures get "-1" and "-2", each with
    // its own format's extension. Linked pictures keep the linked file's name, and the second
    // "front.jpg" becomes "front (2).jpg". The refused links write nothing.
    EXPECT_EQ((std::vector<wxString>{wxS("Odd.jpeg"), wxS("Song.jpg"), wxS("Two-1.jpg"), wxS("Two-2.png"),
                                     wxS("front (2).jpg"), wxS("front.jpg")}),
              FilesIn(out));
    EXPECT_EQ(jpeg, ReadAll(out + wxS("/Song.jpg")));
    EXPECT_EQ(jpeg, ReadAll(out + wxS("/Two-1.jpg")));
    EXPECT_EQ(png, ReadAll(out + wxS("/Two-2.png")));
    EXPECT_EQ(odd, ReadAll(out + wxS("/Odd.jpeg")));
    EXPECT_EQ(frontA, ReadAll(out + wxS("/front.jpg")));
    EXPECT_EQ(frontB, ReadAll(out + wxS("/front (2).jpg")));

    // Exactly two questions: the folder, then one message that quotes every refused link.
    ASSERT_EQ(2u, m_prompter.asked.size());   // the folder, then one message
    EXPECT_EQ(wxS("Choose directory"), m_prompter.asked[0].text);
    const wxString message = m_prompter.asked[1].text;
    for (const wxChar* url : {wxS("fifo.jpg"), wxS("big.jpg"), wxS("text.jpg"), wxS("~/x.jpg")})
        EXPECT_TRUE(message.Contains(wxString(wxS("'")) + url + wxS("'"))) << url;

    // Saving again reuses the files that hold the same bytes.
    m_prompter.paths.push_back(out);
    m_prompter.asked.clear();
    CommandCoverSaveBatch again(*m_changer, m_grid);
    EXPECT_FALSE(again.execute());
    // The second run leaves the count at 6, so no "(2)" duplicates were made for identical bytes.
    EXPECT_EQ(6u, FilesIn(out).size());
}

// A picture without bytes is named in the message and leaves no file behind.
TEST_F(CoverFiles, SaveOfAnEmptyPictureLeavesNoFile)
{
    fillSongs({wxS("Empty.mp3")});
    setAppMode(Id3v2Tag);
    v2(0).addCover(Embedded("", wxS("image/x-odd")));
    // The picture is stored even though its bytes are empty, so the save really meets it.
    ASSERT_EQ(1, v2(0).coversCount());
    const wxString out = path(wxS("out"));
    MakeDir(out);
    m_prompter.paths.push_back(out);
    m_grid.m_selected = {0};
    CommandCoverSaveBatch batch(*m_changer, m_grid);
    EXPECT_FALSE(batch.execute());
    // The message is shown but `wroteAny` stays false.
    EXPECT_FALSE(batch.wroteAny());
    EXPECT_TRUE(FilesIn(out).empty());
}

TEST_F(CoverFiles, ThePanesSaveWritesTheFormatTheNameOrTheFilterAsksFor)
{
    fillSongs({wxS("Song.mp3")});
    setAppMode(Id3v2Tag);
    const std::string pics[] = {Jpeg(1), Png(2), Jpeg(3), Png(4)};
    const wxString mimes[] = {wxS("image/jpeg"), wxS("image/png"), wxS("image/jpeg"), wxS("image/png")};
    for (int i = 0; i < 4; ++i)
        v2(0).addCover(Embedded(pics[i], mimes[i]));
    const wxString out = path(wxS("x"));
    MakeDir(out);

    // Selection order 3, 1 is given on purpose. The files come out as "pic-2.png" and "pic-4.png",
    // each suffix being the picture's index plus one.
    m_thumbs.selected = {3, 1};
    // The fields are the chosen path and whether the user agreed to replace an existing file; a
    // third field, used below, is the dialog's filter.
    m_prompter.pictureSaveFiles.push_back(Prompter::PictureSaveFile{out + wxS("/pic.png"), false});
    CommandCoverSave two(*m_changer, 0, file(0), m_thumbs);
    ASSERT_TRUE(two.execute());
    EXPECT_EQ((std::vector<wxString>{wxS("pic-2.png"), wxS("pic-4.png")}), FilesIn(out));
    // Picture 3 is already a PNG and is written byte for byte.
    EXPECT_EQ(pics[3], ReadAll(out + wxS("/pic-4.png")));

    // The format the name or else the filter asks for, converted where it is another;
    // without either, the picture's own.
    m_thumbs.selected = {2};
    // For example, "two.PNG" with a JPEG filter is written as PNG because the typed extension wins
    // over the filter. "three" with a PNG filter gets ".png" appended and is converted. "five"
    // with neither keeps the picture's own JPEG format and gets ".jpg". "six.jpeg" with a PNG
    // filter stays JPEG.
    const struct
    {
        const wxChar* typed;
        ImageFormat filter;
        const wxChar* written;
        ImageFormat format;
    } formats[] = {
        {wxS("one.png"), ImageFormat::Unknown, wxS("one.png"), ImageFormat::Png},
        {wxS("two.PNG"), ImageFormat::Jpeg, wxS("two.PNG"), ImageFormat::Png},
        {wxS("three"), ImageFormat::Png, wxS("three.png"), ImageFormat::Png},
        {wxS("four.bmp"), ImageFormat::Unknown, wxS("four.bmp"), ImageFormat::Bmp},
        {wxS("five"), ImageFormat::Unknown, wxS("five.jpg"), ImageFormat::Jpeg},
        {wxS("six.jpeg"), ImageFormat::Png, wxS("six.jpeg"), ImageFormat::Jpeg},
    };
    for (const auto& f : formats)
    {
        SCOPED_TRACE(wxString(f.typed).utf8_string());
        m_prompter.pictureSaveFiles.push_back(Prompter::PictureSaveFile{out + wxS("/") + f.typed, false, f.filter});
        CommandCoverSave one(*m_changer, 0, file(0), m_thumbs);
        ASSERT_TRUE(one.execute());
        const std::string bytes = ReadAll(out + wxS("/") + f.written);
        EXPECT_EQ(f.format, ImageInfo::Sniff(bytes).format);
        // Only a JPEG is written unconverted, so only then must the bytes equal the source
        // exactly.
        if (f.format == ImageFormat::Jpeg)
            EXPECT_EQ(pics[2], bytes);
    }

    // The file the user agreed to replace is replaced; any other is left alone.
    ASSERT_TRUE(WriteAll(out + wxS("/one.jpg"), "old"));
    // `true`: the user agreed to replace "one.jpg", so its "old" content must be overwritten.
    m_prompter.pictureSaveFiles.push_back(Prompter::PictureSaveFile{out + wxS("/one.jpg"), true});
    CommandCoverSave agreed(*m_changer, 0, file(0), m_thumbs);
    ASSERT_TRUE(agreed.execute());
    EXPECT_EQ(pics[2], ReadAll(out + wxS("/one.jpg")));
    ASSERT_TRUE(WriteAll(out + wxS("/one.jpg"), "old"));
    // `false`: the existing file is kept and the picture goes to "one (2).jpg".
    m_prompter.pictureSaveFiles.push_back(Prompter::PictureSaveFile{out + wxS("/one.jpg"), false});
    CommandCoverSave other(*m_changer, 0, file(0), m_thumbs);
    ASSERT_TRUE(other.execute());
    EXPECT_EQ("old", ReadAll(out + wxS("/one.jpg")));
    EXPECT_EQ(pics[2], ReadAll(out + wxS("/one (2).jpg")));

    // Bytes that are no picture do not become a PNG: nothing is written, and it is said.
    v2(0).addCover(Embedded("<html>Not found</html>", wxS("image/jpeg")));
    m_thumbs.selected = {4};
    m_prompter.pictureSaveFiles.push_back(Prompter::PictureSaveFile{out + wxS("/text.png"), false});
    CommandCoverSave text(*m_changer, 0, file(0), m_thumbs);
    EXPECT_FALSE(text.execute());
    EXPECT_FALSE(wxFileExists(out + wxS("/text.png")));
    ASSERT_FALSE(m_prompter.asked.empty());
    // The last question asked must carry the PNG failure message, and no "text.png" may exist.
    EXPECT_NE(wxNOT_FOUND, m_prompter.asked.back().text.Find(wxS("Can not write the picture as PNG.")));

    // Nothing written: false.
    m_thumbs.selected.clear();
    // An empty selection saves nothing, so `execute` returns false.
    CommandCoverSave none(*m_changer, 0, file(0), m_thumbs);
    EXPECT_FALSE(none.execute());
}

// The pane's save and link offer the song's name with the extension of the first
// selected picture, not one the file dialog's filter would add.
TEST_F(CoverFiles, ThePaneOffersTheSongsNameWithThePicturesExtension)
{
    fillSongs({wxS("Song.mp3")});
    setAppMode(Id3v2Tag);
    v2(0).addCover(Embedded(Png(1), wxS("image/png")));
    v2(0).addCover(Embedded(Jpeg(2), wxS("image/jpeg")));
    v2(0).addCover(Embedded("ODD-FORMAT-BYTES", wxS("image/x-odd")));
    v2(0).addCover(Link(wxS("art/front.gif")));
    // The pane shows file 0 with four thumbnails, the fourth a link to a GIF.
    m_thumbs.fnum = 0;
    m_thumbs.items = 4;
    const struct
    {
        std::vector<int> selected;
        const wxChar* saveName;
        const wxChar* linkName; // null: the link command asks nothing
    } cases[] = {
        {{0}, wxS("Song.png"), wxS("Song.png")},
        {{1, 0}, wxS("Song.png"), wxS("Song.png")},
        {{1}, wxS("Song.jpg"), wxS("Song.jpg")},
        {{2}, wxS("Song.jpeg"), wxS("Song.jpeg")},
        {{3}, wxS("Song.gif"), nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(wxString(c.saveName).utf8_string());
        m_thumbs.selected = c.selected;
        m_prompter.asked.clear();
        // Cancelled: nothing is written.
        EXPECT_FALSE(CommandCoverSave(*m_changer, 0, file(0), m_thumbs).execute());
        EXPECT_FALSE(CommandCoverLink(*m_changer, 0, file(0), &m_thumbs).execute());
        std::vector<wxString> names;
        for (const ScriptedPrompter::Asked& a : m_prompter.asked)
        {
            EXPECT_EQ(ScriptedPrompter::Asked::PictureSave, a.kind);
            // Each dialog opens in the song's folder (caption) and suggests the name (text).
            EXPECT_EQ(m_dir.path(), a.caption);
            names.push_back(a.text);
        }
        std::vector<wxString> expected{c.saveName};
        if (c.linkName)
            expected.push_back(c.linkName);
        EXPECT_EQ(expected, names);
    }
    // The folder still holds only the song, so the cancelled dialogs wrote nothing.
    EXPECT_EQ((std::vector<wxString>{wxS("Song.mp3")}), FilesIn(m_dir.path()));
}

TEST_F(CoverFiles, BatchLinkWritesPicturesNamedAfterTheSong)
{
    fillSongs({wxS("One.mp3"), wxS("Song.mp3")});
    setAppMode(Id3v2Tag);
    const std::string jpeg = Jpeg(1), png = Png(2);
    v2(0).addCover(Embedded(jpeg, wxS("image/jpeg")));
    v2(1).addCover(Embedded(jpeg, wxS("image/jpeg")));
    v2(1).addCover(Link(wxS("elsewhere.jpg")));
    v2(1).addCover(Embedded(png, wxS("image/png")));
    m_grid.m_selected = {0, 1};
    // `run` puts the command in the history only when it changed something, which the undo calls
    // below rely on.
    ASSERT_TRUE(run(std::make_unique<CommandCoverLinkBatch>(*m_changer, m_grid)));
    EXPECT_EQ(wxS("One.jpg"), v2(0).getCover(0).url());
    // Song's pictures take their index plus one as a suffix ("-1", "-3"). The existing link at
    // index 1 is left as it was, and One's single picture has no suffix.
    EXPECT_EQ(wxS("Song-1.jpg"), v2(1).getCover(0).url());
    EXPECT_EQ(wxS("elsewhere.jpg"), v2(1).getCover(1).url());
    EXPECT_EQ(wxS("Song-3.png"), v2(1).getCover(2).url());
    EXPECT_EQ(jpeg, ReadAll(path(wxS("One.jpg"))));
    EXPECT_EQ(png, ReadAll(path(wxS("Song-3.png"))));

    // Undo, redo, undo leave one set of written files, and the pictures as they were.
    UndoHistory::Instance().undo();
    UndoHistory::Instance().redo();
    UndoHistory::Instance().undo();
    // After undo, redo, undo, the written picture files remain exactly once, and redo made no
    // duplicates.
    EXPECT_EQ((std::vector<wxString>{wxS("One.jpg"), wxS("One.mp3"), wxS("Song-1.jpg"), wxS("Song-3.png"),
                                     wxS("Song.mp3")}),
              FilesIn(m_dir.path()));
    EXPECT_EQ(png, v2(1).getCover(2).bytes());
    EXPECT_FALSE(v2(1).getCover(0).isLink());
    // Undo restores the embedded bytes and leaves the song unmodified.
    EXPECT_FALSE(file(1)->isModified());
}

TEST_F(CoverFiles, PaneLinkWritesTheTypedNameWithTheFormatsExtensionRelativeToTheSong)
{
    MakeDir(path(wxS("Music")));
    MakeDir(path(wxS("Art")));
    // The song sits in Music and the picture goes to the sibling Art folder, so the link must
    // climb one level.
    ASSERT_TRUE(WriteAll(path(wxS("Music/Song.mp3")), mp3maker::TaggedFile(1)));
    ASSERT_TRUE(m_fc->fill(path(wxS("Music")), false));
    setAppMode(Id3v2Tag);
    const std::string jpeg = Jpeg(1);
    v2(0).addCover(Embedded(jpeg, wxS("image/jpeg")));
    m_thumbs.fnum = 0;
    m_thumbs.items = 1;
    m_thumbs.selected = {0};
    m_prompter.pictureSaveFiles.push_back(Prompter::PictureSaveFile{path(wxS("Art/front.bmp")), false});
    CommandCoverLink link(*m_changer, 0, file(0), &m_thumbs);
    ASSERT_TRUE(link.execute());
    // The typed ".bmp" is replaced by the JPEG's own extension, the bytes are written unconverted,
    // and the URL is relative to the song's folder.
    EXPECT_EQ(wxS("../Art/front.jpg"), v2(0).getCover(0).url());
    EXPECT_EQ(jpeg, ReadAll(path(wxS("Art/front.jpg"))));
    // The pane is asked to reselect the picture that became a link.
    EXPECT_EQ(std::vector<int>{0}, m_thumbs.reselected);
}

TEST_F(CoverFiles, EmbedLeavesId3v1LinksAndTheLinkedFileAloneThroughUndoAndRedo)
{
    fillSongs({wxS("Song.mp3")});
    // In the common view the batch embed reaches both tags, yet only the ID3v2 link may be
    // embedded.
    setAppMode(CommonTag);
    const wxString image = path(wxS("cover.jpg"));
    const std::string jpeg = Jpeg(7);
    ASSERT_TRUE(WriteAll(image, jpeg));
    v2(0).addCover(Link(wxS("cover.jpg")));
    v1(0).addCover(Link(wxS("cover.jpg")));
    // The modification time and inode are taken here and compared at the end. Equal values show
    // the linked file was neither rewritten nor replaced through embed, undo and redo.
    const struct stat before = StatOf(image);

    m_grid.m_selected = {0};
    ASSERT_TRUE(run(std::make_unique<CommandCoverEmbedBatch>(*m_changer, m_grid)));
    EXPECT_FALSE(v2(0).getCover(0).isLink());
    EXPECT_EQ(jpeg, v2(0).getCover(0).bytes());
    EXPECT_TRUE(v1(0).getCover(0).isLink());

    UndoHistory::Instance().undo();
    EXPECT_TRUE(v2(0).getCover(0).isLink());
    EXPECT_EQ(wxS("cover.jpg"), v2(0).getCover(0).url());
    EXPECT_FALSE(file(0)->isModified());
    UndoHistory::Instance().redo();
    EXPECT_FALSE(v2(0).getCover(0).isLink());
    UndoHistory::Instance().undo();

    const struct stat after = StatOf(image);
    EXPECT_EQ(jpeg, ReadAll(image));
    EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
    EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
    EXPECT_EQ(before.st_ino, after.st_ino);

    // A selection of embedded pictures only: nothing to embed, nothing recorded.
    UndoHistory::Instance().redo();
    m_thumbs.fnum = 0;
    m_thumbs.items = 2;
    m_thumbs.selected = {0};
    const size_t count = UndoHistory::Instance().count();
    EXPECT_FALSE(run(std::make_unique<CommandCoverEmbed>(*m_changer, 0, file(0), &m_thumbs)));
    // A command that changes nothing must not enter the history.
    EXPECT_EQ(count, UndoHistory::Instance().count());
}

// A picture file read, or a picture converted, that takes the decoder long: the window
// waits a second, then the progress window says what it waits for, with Stop, which
// abandons the picture: nothing is added or written, and no failure is made up.
TEST_F(CoverFiles, WaitsForTheDecoderShowTheProgressWindowAfterASecondAndStop)
{
    // Limits of 600 seconds keep the decoder's own limits from ending the wait, so only Stop can
    // end it.
    TestDecoderScope decoders([](DecoderLimits& limits) {
        limits.cpuSeconds = 600;
        limits.deadline = std::chrono::seconds(600);
    });
    fillSongs({wxS("Song.mp3")});
    setAppMode(Id3v2Tag);
    // The same bytes serve as the file read by Add and as the embedded picture that Save converts.
    const std::string sleeping = PngHeader(800, 600) + "LVTEST:sleep";
    const wxString slow = path(wxS("slow.png"));
    ASSERT_TRUE(WriteAll(slow, sleeping));
    int rounds = 0;
    // This runs on each event round while waiting. Stop is requested on the third round after the
    // progress window has appeared.
    m_progress.onEvents = [&] {
        if (m_progress.isProgressShown() && ++rounds == 3)
            m_progress.requestStop();
    };

    const auto started = std::chrono::steady_clock::now();
    CommandCoverAdd add(*m_changer, 0, file(0), {slow, slow}, wxString(), 3, false);
    EXPECT_FALSE(add.execute());
    // The wait lasts at least the quiet period before anything shows, `DecoderWait::kQuietMs`.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(DecoderWait::kQuietMs));
    EXPECT_EQ(HeadlessProgress::Stage::Waiting, m_progress.stage());
    EXPECT_EQ(wxS("Add pictures"), m_progress.title());
    EXPECT_EQ(wxS("Reading the picture files"), m_progress.waiting());
    // After Stop, the window is gone and the stop flag is cleared, while the title and the waiting
    // text stay readable for the checks.
    EXPECT_FALSE(m_progress.isProgressShown());
    EXPECT_FALSE(m_progress.isStopped());
    EXPECT_EQ(0, v2(0).coversCount());
    // A stopped read is not reported as a failure: no picture is added and no message is shown.
    EXPECT_TRUE(m_prompter.asked.empty());

    rounds = 0;
    v2(0).addCover(Embedded(sleeping, wxS("image/png")));
    m_thumbs.selected = {0};
    // PNG bytes saved as ".bmp" must be converted, which sends the picture through the slow
    // decoder.
    m_prompter.pictureSaveFiles.push_back(Prompter::PictureSaveFile{path(wxS("cover.bmp")), false});
    CommandCoverSave save(*m_changer, 0, file(0), m_thumbs);
    EXPECT_FALSE(save.execute());
    EXPECT_EQ(wxS("Save pictures"), m_progress.title());
    EXPECT_EQ(wxS("Converting the pictures"), m_progress.waiting());
    EXPECT_FALSE(m_progress.isProgressShown());
    EXPECT_FALSE(wxFileExists(path(wxS("cover.bmp"))));
}

/*
 * Tests the commands that add, remove and edit the cover pictures of one file, and the batch that
 * applies found covers to several files, on the CoverTestEnv fixture. CoverAdd starts from two
 * songs, and CoverRemove also gives file 0 two ID3v2 pictures and one ID3v1 link in CommonTag
 * mode. Each test runs execute(), then undo() and often redo(), and checks the picture order,
 * descriptions, bytes and the file's modified flag in each tag. m_thumbs describes the thumbnail
 * pane the commands read their selection from and write their reselection to.
 */
#include <gtest/gtest.h>

#include "CoverTestEnv.h"
#include "LogCapture.h"
#include "core/CommandCoverAdd.h"
#include "core/CommandCoverRemove.h"
#include "fio/FileIO.h"

namespace
{
// Two songs with no pictures; each test adds what it needs.
class CoverAdd : public CoverTestEnv
{
protected:
    void SetUp() override { fillSongs({wxS("a.mp3"), wxS("b.mp3")}); }
};

// In CommonTag mode the thumbnails list the ID3v2 pictures first, then the ID3v1 one, so index 2
// in a selection is the ID3v1 link (see the edit test further below).
class CoverRemove : public CoverTestEnv
{
protected:
    // File 0 in CommonTag mode: ID3v2 pictures "v2a", "v2b", then the ID3v1 link "v1".
    void SetUp() override
    {
        fillSongs({wxS("a.mp3"), wxS("b.mp3")});
        setAppMode(CommonTag);
        v2(0).addCover(Embedded(Jpeg(1), wxS("image/jpeg"), wxS("v2a")));
        v2(0).addCover(Embedded(Png(2), wxS("image/png"), wxS("v2b")));
        Cover link = Link(wxS("x.jpg"));
        link.setDescription(wxS("v1"));
        v1(0).addCover(link);
        // The pane shows file 0 with all three pictures, matching the setup above.
        m_thumbs.fnum = 0;
        m_thumbs.items = 3;
    }
    // Undo must put each picture back into its own tag and at its old position, and must clear the
    // modified flag that the command set.
    void expectRestored()
    {
        EXPECT_EQ((std::vector<wxString>{wxS("v2a"), wxS("v2b")}), descriptions(0, Id3v2Tag));
        EXPECT_EQ((std::vector<wxString>{wxS("v1")}), descriptions(0, Id3v1Tag));
        EXPECT_FALSE(file(0)->isModified());
    }
    VectorCoverThumbs m_thumbs;
};
} // namespace

// big.jpg is one byte over Cover::MaxFileSize, so it is refused with a single logged message while
// a.jpg and b.png are still added in order as pictures 2 and 3. Undo removes only those two and
// leaves old1 and old2.
TEST_F(CoverAdd, ARefusedFileIsSkippedWithOneMessageAndUndoRemovesOnlyTheAddedPictures)
{
    v2(0).addCover(Embedded(Jpeg(1), wxS("image/jpeg"), wxS("old1")));
    v2(0).addCover(Embedded(Jpeg(2), wxS("image/jpeg"), wxS("old2")));
    const wxString a = path(wxS("a.jpg")), big = path(wxS("big.jpg")), b = path(wxS("b.png"));
    ASSERT_TRUE(WriteAll(a, Jpeg(3)));
    ASSERT_TRUE(WriteAll(big, std::string(Cover::MaxFileSize + 1, 'x')));
    ASSERT_TRUE(WriteAll(b, Png(4)));
    LogCapture log;
    CommandCoverAdd add(*m_changer, 0, file(0), {a, big, b}, wxS("new"), 3, false);
    ASSERT_TRUE(add.execute());
    EXPECT_EQ(1u, log.messages().size());
    EXPECT_EQ((std::vector<wxString>{wxS("old1"), wxS("old2"), wxS("new"), wxS("new")}), descriptions(0, Id3v2Tag));
    // b.png is at index 3, not 4, which shows the refused file took no slot.
    EXPECT_EQ(ReadAll(b), v2(0).getCover(3).bytes());
    add.undo();
    EXPECT_EQ((std::vector<wxString>{wxS("old1"), wxS("old2")}), descriptions(0, Id3v2Tag));
    EXPECT_FALSE(file(0)->isModified());
    add.redo();
    EXPECT_EQ(4, v2(0).coversCount());
}

TEST_F(CoverAdd, OneFileTwiceGivesTwoPicturesInTheId3v2TagAndUndoEmptiesTheList)
{
    setAppMode(CommonTag);
    const wxString a = path(wxS("a.jpg"));
    ASSERT_TRUE(WriteAll(a, Jpeg()));
    // The scripted prompt answers with the same path twice, description "d" and type 25.
    m_prompter.pictureFiles.push_back(Prompter::PictureFiles{{a, a}, wxS("d"), 25, false});
    CommandCoverAdd add(*m_changer, 1, file(1));
    ASSERT_TRUE(add.execute());
    EXPECT_EQ(2, v2(1).coversCount());
    EXPECT_EQ(0, v1(1).coversCount());
    EXPECT_EQ(0, v2(1).getCover(0).pictureType());   // 25 is no picture type
    // The two pictures taken from one path are still separate pictures, not one shared picture.
    EXPECT_FALSE(v2(1).getCover(0).isSame(v2(1).getCover(1)));
    add.undo();
    // After undo the CommonTag view of file 1 is empty again, in either tag.
    EXPECT_EQ(0, file(1)->chooseTag(CommonTag)->coversCount());

    // Cancelled: nothing.
    CommandCoverAdd cancelled(*m_changer, 1, file(1));
    // The prompt queue is now empty, so the dialog counts as cancelled and execute() reports no
    // change.
    EXPECT_FALSE(cancelled.execute());
}

// In ID3v1 mode found covers are written as image files beside the album and linked. The names are
// built from the album folder's name and a running number. "Album-1.jpg" already exists with
// different bytes, so the first picture becomes "Album-1 (2).jpg" and the PNG becomes
// "Album-2.png".
TEST_F(CoverAdd, FoundCoversInId3v1ModeAreWrittenBesideTheAlbumOnceAndLinked)
{
    // A folder "Album" with a file at the top and one in a subfolder.
    const wxString album = path(wxS("Album"));
    MakeDir(album);
    MakeDir(album + wxS("/CD2"));
    ASSERT_TRUE(WriteAll(album + wxS("/1.mp3"), mp3maker::TaggedFile(1)));
    ASSERT_TRUE(WriteAll(album + wxS("/CD2/2.mp3"), mp3maker::TaggedFile(2)));
    const std::string different = Jpeg(99);
    ASSERT_TRUE(WriteAll(album + wxS("/Album-1.jpg"), different));
    ASSERT_TRUE(m_fc->fill(album, true));
    ASSERT_EQ(2, m_fc->count());
    setAppMode(Id3v1Tag);

    const std::vector<Cover> found = {Cover::fromBytes(Jpeg(5), wxS("image/jpeg")),
                                      Cover::fromBytes(Png(6), wxS("image/png"))};
    // Applied again, the pictures are the files already linked: nothing is added.
    for (int apply = 0; apply < 2; ++apply)
    {
        SCOPED_TRACE(apply);
        // Only the first apply changes anything; the second finds the same files already linked
        // and returns false.
        EXPECT_EQ(apply == 0,
                  run(std::make_unique<CommandCoverAddOnlineBatch>(*m_changer, std::vector<int>{0, 1}, found)));
        // The test does not rely on the walk order, so it finds the top-level file by its relative
        // path.
        const int fnumTop = file(0)->relativePath() == wxS("1.mp3") ? 0 : 1;
        const int fnumSub = 1 - fnumTop;
        const int n = v1(fnumTop).coversCount();
        ASSERT_EQ(2, n);
        ASSERT_EQ(2, v1(fnumSub).coversCount());
        EXPECT_EQ(wxS("Album-1 (2).jpg"), v1(fnumTop).getCover(n - 2).url());
        EXPECT_EQ(wxS("Album-2.png"), v1(fnumTop).getCover(n - 1).url());
        // The file in CD2 links the same image file through a path relative to its own folder.
        EXPECT_EQ(wxS("../Album-1 (2).jpg"), v1(fnumSub).getCover(n - 2).url());
        // The existing image with other bytes is never overwritten.
        EXPECT_EQ(different, ReadAll(album + wxS("/Album-1.jpg")));
        EXPECT_EQ(found[0].bytes(), ReadAll(album + wxS("/Album-1 (2).jpg")));
        EXPECT_EQ(found[1].bytes(), ReadAll(album + wxS("/Album-2.png")));
    }
    // The second apply wrote no further copies.
    EXPECT_FALSE(wxFileExists(album + wxS("/Album-1 (3).jpg")));
    EXPECT_FALSE(wxFileExists(album + wxS("/Album-2 (2).png")));
    // The root folder has no name to use, so the base name falls back to "cover"; otherwise it is
    // the last component of the path.
    EXPECT_EQ(wxS("cover"), CommandCoverAddOnlineBatch::LinkBaseName(wxS("/")));
    EXPECT_EQ(wxS("Album"), CommandCoverAddOnlineBatch::LinkBaseName(wxS("/music/Album")));
}

// The same release applied three times: each file holds its pictures once. A picture
// the file held before, by bytes, is not added again whatever its type and
// description; undo takes away exactly what each Apply added.
TEST_F(CoverAdd, FoundCoversTheFileHoldsAreNotAddedAgain)
{
    // found holds the JPEG twice, once with type 3, plus the PNG that file 1 already holds as
    // "mine" with type 4 and its own description. File 0 gets the JPEG once and the PNG, while
    // file 1 gets only the JPEG. The later two runs add nothing and return false, so only the
    // first run is in the history.
    setAppMode(Id3v2Tag);
    Cover mine = Embedded(Png(6), wxS("image/png"), wxS("mine"));
    mine.setPictureType(4);
    v2(1).addCover(mine);
    Cover front = Cover::fromBytes(Jpeg(5), wxS("image/jpeg"));
    front.setPictureType(3);
    const std::vector<Cover> found = {front, Cover::fromBytes(Png(6), wxS("image/png")),
                                      Cover::fromBytes(Jpeg(5), wxS("image/jpeg"))};
    EXPECT_TRUE(run(std::make_unique<CommandCoverAddOnlineBatch>(*m_changer, std::vector<int>{0, 1}, found)));
    EXPECT_FALSE(run(std::make_unique<CommandCoverAddOnlineBatch>(*m_changer, std::vector<int>{0, 1}, found)));
    EXPECT_FALSE(run(std::make_unique<CommandCoverAddOnlineBatch>(*m_changer, std::vector<int>{0, 1}, found)));
    ASSERT_EQ(2, v2(0).coversCount());
    EXPECT_EQ(Jpeg(5), v2(0).getCover(0).bytes());
    EXPECT_EQ(3, v2(0).getCover(0).pictureType());
    EXPECT_EQ(Png(6), v2(0).getCover(1).bytes());
    // The picture added to file 1 keeps an empty description, and "mine" stays first.
    EXPECT_EQ((std::vector<wxString>{wxS("mine"), wxS("")}), descriptions(1, Id3v2Tag));
    EXPECT_EQ(Jpeg(5), v2(1).getCover(1).bytes());

    // This undoes the first run, the only one recorded, and leaves file 1 with exactly its own
    // picture.
    UndoHistory::Instance().undo();
    EXPECT_EQ(0, v2(0).coversCount());
    EXPECT_EQ((std::vector<wxString>{wxS("mine")}), descriptions(1, Id3v2Tag));
    EXPECT_TRUE(v2(1).getCover(0).isSame(mine));
    UndoHistory::Instance().redo();
    EXPECT_EQ(2, v2(0).coversCount());
    EXPECT_EQ(2, v2(1).coversCount());
    UndoHistory::Instance().undo();
    EXPECT_EQ(0, v2(0).coversCount());
    EXPECT_EQ(1, v2(1).coversCount());
}

TEST_F(CoverAdd, AFoundCoverThatCannotBeWrittenInId3v1ModeIsNotAddedAndTheReasonIsShown)
{
    setAppMode(Id3v1Tag);
    const std::vector<Cover> found = {Cover::fromBytes(Jpeg(5), wxS("image/jpeg"))};
    CommandCoverAddOnlineBatch batch(*m_changer, {0, 1}, found);
    // With fio::Faults set to fail, the image file can not be written, so no link is added and the
    // reason is shown once through the prompter. The faults are reset before the checks so later
    // file I/O is unaffected.
    fio::Faults::failAt(1);
    const bool changed = batch.execute();
    fio::Faults::reset();
    EXPECT_FALSE(changed);
    EXPECT_EQ(0, v1(0).coversCount());
    ASSERT_EQ(1u, m_prompter.asked.size());
    EXPECT_TRUE(m_prompter.asked[0].text.Contains(wxS("Can not write the file"))) << m_prompter.asked[0].text;
}

TEST_F(CoverAdd, FoundCoversInOtherModesAreEmbeddedAsEachFilesOwnCopy)
{
    // Outside ID3v1 mode each file embeds its own copy of the found picture: the bytes are equal,
    // but the two pictures are not the same picture and neither is a link.
    setAppMode(Id3v2Tag);
    const std::vector<Cover> found = {Cover::fromBytes(Jpeg(5), wxS("image/jpeg"))};
    CommandCoverAddOnlineBatch batch(*m_changer, {0, 1}, found);
    ASSERT_TRUE(batch.execute());
    const Cover c0 = v2(0).getCover(0), c1 = v2(1).getCover(0);
    EXPECT_FALSE(c0.isLink());
    EXPECT_FALSE(c0.isSame(c1));
    EXPECT_EQ(found[0].bytes(), c1.bytes());
    batch.undo();
    EXPECT_EQ(0, v2(0).coversCount());
}

TEST_F(CoverRemove, RemoveAllAndRemoveSelectedPutEachPictureBackIntoItsOwnTagAndPlace)
{
    // RemoveAll takes the pictures out of both tags, since CommonTag shows the two together.
    CommandCoverRemoveAll all(*m_changer, 0, file(0));
    ASSERT_TRUE(all.execute());
    EXPECT_EQ(0, file(0)->chooseTag(CommonTag)->coversCount());
    all.undo();
    expectRestored();

    // Selection {2, 1} holds the ID3v1 link and v2b, which leaves only v2a.
    m_thumbs.selected = {2, 1};
    CommandCoverRemoveSelected selected(*m_changer, 0, file(0), m_thumbs);
    ASSERT_TRUE(selected.execute());
    EXPECT_EQ((std::vector<wxString>{wxS("v2a")}), descriptions(0, CommonTag));
    selected.undo();
    expectRestored();
    selected.redo();
    EXPECT_EQ(1, file(0)->chooseTag(CommonTag)->coversCount());
}

TEST_F(CoverRemove, ThumbnailsPickedThreeThenZeroRemoveBothAndEditPictureThree)
{
    // With four ID3v2 pictures and selection {3, 0}, the edit works on the first selected entry,
    // picture 3 ("v2d"), not on the lowest index. The type 21 given back is stored as 0.
    setAppMode(Id3v2Tag);
    v2(0).addCover(Embedded(Jpeg(3), wxS("image/jpeg"), wxS("v2c")));
    v2(0).addCover(Embedded(Jpeg(4), wxS("image/jpeg"), wxS("v2d")));
    m_thumbs.items = 4;
    m_thumbs.selected = {3, 0};
    m_prompter.pictureProperties.push_back(Prompter::PictureProperties{wxS("edited"), 21});
    CommandCoverEditProperties edit(*m_changer, 0, file(0), m_thumbs);
    ASSERT_TRUE(edit.execute());
    ASSERT_EQ(1u, m_prompter.asked.size());
    EXPECT_EQ(wxS("v2d"), m_prompter.asked[0].text);
    EXPECT_TRUE(m_prompter.asked[0].typeEditable);
    EXPECT_EQ(wxS("edited"), v2(0).getCover(3).description());
    EXPECT_EQ(0, v2(0).getCover(3).pictureType());
    // reselected records what the edit asked the pane to select, while selected stays {3, 0}, so
    // the removal below takes both pictures 3 and 0.
    EXPECT_EQ(std::vector<int>{3}, m_thumbs.reselected);

    CommandCoverRemoveSelected remove(*m_changer, 0, file(0), m_thumbs);
    ASSERT_TRUE(remove.execute());
    EXPECT_EQ((std::vector<wxString>{wxS("v2b"), wxS("v2c")}), descriptions(0, Id3v2Tag));
}

TEST_F(CoverRemove, AnId3v1PictureIsEditedByItsDescriptionOnly)
{
    // Index 2 is the ID3v1 link. Its type can not be edited, so the type 4 given back is ignored
    // and only the description changes.
    m_thumbs.selected = {2};
    m_prompter.pictureProperties.push_back(Prompter::PictureProperties{wxS("new"), 4});
    CommandCoverEditProperties edit(*m_changer, 0, file(0), m_thumbs);
    ASSERT_TRUE(edit.execute());
    EXPECT_FALSE(m_prompter.asked.at(0).typeEditable);
    EXPECT_EQ(wxS("new"), v1(0).getCover(0).description());
    EXPECT_EQ(0, v1(0).getCover(0).pictureType());
    edit.undo();
    expectRestored();
}

TEST_F(CoverRemove, UndoAfterThePaneMovedOnChangesTheCommandsFileAndSelectsNothing)
{
    m_thumbs.selected = {0};
    auto remove = std::make_unique<CommandCoverRemoveSelected>(*m_changer, 0, file(0), m_thumbs);
    ASSERT_TRUE(run(std::move(remove)));
    // The pane now shows file 1 with no pictures. Undo must still restore file 0 and announce
    // fieldChanged for it, but must not reselect anything in a pane that shows another file.
    m_thumbs.fnum = 1;
    m_thumbs.items = 0;
    m_thumbs.reselected.clear();
    std::vector<int> announced;
    boost::signals2::scoped_connection c =
        m_changer->fieldChanged.connect([&](int fnum, MP3FieldCode) { announced.push_back(fnum); });
    UndoHistory::Instance().undo();
    expectRestored();
    EXPECT_EQ(std::vector<int>{0}, announced);
    EXPECT_TRUE(m_thumbs.reselected.empty());
}

TEST_F(CoverRemove, RemoveAllOnAFileWithoutPicturesIsNotRecorded)
{
    // With nothing to remove, execute() returns false and the file stays unmodified, so the
    // command is never recorded.
    CommandCoverRemoveAll all(*m_changer, 1, file(1));
    EXPECT_FALSE(all.execute());
    EXPECT_FALSE(file(1)->isModified());
}

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <sys/stat.h>
#include <wx/aui/auibar.h>
#include <wx/frame.h>
#include <wx/sizer.h>
#include <wx/uiaction.h>

#include "ScriptedPrompter.h"
#include "TempSettings.h"
#include "Mp3Maker.h"
#include "PictureBytes.h"
#include "Screenshot.h"
#include "TestDecoderScope.h"
#include "TestPictures.h"
#include "TestSupport.h"
#include "CommandIds.h"
#include "core/CoreSession.h"
#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/ProgressUi.h"
#include "core/Prompter.h"
#include "core/UndoHistory.h"
#include "panels/covers/ArtThumbnailItem.h"
#include "panels/covers/CoverListCtrl.h"
#include "panels/covers/ThumbnailCtrl.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureImage.h"
#include "tag/CurrentTagMode.h"
#include "fio/FileIO.h"
#include "tag/MP3File.h"
#include "tag/MP3Tag.h"

namespace
{
// The cover pane in a test frame over a private folder of two songs; the first song is
// current. The prompter is scripted.
class CoverListCtrlTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_settings = std::make_unique<TempSettings>();
        ProgressUi::Install(&m_progress);
        m_core = std::make_unique<CoreSession>();
        for (const wxChar* name : {wxS("01.mp3"), wxS("02.mp3")})
            ASSERT_TRUE(WriteAll(m_dir.file(name), mp3maker::TaggedFile(1)));
        ASSERT_TRUE(m_core->collection().fill(m_dir.path(), false));
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("Art"), wxPoint(10, 10), wxSize(480, 560));
        m_pane = new CoverListCtrl(m_frame, wxS("Tag2/Cover"));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_pane, 1, wxEXPAND);
        m_frame->SetSizer(sizer);
        m_frame->Show();
        WaitPainted(m_frame);
    }
    void TearDown() override
    {
        m_frame->Destroy();
        settle();
        UndoHistory::Instance().clear();
        m_core.reset();
        TagClipboard::Destroy();
        ProgressUi::Uninstall(&m_progress);
        m_settings.reset();
    }

    void settle() { Settle(); }
    MP3File* file(int fnum) { return m_core->changer().file(fnum); }
    void makeCurrent(int fnum)
    {
        m_core->changer().setCurrentFile(fnum);
        settle();
    }
    // Pictures put into a file's ID3v2 tag as a loaded tag would hold them.
    void addEmbedded(int fnum, const std::string& bytes, const wxString& mime, int type = 3)
    {
        Cover c = Cover::fromBytes(bytes, mime);
        c.setPictureType(type);
        file(fnum)->id3v2().addCover(c);
    }
    void addLink(int fnum, const wxString& url)
    {
        Cover c;
        c.setUrl(url);
        c.setMimeType(Cover::LinkMime);
        file(fnum)->id3v2().addCover(c);
    }
    ArtThumbnailItem* item(int n) { return dynamic_cast<ArtThumbnailItem*>(m_pane->thumbnails()->GetItem(n)); }
    // The size of item n's thumbnail once the decoder sent it; none before.
    wxSize shownSize(int n) { return item(n) ? item(n)->bitmapSize(wxSize(200, 200)) : wxSize(); }
    bool toolEnabled(int id)
    {
        m_pane->toolBar()->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
        wxUpdateUIEvent event(id);
        event.SetEventObject(m_pane->toolBar());
        m_pane->toolBar()->ProcessWindowEvent(event);
        return event.GetEnabled();
    }
    void tool(int id)
    {
        wxCommandEvent event(wxEVT_TOOL, id);
        event.SetEventObject(m_pane->toolBar());
        m_pane->toolBar()->ProcessWindowEvent(event);
        settle();
    }

    TempDir m_dir;
    HeadlessProgress m_progress;
    std::unique_ptr<TempSettings> m_settings;
    std::unique_ptr<CoreSession> m_core;
    ScriptedPrompter m_prompter;
    PrompterScope m_scope{m_prompter};
    wxFrame* m_frame = nullptr;
    CoverListCtrl* m_pane = nullptr;
};
} // namespace

TEST(ArtThumbnailTexts, SizesAndFormats)
{
    EXPECT_EQ(wxS("999 bytes"), ArtThumbnailItem::SizeText(999));
    EXPECT_EQ(wxS("1.00 KB"), ArtThumbnailItem::SizeText(1000));
    EXPECT_EQ(wxS("1.54 KB"), ArtThumbnailItem::SizeText(1536));
    EXPECT_EQ(wxS("2.50 KB"), ArtThumbnailItem::SizeText(2500));
    EXPECT_EQ(wxS("JPEG"), ArtThumbnailItem::FormatName(wxS("image/jpeg")));
    EXPECT_EQ(wxS("PNG"), ArtThumbnailItem::FormatName(wxS("Image/png")));
    EXPECT_EQ(wxS("-->"), ArtThumbnailItem::FormatName(wxS("-->")));
}

TEST_F(CoverListCtrlTest, ShowsThePicturesOfTheCurrentFileScaledWithTheirCaptions)
{
    // Without a file: empty, every tool off.
    EXPECT_EQ(0, m_pane->thumbnails()->GetItemCount());
    for (int id = ID_Tool_ArtAdd; id <= ID_Tool_ArtEmbed; ++id)
        EXPECT_FALSE(toolEnabled(id)) << id;

    const std::string big = EncodedPicture(wxBITMAP_TYPE_JPEG, 1000, 800, 30);
    const std::string small = EncodedPicture(wxBITMAP_TYPE_PNG, 150, 100, 90);
    addEmbedded(0, big, wxS("image/jpeg"));
    addEmbedded(0, small, wxS("image/png"), 4);
    ASSERT_TRUE(WriteAll(m_dir.file(wxS("front.png")), small));
    addLink(0, wxS("front.png"));
    const long long decodedBefore = PictureDecodeCount();
    makeCurrent(0);
    ASSERT_EQ_SOON(3, m_pane->thumbnails()->GetItemCount());
    EXPECT_EQ(ArtThumbnailItem::SizeText(big.size()) + wxS("   1000x800   JPEG"), item(0)->m_upperCaption1);
    EXPECT_EQ(wxS("Cover Front"), item(0)->m_lowerCaption1);
    EXPECT_EQ(wxS("Cover Back"), item(1)->m_lowerCaption1);
    EXPECT_EQ(wxS("URL: front.png"), item(2)->m_upperCaption2);
    EXPECT_EQ(ArtThumbnailItem::SizeText(small.size()) + wxS("   150x100   PNG"), item(2)->m_upperCaption1);
    EXPECT_EQ_SOON(wxSize(200, 160), shownSize(0));
    EXPECT_EQ_SOON(wxSize(150, 100), shownSize(1));
    EXPECT_EQ_SOON(wxSize(150, 100), shownSize(2));
    // Painted once: each picture decoded once, however often it is drawn.
    ASSERT_TRUE(WaitPainted(m_pane));
    EXPECT_EQ(3, PictureDecodeCount() - decodedBefore);

    const wxImage shot = CaptureWindow(m_pane);
    ASSERT_TRUE(shot.IsOk());
    SaveScreenshot(shot, wxS("cover-pane-test"));
    // The small picture is centred unscaled: its colour fills the image area's middle.
    wxRect area;
    m_pane->thumbnails()->GetItemRectImage(area, 1);
    const wxPoint at =
        m_pane->thumbnails()->ClientToScreen(area.GetPosition() + wxPoint(100, 100)) - m_pane->GetScreenPosition();
    EXPECT_NEAR(90, shot.GetRed(at.x, at.y), 3);
    EXPECT_NEAR(165, shot.GetGreen(at.x, at.y), 3);

    EXPECT_TRUE(toolEnabled(ID_Tool_ArtAdd));
    EXPECT_TRUE(toolEnabled(ID_Tool_ArtDeleteAll));
    EXPECT_FALSE(toolEnabled(ID_Tool_ArtDelete));
    m_pane->thumbnails()->Select(2, true);
    EXPECT_TRUE(toolEnabled(ID_Tool_ArtDelete));
    EXPECT_TRUE(toolEnabled(ID_Tool_ArtEmbed));
    EXPECT_FALSE(toolEnabled(ID_Tool_ArtLink));
    m_pane->thumbnails()->Select(0, true);
    EXPECT_TRUE(toolEnabled(ID_Tool_ArtLink));
    CurrentTagMode::Instance()->set(Id3v1Tag);
    EXPECT_EQ_SOON(0, m_pane->thumbnails()->GetItemCount());
    EXPECT_FALSE(toolEnabled(ID_Tool_ArtEmbed));
    CurrentTagMode::Instance()->set(CommonTag);
    ASSERT_EQ_SOON(3, m_pane->thumbnails()->GetItemCount());

    // Another file without pictures: empty again.
    makeCurrent(1);
    EXPECT_EQ_SOON(0, m_pane->thumbnails()->GetItemCount());
}

TEST_F(CoverListCtrlTest, LinksThatAreNoPictureFilesGetNoImageAndNeverBlock)
{
    TempDir home;
    ASSERT_EQ(0, ::mkfifo(m_dir.file(wxS("fifo.jpg")).utf8_str(), 0600));
    ASSERT_TRUE(WriteAll(m_dir.file(wxS("big.jpg")), std::string(3 * 1024 * 1024, 'x')));
    ASSERT_TRUE(WriteAll(m_dir.file(wxS("notes.jpg")), std::string("just some text")));
    ASSERT_TRUE(WriteAll(home.file(wxS("x.jpg")), EncodedPicture(wxBITMAP_TYPE_JPEG, 20, 20, 5)));
    wxSetEnv(wxS("HOME"), home.path());
    const wxString absolute = m_dir.file(wxS("abs.png"));
    ASSERT_TRUE(WriteAll(absolute, EncodedPicture(wxBITMAP_TYPE_PNG, 30, 20, 5)));
    for (const wxChar* link : {wxS("fifo.jpg"), wxS("big.jpg"), wxS("notes.jpg"), wxS("~/x.jpg"), wxS("missing.jpg")})
        addLink(0, link);
    addLink(0, absolute);
    makeCurrent(0);
    ASSERT_EQ_SOON(6, m_pane->thumbnails()->GetItemCount());
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_EQ(wxString(), item(i)->m_upperCaption1) << i;
        EXPECT_FALSE(item(i)->bitmap(wxSize(200, 200)).IsOk()) << i;
        EXPECT_TRUE(item(i)->m_upperCaption2.StartsWith(wxS("URL: "))) << i;
    }
    EXPECT_EQ_SOON(wxSize(30, 20), shownSize(5));
    // Drawn without blocking on the pipe.
    EXPECT_TRUE(WaitPainted(m_pane));
}

TEST_F(CoverListCtrlTest, ToolsRunTheCommandsOnTheSelectedPicturesAsUndoableSteps)
{
    addEmbedded(0, EncodedPicture(wxBITMAP_TYPE_JPEG, 40, 30, 30), wxS("image/jpeg"));
    addEmbedded(0, EncodedPicture(wxBITMAP_TYPE_PNG, 20, 20, 60), wxS("image/png"), 4);
    makeCurrent(0);
    ASSERT_EQ_SOON(2, m_pane->thumbnails()->GetItemCount());

    // Delete the selected first picture; undo puts it back at its place.
    m_pane->thumbnails()->Select(0, true);
    tool(ID_Tool_ArtDelete);
    ASSERT_EQ_SOON(1, m_pane->thumbnails()->GetItemCount());
    EXPECT_EQ(wxS("Cover Back"), item(0)->m_lowerCaption1);
    UndoHistory::Instance().undo();
    ASSERT_EQ_SOON(2, m_pane->thumbnails()->GetItemCount());
    EXPECT_EQ(wxS("Cover Front"), item(0)->m_lowerCaption1);

    // A double click edits the properties of the picture clicked; it stays selected.
    m_prompter.pictureProperties.push_back(Prompter::PictureProperties{wxS("Inlay"), 5});
    wxRect area;
    m_pane->thumbnails()->GetItemRectImage(area, 1);
    DoubleClickAtScreen(m_pane->thumbnails()->ClientToScreen(area.GetPosition() + wxPoint(100, 100)));
    ASSERT_EQ_SOON(5, file(0)->id3v2().getCover(1).pictureType());
    ASSERT_EQ_SOON(2, m_pane->thumbnails()->GetItemCount());
    EXPECT_EQ_SOON(wxS("Inlay"), item(1)->m_lowerCaption2);
    EXPECT_EQ(std::vector<int>{1}, m_pane->thumbnails()->GetSelections());
    EXPECT_EQ(5, file(0)->id3v2().getCover(1).pictureType());

    // Changing the title rebuilds nothing: the items stay the same objects.
    ThumbnailItem* before = m_pane->thumbnails()->GetItem(0);
    const long rebuilds = m_pane->rebuilds();
    CurrentFile::Instance()->fieldChanged(MP3FieldCode::Title);
    settle(); // idle time too comes and goes
    EXPECT_EQ(rebuilds, m_pane->rebuilds());
    EXPECT_EQ(before, m_pane->thumbnails()->GetItem(0));

    // With a long operation alive the tools do nothing.
    {
        LongOperation busy;
        tool(ID_Tool_ArtDeleteAll);
        EXPECT_EQ(2, m_pane->thumbnails()->GetItemCount());
    }
    tool(ID_Tool_ArtDeleteAll);
    EXPECT_EQ_SOON(0, m_pane->thumbnails()->GetItemCount());
    UndoHistory::Instance().undo();
    EXPECT_EQ_SOON(2, m_pane->thumbnails()->GetItemCount());

    // "Add pictures": a PNG file, embedded, type 4, one undo step.
    const std::string png = EncodedPicture(wxBITMAP_TYPE_PNG, 16, 16, 200);
    const wxString pngPath = m_dir.file(wxS("back.png"));
    ASSERT_TRUE(WriteAll(pngPath, png));
    Prompter::PictureFiles files;
    files.paths = {pngPath};
    files.description = wxS("Back");
    files.pictureType = 4;
    m_prompter.pictureFiles.push_back(files);
    tool(ID_Tool_ArtAdd);
    ASSERT_EQ_SOON(3, m_pane->thumbnails()->GetItemCount());
    EXPECT_EQ(wxS("Back"), item(2)->m_lowerCaption2);
    EXPECT_EQ(png, file(0)->id3v2().getCover(2).bytes());
    UndoHistory::Instance().undo();
    EXPECT_EQ_SOON(2, m_pane->thumbnails()->GetItemCount());
}

TEST_F(CoverListCtrlTest, HiddenPaneReadsNothingUntilShown)
{
    addEmbedded(0, EncodedPicture(wxBITMAP_TYPE_PNG, 20, 20, 60), wxS("image/png"));
    m_pane->Hide();
    const long rebuilds = m_pane->rebuilds();
    makeCurrent(0);
    EXPECT_EQ(0, m_pane->thumbnails()->GetItemCount());
    EXPECT_EQ(rebuilds, m_pane->rebuilds());
    m_pane->Show();
    EXPECT_EQ_SOON(1, m_pane->thumbnails()->GetItemCount());
    EXPECT_EQ(rebuilds + 1, m_pane->rebuilds());
}

// Covers that ended the program in the toolkit's decoders, from files made elsewhere:
// the program lives, and each thumbnail names its picture and says why it cannot be
// shown; the picture beside them shows.
TEST_F(CoverListCtrlTest, CoversThatEndTheirDecoderAreNamedAndTheProgramLives)
{
    addEmbedded(0, TgaMapFromEntry16(), wxS("image/tga"));
    addEmbedded(0, PnmOfMaxvalZero(), wxS("image/pnm"), 4);
    addEmbedded(0, EncodedPicture(wxBITMAP_TYPE_PNG, 60, 40, 90), wxS("image/png"), 5);
    makeCurrent(0);
    ASSERT_EQ_SOON(3, m_pane->thumbnails()->GetItemCount());
    ASSERT_TRUE(WaitPainted(m_pane));
    EXPECT_EQ_SOON(wxS("it is damaged, or in a form the program cannot read"), item(0)->failure());
    EXPECT_EQ_SOON(wxS("its decoder crashed"), item(1)->failure());
    EXPECT_EQ_SOON(wxSize(60, 40), shownSize(2));
    EXPECT_EQ(wxS("Cover Front"), item(0)->m_lowerCaption1);
    EXPECT_EQ(ArtThumbnailItem::SizeText(PnmOfMaxvalZero().size()) + wxS("   4x4   PNM"), item(1)->m_upperCaption1);
    EXPECT_EQ(wxString(), item(2)->failure());
    ASSERT_TRUE(WaitPainted(m_pane));
    SaveScreenshot(CaptureWindow(m_pane), wxS("cover-pane-cannot-be-shown"));
}

namespace
{
// The cover pane with the tests' decoder, whose test-only pictures make it sleep or
// spin for ever.
class CoverPaneWithBrokenDecoders : public CoverListCtrlTest
{
protected:
    TestDecoderScope m_decoders{[](DecoderLimits& limits) {
        limits.cpuSeconds = 600;
        limits.deadline = std::chrono::seconds(600);
    }};
};
} // namespace

// A cover that never finishes decoding holds nothing: the window answers clicks while it
// is decoded, another current file abandons it (the decoder is ended, not waited for),
// and Esc stops it.
TEST_F(CoverPaneWithBrokenDecoders, APictureBeingDecodedNeverHoldsTheWindow)
{
    const std::string sleeping = PngHeader(800, 600) + "LVTEST:sleep";
    addEmbedded(0, sleeping, wxS("image/png"));
    addEmbedded(1, EncodedPicture(wxBITMAP_TYPE_PNG, 30, 20, 90), wxS("image/png"));
    makeCurrent(0);
    ASSERT_EQ_SOON(1, m_pane->thumbnails()->GetItemCount());
    ASSERT_TRUE(WaitPainted(m_pane));
    PictureDecoder& decoder = PictureDecoder::Instance();
    ASSERT_NE_SOON(0, decoder.pid());
    const pid_t decoding = decoder.pid();

    // Clicks are handled while the picture is decoded: the thumbnail is selected.
    wxRect area;
    m_pane->thumbnails()->GetItemRectImage(area, 0);
    ClickAtScreen(m_pane->thumbnails()->ClientToScreen(area.GetPosition() + wxPoint(50, 50)));
    EXPECT_EQ_SOON(std::vector<int>{0}, m_pane->thumbnails()->GetSelections());
    EXPECT_EQ(wxSize(), shownSize(0));
    EXPECT_EQ(wxString(), item(0)->failure());
    SaveScreenshot(CaptureWindow(m_pane), wxS("cover-pane-coming"));

    // Another current file: the decode is abandoned, the next picture decoded at once.
    makeCurrent(1);
    ASSERT_EQ_SOON(1, m_pane->thumbnails()->GetItemCount());
    EXPECT_EQ_SOON(wxSize(30, 20), shownSize(0));
    EXPECT_NE(decoding, decoder.pid());

    // Back to it, then Esc: stopped, said in the thumbnail; shown again, asked again.
    makeCurrent(0);
    ASSERT_EQ_SOON(1, m_pane->thumbnails()->GetItemCount());
    ASSERT_TRUE(WaitPainted(m_pane));
    ASSERT_TRUE(FocusByPointer(m_pane->thumbnails()));
    PressKey(WXK_ESCAPE);
    EXPECT_EQ_SOON(wxS("stopped"), item(0)->failure());
    m_pane->rebuild();
    ASSERT_TRUE(WaitPainted(m_pane));
    EXPECT_EQ_SOON(wxString(), item(0)->failure());

    // A 4.5 KB PNG that costs seconds and some 300 MB to decode: another file made
    // current at once leaves it, and shows its own picture.
    file(0)->id3v2().removeAllCovers();
    addEmbedded(0, CostlyPng(), wxS("image/png"));
    makeCurrent(1);
    makeCurrent(0);
    ASSERT_EQ_SOON(1, m_pane->thumbnails()->GetItemCount());
    EXPECT_EQ(ArtThumbnailItem::SizeText(CostlyPng().size()) + wxS("   16384x2197   PNG"), item(0)->m_upperCaption1);
    makeCurrent(1);
    EXPECT_EQ_SOON(wxSize(30, 20), shownSize(0));
    makeCurrent(0);
    EXPECT_EQ_SOON(wxSize(200, 26), shownSize(0));
}

// A picture whose pane let go of it while it was still coming (the pane hidden behind
// another page, or rebuilt) is asked for again when the pane shows it again.
TEST_F(CoverPaneWithBrokenDecoders, APictureLeftWhileComingComesWhenShownAgain)
{
    addEmbedded(0, EncodedPicture(wxBITMAP_TYPE_PNG, 30, 20, 90), wxS("image/png"));
    // The decoder busy with another picture: the pane's waits behind it.
    DecodeRequest sleeping;
    sleeping.bytes = PngHeader(300, 300) + "LVTEST:sleep";
    PictureDecoder& decoder = PictureDecoder::Instance();
    std::shared_ptr<PictureJob> busy = decoder.submit(sleeping, [](const PictureResult&) {});
    ASSERT_NE_SOON(0, decoder.pid());
    makeCurrent(0);
    ASSERT_EQ_SOON(1, m_pane->thumbnails()->GetItemCount());
    ASSERT_TRUE(WaitPainted(m_pane));

    m_pane->Hide();
    ASSERT_EQ_SOON(0, m_pane->thumbnails()->GetItemCount());
    m_pane->Show();
    ASSERT_EQ_SOON(1, m_pane->thumbnails()->GetItemCount());
    ASSERT_TRUE(WaitPainted(m_pane));
    m_pane->rebuild();
    ASSERT_TRUE(WaitPainted(m_pane));
    busy.reset();
    EXPECT_EQ_SOON(wxSize(30, 20), shownSize(0));
}

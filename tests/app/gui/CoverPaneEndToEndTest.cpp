#include "MainFrameFixture.h"

#include <memory>
#include <wx/aui/auibar.h>
#include <wx/aui/framemanager.h>

#include "CommandIds.h"
#include "ScriptedPrompter.h"
#include "TestPictures.h"
#include "core/ProgressUi.h"
#include "core/UndoHistory.h"
#include "grid/FilesTableCtrl.h"
#include "panels/covers/ArtThumbnailItem.h"
#include "panels/covers/CoverListCtrl.h"
#include "panels/covers/ThumbnailCtrl.h"
#include "panels/tags/TagCtrl.h"
#include "tag/ImageInfo.h"

namespace
{
// Adds an APIC frame as another program writes it: embedded bytes from a file, or a
// link ("-->") to the text given.
const char* const kAddPicture = R"(
import sys
from mutagen.id3 import ID3, APIC
path, kind, what, ptype, desc = sys.argv[1:6]
tags = ID3(path)
if kind == 'link':
    tags.add(APIC(encoding=0, mime='-->', type=int(ptype), desc=desc, data=what.encode()))
else:
    tags.add(APIC(encoding=0, mime='image/jpeg', type=int(ptype), desc=desc, data=open(what, 'rb').read()))
tags.save(path, v1=0, v2_version=3)
)";

// The file's pictures as mutagen reads them, a line each: "type|description|mime|
// bytes|same", same being whether the data equals the bytes of the second argument.
const char* const kReadPictures = R"(
import sys
from mutagen.id3 import ID3
other = open(sys.argv[2], 'rb').read()
for f in ID3(sys.argv[1]).getall('APIC'):
    print('%d|%s|%s|%d|%s' % (f.type, f.desc, f.mime, len(f.data), f.data == other))
)";

// The main window over two fixture copies loaded through the path box: "1.mp3" links
// to "front.png" beside it, "2.mp3" holds a 1000x800 JPEG of 2,500 bytes. "Tag window 2"
// is shown on "Art"; the prompter is scripted.
class CoverPaneEndToEnd : public MainFrameFixture
{
protected:
    void SetUp() override
    {
        MainFrameFixture::SetUp();
        m_prompts = std::make_unique<PrompterScope>(m_prompter);
    }
    void TearDown() override
    {
        MainFrameFixture::TearDown();
        m_prompts.reset();
    }

    void makeFolder()
    {
        m_jpeg = FlatJpeg(1000, 800, 2500);
        ASSERT_EQ(2500u, m_jpeg.size());
        ASSERT_TRUE(WriteAll(m_work.file(wxS("cover.jpg")), m_jpeg));
        ASSERT_TRUE(WriteAll(m_music.file(wxS("front.png")), EncodedPicture(wxBITMAP_TYPE_PNG, 150, 100, 90)));
        const std::string base = ReadAll(FixturePath(wxS("id3v23.mp3")));
        std::string out;
        ASSERT_TRUE(WriteAll(m_music.file(wxS("1.mp3")), base));
        ASSERT_EQ(0, RunPython(kAddPicture, {m_music.file(wxS("1.mp3")).utf8_string(), "link", "front.png", "3", ""},
                               out));
        ASSERT_TRUE(WriteAll(m_music.file(wxS("2.mp3")), base));
        ASSERT_EQ(0, RunPython(kAddPicture,
                               {m_music.file(wxS("2.mp3")).utf8_string(), "embed",
                                m_work.file(wxS("cover.jpg")).utf8_string(), "3", ""},
                               out));
    }
    MorvelFrame* open()
    {
        MorvelFrame* frame = buildFrame();
        typeFolder(frame, m_music.path());
        m_grid = FilesTableCtrl::Instance().grid();
        return frame;
    }
    // "Tag window 2" shown, its "Art" tool clicked.
    void showArt(MorvelFrame* frame)
    {
        Choose(frame, ID_Menu_TagWindow2);
        ASSERT_TRUE_SOON(TagWindow(frame, 2));
        TagCtrl* pane = TagWindow(frame, 2);
        clickTool(pane->toolBar(), ID_Menu_ViewArt);
        ASSERT_TRUE(SettleUntil([pane] { return pane->viewIndex() == TagCtrl::kArtView; }));
        m_cover = pane->coverView();
    }
    // A click on a tool of a tool bar with the simulated mouse.
    static void clickTool(wxAuiToolBar* bar, int id)
    {
        bar->UpdateWindowUI(wxUPDATE_UI_FROMIDLE);
        const wxRect rect = bar->GetToolRect(id);
        ClickAtScreen(bar->ClientToScreen(rect.GetPosition() + wxPoint(rect.width / 2, rect.height / 2)));
    }
    void cursorTo(int row)
    {
        pointInto(m_grid);
        m_grid->SetFocus();
        m_grid->SetGridCursor(row, 0);
        Settle();
    }
    ThumbnailCtrl* thumbs() { return m_cover->thumbnails(); }
    ArtThumbnailItem* item(int n) { return dynamic_cast<ArtThumbnailItem*>(thumbs()->GetItem(n)); }
    std::string pictures(const wxString& mp3, const wxString& other)
    {
        std::string out;
        EXPECT_EQ(0, RunPython(kReadPictures, {mp3.utf8_string(), other.utf8_string()}, out));
        return out;
    }

    TempDir m_music;
    TempDir m_work;
    std::string m_jpeg;
    ScriptedPrompter m_prompter;
    std::unique_ptr<PrompterScope> m_prompts;
    FTGrid* m_grid = nullptr;
    CoverListCtrl* m_cover = nullptr;
};
} // namespace

TEST_F(CoverPaneEndToEnd, ArtViewShowsAndChangesTheCurrentFilesPictures)
{
    makeFolder();
    MorvelFrame* frame = open();
    ASSERT_EQ_SOON(2, m_grid->GetNumberRows());
    showArt(frame);
    ASSERT_TRUE(m_cover);
    ASSERT_TRUE(m_cover->IsShownOnScreen());

    // The relative link is found beside the MP3 file.
    cursorTo(0);
    ASSERT_EQ_SOON(1, thumbs()->GetItemCount());
    EXPECT_EQ_SOON(wxS("URL: front.png"), item(0)->m_upperCaption2);
    EXPECT_TRUE(item(0)->m_upperCaption1.EndsWith(wxS("   150x100   PNG")));
    EXPECT_EQ_SOON(wxSize(150, 100), item(0)->bitmapSize(wxSize(200, 200)));

    cursorTo(1);
    ASSERT_EQ_SOON(wxS("2.50 KB   1000x800   JPEG"), item(0)->m_upperCaption1);
    ASSERT_EQ(1, thumbs()->GetItemCount());
    EXPECT_EQ(wxS("Cover Front"), item(0)->m_lowerCaption1);
    EXPECT_EQ(wxString(), item(0)->m_upperCaption2);
    EXPECT_EQ_SOON(wxSize(200, 160), item(0)->bitmapSize(wxSize(200, 200)));
    SaveScreenshot(frame, wxS("cover-pane-end-to-end"));

    // A Title typed into the grid leaves the thumbnails alone (the last row: Enter
    // keeps the cursor there).
    const long rebuilds = m_cover->rebuilds();
    ThumbnailItem* before = thumbs()->GetItem(0);
    m_grid->SetGridCursor(1, ColumnTitled(m_grid, wxS("Title")));
    pointInto(m_grid);
    m_grid->SetFocus();
    m_grid->EnableCellEditControl();
    ASSERT_TRUE_SOON(wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl));
    auto* editor = wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl);
    editor->SetValue(wxS("Retitled"));
    wxUIActionSimulator().Char(WXK_RETURN);
    ASSERT_EQ_SOON(wxS("Retitled"), m_grid->GetCellValue(1, ColumnTitled(m_grid, wxS("Title"))));
    EXPECT_EQ(rebuilds, m_cover->rebuilds());
    EXPECT_EQ(before, thumbs()->GetItem(0));

    // "Add pictures": a PNG file embedded as "Back", type 4; one undo step.
    const wxString png = m_work.file(wxS("back.png"));
    ASSERT_TRUE(WriteAll(png, EncodedPicture(wxBITMAP_TYPE_PNG, 64, 48, 200)));
    Prompter::PictureFiles files;
    files.paths = {png};
    files.description = wxS("Back");
    files.pictureType = 4;
    m_prompter.pictureFiles.push_back(files);
    const size_t steps = UndoHistory::Instance().count();
    clickTool(m_cover->toolBar(), ID_Tool_ArtAdd);
    ASSERT_EQ_SOON(2, thumbs()->GetItemCount());
    EXPECT_EQ(steps + 1, UndoHistory::Instance().count());
    EXPECT_EQ(wxS("Cover Back"), item(1)->m_lowerCaption1);
    EXPECT_EQ(wxS("Back"), item(1)->m_lowerCaption2);
    EXPECT_GT(m_cover->rebuilds(), rebuilds);

    // "Edit picture" on the selected new picture; it stays selected.
    thumbs()->DeselectAll();
    thumbs()->Select(1, true);
    m_prompter.pictureProperties.push_back(Prompter::PictureProperties{wxS("Back side"), 5});
    clickTool(m_cover->toolBar(), ID_Tool_ArtEdit);
    EXPECT_EQ_SOON(wxS("Back side"), item(1)->m_lowerCaption2);
    ASSERT_EQ(2, thumbs()->GetItemCount());
    EXPECT_EQ(std::vector<int>{1}, thumbs()->GetSelections());

    // "Save pictures" writes the selected JPEG byte for byte; a file already there is
    // replaced only when the answer agrees.
    thumbs()->DeselectAll();
    thumbs()->Select(0, true);
    const wxString saved = m_work.file(wxS("saved.jpg"));
    m_prompter.pictureSaveFiles.push_back(Prompter::PictureSaveFile{saved, false});
    clickTool(m_cover->toolBar(), ID_Tool_ArtSave);
    EXPECT_EQ_SOON(m_jpeg, ReadAll(saved));
    ASSERT_TRUE(WriteAll(saved, "keep me"));
    m_prompter.pictureSaveFiles.push_back(Prompter::PictureSaveFile{saved, false});
    clickTool(m_cover->toolBar(), ID_Tool_ArtSave);
    EXPECT_EQ("keep me", ReadAll(saved));
    m_prompter.pictureSaveFiles.push_back(Prompter::PictureSaveFile{saved, true});
    clickTool(m_cover->toolBar(), ID_Tool_ArtSave);
    EXPECT_EQ_SOON(m_jpeg, ReadAll(saved));
    EXPECT_EQ(steps + 2, UndoHistory::Instance().count());

    // Saved, mutagen reads both pictures, the new one with the PNG file's bytes.
    Choose(frame, ID_Menu_SaveAll);
    const std::string read = pictures(m_music.file(wxS("2.mp3")), png);
    EXPECT_EQ("3||image/jpeg|2500|False\n5|Back side|image/png|" + std::to_string(ReadAll(png).size()) + "|True\n",
              read);

    // With a long operation alive the tools do nothing.
    {
        LongOperation busy;
        clickTool(m_cover->toolBar(), ID_Tool_ArtDeleteAll);
        EXPECT_EQ(2, thumbs()->GetItemCount());
    }
}

// A picture frame whose data is no picture (what a web page answered) is the user's: it
// is listed with its type, description, size and why it is not shown; a save of the
// title keeps it byte for byte; it is saved to a file and removed as any other. A
// picture saved under a ".png" name is a PNG.
TEST_F(CoverPaneEndToEnd, AFrameThatIsNoPictureIsListedKeptSavedAndRemoved)
{
    makeFolder();
    std::string text = "<html><body>503: the cover server is busy, try later.</body></html>";
    text.resize(67, '\n');
    const wxString textFile = m_work.file(wxS("answer.txt"));
    ASSERT_TRUE(WriteAll(textFile, text));
    std::string out;
    ASSERT_EQ(0, RunPython(kAddPicture,
                           {m_music.file(wxS("2.mp3")).utf8_string(), "embed", textFile.utf8_string(), "4", "Back"},
                           out));
    MorvelFrame* frame = open();
    ASSERT_EQ_SOON(2, m_grid->GetNumberRows());
    showArt(frame);
    cursorTo(1);
    ASSERT_EQ_SOON(2, thumbs()->GetItemCount());   // mutagen wrote it before the JPEG
    EXPECT_EQ(wxS("67 bytes   JPEG"), item(0)->m_upperCaption1);
    EXPECT_EQ(wxS("Cover Back"), item(0)->m_lowerCaption1);
    EXPECT_EQ(wxS("Back"), item(0)->m_lowerCaption2);
    EXPECT_EQ_SOON(wxS("its data is not a picture"), item(0)->failure());
    EXPECT_EQ_SOON(wxSize(200, 160), item(1)->bitmapSize(wxSize(200, 200)));
    ASSERT_TRUE(WaitPainted(thumbs()));
    SaveScreenshot(frame, wxS("cover-pane-no-picture"));

    // The title typed and saved: both frames as they were.
    m_grid->SetGridCursor(1, ColumnTitled(m_grid, wxS("Title")));
    pointInto(m_grid);
    m_grid->SetFocus();
    m_grid->EnableCellEditControl();
    ASSERT_TRUE_SOON(wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl));
    wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl)->SetValue(wxS("Retitled"));
    wxUIActionSimulator().Char(WXK_RETURN);
    ASSERT_EQ_SOON(wxS("Retitled"), m_grid->GetCellValue(1, ColumnTitled(m_grid, wxS("Title"))));
    Choose(frame, ID_Menu_SaveAll);
    EXPECT_EQ_SOON("4|Back|image/jpeg|67|True\n3||image/jpeg|2500|False\n",
                   pictures(m_music.file(wxS("2.mp3")), textFile));
    ASSERT_EQ_SOON(2, thumbs()->GetItemCount());

    // Saved to a file: its bytes under its own format's name; as a PNG it is refused
    // with a word. The JPEG saved under a ".png" name is a PNG.
    thumbs()->DeselectAll();
    thumbs()->Select(0, true);
    m_prompter.pictureSaveFiles.push_back(Prompter::PictureSaveFile{m_work.file(wxS("answer.jpg")), false});
    clickTool(m_cover->toolBar(), ID_Tool_ArtSave);
    EXPECT_EQ_SOON(text, ReadAll(m_work.file(wxS("answer.jpg"))));
    m_prompter.asked.clear();
    m_prompter.pictureSaveFiles.push_back(Prompter::PictureSaveFile{m_work.file(wxS("answer.png")), false});
    clickTool(m_cover->toolBar(), ID_Tool_ArtSave);
    ASSERT_EQ_SOON(2u, m_prompter.asked.size());
    EXPECT_NE(wxNOT_FOUND, m_prompter.asked.back().text.Find(wxS("Can not write the picture as PNG.")));
    EXPECT_FALSE(wxFileExists(m_work.file(wxS("answer.png"))));
    thumbs()->DeselectAll();
    thumbs()->Select(1, true);
    const wxString front = m_work.file(wxS("front.png"));
    m_prompter.pictureSaveFiles.push_back(Prompter::PictureSaveFile{front, false});
    clickTool(m_cover->toolBar(), ID_Tool_ArtSave);
    EXPECT_EQ_SOON(ImageFormat::Png, ImageInfo::Sniff(ReadAll(front)).format);
    EXPECT_EQ(1000, ImageInfo::Sniff(ReadAll(front)).width);

    // Removed as any other.
    thumbs()->DeselectAll();
    thumbs()->Select(0, true);
    clickTool(m_cover->toolBar(), ID_Tool_ArtDelete);
    ASSERT_EQ_SOON(1, thumbs()->GetItemCount());
    Choose(frame, ID_Menu_SaveAll);
    EXPECT_EQ_SOON("3||image/jpeg|2500|False\n", pictures(m_music.file(wxS("2.mp3")), textFile));
}

// The Art menu's "&Add pictures" with no row selected adds to the cursor row's file,
// asking for the files in the loaded folder.
TEST_F(CoverPaneEndToEnd, ArtMenuAddsPicturesToTheCursorRowsFile)
{
    makeFolder();
    MorvelFrame* frame = open();
    EXPECT_TRUE_SOON(frame->GetMenuBar()->IsEnabled(ID_Menu_ArtAddBatch));
    cursorTo(0);
    m_grid->ClearSelection();
    Prompter::PictureFiles files;
    files.paths = {m_work.file(wxS("cover.jpg"))};
    files.pictureType = 4;
    m_prompter.pictureFiles.push_back(files);
    Choose(frame, ID_Menu_ArtAddBatch);
    ASSERT_FALSE(m_prompter.asked.empty());
    EXPECT_EQ(ScriptedPrompter::Asked::PictureAdd, m_prompter.asked.back().kind);
    EXPECT_EQ(m_music.path(), m_prompter.asked.back().text);

    Choose(frame, ID_Menu_SaveAll);
    const wxString jpeg = m_work.file(wxS("cover.jpg"));
    // The new picture's description differs from the link's empty one, as ID3v2 wants.
    EXPECT_EQ("3||-->|9|False\n4| |image/jpeg|2500|True\n", pictures(m_music.file(wxS("1.mp3")), jpeg));
    EXPECT_EQ("3||image/jpeg|2500|True\n", pictures(m_music.file(wxS("2.mp3")), jpeg));
}

// The picture of the cover pane for the README: the main window over the samples with
// "Tag window 2" alone on the right on "Art" showing the first sample's two pictures,
// the first selected;
// also written to LV_COVER_PANE_OUT when set (scripts/screenshots.sh).
TEST_F(MainFrameFixture, CoverPaneScreenshot)
{
    MorvelFrame* frame = openOverSamples();
    // The pane alone in its column, the Processor pane above it hidden.
    Choose(frame, ID_Menu_ProcessorWindow);
    Choose(frame, ID_Menu_TagWindow2);
    TagCtrl* pane = TagWindow(frame, 2);
    ASSERT_TRUE(pane);
    // The pane's dock widened as a user drags its sash, so that two thumbnails fit side by side.
    const wxAuiPaneInfo& info = frame->auiManager().GetPane(pane->getWindow());
    ASSERT_TRUE(info.IsOk());
    const wxString dock = wxString::Format(wxS("dock_size(%d,%d,%d)="), info.dock_direction, info.dock_layer,
                                           info.dock_row);
    wxString perspective = frame->auiManager().SavePerspective();
    const int at = perspective.Find(dock);
    ASSERT_NE(wxNOT_FOUND, at);
    const size_t end = perspective.find(wxS('|'), size_t(at));
    perspective.replace(size_t(at), end - size_t(at), dock + wxS("450"));
    frame->auiManager().LoadPerspective(perspective, true);
    Settle();
    // The tool as a click leaves it.
    pane->toolBar()->ToggleTool(ID_Menu_ViewArt, true);
    wxCommandEvent art(wxEVT_MENU, ID_Menu_ViewArt);
    pane->onViewTool(art);
    FilesTableCtrl::Instance().grid()->SetGridCursor(0, 0);
    ThumbnailCtrl* thumbs = pane->coverView()->thumbnails();
    ASSERT_EQ_SOON(2, thumbs->GetItemCount());
    thumbs->Select(0, true);

    const wxImage image = CaptureScreenOf(frame);
    ASSERT_TRUE(image.IsOk());
    EXPECT_TRUE(SaveReadmeScreenshot(image, wxS("cover-pane"), "LV_COVER_PANE_OUT"));
}

#include "MainFrameFixture.h"

#include <wx/propgrid/propgrid.h>

#include "CommandIds.h"
#include "core/UndoHistory.h"
#include "grid/FilesTableCtrl.h"
#include "panels/FileProcessorCtrl.h"
#include "panels/TagCtrl.h"
#include "panels/TagPropertiesCtrl.h"
#include "shell/CtrlSingleton.h"

namespace
{
// Gives a copy a title, an artist and an artist web page as another program writes them.
const char* const kSetTags = R"(
import sys
from mutagen.id3 import ID3, TIT2, TPE1, WOAR
path, title, artist, url = sys.argv[1:5]
tags = ID3(path)
tags.delall('TIT2')
tags.delall('TPE1')
tags.add(TIT2(encoding=3, text=[title]))
tags.add(TPE1(encoding=3, text=[artist]))
if url:
    tags.add(WOAR(url=url))
tags.save(path, v1=0, v2_version=3)
)";

const char* const kReadTitle = R"(
import sys
from mutagen.id3 import ID3
print(ID3(sys.argv[1]).get('TIT2'))
)";

// The main window over two fixture copies, with the tag panes as the program has them.
class TagPanesEndToEnd : public MainFrameFixture
{
protected:
    void makeFolder()
    {
        const char* files[][4] = {{"1.mp3", "First Song", "Ann Lee", "https://example.org/a"},
                                  {"2.mp3", "Second", "Bob", ""}};
        for (const auto& f : files)
        {
            const wxString path = m_music.file(wxString::FromUTF8(f[0]));
            ASSERT_TRUE(WriteAll(path, ReadAll(FixturePath(wxS("id3v23.mp3")))));
            std::string out;
            ASSERT_EQ(0, RunPython(kSetTags, {path.utf8_string(), f[1], f[2], f[3]}, out));
        }
    }
    MorvelFrame* open()
    {
        MorvelFrame* frame = buildFrame();
        typeFolder(frame, m_music.path());
        m_grid = FilesTableCtrl::Instance().grid();
        return frame;
    }
    void cursorTo(int row)
    {
        pointInto(m_grid);
        m_grid->SetFocus();
        m_grid->SetGridCursor(row, 0);
        Settle();
    }
    TagCtrl& tag1() { return *CtrlSingleton<FileProcessorCtrl>::Instance()->tagCtrl(); }
    TagPropertyGrid* grid1() { return tag1().propertyView(0)->activeGrid(); }
    wxString shown(const wxChar* name) { return grid1()->GetPropertyByName(name)->GetValueAsString(); }
    bool paneShown(const wxChar* name) { return m_frame->auiManager().GetPane(name).IsShown(); }

    TempDir m_music;
    FTGrid* m_grid = nullptr;
};
} // namespace

TEST_F(TagPanesEndToEnd, PanesFollowTheCursorAndEditsReachTheFile)
{
    makeFolder();
    MorvelFrame* frame = open();
    ASSERT_EQ(2, m_grid->GetNumberRows());
    EXPECT_FALSE(paneShown(wxS("Tag window 2")));
    Choose(frame, ID_Menu_TagWindow2);
    EXPECT_TRUE(paneShown(wxS("Tag window 2")));
    Choose(frame, ID_Menu_TagWindow2);
    EXPECT_FALSE(paneShown(wxS("Tag window 2")));

    Choose(frame, ID_Menu_TagWindow);
    cursorTo(0);
    EXPECT_EQ(wxS("First Song"), shown(wxS("Title")));
    EXPECT_EQ(wxS("https://example.org/a"), shown(wxS("Artist ")));
    cursorTo(1);
    EXPECT_EQ(wxS("Second"), shown(wxS("Title")));

    // Title typed into the pane: one undo step, the grid's cell follows, saved.
    const int titleCol = ColumnTitled(m_grid, wxS("Title"));
    pointInto(grid1());
    grid1()->SelectProperty(grid1()->GetPropertyByName(wxS("Title")), false);
    grid1()->SetFocus();
    Settle();
    wxUIActionSimulator().Char(WXK_TAB);
    Settle();
    ASSERT_TRUE(tag1().hasFocus());
    if (wxTextCtrl* box = grid1()->GetEditorTextCtrl())
        box->SelectAll();
    wxUIActionSimulator().Text("Typed");
    Settle();
    const size_t steps = UndoHistory::Instance().count();
    wxUIActionSimulator().Char(WXK_RETURN);
    Settle();
    EXPECT_EQ(steps + 1, UndoHistory::Instance().count());
    EXPECT_EQ(wxS("Typed"), shown(wxS("Title")));
    if (titleCol >= 0)
        EXPECT_EQ(wxS("Typed"), m_grid->GetCellValue(1, titleCol));

    // Edit ▸ Paste with the Title editor open goes into that row as one step.
    grid1()->SetFocus();
    Settle();
    wxUIActionSimulator().Char(WXK_TAB);
    Settle();
    ASSERT_TRUE(tag1().hasFocus());
    if (wxTheClipboard->Open())
    {
        wxTheClipboard->SetData(new wxTextDataObject(wxS("Pasted")));
        wxTheClipboard->Close();
    }
    Choose(frame, ID_Menu_Paste);
    Settle();
    EXPECT_EQ(steps + 2, UndoHistory::Instance().count());
    EXPECT_EQ(wxS("Pasted"), shown(wxS("Title")));
    UndoHistory::Instance().undo();
    Settle();
    EXPECT_EQ(wxS("Typed"), shown(wxS("Title")));

    Choose(frame, ID_Menu_SaveAll);
    Settle();
    std::string out;
    ASSERT_EQ(0, RunPython(kReadTitle, {m_music.file(wxS("2.mp3")).utf8_string()}, out));
    EXPECT_EQ("Typed\n", out);
}

TEST_F(TagPanesEndToEnd, EachPaneKeepsItsView)
{
    MorvelFrame* frame = buildFrame();
    EXPECT_EQ(0, tag1().viewIndex());
    for (int n : {2, 3})
    {
        wxCommandEvent click(wxEVT_MENU, n == 2 ? ID_Menu_ViewId3v2Tag : ID_Menu_ViewCommonTag);
        frame->tagPane(n)->onViewTool(click);
    }
    destroyFrame();
    frame = buildFrame();
    EXPECT_EQ(3, frame->tagPane(2)->viewIndex());
    EXPECT_EQ(1, frame->tagPane(3)->viewIndex());
    EXPECT_EQ(0, frame->tagPane(4)->viewIndex());
    EXPECT_EQ(0, tag1().viewIndex());
}

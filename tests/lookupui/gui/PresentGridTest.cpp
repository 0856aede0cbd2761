/*
 * Tests of the present-tracks grid inside the frame from LookupGridsFixture. They cover how
 * setFiles orders the rows and fills the columns, row moves by Ctrl+J and Ctrl+K, stable sorting
 * from the column-label menu, column moves by dragging a label, keys and copying, the CD table of
 * contents built from the rows, and exact durations. Each test fills the core's files first and
 * then calls present, so the grid reads them in the order given. The helpers send grid and menu
 * events straight to the grid's event handler. A menu popper collects the label menus' items, so
 * the tests can check them.
 */
#include <wx/menu.h>

#include "CommandIds.h"
#include "LookupGridsFixture.h"
#include "lookup/CDTocCreator.h"
#include "lookupui/ColHeader.h"
#include "shell/MenuItemInfo.h"
#include "tag/Mcdi.h"
#include "../../lookup/LookupTestSupport.h"

namespace
{
class PresentGridTest : public LookupGridsFixture
{
protected:
    // `count` files "01.mp3", ... titled "Song 1", ..., with the tracks given.
    void fillTracks(const std::vector<const char*>& tracks)
    {
        // fillCopies cycles through the three default fixtures, so the files differ in format;
        // titles count from 1 while fnum counts from 0, so file 0 is "Song 1".
        fillCopies(static_cast<int>(tracks.size()));
        for (size_t i = 0; i < tracks.size(); ++i)
        {
            const int fnum = static_cast<int>(i);
            m_changer->setValid(CommonTag, wxString::Format(wxS("Song %d"), fnum + 1), fnum, MP3FieldCode::Title,
                                FilesChanger::Expand::None);
            m_changer->setValid(CommonTag, wxString::FromAscii(tracks[i]), fnum, MP3FieldCode::Track,
                                FilesChanger::Expand::None);
        }
    }
    // The title column is looked up each time, so this stays right after the column has been
    // moved.
    std::vector<wxString> titles() { return column(m_present, presentCol(MP3FieldCode::Title)); }
    static std::vector<wxString> Songs(std::initializer_list<int> numbers)
    {
        std::vector<wxString> out;
        for (int n : numbers)
            out.push_back(wxString::Format(wxS("Song %d"), n));
        return out;
    }
    // GetSelectedRows lists only rows selected whole, in selection order; sorting makes the
    // comparison independent of that order.
    std::vector<int> selectedWholeRows()
    {
        std::vector<int> out;
        const wxArrayInt rows = m_present->GetSelectedRows();
        for (int r : rows)
            out.push_back(r);
        std::sort(out.begin(), out.end());
        return out;
    }
    // The menu a right click on a label shows: its items' ids and labels; none when
    // no menu was shown.
    std::vector<std::pair<int, wxString>> labelMenu(int row, int col)
    {
        std::vector<std::pair<int, wxString>> items;
        // The popper records the items instead of showing the menu, so an empty result means the
        // grid built no menu for that label.
        m_present->setMenuPopper([&items](wxMenu& menu, const wxPoint&) {
            for (wxMenuItem* item : menu.GetMenuItems())
                items.emplace_back(item->GetId(), item->GetItemLabel());
        });
        // Row -1 addresses a column label and column -1 a row label; both -1 is the corner.
        wxGridEvent event(m_present->GetId(), wxEVT_GRID_LABEL_RIGHT_CLICK, m_present, row, col, 5, 5);
        m_present->GetEventHandler()->ProcessEvent(event);
        return items;
    }
    // The sort menu of a column, and the item chosen in it.
    void sortBy(int col, int id)
    {
        // Checks that the column offers exactly the two sort items before the chosen command is
        // sent as a menu event.
        ASSERT_EQ(2u, labelMenu(-1, col).size());
        wxCommandEvent choose(wxEVT_MENU, id);
        m_present->GetEventHandler()->ProcessEvent(choose);
        settle();
    }
    // A drag of column `col`'s label dropped over the point given.
    void dropColumn(int col, const wxPoint& screen)
    {
        // The move event names only the dragged column, so the pointer is first put where the drop
        // should land.
        wxUIActionSimulator().MouseMove(screen);
        settle();
        wxGridEvent move(m_present->GetId(), wxEVT_GRID_COL_MOVE, m_present, -1, col);
        m_present->GetEventHandler()->ProcessEvent(move);
        // The grid must veto wxGrid's own column move; the test then reads the order the grid made
        // itself.
        EXPECT_FALSE(move.IsAllowed());
        settle();
    }
    // Read-only cells are painted with the light grey background 240,240,240.
    bool looksReadOnly(int col) { return m_present->GetCellBackgroundColour(0, col) == wxColour(240, 240, 240); }
};
} // namespace

TEST_F(PresentGridTest, SetFilesKeepsTheSelectionsOrderAndTheViewsFields)
{
    fillTracks({"1", "2", "3"});
    m_changer->setValid(CommonTag, wxS("Label"), 1, MP3FieldCode::Publisher, FilesChanger::Expand::None);
    // Rows follow the given order: row 0 is file 2, so file 1's publisher shows in row 2.
    present({2, 0, 1});
    EXPECT_EQ(12, m_present->GetNumberCols());
    EXPECT_EQ((std::vector<int>{2, 0, 1}), m_present->rowFnums());
    EXPECT_EQ(Songs({3, 1, 2}), titles());
    EXPECT_EQ((std::vector<wxString>{wxS("03.mp3"), wxS("01.mp3"), wxS("02.mp3")}), column(m_present, 0));
    EXPECT_EQ(wxS("Label"), m_present->GetCellValue(2, presentCol(MP3FieldCode::Publisher)));
    EXPECT_FALSE(m_present->GetCellValue(0, presentCol(MP3FieldCode::Duration)).empty());
    // Only the first eight columns are shown; columns 8 to 11 have zero width.
    for (int col = 0; col < 12; ++col)
        EXPECT_EQ(col >= 8, m_present->GetColSize(col) == 0) << col;

    // In the ID3v1 view the fields from code 17 on stay empty; the identifier never shows.
    setAppMode(Id3v1Tag);
    present({1});
    EXPECT_EQ((std::vector<int>{1}), m_present->rowFnums());
    EXPECT_EQ(Songs({2}), titles());
    for (int col = 0; col < 12; ++col)
    {
        const MP3FieldCode code = m_present->colHeader().code(col);
        // In the ID3v1 view, fields from OriginalFilename on have no value to show.
        if (code >= MP3FieldCode::OriginalFilename)
        {
            EXPECT_TRUE(m_present->GetCellValue(0, col).empty()) << col;
        }
    }
    // The ID3v2 value is still kept while the view hides it.
    EXPECT_EQ(wxS("Label"), m_changer->get(1, MP3FieldCode::Publisher, Id3v2Tag));

    // An empty selection clears every row.
    VectorSelFnums none;
    m_present->setFiles(none);
    EXPECT_EQ(0, m_present->GetNumberRows());
    EXPECT_TRUE(m_present->rowFnums().empty());
}

TEST_F(PresentGridTest, CtrlJAndCtrlKMoveTheRowsSelectedByTheirLabelsOnce)
{
    fillTracks({"1", "2", "3", "4", "5"});
    present({0, 1, 2, 3, 4});
    // The keys go where the clicks on the labels went, wherever the focus was before.
    m_before->SetFocus();
    ASSERT_TRUE_SOON(m_before->HasFocus());
    clickAt(rowLabelPoint(m_present, 2));
    clickAt(rowLabelPoint(m_present, 3), wxMOD_CONTROL);
    ASSERT_EQ_SOON((std::vector<int>{2, 3}), m_present->selectedRows());
    EXPECT_TRUE_SOON(hasFocus(m_present));
    // Rows 2 and 3 (Songs 3, 4) each move up one, giving 1,3,4,2,5; the selection follows to rows
    // 1 and 2.
    key('j', wxMOD_CONTROL);
    EXPECT_EQ_SOON(Songs({1, 3, 4, 2, 5}), titles());
    EXPECT_EQ((std::vector<int>{0, 2, 3, 1, 4}), m_present->rowFnums());
    EXPECT_EQ((std::vector<int>{1, 2}), selectedWholeRows());

    // With the first row among them nothing moves.
    m_present->SelectRow(0, true);
    // Row 0 cannot go up, so the whole move is refused rather than done in part.
    PressHandledKey('j', wxMOD_CONTROL);
    EXPECT_EQ(Songs({1, 3, 4, 2, 5}), titles());

    m_present->ClearSelection();
    m_after->SetFocus();
    ASSERT_TRUE_SOON(m_after->HasFocus());
    clickAt(rowLabelPoint(m_present, 1));
    clickAt(rowLabelPoint(m_present, 3), wxMOD_CONTROL);
    ASSERT_EQ_SOON((std::vector<int>{1, 3}), m_present->selectedRows());
    // Row 3 (Song 2) swaps with row 4, then row 1 (Song 3) with row 2: 1,3,4,2,5 becomes
    // 1,4,3,5,2.
    key('k', wxMOD_CONTROL);
    EXPECT_EQ_SOON(Songs({1, 4, 3, 5, 2}), titles());
    EXPECT_EQ((std::vector<int>{2, 4}), selectedWholeRows());
    m_present->SelectRow(4, true);
    PressHandledKey('k', wxMOD_CONTROL);
    EXPECT_EQ(Songs({1, 4, 3, 5, 2}), titles());

    // Without a whole row the cursor row moves.
    m_present->ClearSelection();
    m_present->SetGridCursor(3, 1);
    // The cursor row 3 (Song 5) goes up one: 1,4,5,3,2, and that row ends up selected whole.
    key('j', wxMOD_CONTROL);
    EXPECT_EQ_SOON(Songs({1, 4, 5, 3, 2}), titles());
    EXPECT_EQ((std::vector<int>{2}), selectedWholeRows());
}

TEST_F(PresentGridTest, RowIndicesOutsideTheGridMoveNothing)
{
    fillTracks({"1", "2"});
    present({0, 1});
    for (int row : {-1, 2, 7})
    {
        // Rows -1, 2 and 7 lie outside the two rows; moving row 0 up or row 1 down is a no-op at
        // the edges.
        m_present->moveRowUp(row);
        m_present->moveRowDown(row);
    }
    m_present->moveRowUp(0);
    m_present->moveRowDown(1);
    EXPECT_EQ(Songs({1, 2}), titles());
    EXPECT_TRUE(m_present->readonly(2, MP3FieldCode::Title));
    EXPECT_TRUE(m_present->readonly(-1, MP3FieldCode::Title));
    // Comment has no column among the twelve, so it counts as read-only.
    EXPECT_TRUE(m_present->readonly(0, MP3FieldCode::Comment));   // no column
    EXPECT_FALSE(m_present->readonly(0, MP3FieldCode::Title));
    EXPECT_TRUE(m_present->readonly(0, MP3FieldCode::Duration));
    EXPECT_EQ(-1, m_present->fnum(2));
}

TEST_F(PresentGridTest, SortingIsStableBothWaysAndARowMoveEndsTheIndicator)
{
    fillTracks({"2", "1", "2", "3", "1"});
    present({0, 1, 2, 3, 4});
    const int track = presentCol(MP3FieldCode::Track);
    // Tracks are 2,1,2,3,1. Descending gives Song 4 (track 3), then Songs 1, 3 (track 2), then
    // Songs 2, 5 (track 1), with ties kept in their row order.
    sortBy(track, ID_Menu_SortDescending);
    EXPECT_EQ(Songs({4, 1, 3, 2, 5}), titles());
    EXPECT_EQ(track, m_present->GetSortingColumn());
    EXPECT_FALSE(m_present->IsSortOrderAscending());
    // Ascending from 4,1,3,2,5 keeps the ties in that order: 2,5,1,3,4.
    sortBy(track, ID_Menu_SortAscending);
    EXPECT_EQ(Songs({2, 5, 1, 3, 4}), titles());
    EXPECT_TRUE(m_present->IsSortOrderAscending());

    // Another column takes the indicator.
    sortBy(presentCol(MP3FieldCode::Title), ID_Menu_SortDescending);
    EXPECT_EQ(presentCol(MP3FieldCode::Title), m_present->GetSortingColumn());
    EXPECT_EQ(Songs({5, 4, 3, 2, 1}), titles());

    m_present->SetGridCursor(2, 1);
    focus(m_present);
    // The cursor row 2 (Song 3) moves up to give 5,3,4,2,1; a hand-made order drops the sort
    // indicator.
    key('j', wxMOD_CONTROL);
    EXPECT_EQ_SOON(Songs({5, 3, 4, 2, 1}), titles());
    EXPECT_EQ(wxNOT_FOUND, m_present->GetSortingColumn());
}

TEST_F(PresentGridTest, LabelMenus)
{
    fillTracks({"1"});
    present({0});
    const auto sortItems = labelMenu(-1, presentCol(MP3FieldCode::Year));
    EXPECT_EQ((std::vector<std::pair<int, wxString>>{{ID_Menu_SortAscending, wxS("Sort ascending")},
                                                       {ID_Menu_SortDescending, wxS("Sort descending")}}),
              sortItems);
    const auto rowItems = labelMenu(0, -1);
    EXPECT_EQ((std::vector<std::pair<int, wxString>>{{ID_Menu_MoveRowsUp, GetMenuItemInfo(ID_Menu_MoveRowsUp).label},
                                                       {ID_Menu_MoveRowsDown,
                                                        GetMenuItemInfo(ID_Menu_MoveRowsDown).label}}),
              rowItems);
    // The row items carry their shortcut after a tab, matching the Ctrl+J key.
    EXPECT_EQ(wxS("Move rows up\tCtrl+J"), rowItems[0].second);
    EXPECT_TRUE(labelMenu(-1, -1).empty());
    // The unique file identifier column offers no sort menu, by field rather than by position.
    EXPECT_TRUE(labelMenu(-1, presentCol(MP3FieldCode::UniqueFileId)).empty());
    // Wherever a move has put it; a sort command then sorts nothing.
    ASSERT_TRUE(m_present->colHeader().moveCol(presentCol(MP3FieldCode::UniqueFileId), 1));
    EXPECT_TRUE(labelMenu(-1, 1).empty());
    wxCommandEvent sort(wxEVT_MENU, ID_Menu_SortAscending);
    m_present->GetEventHandler()->ProcessEvent(sort);
    EXPECT_EQ(wxNOT_FOUND, m_present->GetSortingColumn());
}

TEST_F(PresentGridTest, ControlAndAltSwitchColumnDragging)
{
    fillTracks({"1"});
    present({0});
    struct Case
    {
        bool control;
        bool alt;
        bool before;
        bool after;
    };
    // A plain or Control click turns dragging off, Alt alone turns it on, and Control with Alt
    // leaves it as it was.
    const Case cases[] = {
        {false, false, true, false}, {false, true, false, true}, {true, false, true, false},
        {true, true, true, true},    {true, true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "control " << c.control << " alt " << c.alt << " from " << c.before);
        m_present->EnableDragColMove(c.before);
        wxKeyboardState keys(c.control, false, c.alt);
        wxGridEvent click(m_present->GetId(), wxEVT_GRID_LABEL_LEFT_CLICK, m_present, -1, 2, 5, 5, false, keys);
        m_present->GetEventHandler()->ProcessEvent(click);
        EXPECT_EQ(c.after, m_present->CanDragColMove());
    }
}

TEST_F(PresentGridTest, MovedColumnsKeepWidthsValuesAndLook)
{
    fillTracks({"1", "2"});
    present({0, 1});
    const int genre = presentCol(MP3FieldCode::Genre);
    m_changer->setValid(CommonTag, wxS("Jazz"), 1, MP3FieldCode::Genre, FilesChanger::Expand::None);
    m_present->updateTableContent();
    m_present->SetColSize(genre, 123);
    // Sorting descending by track puts file 1 (track 2) in row 0, so row 0 is file 1's row.
    sortBy(presentCol(MP3FieldCode::Track), ID_Menu_SortDescending);
    const int titleWidth = m_present->GetColSize(presentCol(MP3FieldCode::Title));
    EXPECT_TRUE(looksReadOnly(presentCol(MP3FieldCode::Filename)));
    EXPECT_TRUE(looksReadOnly(presentCol(MP3FieldCode::Duration)));

    // "Genre" dropped on "Title" goes before it.
    dropColumn(genre, colLabelPoint(m_present, presentCol(MP3FieldCode::Title)));
    EXPECT_EQ(1, presentCol(MP3FieldCode::Genre));
    EXPECT_EQ(wxS("Genre"), m_present->GetColLabelValue(1));
    EXPECT_EQ(wxS("Title"), m_present->GetColLabelValue(2));
    EXPECT_EQ(123, m_present->GetColSize(1));
    EXPECT_EQ(titleWidth, m_present->GetColSize(2));
    // The Genre value set on file 1 moved with its column to position 1.
    EXPECT_EQ(wxS("Jazz"), m_present->GetCellValue(0, 1));   // descending by track: file 1 first
    EXPECT_EQ(Songs({2, 1}), titles());
    // The sort indicator follows the Track column to its new position.
    EXPECT_EQ(presentCol(MP3FieldCode::Track), m_present->GetSortingColumn());
    for (int col = 0; col < 8; ++col)
    {
        const MP3FieldCode code = m_present->colHeader().code(col);
        EXPECT_EQ(code == MP3FieldCode::Filename || code == MP3FieldCode::Duration, looksReadOnly(col)) << col;
    }

    // Dropped past the last shown column: at the end, hidden; the hidden field now at
    // position 7 keeps its zero width.
    const int year = presentCol(MP3FieldCode::Year);
    const wxRect last = m_present->CellToRect(0, 7);
    int x = 0, y = 0;
    // Converts a point 20 pixels right of column 7's cell into window coordinates, to be made
    // screen coordinates on the label window.
    m_present->CalcScrolledPosition(last.GetRight() + 20, 0, &x, &y);
    dropColumn(year, m_present->GetGridColLabelWindow()->ClientToScreen(wxPoint(x, 5)));
    EXPECT_EQ(11, presentCol(MP3FieldCode::Year));
    // Year goes to the end and is hidden, and the hidden fields shift left by one, so AudioFileUrl
    // now sits at 7.
    EXPECT_EQ(0, m_present->GetColSize(11));
    EXPECT_EQ(MP3FieldCode::AudioFileUrl, m_present->colHeader().code(7));
    EXPECT_EQ(0, m_present->GetColSize(7));

    // The duration moved: its grey look follows it.
    const int duration = presentCol(MP3FieldCode::Duration);
    dropColumn(duration, colLabelPoint(m_present, 0));
    EXPECT_EQ(0, presentCol(MP3FieldCode::Duration));
    EXPECT_TRUE(looksReadOnly(0));
    EXPECT_TRUE(looksReadOnly(1));   // the file name
    // Duration at 0 pushes the file name to 1; the old duration position is no longer grey.
    EXPECT_FALSE(looksReadOnly(duration));
}

TEST_F(PresentGridTest, KeysOfTheGrid)
{
    // The kept clipboard records what Ctrl+C gives; TearDown uninstalls it.
    TextClipboard::Install(&m_clipboard);
    // Without rows every key is swallowed, Tab included.
    focus(m_present);
    // With no rows, Tab is swallowed too, so the focus stays in the grid.
    PressHandledKey(WXK_TAB);
    PressHandledKey('c', wxMOD_CONTROL);
    EXPECT_TRUE(hasFocus(m_present));
    EXPECT_TRUE(m_clipboard.text.empty());

    fillTracks({"1", "2"});
    present({0, 1});
    focus(m_present);
    m_present->SetGridCursor(1, presentCol(MP3FieldCode::Title));
    key('c', wxMOD_CONTROL);
    EXPECT_EQ_SOON(wxS("Song 2"), m_clipboard.text);

    m_present->SetGridCursor(0, 7);   // the last shown column
    // Tab from the last shown column leaves the grid for the next window in the panel, the After
    // button.
    key(WXK_TAB);
    EXPECT_TRUE_SOON(m_after->HasFocus());
    focus(m_present);
    m_present->SetGridCursor(0, 0);
    // Shift+Tab from column 0 goes back to the found grid, which comes before it in the panel.
    key(WXK_TAB, wxMOD_SHIFT);
    EXPECT_TRUE_SOON(hasFocus(m_found));
}

TEST_F(PresentGridTest, TheTableComesFromACdIdentifierOrTheDurationsInRowOrder)
{
    fillCopies(3, {"audio/cbr128.mp3", "audio/mpeg2_mono.mp3", "audio/vbr_noxing.mp3"});
    present({0, 1, 2});
    const auto starts = [](const CDTocCreator& creator) {
        std::vector<int64_t> out;
        for (const CDToc::Entry& e : creator.toc()->entries())
            out.push_back(e.offset);
        return out;
    };
    const std::vector<int64_t> inOrder = starts(*m_present->createToc());
    // Three files give four entries: each track's start plus one more.
    ASSERT_EQ(4u, inOrder.size());

    // The first row moved down: the first two tracks swap.
    m_present->moveRowDown(0);
    const std::vector<int64_t> swapped = starts(*m_present->createToc());
    EXPECT_EQ(inOrder[0], swapped[0]);
    // After the swap, the second track starts after the first file's length, which is the
    // second-row track's old length, inOrder[2] minus inOrder[1]; the last entry keeps the same
    // total.
    EXPECT_EQ(inOrder[0] + (inOrder[2] - inOrder[1]), swapped[1]);
    EXPECT_EQ(inOrder[3], swapped[3]);

    // A CD identifier with one offset more than there are files wins, in its own order.
    file(2)->id3v2().view().setMcdi(MakeMcdi({150, 20000, 40000, 60000}));
    EXPECT_EQ((std::vector<int64_t>{150, 20000, 40000, 60000}), starts(*m_present->createToc()));
}

TEST_F(PresentGridTest, DurationsAreMadeExactOnce)
{
    fillCopies(2, {"audio/vbr_noxing.mp3"});
    present({0, 1});
    const int col = presentCol(MP3FieldCode::Duration);
    // This fixture's duration starts out not exact, so calcDurations has something to scan.
    ASSERT_FALSE(file(0)->isDurationExact());
    m_present->SetCellValue(0, col, wxS("?"));
    // One call makes every row's file exact and rewrites the duration cells from the core's
    // values.
    m_present->calcDurations();
    EXPECT_TRUE(file(0)->isDurationExact());
    EXPECT_TRUE(file(1)->isDurationExact());
    EXPECT_EQ(m_changer->get(0, MP3FieldCode::Duration), m_present->GetCellValue(0, col));
    EXPECT_NE(wxS("?"), m_present->GetCellValue(0, col));

    // The second call scans nothing, so it writes no cell.
    m_present->SetCellValue(1, col, wxS("?"));
    // The files are already exact, so nothing is scanned and the "?" written by hand stays.
    m_present->calcDurations();
    EXPECT_EQ(wxS("?"), m_present->GetCellValue(1, col));
}

/*
 * Drives the files grid the way a user does, with typed keys, synthetic grid and key events,
 * simulated mouse presses and popup-menu callbacks, and checks the outcome in several places: the
 * cells, the row labels, the undo history, the per-field write counts in m_writes, the sort
 * controller's fields and the files on disk. SpyTable can replace the grid's table so a test can
 * prove that edits reach the files without passing through the table's SetValue. undoDepth
 * measures the history by walking it and returns it to where it was. The label helpers turn a
 * column into screen pixels so that simulated clicks land on real label positions.
 */
#include "FilesTableFixture.h"

#include <set>
#include <sstream>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/filefn.h>
#include <wx/menu.h>

#include "CommandIds.h"
#include "Mp3Maker.h"
#include "tag/MP3File.h"

namespace
{
// kTitle indexes m_writes and is compared with the sort controller's code; kTitleCol is the grid
// column where the tests expect Title to sit in the files' default view.
const MP3FieldCode kTitle = MP3FieldCode::Title;
constexpr int kTitleCol = 1;

// Counts the table's own writes, which an edit must never reach.
class SpyTable : public FTGridTable
{
public:
    using FTGridTable::FTGridTable;
    // Counts the call and then forwards it, so the grid shows exactly what the real table would.
    // Tests expect the count to stay 0 after a committed edit, which means the commit took a path
    // that never calls the table's SetValue.
    void SetValue(int row, int col, const wxString& value) override
    {
        ++setValueCalls;
        FTGridTable::SetValue(row, col, value);
    }
    // A fresh spy is made by each attachSpy call, so the count covers only the current test.
    int setValueCalls = 0;
};

// Adds the spy table, undo measurement and pixel helpers on top of the fixture that owns the
// frame, the control, the grid and the loaded folder.
class FilesTableTest : public FilesTableFixture
{
protected:
    // The table the grid shows becomes a spy.
    void attachSpy()
    {
        // The spy is built over the control's own column and row headers and the same changer
        // singleton, so it shows the same cells as the table it replaces. Call it after the rows
        // are loaded; settle lets the grid handle the table change before the test starts typing.
        m_spy = std::make_unique<SpyTable>(m_ctrl->colHeader(), m_ctrl->rowHeader(), FilesChanger::Instance());
        m_grid->resetTable(m_spy.get(), 0);
        settle();
    }
    // Restores the control's table before the spy is freed, because the grid must not keep a
    // pointer to a destroyed table.
    void TearDown() override
    {
        // The spy's editors live in the grid window: it goes before the grid does.
        if (m_spy)
            m_grid->resetTable(m_ctrl->table(), 0);
        // Runs whether or not a spy was attached; resetting an empty pointer does nothing.
        m_spy.reset();
        FilesTableFixture::TearDown();
    }

    // Reads through the grid, so the value is the one the current table gives for that row,
    // whichever table that is.
    wxString cell(int row, int col) { return m_grid->GetCellValue(row, col); }
    // Undoes until nothing is left, counting each step, then redoes the same number of steps. The
    // history ends where it started. For example, after a Delete and a paste it returns 2 with
    // both commands applied again. The undo and redo calls really run, so any observers see every
    // one of them.
    int undoDepth()
    {
        int depth = 0;
        while (UndoHistory::Instance().canUndo())
        {
            UndoHistory::Instance().undo();
            ++depth;
        }
        for (int i = 0; i < depth; ++i)
            UndoHistory::Instance().redo();
        return depth;
    }

    // A point on a column label, `dx` pixels right of its left edge, on the screen.
    wxPoint labelPoint(int col, int dx) const
    {
        // CellToRect gives the column's left edge in unscrolled grid units; CalcScrolledPosition
        // shifts it by the current scroll. For example, a column starting at 300 with dx 10 and
        // the grid scrolled by 100 gives client x 210.
        int x = 0;
        int y = 0;
        m_grid->CalcScrolledPosition(m_grid->CellToRect(0, col).x + dx, 0, &x, &y);
        // The y coordinate is the middle of the label row, and ClientToScreen turns the point into
        // the screen coordinates that wxUIActionSimulator needs.
        return m_grid->GetGridColLabelWindow()->ClientToScreen(wxPoint(x, m_grid->GetColLabelSize() / 2));
    }
    // Half the column's width from its left edge, clear of the sizing zone at the edges.
    wxPoint labelCentre(int col) const { return labelPoint(col, m_grid->GetColSize(col) / 2); }
    // Presses the left button at `from` and releases it at `to`, with the pointer moved
    // as a hand moves it.
    void pressAndRelease(const wxPoint& from, const wxPoint& to)
    {
        // The pointer first rests on `from` with a settle, so the grid sees the hover before the
        // press.
        wxUIActionSimulator sim;
        sim.MouseMove(from);
        settle();
        sim.MouseDown();
        settle();
        // Four equal steps: from x 100 to x 160 the pointer passes 115, 130, 145 and 160. A settle
        // after each step lets the grid handle every motion event, as with a real drag. When from
        // equals to, every step lands on the same point and the result is a plain click.
        for (int step = 1; step <= 4; ++step)
        {
            sim.MouseMove(from + (to - from) * step / 4);
            settle();
        }
        sim.MouseUp();
        settle();
    }
    // Drags the right edge of a column's label by `dx` pixels.
    void dragEdge(int col, int dx)
    {
        // Width minus one is the last pixel inside the column, on its right border, where the grid
        // lets a press resize the column instead of clicking the label.
        const wxPoint edge = labelPoint(col, m_grid->GetColSize(col) - 1);
        pressAndRelease(edge, edge + wxPoint(dx, 0));
    }

    // Null unless attachSpy ran; TearDown relies on that.
    std::unique_ptr<SpyTable> m_spy;
};

} // namespace

TEST_F(FilesTableTest, TypedTitleGoesIntoEverySelectedCellAsOneCommandAndReachesTheDisk)
{
    // The spy is attached after loading, so it shows the five loaded rows.
    loadFive();
    ASSERT_EQ(m_grid->GetNumberRows(), 5);
    attachSpy();
    // Row 1 is inside the edited block; its old value is checked again after undo.
    const wxString oldTitle = cell(1, kTitleCol);

    // The cursor sits at the top of a block covering rows 0 to 2 of the Title column, so the typed
    // text has three target cells.
    m_grid->SetGridCursor(0, kTitleCol);
    m_grid->SelectBlock(0, kTitleCol, 2, kTitleCol);
    focusGrid();
    // The first typed character opens the editor and goes into it.
    type("Grid title");
    ASSERT_TRUE_SOON(m_grid->IsCellEditControlEnabled());
    key(WXK_RETURN);

    EXPECT_FALSE_SOON(m_grid->IsCellEditControlEnabled());
    EXPECT_EQ(m_spy->setValueCalls, 0);
    // Three cells changed, yet the history holds only one step.
    EXPECT_EQ(undoDepth(), 1);
    for (int row = 0; row < 3; ++row)
    {
        EXPECT_EQ(cell(row, kTitleCol), wxS("Grid title")) << row;
        // m_writes counts writes per (file number, field); each selected file's title is written
        // exactly once.
        EXPECT_EQ((m_writes[{fnumAt(row), kTitle}]), 1) << row;
        // An asterisk at the end of the row label marks a file with unsaved changes.
        EXPECT_TRUE(m_grid->GetRowLabelValue(row).EndsWith(wxS("*"))) << row;
    }
    // Row 3 is outside the block and must not take the new text.
    EXPECT_NE(cell(3, kTitleCol), wxS("Grid title"));
    // Enter commits with the cursor kept.
    EXPECT_EQ(m_grid->GetGridCursorRow(), 0);
    EXPECT_EQ(m_grid->GetGridCursorCol(), kTitleCol);

    // A single undo restores all three titles and clears every modified mark.
    UndoHistory::Instance().undo();
    EXPECT_EQ(cell(1, kTitleCol), oldTitle);
    for (int row = 0; row < 3; ++row)
        EXPECT_FALSE(m_grid->GetRowLabelValue(row).EndsWith(wxS("*"))) << row;

    // Redo makes the files modified again, so save has something to write. MutagenTitle reads each
    // saved file back from disk, separately from the program's own reader.
    UndoHistory::Instance().redo();
    for (int row = 0; row < 3; ++row)
    {
        const int fnum = fnumAt(row);
        ASSERT_TRUE(FilesChanger::Instance().save(fnum));
        EXPECT_EQ(MutagenTitle(FilesChanger::Instance().file(fnum)->fullPath()), "Grid title") << row;
    }
    // Saving does not go through the table's SetValue either.
    EXPECT_EQ(m_spy->setValueCalls, 0);
}

TEST_F(FilesTableTest, EditWithWholeRowsSelectedWritesEachEditableCellOnce)
{
    loadFive();
    attachSpy();
    // The cursor is on row 4, outside the selected rows 0 to 2.
    m_grid->SetGridCursor(4, kTitleCol);
    m_grid->SelectRow(0);
    m_grid->SelectRow(1, true);
    m_grid->SelectRow(2, true);
    focusGrid();
    type("Z");
    key(WXK_RETURN);

    EXPECT_EQ_SOON(undoDepth(), 1);
    EXPECT_EQ(m_spy->setValueCalls, 0);
    // Every visible column that is not read-only, in each selected row, gets exactly one write.
    // The cursor's own cell in row 4 also gets one. Comparing the whole map proves there are no
    // other writes and no duplicates.
    std::map<std::pair<int, int>, int> expected;
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < m_grid->GetNumberCols(); ++col)
            if (!activeSet()->m_colMgr.visCol(col).first.readOnly)
                expected[{fnumAt(row), activeSet()->m_colMgr.visCol(col).first.code}] = 1;
    expected[{fnumAt(4), kTitle}] = 1;
    EXPECT_EQ(m_writes, expected);
}

TEST_F(FilesTableTest, EnterHomeEndTabAndFunctionKeys)
{
    loadFive();
    // Taken after loading, from the number of columns visible in the current tag mode.
    const int lastCol = m_grid->GetNumberCols() - 1;
    m_grid->SetGridCursor(2, 2);
    focusGrid();

    // Enter starts the editor; Ctrl+Enter reaches it (a line break); Escape drops it.
    key(WXK_RETURN);
    ASSERT_TRUE_SOON(m_grid->IsCellEditControlEnabled());
    // With Ctrl, Enter puts a line break into the editor's text and leaves the editor open.
    key(WXK_RETURN, wxMOD_CONTROL);
    // Returns the focused window as a text control, or null when focus is elsewhere. The check
    // tests for null before it reads the value.
    const auto focusedText = [] { return wxDynamicCast(wxWindow::FindFocus(), wxTextCtrl); };
    EXPECT_TRUE_SOON(focusedText() && focusedText()->GetValue().Contains(wxS("\n")));
    EXPECT_TRUE(m_grid->IsCellEditControlEnabled());
    key(WXK_ESCAPE);
    EXPECT_FALSE_SOON(m_grid->IsCellEditControlEnabled());
    // Enter and Enter again: nothing typed, nothing recorded, the cursor kept.
    key(WXK_RETURN);
    EXPECT_TRUE_SOON(m_grid->IsCellEditControlEnabled());
    key(WXK_RETURN);
    EXPECT_FALSE_SOON(m_grid->IsCellEditControlEnabled());
    EXPECT_EQ(m_grid->GetGridCursorRow(), 2);
    EXPECT_EQ(m_grid->GetGridCursorCol(), 2);

    // Each case gives a key with its modifiers and the cursor position expected after pressing it
    // from (2, 2). In this grid plain Home and End move along the column, Shift moves along the
    // row, and Ctrl goes to a corner: Ctrl+End from (2, 2) ends at (4, lastCol).
    struct Case
    {
        int key;
        int modifiers;
        int row;
        int col;
    };
    const Case cases[] = {
        {WXK_HOME, wxMOD_NONE, 0, 2},     {WXK_END, wxMOD_NONE, 4, 2},
        {WXK_HOME, wxMOD_SHIFT, 2, 0},    {WXK_END, wxMOD_SHIFT, 2, lastCol},
        {WXK_HOME, wxMOD_CONTROL, 0, 0},  {WXK_END, wxMOD_CONTROL, 4, lastCol},
    };
    for (const Case& c : cases)
    {
        // The cursor goes back to (2, 2) before each case, so a case never starts from the
        // previous one's result.
        m_grid->SetGridCursor(2, 2);
        key(c.key, c.modifiers);
        // Key handling is asynchronous; the wait ends as soon as the cursor arrives, and the
        // checks below report it if it never does.
        SettleUntil([&] { return m_grid->GetGridCursorRow() == c.row && m_grid->GetGridCursorCol() == c.col; });
        EXPECT_EQ(m_grid->GetGridCursorRow(), c.row) << c.key << " " << c.modifiers;
        EXPECT_EQ(m_grid->GetGridCursorCol(), c.col) << c.key << " " << c.modifiers;
    }

    // F5 and F2 (the General tag mode's key) never start the editor; a letter does.
    m_grid->SetGridCursor(1, 1);
    // Neither function key may open the editor, unlike the letter pressed below.
    PressHandledKey(WXK_F5);
    EXPECT_FALSE(m_grid->IsCellEditControlEnabled());
    PressHandledKey(WXK_F2);
    EXPECT_FALSE(m_grid->IsCellEditControlEnabled());
    key('x');
    EXPECT_TRUE_SOON(m_grid->IsCellEditControlEnabled());
    key(WXK_ESCAPE);
    EXPECT_FALSE_SOON(m_grid->IsCellEditControlEnabled());
    // Neither the Escape-ended edit nor the empty Enter-Enter edit left anything in the history.
    EXPECT_EQ(undoDepth(), 0);

    // Tab in the last column and Shift+Tab in column 0 leave the grid.
    m_grid->SetGridCursor(1, lastCol);
    // m_after and m_before are the windows after and before the grid in tab order.
    focusGrid();
    key(WXK_TAB);
    EXPECT_EQ_SOON(wxWindow::FindFocus(), m_after);
    m_grid->SetGridCursor(1, 0);
    focusGrid();
    key(WXK_TAB, wxMOD_SHIFT);
    EXPECT_EQ_SOON(wxWindow::FindFocus(), m_before);
    // Elsewhere Tab moves within the grid.
    m_grid->SetGridCursor(1, 0);
    focusGrid();
    key(WXK_TAB);
    // From column 0 Tab stays inside the grid and moves one column right.
    EXPECT_EQ_SOON(m_grid->GetGridCursorCol(), 1);
}

TEST_F(FilesTableTest, DeleteAndTheClipboardKeys)
{
    loadFive();
    const wxString title0 = cell(0, kTitleCol);
    // The value must not be empty, so later checks can tell a pasted title from an emptied cell.
    ASSERT_FALSE(title0.empty());

    // Delete clears the selected cells as one command.
    m_grid->SetGridCursor(1, kTitleCol);
    m_grid->SelectBlock(1, kTitleCol, 2, kTitleCol);
    focusGrid();
    key(WXK_DELETE);
    EXPECT_EQ_SOON(cell(1, kTitleCol), wxString());
    EXPECT_EQ(cell(2, kTitleCol), wxString());
    // Two cells cleared, one history step.
    EXPECT_EQ(undoDepth(), 1);

    // Ctrl+C: the cursor cell's text on the clipboard.
    m_grid->ClearSelection();
    m_grid->SetGridCursor(0, kTitleCol);
    key('C', wxMOD_CONTROL);
    EXPECT_EQ_SOON(ReadClipboard(), title0);

    // Ctrl+V: into the selected cells.
    m_grid->SetGridCursor(3, kTitleCol);
    m_grid->SelectBlock(3, kTitleCol, 4, kTitleCol);
    key('V', wxMOD_CONTROL);
    EXPECT_EQ_SOON(cell(3, kTitleCol), title0);
    EXPECT_EQ(cell(4, kTitleCol), title0);
    // The paste into two cells adds one step, making two.
    EXPECT_EQ(undoDepth(), 2);

    // Ctrl+X: the cursor cell's text onto the clipboard, the cell emptied.
    m_grid->ClearSelection();
    m_grid->SetGridCursor(3, 2);
    // Column 2's value is captured before the cut, to compare with the clipboard afterwards.
    const wxString artist = cell(3, 2);
    key('X', wxMOD_CONTROL);
    EXPECT_EQ_SOON(cell(3, 2), wxString());
    EXPECT_EQ(ReadClipboard(), artist);
    EXPECT_EQ(undoDepth(), 3);

    // With Shift the tag clipboard: copy row 0's tags, paste over row 4, cut row 3.
    m_grid->SetGridCursor(0, kTitleCol);
    key('C', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_TRUE_SOON(TagClipboard::Instance()->isModified());
    // Copying a tag changes no file, so the depth stays 3.
    EXPECT_EQ(undoDepth(), 3);
    m_grid->SetGridCursor(4, 2);
    key('V', wxMOD_CONTROL | wxMOD_SHIFT);
    // Pasting row 0's tag over row 4 brings row 0's title with it.
    EXPECT_EQ_SOON(cell(4, kTitleCol), title0);
    EXPECT_EQ(undoDepth(), 4);
    m_grid->SetGridCursor(1, 0);
    // The cursor is in column 0, yet the cut takes the whole tag of row 1, whatever column the
    // cursor is in.
    key('X', wxMOD_CONTROL | wxMOD_SHIFT);
    EXPECT_EQ_SOON(cell(1, 3), wxString()); // the album went with the tag
    // The tag paste and the tag cut add one step each: 4, then 5.
    EXPECT_EQ(undoDepth(), 5);
}

TEST_F(FilesTableTest, WithNoRowsKeysAreSwallowed)
{
    // No folder is loaded, so the grid has no rows.
    focusGrid();
    // Each key is sent as both a key-down and a character event, straight to the grid's handler. A
    // true result means the event was handled and went no further.
    for (int keycode : {int('a'), int(WXK_RETURN), int(WXK_DELETE), int(WXK_HOME), int(WXK_F2)})
    {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = keycode;
        down.SetEventObject(m_grid);
        EXPECT_TRUE(m_grid->GetEventHandler()->ProcessEvent(down)) << keycode;
        wxKeyEvent chr(wxEVT_CHAR);
        chr.m_keyCode = keycode;
        chr.SetEventObject(m_grid);
        EXPECT_TRUE(m_grid->GetEventHandler()->ProcessEvent(chr)) << keycode;
    }
    // No key opened an editor or recorded a command.
    EXPECT_FALSE(m_grid->IsCellEditControlEnabled());
    EXPECT_FALSE(UndoHistory::Instance().canUndo());
}

TEST_F(FilesTableTest, CellMenuItemsInOrder)
{
    loadFive();
    const wxMenu* menu = m_grid->cellMenu();
    // Submenus are recorded with id -1, so the comparison does not depend on their ids.
    std::vector<std::pair<int, wxString>> top;
    for (const wxMenuItem* item : menu->GetMenuItems())
        top.emplace_back(item->IsSubMenu() ? -1 : item->GetId(), item->GetItemLabel());
    const std::vector<std::pair<int, wxString>> expected = {
        {6003, wxS("&Play selected files\tCtrl+P")},
        {wxID_SEPARATOR, wxString()},
        {-1, wxS("C&hange case")},
        {-1, wxS("Modi&fy")},
        {-1, wxS("Change &Encoding")},
        {wxID_SEPARATOR, wxString()},
        {5031, wxS("Cu&t\tCtrl+X")},
        {5032, wxS("&Copy\tCtrl+C")},
        {5033, wxS("&Paste\tCtrl+V")},
        {5034, wxS("&Delete\tDel")},
        {wxID_SEPARATOR, wxString()},
        {6005, wxS("Assign r&ow number\tCtrl+2")},
        {6006, wxS("Assign r&elative number\tCtrl+1")},
        {wxID_SEPARATOR, wxString()},
        {6010, wxS("Cu&t tag\tCtrl+Shift+X")},
        {6011, wxS("&Copy tag\tCtrl+Shift+C")},
        {6012, wxS("&Paste tag\tCtrl+Shift+V")},
        {wxID_SEPARATOR, wxString()},
        {-1, wxS("Delete ta&g")},
        {wxID_SEPARATOR, wxString()},
        {-1, wxS("Sy&nchronize tags")},
    };
    ASSERT_EQ(top.size(), expected.size());
    for (size_t i = 0; i < top.size(); ++i)
    {
        EXPECT_EQ(top[i].first, expected[i].first) << i;
        // Separators are compared by id only.
        if (expected[i].first != wxID_SEPARATOR)
        {
            EXPECT_EQ(top[i].second, expected[i].second) << i;
        }
    }

    // Returns the ids inside the submenu at a given position. Positions 2, 3, 18 and 20 match the
    // four submenu entries in the expected list above.
    const auto ids = [menu](size_t pos) {
        std::vector<int> out;
        for (const wxMenuItem* item : menu->FindItemByPosition(pos)->GetSubMenu()->GetMenuItems())
            out.push_back(item->GetId());
        return out;
    };
    EXPECT_EQ(ids(2), (std::vector<int>{6034, 6035, 6036, 6037}));
    EXPECT_EQ(ids(3), (std::vector<int>{6039, 6038, 6041, 6040}));
    EXPECT_EQ(ids(18), (std::vector<int>{6042, 6043, 6044}));
    EXPECT_EQ(ids(20), (std::vector<int>{6049, 6050, 6051}));

    // The change-encoding submenu: the five groups, no "Default".
    std::vector<wxString> groups;
    // Position 4 is the Change Encoding submenu; only its top-level group labels are compared.
    for (const wxMenuItem* item : menu->FindItemByPosition(4)->GetSubMenu()->GetMenuItems())
        groups.push_back(item->GetItemLabel());
    EXPECT_EQ(groups, (std::vector<wxString>{wxS("West European"), wxS("East European"), wxS("East Asian"),
                                             wxS("Southeastern and Southwestern Asian"), wxS("Middle Eastern")}));

    // The row-label menu is compared by ids, separators included.
    const wxMenu* rows = m_grid->rowMenu();
    std::vector<int> rowIds;
    for (const wxMenuItem* item : rows->GetMenuItems())
        rowIds.push_back(item->GetId());
    EXPECT_EQ(rowIds, (std::vector<int>{6055, 6056, 6057, wxID_SEPARATOR, 6052, wxID_SEPARATOR, 6016, 6017, 6018}));
}

TEST_F(FilesTableTest, GoByUrlComesFirstOnWebPageCells)
{
    loadFive();
    // The column is shown first; colOf then finds its visible index from the field code, and -1
    // would mean it is not visible.
    showColumn(wxS("Artist web page"), true);
    const int urlCol = colOf(37);
    ASSERT_GE(urlCol, 0);
    // Only the file in row 0 gets a URL; row 1 is left without one for the disabled case.
    FilesChanger::Instance().set(fnumAt(0), MP3FieldCode::ArtistUrl, wxS("https://example.org/artist"));

    struct Seen
    {
        bool first = false;
        bool enabled = false;
        int count = 0;
    } seen;
    // The popper replaces the real popup. It records whether the first item is Go by URL, whether
    // it is enabled, and how many such items the menu holds. The count is reset at each popup, so
    // it describes the latest one.
    m_grid->setMenuPopper([&seen](wxMenu* menu, const wxPoint&) {
        const wxMenuItem* first = menu->FindItemByPosition(0);
        seen.first = first->GetId() == ID_Menu_GoByUrl && first->GetItemLabel() == wxS("Go by URL");
        seen.enabled = first->IsEnabled();
        seen.count = 0;
        for (const wxMenuItem* item : menu->GetMenuItems())
            seen.count += item->GetId() == ID_Menu_GoByUrl;
    });

    m_grid->showContextMenu(urlCol, 0, wxDefaultPosition);
    EXPECT_TRUE(seen.first);
    EXPECT_TRUE(seen.enabled);
    EXPECT_EQ(m_grid->urlValue(), wxS("https://example.org/artist"));
    // A web-page cell with no URL still gets the item, but disabled.
    m_grid->showContextMenu(urlCol, 1, wxDefaultPosition);
    EXPECT_TRUE(seen.first);
    EXPECT_FALSE(seen.enabled);
    // A cell outside the web-page columns gets no such item at all.
    m_grid->showContextMenu(kTitleCol, 0, wxDefaultPosition);
    EXPECT_EQ(seen.count, 0);
    // Taken out again after each popup.
    EXPECT_EQ(m_grid->cellMenu()->FindItem(ID_Menu_GoByUrl), nullptr);
}

TEST_F(FilesTableTest, EncodingItemFollowsTheTagModeAndUnknownCharsetDoesNothing)
{
    loadFive();
    wxMenuItem* item = m_grid->encodingItem();
    // The current mode is the common one here, where the item is disabled.
    EXPECT_FALSE(item->IsEnabled()); // common mode
    CurrentTagMode::Instance()->set(Id3v2Tag);
    // The item is updated asynchronously after a mode change, so the check waits.
    EXPECT_TRUE_SOON(item->IsEnabled());
    EXPECT_EQ(item->GetItemLabel(), wxS("Change &Charset"));
    CurrentTagMode::Instance()->set(Id3v1Tag);
    EXPECT_TRUE_SOON(item->IsEnabled());
    EXPECT_EQ(item->GetItemLabel(), wxS("Change &Encoding"));
    CurrentTagMode::Instance()->set(CommonTag);
    EXPECT_FALSE_SOON(item->IsEnabled());

    // MacGreek has no converter: nothing runs, nothing is recorded.
    CurrentTagMode::Instance()->set(Id3v2Tag);
    // The mode switch is settled first, so the encoding handler runs in ID3v2 mode.
    settle();
    m_grid->SetGridCursor(0, kTitleCol);
    // The id is the base of the change-encoding range plus an offset into it.
    wxCommandEvent macGreek(wxEVT_MENU, ID_Menu_ChangeEnc_Min + 38);
    m_grid->GetEventHandler()->ProcessEvent(macGreek);
    EXPECT_FALSE(UndoHistory::Instance().canUndo());
    // No field was written either.
    EXPECT_TRUE(m_writes.empty());
    // A charset with a converter is recorded.
    wxCommandEvent cp1251(wxEVT_MENU, ID_Menu_ChangeEnc_Min + 24);
    m_grid->GetEventHandler()->ProcessEvent(cp1251);
    EXPECT_TRUE(UndoHistory::Instance().canUndo());
}

TEST_F(FilesTableTest, StopEditingCommitsTheTypedText)
{
    loadFive();
    m_grid->SetGridCursor(3, kTitleCol);
    focusGrid();
    // Typing opens the editor and leaves the text uncommitted.
    type("Half typed");
    ASSERT_TRUE_SOON(m_grid->IsCellEditControlEnabled());
    // A sort ends the edit first; the text is not dropped.
    m_ctrl->sortByCol(kTitleCol);
    EXPECT_FALSE(m_grid->IsCellEditControlEnabled());
    // The sort committed the text as one command before it reordered the rows.
    EXPECT_EQ(undoDepth(), 1);
    // rowOf looks up where file 3 ended up after the sort, so the check follows the edited file
    // and not a fixed row.
    const int row = m_ctrl->rowHeader()->rowOf(3);
    EXPECT_EQ(cell(row, kTitleCol), wxS("Half typed"));
}

TEST_F(FilesTableTest, AltLabelClickLetsTheColumnModelMoveColumns)
{
    loadFive();
    // Sorting first gives an indicator whose move to the new column can be checked below.
    m_ctrl->sortByCol(kTitleCol);
    int moved = 0;
    boost::signals2::scoped_connection conn = m_grid->columnsMoved.connect([&moved] { ++moved; });

    // Sends a label click for a column, with Alt held or not, straight to the grid's handler.
    const auto labelClick = [this](int col, bool alt) {
        wxKeyboardState keys(false, false, alt);
        wxGridEvent event(m_grid->GetId(), wxEVT_GRID_LABEL_LEFT_CLICK, m_grid, -1, col, -1, -1, false, keys);
        m_grid->GetEventHandler()->ProcessEvent(event);
    };
    labelClick(kTitleCol, false);
    // A plain click leaves column dragging off.
    EXPECT_FALSE(m_grid->CanDragColMove());
    labelClick(kTitleCol, true);
    EXPECT_TRUE(m_grid->CanDragColMove());

    // Drop Title on the label of column 4.
    const wxRect label = m_grid->CellToRect(0, 4);
    int x = 0;
    int y = 0;
    m_grid->CalcScrolledPosition(label.x + label.width / 2, 0, &x, &y);
    const wxPoint screen = m_grid->GetGridColLabelWindow()->ClientToScreen(wxPoint(x, 5));
    wxUIActionSimulator().MouseMove(screen);
    settle();
    wxGridEvent move(m_grid->GetId(), wxEVT_GRID_COL_MOVE, m_grid, -1, kTitleCol);
    m_grid->GetEventHandler()->ProcessEvent(move);
    // The grid's own move is vetoed; the column model reorders instead and raises columnsMoved
    // once.
    EXPECT_FALSE(move.IsAllowed());
    EXPECT_EQ(moved, 1);
    const int titleNow = colOf(kTitle);
    EXPECT_NE(titleNow, kTitleCol);
    EXPECT_EQ(m_grid->GetColLabelValue(titleNow), wxS("Title"));
    // The sort indicator follows Title to its new index.
    EXPECT_EQ(m_grid->GetSortingColumn(), titleNow);
    // The grid itself keeps its own order.
    EXPECT_EQ(m_grid->GetColPos(titleNow), titleNow);

    // A later plain click turns column dragging off again.
    labelClick(0, false);
    EXPECT_FALSE(m_grid->CanDragColMove());
}

TEST_F(FilesTableTest, TagModeSwitchKeepsTheCursorRowAndHidingEveryColumnClearsTheCursor)
{
    loadFive();
    m_grid->SetGridCursor(3, 2);
    CurrentTagMode::Instance()->set(Id3v1Tag);
    // After the switch the grid has as many columns as the ID3v1 set shows, and the cursor row is
    // kept.
    EXPECT_EQ_SOON(m_grid->GetNumberCols(), activeSet()->m_colMgr.visCount());
    EXPECT_EQ(m_grid->GetGridCursorRow(), 3);
    CurrentTagMode::Instance()->set(CommonTag);
    settle();

    std::vector<bool> noColumns;
    // Records every value the control reports for having no visible columns.
    boost::signals2::scoped_connection conn =
        m_ctrl->noColumnsChanged.connect([&noColumns](bool none) { noColumns.push_back(none); });
    m_grid->SelectBlock(0, 0, 1, 1);
    // Before the columns go, the current file follows the cursor row 3.
    ASSERT_EQ(CurrentFile::Instance()->fnum(), fnumAt(3));
    // Each pass hides whatever column is first, until none is left.
    while (m_grid->GetNumberCols() > 0)
        showColumn(activeSet()->m_colMgr.visCol(0).first.title, false);
    EXPECT_EQ(m_grid->GetGridCursorRow(), -1);
    EXPECT_EQ(m_grid->GetGridCursorCol(), -1);
    EXPECT_TRUE(m_grid->GetSelectedBlocks().begin() == m_grid->GetSelectedBlocks().end());
    EXPECT_EQ(CurrentFile::Instance()->fnum(), -1);
    // A single true, although many columns were hidden: only the last one changed the state.
    EXPECT_EQ(noColumns, std::vector<bool>{true});

    showColumn(wxS("Title"), true);
    // Showing one column reports false once and puts the cursor back on row 0.
    EXPECT_EQ(noColumns, (std::vector<bool>{true, false}));
    EXPECT_EQ(m_grid->GetGridCursorRow(), 0);
}

// A folder with fewer rows than the cursor row of the one before: the cursor goes to
// the first row, with no toolkit assertion on the row that is gone.
TEST_F(FilesTableTest, ASmallerFolderAfterTheCursorRowStartsAtTheFirstRow)
{
    loadFive();
    // The cursor is on row 4, which the two-file folder below does not have.
    m_grid->SetGridCursor(4, 3);
    settle();
    // Three files are removed from disk, so the reload finds two.
    for (const wxChar* name : {wxS("c.mp3"), wxS("d.mp3"), wxS("e.mp3")})
        ASSERT_TRUE(wxRemoveFile(m_dir.file(name)));
    load({"id3v23.mp3", "id3v1.mp3"});
    ASSERT_EQ(2, m_grid->GetNumberRows());
    EXPECT_EQ(0, m_grid->GetGridCursorRow());
    EXPECT_EQ(0, m_grid->GetGridCursorCol());
    // The current file follows the new cursor row.
    EXPECT_EQ(fnumAt(0), CurrentFile::Instance()->fnum());
}

TEST_F(FilesTableTest, SortingEdgeCases)
{
    loadFive();
    FTGridSortController* sort = m_ctrl->sortCtrl();
    wxMenu* menu = sort->menu();
    // Calls the controller's handler directly with a menu id, as a sort-menu choice would.
    const auto sortEvent = [sort](int id) {
        wxCommandEvent event(wxEVT_MENU, id);
        sort->onSortEvent(event);
    };

    // Descending while unsorted snaps back.
    sortEvent(ID_Menu_SortDescending);
    // The code stays at the value the test also expects after a reset below: the grid stays
    // unsorted and Ascending is checked again.
    EXPECT_EQ(sort->m_code, 47);
    EXPECT_TRUE(menu->IsChecked(ID_Menu_SortAscending));
    EXPECT_FALSE(menu->IsChecked(ID_Menu_SortDescending));
    EXPECT_EQ(m_grid->GetSortingColumn(), wxNOT_FOUND);

    // A sort-menu column keeps the direction.
    m_ctrl->sortByCol(0);
    sortEvent(ID_Menu_SortDescending);
    EXPECT_FALSE(sort->m_ascending);
    // The id picks the Title column from the sort menu's column range; the descending direction is
    // kept.
    sortEvent(ID_Menu_ColMin + kTitleCol);
    EXPECT_EQ(sort->m_code, kTitle);
    EXPECT_FALSE(sort->m_ascending);
    EXPECT_TRUE(menu->IsChecked(ID_Menu_ColMin + kTitleCol));
    EXPECT_FALSE(menu->IsChecked(ID_Menu_ColMin));
    EXPECT_EQ(m_grid->GetSortingColumn(), kTitleCol);
    EXPECT_FALSE(m_grid->IsSortOrderAscending());

    // The same column again reverses; another column starts ascending.
    m_ctrl->sortByCol(kTitleCol);
    EXPECT_TRUE(sort->m_ascending);
    m_ctrl->sortByCol(kTitleCol);
    EXPECT_FALSE(sort->m_ascending);
    // Descending order: each title compares case-insensitively greater than or equal to the next.
    for (int row = 1; row < 5; ++row)
        EXPECT_GE(cell(row - 1, kTitleCol).CmpNoCase(cell(row, kTitleCol)), 0) << row;
    // The file order is captured to prove that hiding the column does not re-sort.
    const std::vector<int> order = m_ctrl->rowHeader()->fnums();

    // Hiding the sorted column removes the indicator and keeps the order.
    showColumn(wxS("Title"), false);
    EXPECT_EQ(m_grid->GetSortingColumn(), wxNOT_FOUND);
    EXPECT_EQ(m_ctrl->rowHeader()->fnums(), order);
    // No column entry of the sort menu stays checked while its column is hidden.
    for (const wxMenuItem* item : menu->GetMenuItems())
        if (item->GetId() >= ID_Menu_ColMin)
        {
            EXPECT_FALSE(item->IsChecked()) << item->GetItemLabel();
        }
    showColumn(wxS("Title"), true);
    // Shown again, the column gets the indicator back at its current index.
    EXPECT_EQ(m_grid->GetSortingColumn(), colOf(kTitle));

    // Rows moved by hand reset the sort.
    m_grid->rowsMoved();
    EXPECT_EQ(sort->m_code, 47);
    EXPECT_EQ(m_grid->GetSortingColumn(), wxNOT_FOUND);
    EXPECT_TRUE(menu->IsChecked(ID_Menu_SortAscending));

    // A header-menu column item toggles its column and never reaches a sort handler above.
    int frameSorts = 0;
    // Counts every column-range menu event that reaches the frame; a sort handler there would see
    // these ids.
    m_frame->Bind(
        wxEVT_MENU, [&frameSorts](wxCommandEvent&) { ++frameSorts; }, ID_Menu_ColMin, ID_Menu_ColMax);
    // The popper chooses the item with offset 4 from the header menu as the toolkit would: with
    // the grid as the menu's invoking window, reset afterwards.
    m_grid->setMenuPopper([this](wxMenu* popped, const wxPoint&) {
        // As the toolkit delivers a chosen item: to the menu, then its invoking window.
        popped->SetInvokingWindow(m_grid);
        popped->SendEvent(ID_Menu_ColMin + 4, 0); // "Year" unchecked
        popped->SetInvokingWindow(nullptr);
    });
    const int before = m_grid->GetNumberCols();
    // A right click on column label 2 pops up the header menu.
    wxGridEvent right(m_grid->GetId(), wxEVT_GRID_LABEL_RIGHT_CLICK, m_grid, -1, 2);
    m_grid->GetEventHandler()->ProcessEvent(right);
    EXPECT_EQ_SOON(m_grid->GetNumberCols(), before - 1);
    EXPECT_EQ(frameSorts, 0);
    // The column was hidden, the frame saw nothing, and the sort state did not change.
    EXPECT_EQ(sort->m_code, 47);
}

TEST_F(FilesTableTest, FieldChangeOfAFileWithoutARowRepaintsNothing)
{
    loadFive();
    int paints = 0;
    // Paints of the cell area and the row-label area are counted.
    for (wxWindow* window : {m_grid->GetGridWindow(), m_grid->GetGridRowLabelWindow()})
        window->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
            ++paints;
            event.Skip();
        });
    // The row header drops row 2 before the grid is told, leaving file 2 without a row.
    m_ctrl->rowHeader()->removeRow(2);
    m_grid->DeleteRows(2, 1);
    const int hidden = 2;
    ASSERT_EQ(m_ctrl->rowHeader()->rowOf(hidden), -1);
    // Pending paints from the row removal are flushed before the count is reset to 0.
    ASSERT_TRUE(WaitPainted(m_frame));
    paints = 0;
    int panelPaints = 0;
    m_panel->Bind(wxEVT_PAINT, [&panelPaints](wxPaintEvent& event) {
        ++panelPaints;
        event.Skip();
    });

    // Every change signal is raised for the file that has no row.
    FilesChanger::Instance().set(hidden, kTitle, wxS("Hidden"));
    FilesChanger::Instance().fieldChanged(hidden, kTitle);
    FilesChanger::Instance().fileModified(hidden);
    FilesChanger::Instance().fileChanged(hidden);
    // The next frame is drawn (the strip above the grid), and the grid is not in it.
    m_panel->RefreshRect(m_before->GetRect());
    ASSERT_TRUE_SOON(panelPaints > 0);
    EXPECT_EQ(paints, 0);
}

TEST_F(FilesTableTest, ScreenshotAfterASort)
{
    // id3v23.mp3 is listed twice, so six rows result.
    load({"id3v23.mp3", "apic.mp3", "v1v2.mp3", "id3v1.mp3", "id3v23.mp3", "id3v24_utf8.mp3"});
    showColumn(wxS("Rating"), true);
    showColumn(wxS("Art"), true);
    // Ratings are given to rows 0 and 2 only.
    FilesChanger::Instance().set(fnumAt(0), MP3FieldCode::Rating, wxS("196"));
    FilesChanger::Instance().set(fnumAt(2), MP3FieldCode::Rating, wxS("64"));
    m_ctrl->sortByCol(kTitleCol);
    m_grid->SetGridCursor(2, kTitleCol);
    m_after->SetFocus();
    EXPECT_EQ_SOON(m_grid->GetSortingColumn(), kTitleCol);
    // saveShot returns the path of the saved image; empty would mean nothing was saved.
    EXPECT_FALSE(saveShot(wxS("files_table_sorted")).empty());
}

TEST_F(FilesTableTest, MenuKeysAndTheRowLabelMenu)
{
    loadFive();
    std::vector<wxMenu*> popped;
    std::map<int, bool> enabled;
    // Every popped menu is recorded, together with the enabled state of its items, keyed by id; a
    // later popup overwrites earlier entries.
    m_grid->setMenuPopper([&](wxMenu* menu, const wxPoint&) {
        popped.push_back(menu);
        for (const wxMenuItem* item : menu->GetMenuItems())
            enabled[item->GetId()] = item->IsEnabled();
    });
    // Both key codes of the menu key pop up the cell menu.
    for (int keycode : {int(WXK_MENU), int(WXK_WINDOWS_MENU)})
    {
        wxKeyEvent down(wxEVT_KEY_DOWN);
        down.m_keyCode = keycode;
        down.SetEventObject(m_grid);
        m_grid->GetEventHandler()->ProcessEvent(down);
    }
    EXPECT_EQ(popped, (std::vector<wxMenu*>{m_grid->cellMenu(), m_grid->cellMenu()}));

    // The row commands are the grid's own; the events of the others run nothing in the
    // grid: they go on up to the window.
    const auto rightClickRowLabel = [this] {
        // Row 1 and column -1 make this a row-label click.
        wxGridEvent event(m_grid->GetId(), wxEVT_GRID_LABEL_RIGHT_CLICK, m_grid, 1, -1);
        m_grid->GetEventHandler()->ProcessEvent(event);
    };
    rightClickRowLabel();
    EXPECT_EQ(popped.back(), m_grid->rowMenu());
    for (int id : {ID_Menu_MoveRowsUp, ID_Menu_MoveRowsDown, ID_Menu_RemoveRows})
        EXPECT_TRUE(enabled[id]) << id;
    int reachedFrame = 0;
    m_frame->Bind(wxEVT_MENU, [&reachedFrame](wxCommandEvent&) { ++reachedFrame; }, ID_Menu_Apply);
    // An Apply menu event sent to the grid is not handled there and reaches the frame's handler
    // exactly once.
    wxCommandEvent apply(wxEVT_MENU, ID_Menu_Apply);
    m_grid->GetEventHandler()->ProcessEvent(apply);
    EXPECT_EQ(reachedFrame, 1);
}

TEST_F(FilesTableTest, KeysDeliveredAsCharactersAndAltClicks)
{
    loadFive();
    // Builds a character event carrying only the Ctrl and Shift flags, so these keys arrive as
    // characters and not as key-down events.
    const auto chr = [this](int keycode, int modifiers) {
        wxKeyEvent event(wxEVT_CHAR);
        event.m_keyCode = keycode;
        event.m_controlDown = (modifiers & wxMOD_CONTROL) != 0;
        event.m_shiftDown = (modifiers & wxMOD_SHIFT) != 0;
        event.SetEventObject(m_grid);
        m_grid->GetEventHandler()->ProcessEvent(event);
    };
    m_grid->SetGridCursor(2, 2);
    // Ctrl+End from (2, 2) goes to the last row and the last column.
    chr(WXK_END, wxMOD_CONTROL);
    EXPECT_EQ(m_grid->GetGridCursorRow(), 4);
    EXPECT_EQ(m_grid->GetGridCursorCol(), m_grid->GetNumberCols() - 1);
    // Shift+Home keeps row 4 and goes to column 0.
    chr(WXK_HOME, wxMOD_SHIFT);
    EXPECT_EQ(m_grid->GetGridCursorRow(), 4);
    EXPECT_EQ(m_grid->GetGridCursorCol(), 0);
    chr(WXK_F7, wxMOD_NONE);
    EXPECT_FALSE(m_grid->IsCellEditControlEnabled());
    m_grid->SetGridCursor(1, kTitleCol);
    // Delete arriving as a character still clears the cell as one command.
    chr(WXK_DELETE, wxMOD_NONE);
    EXPECT_EQ(cell(1, kTitleCol), wxString());
    EXPECT_EQ(undoDepth(), 1);

    // Alt+click moves the cursor and starts the file drag; Alt+double-click opens no editor.
    int drags = 0;
    // The file-drag callback is replaced by a counter, so no real drag starts.
    m_grid->setFileDrag([&drags] { ++drags; });
    const auto click = [this](wxEventType type, int row, int col) {
        // Every click carries Alt.
        wxKeyboardState keys(false, false, true);
        wxGridEvent event(m_grid->GetId(), type, m_grid, row, col, -1, -1, true, keys);
        m_grid->GetEventHandler()->ProcessEvent(event);
        settle();
    };
    click(wxEVT_GRID_CELL_LEFT_CLICK, 3, 2);
    EXPECT_EQ(drags, 1);
    EXPECT_EQ(m_grid->GetGridCursorRow(), 3);
    EXPECT_EQ(m_grid->GetGridCursorCol(), 2);
    // Alt+double-click on the same cell does not open the editor.
    click(wxEVT_GRID_CELL_LEFT_DCLICK, 3, 2);
    EXPECT_FALSE(m_grid->IsCellEditControlEnabled());
}

// A click on a column label sorts by that column, ascending first and then
// descending, with the header's indicator; the column is not selected. Ctrl+click
// selects the column, and neither sizing a column by its label's edge nor a press
// released on another label sorts.
TEST_F(FilesTableTest, ALabelClickSortsAndCtrlClickSelectsTheColumn)
{
    loadFive();
    FTGridSortController* sort = m_ctrl->sortCtrl();
    // Collects the Title column top to bottom in the current order.
    const auto titles = [this] {
        std::vector<wxString> out;
        for (int row = 0; row < m_grid->GetNumberRows(); ++row)
            out.push_back(cell(row, kTitleCol));
        return out;
    };
    std::vector<wxString> ascending = titles();
    // The case-insensitive ascending order is the one the sorted grid should show.
    std::sort(ascending.begin(), ascending.end(), [](const wxString& a, const wxString& b) { return a.CmpNoCase(b) < 0; });
    // The first and last titles must differ, or ascending and descending could not be told apart.
    ASSERT_NE(ascending.front().Lower(), ascending.back().Lower());

    // Press and release on the same point, with no movement in between.
    pressAndRelease(labelCentre(kTitleCol), labelCentre(kTitleCol));
    SettleUntil([&] { return sort->m_code == kTitle; });
    EXPECT_EQ(sort->m_code, kTitle);
    EXPECT_TRUE(sort->m_ascending);
    EXPECT_EQ(m_grid->GetSortingColumn(), kTitleCol);
    EXPECT_TRUE(m_grid->IsSortOrderAscending());
    EXPECT_EQ(titles().front().Lower(), ascending.front().Lower());
    EXPECT_EQ(titles().back().Lower(), ascending.back().Lower());
    // A sorting click does not select the column.
    EXPECT_TRUE(m_grid->GetSelectedCols().IsEmpty());

    pressAndRelease(labelCentre(kTitleCol), labelCentre(kTitleCol));
    SettleUntil([&] { return !sort->m_ascending; });
    EXPECT_FALSE(sort->m_ascending);
    EXPECT_EQ(m_grid->GetSortingColumn(), kTitleCol);
    EXPECT_FALSE(m_grid->IsSortOrderAscending());
    // Descending puts the ascending list's last title first.
    EXPECT_EQ(titles().front().Lower(), ascending.back().Lower());
    saveShot(wxS("files_table_header_click"));

    // Ctrl+click selects the whole column; the sort stays.
    wxUIActionSimulator sim;
    // Ctrl is held through the whole click.
    sim.KeyDown(WXK_CONTROL);
    settle();
    pressAndRelease(labelCentre(0), labelCentre(0));
    sim.KeyUp(WXK_CONTROL);
    SettleUntil([&] { return m_grid->GetSelectedCols().size() == 1u; });
    EXPECT_EQ(m_grid->GetSelectedCols().size(), 1u);
    // The selected column is column 0, so any cell in it, such as (3, 0), is in the selection.
    EXPECT_TRUE(m_grid->IsInSelection(3, 0));
    EXPECT_EQ(sort->m_code, kTitle);
    EXPECT_FALSE(sort->m_ascending);

    // Sizing a column by its label's edge, or releasing on another label: no sort.
    const int width = m_grid->GetColSize(0);
    // Dragging the edge 60 pixels; the check allows 30 pixels of slack for the edge hit and
    // rounding.
    dragEdge(0, 60);
    EXPECT_GT(m_grid->GetColSize(0), width + 30);
    // A press on label 2 released on label 3 does not sort.
    pressAndRelease(labelCentre(2), labelCentre(3));
    EXPECT_EQ(sort->m_code, kTitle);
    EXPECT_FALSE(sort->m_ascending);
    EXPECT_EQ(m_grid->GetSortingColumn(), kTitleCol);
}

// One long value does not push the other columns out of view: autosizing caps a
// column at 40% of the grid's visible width; the user can still drag it wider, and
// that width is the column's.
TEST_F(FilesTableTest, ALongValueIsCappedAndCanBeDraggedWider)
{
    // The 200-character title is written to z.mp3 before the folder loads, so the folder has six
    // files.
    const std::string longTitle(200, 'W');
    ASSERT_TRUE(WriteAll(m_dir.file(wxS("z.mp3")),
                         mp3maker::Id3v23({{"TIT2", longTitle}, {"TPE1", "Artist"}}, 64) + mp3maker::MpegFrames(2)));
    loadFive();
    ASSERT_EQ(m_grid->GetNumberRows(), 6);
    // The cap applies only while the set sizes its columns automatically.
    ASSERT_TRUE(activeSet()->widthManager()->isAutosize());
    const int visible = m_grid->GetGridWindow()->GetClientSize().x;
    const int title = m_grid->GetColSize(kTitleCol);
    // 40% in integer arithmetic: a visible width of 1000 gives 400, and 399 is also accepted for
    // rounding.
    EXPECT_LE(title, visible * 2 / 5);
    EXPECT_GE(title, visible * 2 / 5 - 1);
    int all = 0;
    for (int col = 0; col < m_grid->GetNumberCols(); ++col)
        all += m_grid->GetColSize(col);
    EXPECT_LE(all, visible) << "every column is in view";
    saveShot(wxS("files_table_long_title"));

    // Drag 200 pixels; the check allows 50 pixels of slack.
    dragEdge(kTitleCol, 200);
    EXPECT_GT(m_grid->GetColSize(kTitleCol), title + 150);
    // The width stored for the column in its set equals the dragged width, so the drag is kept.
    EXPECT_EQ(activeSet()->m_colMgr.visCol(kTitleCol).first.width, m_grid->GetColSize(kTitleCol));
}

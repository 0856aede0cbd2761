/*
 * Tests the column header's two column sets, v1 and v2, as they drive a grid: the header menus,
 * showing and hiding columns, per-column editors, renderers and attributes, the columns dialog,
 * sort requests, and saved widths. SetUp builds the header on the test frame, gives the grid as
 * many columns as the active set shows, attaches both sets to the grid, and applies the active
 * set's attributes. It then records every noColumnsChanged and columnsChanged emission. Menu
 * choices and dialog presses are delivered as toolkit events followed by Settle, so assertions see
 * the state after the handlers have run.
 */
#include "GridGuiTestEnv.h"

#include <memory>
#include <typeinfo>
#include <vector>
#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/menu.h>
#include <wx/notebook.h>

#include "CommandIds.h"
#include "grid/ColumnsDialog.h"
#include "grid/FTColumnHeader.h"
#include "grid/FTColumnHeaderBase.h"
#include "grid/FTGridCellEditors.h"
#include "grid/FTGridCellRenderers.h"

namespace
{
class ColumnHeaderTest : public GridGuiTestEnv
{
protected:
    void SetUp() override
    {
        GridGuiTestEnv::SetUp();
        m_header = std::make_unique<FTColumnHeader>(m_frame);
        // The grid needs one column per visible column of the active set before updateColAttrs
        // runs.
        m_grid->CreateGrid(3, m_header->m_active->m_colMgr.visCount());
        // Both sets get the grid, not only the active one; later tests switch the tag mode and
        // change the inactive set through the dialog.
        for (FTColumnHeaderBase* set : {m_header->v1(), m_header->v2()})
            set->setGrid(m_grid);
        m_header->m_active->updateColAttrs();
        // Every emission is appended, so tests can check the whole sequence of true and false
        // values, not just the last one.
        m_header->noColumnsChanged.connect([this](bool none) { m_noColumns.push_back(none); });
        m_header->columnsChanged.connect([this] { ++m_changes; });
    }
    void TearDown() override
    {
        // The header is destroyed before the base teardown runs; ResizedColumnWidthIsKept resets
        // it itself to make it write its settings, and then this reset does nothing.
        m_header.reset();
        GridGuiTestEnv::TearDown();
    }

    // Chooses a menu item as the toolkit reports it.
    static void choose(FTColumnHeaderBase& set, int id, bool checked)
    {
        // FindItem also reports which menu holds the item, so items of the "More" submenu are sent
        // from that submenu.
        wxMenu* owner = nullptr;
        wxMenuItem* item = set.menu()->FindItem(id, &owner);
        ASSERT_TRUE(item) << id;
        // The check state is set before the event is sent, so handlers that read the item see the
        // new state.
        if (item->IsCheckable())
            item->Check(checked);
        // Checkable items send their checked flag; other items send -1, the value
        // wxMenu::SendEvent uses for "not a check item".
        owner->SendEvent(id, item->IsCheckable() ? checked : -1);
        Settle();
    }
    void pressDialog(int id)
    {
        ColumnsDialog* dlg = m_header->dialog();
        // The click is built by hand and processed on the button's own handler, so the dialog's
        // button handlers run without the dialog being shown.
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(dlg->FindWindow(id));
        dlg->FindWindow(id)->GetEventHandler()->ProcessEvent(click);
        Settle();
    }
    std::vector<int> gridCodes() const
    {
        std::vector<int> out;
        const ColumnsManager& cm = m_header->m_active->m_colMgr;
        // Each visible position maps through visCol to a record, whose field code is collected;
        // the result lists field codes in grid column order.
        for (int v = 0; v < cm.visCount(); ++v)
            out.push_back(cm.visCol(v).first.code);
        return out;
    }
    // The Any kind merges the table's cell, row and column attributes; the returned attribute
    // carries a reference the caller must release, as check does.
    wxGridCellAttr* colAttr(int col) { return m_grid->GetTable()->GetAttr(0, col, wxGridCellAttr::Any); }

    std::unique_ptr<FTColumnHeader> m_header;
    std::vector<bool> m_noColumns;
    int m_changes = 0;
};
} // namespace

TEST_F(ColumnHeaderTest, MenuOfTheGeneralSet)
{
    wxMenu* menu = m_header->v2()->menu();
    int topChecks = 0;
    wxMenu* more = nullptr;
    for (wxMenuItem* item : menu->GetMenuItems())
    {
        // Only check items whose ids fall in the column range are counted; Autosize is also a
        // check item but lies outside that range.
        if (item->IsCheck() && item->GetId() >= ID_Menu_ColMin && item->GetId() <= ID_Menu_ColMax)
            ++topChecks;
        if (item->IsSubMenu())
        {
            EXPECT_EQ(wxS("More"), item->GetItemLabelText());
            more = item->GetSubMenu();
        }
    }
    // The test expects 14 column items at the top level and 28 in "More".
    EXPECT_EQ(14, topChecks);
    ASSERT_TRUE(more);
    int moreChecks = 0;
    for (wxMenuItem* item : more->GetMenuItems())
        moreChecks += item->IsCheck();
    EXPECT_EQ(28, moreChecks);

    // Items carry record indexes.
    EXPECT_EQ(wxS("Directory"), menu->FindItem(ID_Menu_ColMin + 9)->GetItemLabelText());
    EXPECT_EQ(wxS("Rating"), menu->FindItem(ID_Menu_ColMin + 37)->GetItemLabelText());
    EXPECT_TRUE(menu->FindItem(ID_Menu_ColMin + 0)->IsChecked());
    EXPECT_FALSE(menu->FindItem(ID_Menu_ColMin + 9)->IsChecked());
    // Record 8 has no menu item, so looking up its id finds nothing.
    EXPECT_FALSE(menu->FindItem(ID_Menu_ColMin + 8)); // separator record
    EXPECT_EQ(wxS("Customize columns..."), menu->FindItem(ID_Menu_Customize)->GetItemLabelText());
    EXPECT_TRUE(menu->FindItem(ID_Menu_Customize)->GetBitmap().IsOk());

    // "Size by default" only while autosize is off.
    EXPECT_TRUE(menu->IsChecked(ID_Menu_Autosize));
    EXPECT_FALSE(menu->IsEnabled(ID_Menu_SizeByDefault));
    choose(*m_header->v2(), ID_Menu_Autosize, false);
    EXPECT_FALSE(m_header->v2()->widthManager()->isAutosize());
    EXPECT_TRUE(menu->IsEnabled(ID_Menu_SizeByDefault));
    choose(*m_header->v2(), ID_Menu_SizeByDefault, false);
    // After "Size by default", the test expects column 0 to be 210 wide and column 4 to be 35.
    EXPECT_EQ(210, m_grid->GetColSize(0));
    EXPECT_EQ(35, m_grid->GetColSize(4));
    choose(*m_header->v2(), ID_Menu_Autosize, true);
    EXPECT_FALSE(menu->IsEnabled(ID_Menu_SizeByDefault));

    // The ID3v1 set has no "More" submenu.
    for (wxMenuItem* item : m_header->v1()->menu()->GetMenuItems())
        EXPECT_FALSE(item->IsSubMenu());
}

TEST_F(ColumnHeaderTest, TogglingColumnsThroughTheMenu)
{
    FTColumnHeaderBase& v2 = *m_header->v2();
    // The general set starts with 8 visible columns.
    ASSERT_EQ(8, m_grid->GetNumberCols());
    // Show Rating (record 37), Art (38), Lyrics (39), Directory (9), Year stays.
    choose(v2, ID_Menu_ColMin + 37, true);
    choose(v2, ID_Menu_ColMin + 39, true);
    choose(v2, ID_Menu_ColMin + 38, true);
    choose(v2, ID_Menu_ColMin + 9, true);
    EXPECT_EQ((std::vector<int>{0, 7, 8, 9, 10, 11, 12, 13, 1, 21, 16, 15}), gridCodes());
    ASSERT_EQ(12, m_grid->GetNumberCols());
    // Each of the four menu choices emits columnsChanged once, and the grid grows from 8 to 12
    // columns.
    EXPECT_EQ(4, m_changes);

    // What each shown column got, by field code.
    enum Drawn
    {
        // Classifies how a column's renderer draws, so one expectation table can cover all four
        // kinds.
        Text,
        Stars,
        Picture,
        LyricsIcon
    };
    struct Expect
    {
        int col;
        const std::type_info& editor;
        Drawn drawn;
        bool readOnly;
        int hAlign;
    };
    // Looks up the attribute by grid column and resolves its editor and renderer; the rating
    // renderer counts as Stars, the art renderer as Picture or LyricsIcon by its kind, and
    // anything else as Text.
    auto check = [&](const Expect& e) {
        SCOPED_TRACE(e.col);
        wxGridCellAttr* attr = colAttr(e.col);
        wxGridCellEditor* editor = attr->GetEditor(m_grid, 0, e.col);
        wxGridCellRenderer* renderer = attr->GetRenderer(m_grid, 0, e.col);
        EXPECT_TRUE(typeid(*editor) == e.editor) << typeid(*editor).name();
        auto* art = dynamic_cast<FTGridCellArtRenderer*>(renderer);
        const Drawn drawn = dynamic_cast<FTGridCellRatingRenderer*>(renderer) ? Stars
                            : art ? (art->kind() == FTGridCellArtRenderer::Pictures ? Picture : LyricsIcon)
                                  : Text;
        EXPECT_EQ(e.drawn, drawn);
        EXPECT_EQ(e.readOnly, attr->IsReadOnly());
        if (e.readOnly)
        {
            // Read-only columns are also expected to use grey text.
            EXPECT_EQ(wxColour(127, 127, 127), attr->GetTextColour());
        }
        int h = -1, v = -1;
        attr->GetAlignment(&h, &v);
        EXPECT_EQ(e.hAlign, h);
        // Every checked column is expected to be bottom-aligned and not to overflow into its
        // neighbour.
        EXPECT_EQ(wxALIGN_BOTTOM, v);
        EXPECT_FALSE(attr->GetOverflow());
        // GetEditor and GetRenderer return references that must be released along with the
        // attribute's.
        editor->DecRef();
        renderer->DecRef();
        attr->DecRef();
    };
    // The first field of each entry is a grid column position, not a field code.
    const Expect expects[] = {
        {0, typeid(FTGridCellFilenameEditor), Text, false, wxALIGN_LEFT},
        {1, typeid(FTGridCellTextEditor), Text, false, wxALIGN_LEFT},
        {4, typeid(FTGridCellTextEditor), Text, false, wxALIGN_RIGHT},
        {5, typeid(FTGridCellGenreEditor), Text, false, wxALIGN_LEFT},
        {8, typeid(FTGridCellTextEditor), Text, true, wxALIGN_LEFT},
        {9, typeid(FTGridCellRatingEditor), Stars, false, wxALIGN_LEFT},
        {10, typeid(FTGridCellTextEditor), Picture, true, wxALIGN_LEFT},
        {11, typeid(FTGridCellTextEditor), LyricsIcon, true, wxALIGN_LEFT},
    };
    for (const Expect& e : expects)
        check(e);

    // Hide Artist: the grid column at its visible position goes, the others move up.
    choose(v2, ID_Menu_ColMin + 2, false);
    EXPECT_EQ((std::vector<int>{0, 7, 9, 10, 11, 12, 13, 1, 21, 16, 15}), gridCodes());
    EXPECT_EQ(11, m_grid->GetNumberCols());
    EXPECT_EQ(5, m_changes);
    // The rating column moved with its attribute.
    check({8, typeid(FTGridCellRatingEditor), Stars, false, wxALIGN_LEFT});
    // noColumnsChanged never fired, because some columns stayed shown throughout.
    EXPECT_TRUE(m_noColumns.empty());
}

TEST_F(ColumnHeaderTest, LastColumnHiddenAndFirstShownAgain)
{
    FTColumnHeaderBase& v2 = *m_header->v2();
    // The list is copied before hiding anything, since every hide changes visIndexes.
    const std::vector<int> shown = v2.m_colMgr.visIndexes();
    for (int record : shown)
        choose(v2, ID_Menu_ColMin + record, false);
    EXPECT_EQ(0, m_grid->GetNumberCols());
    // Only hiding the last column emits true; the earlier hides emit nothing.
    EXPECT_EQ(std::vector<bool>{true}, m_noColumns);
    choose(v2, ID_Menu_ColMin + 3, true);
    EXPECT_EQ(1, m_grid->GetNumberCols());
    // Showing one column after none emits false once; showing a second emits nothing more.
    EXPECT_EQ((std::vector<bool>{true, false}), m_noColumns);
    choose(v2, ID_Menu_ColMin + 1, true);
    EXPECT_EQ((std::vector<bool>{true, false}), m_noColumns);
    // Every hide and both shows count as changes.
    EXPECT_EQ(static_cast<int>(shown.size()) + 2, m_changes);
    EXPECT_EQ((std::vector<int>{7, 9}), gridCodes());
}

TEST_F(ColumnHeaderTest, TagModeSwitchesSetAndDialogPage)
{
    EXPECT_EQ(m_header->v2(), m_header->m_active);
    // Setting the shared tag mode switches the active set at once and moves the dialog to its
    // ID3v1 page.
    CurrentTagMode::Instance()->set(Id3v1Tag);
    EXPECT_EQ(m_header->v1(), m_header->m_active);
    EXPECT_TRUE(m_header->v1()->m_active);
    EXPECT_FALSE(m_header->v2()->m_active);
    EXPECT_EQ(1, m_header->dialog()->notebook()->GetSelection());
    CurrentTagMode::Instance()->set(Id3v2Tag);
    EXPECT_EQ(m_header->v2(), m_header->m_active);
    EXPECT_EQ(0, m_header->dialog()->notebook()->GetSelection());
}

TEST_F(ColumnHeaderTest, DialogAndMenuStayInStep)
{
    FTColumnHeaderBase& v2 = *m_header->v2();
    wxCheckListBox* list = m_header->dialog()->list(Id3v2Tag);
    const int artist = list->FindString(wxS("Artist"), true);
    const int year = list->FindString(wxS("Year"), true);

    // Hidden through the menu: the dialog's item is unchecked, and Cancel keeps it so.
    choose(v2, ID_Menu_ColMin + 2, false);
    EXPECT_FALSE(list->IsChecked(artist));
    // The menu hide also updated the dialog's saved marks, so Cancel leaves Artist unchecked.
    pressDialog(wxID_CANCEL);
    EXPECT_FALSE(list->IsChecked(artist));
    const int changes = m_changes;
    pressDialog(wxID_OK);
    EXPECT_EQ(-1, v2.m_colMgr.visIndexByCode(MP3FieldCode::Artist)); // Artist stays hidden
    // An Ok that matches the current state emits no columnsChanged.
    EXPECT_EQ(changes, m_changes);                 // Ok without a change changes nothing

    // Unchecked in the dialog and Ok: the menu item and the grid column go.
    list->Check(year, false);
    pressDialog(wxID_OK);
    EXPECT_FALSE(v2.menu()->IsChecked(ID_Menu_ColMin + 4));
    EXPECT_EQ(-1, v2.m_colMgr.visIndexByCode(MP3FieldCode::Year));
    // Hiding Year takes the grid from 7 to 6 columns.
    EXPECT_EQ(6, m_grid->GetNumberCols());

    // An item of the "More" submenu, checked in the dialog: shown at its place.
    list->Check(list->FindString(wxS("Rating"), true), true);
    pressDialog(wxID_OK);
    EXPECT_TRUE(v2.menu()->IsChecked(ID_Menu_ColMin + 37));
    EXPECT_EQ((std::vector<int>{0, 7, 9, 11, 12, 13, 21}), gridCodes());
    EXPECT_EQ(7, m_grid->GetNumberCols());

    // The inactive set only changes its model; the grid keeps its columns.
    wxCheckListBox* v1List = m_header->dialog()->list(Id3v1Tag);
    // The v1 set is inactive, so only its model and its menu item (record 9) change, while the
    // grid keeps its 7 columns.
    v1List->Check(v1List->FindString(wxS("Writer"), true), true);
    pressDialog(wxID_OK);
    EXPECT_TRUE(m_header->v1()->menu()->IsChecked(ID_Menu_ColMin + 9));
    EXPECT_NE(-1, m_header->v1()->m_colMgr.visIndexByCode(MP3FieldCode::Writer));
    EXPECT_EQ(7, m_grid->GetNumberCols());
}

TEST_F(ColumnHeaderTest, SortItemsFollowRowsAndReportTheClickedColumn)
{
    FTColumnHeaderBase& v2 = *m_header->v2();
    std::vector<std::pair<int, bool>> sorts;
    // Each request is recorded as a field code and whether the sort is ascending.
    m_header->sortRequested.connect([&](int code, bool up) { sorts.emplace_back(code, up); });
    EXPECT_TRUE(v2.menu()->IsEnabled(ID_Menu_SortAscending));
    // With no column clicked, the choice emits nothing, so sorts ends up holding only the two
    // later requests.
    choose(v2, ID_Menu_SortAscending, false); // no clicked column
    v2.m_clickedCol = 2;
    // Grid column 2 is expected to report field code 8, here with descending order.
    choose(v2, ID_Menu_SortDescending, false);
    v2.m_clickedCol = 0;
    choose(v2, ID_Menu_SortAscending, false);
    EXPECT_EQ((std::vector<std::pair<int, bool>>{{8, false}, {0, true}}), sorts);
    m_grid->DeleteRows(0, m_grid->GetNumberRows());
    // updateColAttrs refreshes the enabled state of the sort items from the row count; with no
    // rows, both are disabled.
    v2.updateColAttrs();
    EXPECT_FALSE(v2.menu()->IsEnabled(ID_Menu_SortAscending));
    EXPECT_FALSE(v2.menu()->IsEnabled(ID_Menu_SortDescending));
}

TEST_F(ColumnHeaderTest, ResizedColumnWidthIsKept)
{
    // Autosize is turned off first, and the saved autosize flag is later read back as false.
    choose(*m_header->v2(), ID_Menu_Autosize, false);
    m_grid->SetColSize(1, 123);
    wxGridSizeEvent sized(m_grid->GetId(), wxEVT_GRID_COL_SIZE, m_grid, 1);
    // The size event is handed straight to the header's handler instead of going through the grid.
    m_header->onColSize(sized);
    EXPECT_EQ(123, m_header->v2()->m_colMgr.col(1).first.width);
    // Destroying the header writes the widths and the autosize flag to ConfigEx, which the reads
    // below check.
    m_header.reset();
    std::vector<int> widths;
    ASSERT_TRUE(ConfigEx::Get().readIntList(0, wxS("/FT/header/v2"), widths));
    // One width is saved per record, 48 in all.
    ASSERT_EQ(48u, widths.size());
    EXPECT_EQ(123, widths[1]);
    bool autosize = true;
    ASSERT_TRUE(ConfigEx::Get().readBool(wxS("/FT/autosize/v2"), autosize));
    EXPECT_FALSE(autosize);
}

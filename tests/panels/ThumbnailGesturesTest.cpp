#include <gtest/gtest.h>

#include <vector>
#include <wx/defs.h>

#include "panels/covers/ThumbnailLayout.h"
#include "panels/covers/ThumbnailSelection.h"

namespace
{
using Note = ThumbnailNote;

Note Sel(int i)
{
    return {Note::Selected, i, 0};
}
Note Desel(int i)
{
    return {Note::Deselected, i, 0};
}

ThumbnailSelection WithItems(int count)
{
    ThumbnailSelection sel;
    for (int i = 0; i < count; ++i)
        sel.inserted(i);
    return sel;
}

// A window of four columns of 86 x 182 boxes and three whole rows.
const wxSize kFourByThree(4 * (3 + 86) + 3, 3 * (3 + 182) + 20);
} // namespace

TEST(ThumbnailLayout, BoxesColumnsAndItemPlaces)
{
    ThumbnailLayout layout;
    EXPECT_EQ(wxSize(86, 182), layout.boxSize());
    layout.imageSize = wxSize(200, 200);
    EXPECT_EQ(wxSize(206, 302), layout.boxSize());
    layout.spacing = 10;
    // Narrower than one box: still one column.
    EXPECT_EQ(1, layout.columns(50));
    EXPECT_EQ(1, layout.columns(0));
    EXPECT_EQ(2, layout.columns(2 * 216));
    EXPECT_EQ(wxRect(10, 10 + 312, 206, 302), layout.itemRect(2, 2 * 216));
    // The image is centred in the box; without upper captions it moves up half a line.
    EXPECT_EQ(wxRect(13, 10 + 312 + 51, 200, 200), layout.imageRect(2, 2 * 216));
    layout.upperCaptions = false;
    EXPECT_EQ(wxSize(206, 200 + 15 + 39), layout.boxSize());
    EXPECT_EQ(10 + 27 - 6, layout.imageRect(0, 100).y);

    ThumbnailLayout small;
    EXPECT_EQ(0, small.totalHeight(0, 400));
    EXPECT_EQ(3 + 2 * 185, small.totalHeight(5, 4 * 89 + 3));
}

TEST(ThumbnailLayout, HitTestFindsBoxesAndNothingBetweenThem)
{
    ThumbnailLayout layout;
    const wxSize client(4 * 89 + 3, 400);
    EXPECT_EQ(0, layout.itemAt(wxPoint(3, 3), 0, client, 10));
    EXPECT_EQ(5, layout.itemAt(wxPoint(3 + 89 + 40, 3 + 185 + 100), 0, client, 10));
    EXPECT_EQ(-1, layout.itemAt(wxPoint(3 + 86 + 1, 50), 0, client, 10));      // between two columns
    EXPECT_EQ(-1, layout.itemAt(wxPoint(40, 3 + 182 + 1), 0, client, 10));     // between two rows
    EXPECT_EQ(-1, layout.itemAt(wxPoint(1, 1), 0, client, 10));                // the outer spacing
    EXPECT_EQ(-1, layout.itemAt(wxPoint(3 + 89 + 40, 3 + 185 + 100), 0, client, 5));   // past the last item
    EXPECT_EQ(-1, layout.itemAt(wxPoint(4 * 89 + 1, 50), 0, client, 10));      // right of the last column
    // Scrolled down by one row: the top box is the second row's.
    EXPECT_EQ(4, layout.itemAt(wxPoint(10, 10), 185, client, 10));
}

TEST(ThumbnailLayout, KeysMoveByItemRowAndPage)
{
    ThumbnailLayout layout;
    ASSERT_EQ(4, layout.columns(kFourByThree.x));
    ASSERT_EQ(3, layout.rowsPerPage(kFourByThree.y));
    struct Case
    {
        int key, from, count, to;
    } cases[] = {
        {WXK_PAGEDOWN, 2, 30, 14}, {WXK_PAGEDOWN, 2, 10, 9},  {WXK_PAGEUP, 14, 30, 2}, {WXK_PAGEUP, 5, 30, 0},
        {WXK_END, 2, 30, 29},      {WXK_HOME, 7, 30, 0},      {WXK_LEFT, 0, 30, -1},   {WXK_LEFT, 5, 30, 4},
        {WXK_UP, 3, 30, -1},       {WXK_UP, 6, 30, 2},        {WXK_RIGHT, 29, 30, -1}, {WXK_RIGHT, 5, 30, 6},
        {WXK_DOWN, 27, 30, -1},    {WXK_DOWN, 25, 30, 29},    {'a', 5, 30, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.to, layout.keyTarget(c.key, c.from, c.count, kFourByThree)) << c.key << " from " << c.from;
}

TEST(ThumbnailLayout, ScrollTargetsBringTheBoxIntoView)
{
    ThumbnailLayout layout;
    const wxSize client(89 + 3, 300);   // one column, rows of 185
    // Item 3 (y 558..740) below the view: forward keys put its bottom plus one spacing at the bottom.
    EXPECT_EQ(558 + 3 + 182 - 300, layout.scrollIntoView(3, WXK_DOWN, 0, client));
    EXPECT_EQ(558 + 3 + 182 - 300, layout.scrollIntoView(3, WXK_UP, 0, client));
    // Item 0 above the view: to the top.
    EXPECT_EQ(3, layout.scrollIntoView(0, WXK_UP, 400, client));
    EXPECT_EQ(3, layout.scrollIntoView(0, WXK_PAGEDOWN, 400, client));
    // A box taller than the window that starts above and ends below: forward keys show
    // its bottom, backward keys its top.
    const wxSize low(92, 100);
    EXPECT_EQ(188 + 3 + 182 - 100, layout.scrollIntoView(1, WXK_RIGHT, 200, low));
    EXPECT_EQ(188, layout.scrollIntoView(1, WXK_LEFT, 200, low));
    EXPECT_EQ(-1, layout.scrollIntoView(0, WXK_DOWN, 0, client));
    EXPECT_EQ(-1, layout.makeVisible(0, 0, client));
}

TEST(ThumbnailSelection, ClickGesturesReportTheirChangesInOrder)
{
    ThumbnailSelection sel = WithItems(10);
    sel.select(1, true);
    sel.select(2, true);
    // A plain click on 4: 1 and 2 go, 4 comes, then the click.
    EXPECT_EQ((std::vector<Note>{Desel(1), Desel(2), Sel(4), {Note::LeftClick, 4, 0}}), sel.leftDown(4, 0));
    EXPECT_EQ(std::vector<int>{4}, sel.selections());

    // Shift-click on 7 with the anchor at 3: 3 to 7 in order; the anchor stays.
    sel.select(4, false);
    sel.select(3, true);
    ASSERT_EQ(3, sel.anchor());
    EXPECT_EQ((std::vector<Note>{Sel(3), Sel(4), Sel(5), Sel(6), Sel(7)}),
              sel.selectWithModifiers(7, THUMBNAIL_SHIFT_KEY));
    EXPECT_EQ(3, sel.anchor());
    EXPECT_EQ(7, sel.focusItem());
    // Shift-click on 1: 3, 2, 1 selected; 4 to 7 dropped silently.
    EXPECT_EQ((std::vector<Note>{Sel(3), Sel(2), Sel(1)}), sel.selectWithModifiers(1, THUMBNAIL_SHIFT_KEY));
    EXPECT_EQ((std::vector<int>{3, 2, 1}), sel.selections());
    EXPECT_EQ(3, sel.anchor());

    // Ctrl-click toggles the item and reports it alone, with the click's flags on the click.
    EXPECT_EQ((std::vector<Note>{Desel(2), {Note::LeftClick, 2, THUMBNAIL_CONTROL_KEY}}),
              sel.leftDown(2, THUMBNAIL_CONTROL_KEY));
    EXPECT_EQ((std::vector<Note>{Sel(8)}), sel.selectWithModifiers(8, THUMBNAIL_CONTROL_KEY));
    EXPECT_EQ((std::vector<int>{3, 1, 8}), sel.selections());
    EXPECT_EQ(3, sel.firstSelection());

    // A click between boxes clears everything without notes.
    EXPECT_TRUE(sel.leftDown(-1, 0).empty());
    EXPECT_TRUE(sel.selections().empty());
    EXPECT_EQ(-1, sel.focusItem());
}

TEST(ThumbnailSelection, ShiftWithoutAnchorRightClickAndSingleSelection)
{
    ThumbnailSelection sel = WithItems(10);
    EXPECT_EQ((std::vector<Note>{Sel(5)}), sel.selectWithModifiers(5, THUMBNAIL_SHIFT_KEY));
    EXPECT_EQ(std::vector<int>{5}, sel.selections());

    // A right click moves the focus mark only.
    EXPECT_EQ((std::vector<Note>{{Note::RightClick, 8, 0}}), sel.rightDown(8, 0));
    EXPECT_EQ(8, sel.focusItem());
    EXPECT_EQ(std::vector<int>{5}, sel.selections());
    EXPECT_EQ((std::vector<Note>{{Note::MiddleClick, 2, 0}}), sel.middleDown(2, 0));
    EXPECT_EQ((std::vector<Note>{{Note::LeftDClick, 2, 1}}), sel.leftDClick(2, 1));
    EXPECT_TRUE(sel.rightDown(-1, 0).empty());

    // One selected item at most: modifiers act as a plain click.
    ThumbnailSelection single(false);
    for (int i = 0; i < 5; ++i)
        single.inserted(i);
    single.select(1, true);
    EXPECT_EQ((std::vector<Note>{Desel(1), Sel(3)}), single.selectWithModifiers(3, THUMBNAIL_CONTROL_KEY));
}

TEST(ThumbnailSelection, KeysStartAtTheFirstItemAndEnterReportsMinusOne)
{
    ThumbnailLayout layout;
    ThumbnailSelection sel = WithItems(30);
    int target = 0;
    bool handled = false;
    // No focus item and no selection: an arrow key goes to item 0.
    EXPECT_EQ((std::vector<Note>{Sel(0)}), sel.key(WXK_DOWN, 0, layout, kFourByThree, &target, &handled));
    EXPECT_EQ(0, target);
    sel.select(2, true);
    EXPECT_EQ((std::vector<Note>{Desel(0), Desel(2), Sel(14)}),
              sel.key(WXK_PAGEDOWN, 0, layout, kFourByThree, &target, &handled));
    EXPECT_EQ(14, target);
    // Enter whatever is selected; other keys go on.
    EXPECT_EQ((std::vector<Note>{{Note::Return, -1, THUMBNAIL_SHIFT_KEY}}),
              sel.key(WXK_RETURN, THUMBNAIL_SHIFT_KEY, layout, kFourByThree, &target, &handled));
    EXPECT_TRUE(handled);
    EXPECT_TRUE(sel.key('x', 0, layout, kFourByThree, &target, &handled).empty());
    EXPECT_FALSE(handled);
    // Shift with the keys ranges from the anchor.
    sel.key(WXK_RIGHT, THUMBNAIL_SHIFT_KEY, layout, kFourByThree, &target, &handled);
    EXPECT_EQ((std::vector<int>{14, 15}), sel.selections());
}

TEST(ThumbnailSelection, RemovingAndInsertingItemsKeepsIndicesAsTheListSays)
{
    ThumbnailSelection sel = WithItems(6);
    sel.select(1, true);
    sel.select(4, true);
    sel.setFocusItem(5);
    // An item before the focus item goes: the focus index is not moved, selections are.
    sel.removed(2);
    EXPECT_EQ(5, sel.focusItem());
    EXPECT_EQ((std::vector<int>{1, 3}), sel.selections());
    EXPECT_EQ(5, sel.count());
    // The focus item now lies beyond the list: the keys start from item 0.
    ThumbnailLayout layout;
    int target = -1;
    bool handled = false;
    EXPECT_EQ((std::vector<Note>{Desel(1), Desel(3), Sel(0)}),
              sel.key(WXK_RIGHT, 0, layout, kFourByThree, &target, &handled));
    // The removed focus item itself is forgotten.
    sel.setFocusItem(2);
    sel.removed(2);
    EXPECT_EQ(-1, sel.focusItem());
    // An insert before a selected item moves the selection and resets the marks.
    sel.inserted(0);
    EXPECT_EQ(std::vector<int>{1}, sel.selections());
    EXPECT_EQ(-1, sel.anchor());
    // select-all: every item, focus on the last, no notes.
    sel.selectAll();
    EXPECT_EQ((std::vector<int>{1, 0, 2, 3, 4}), sel.selections());
    EXPECT_EQ(4, sel.focusItem());
    // Out of range is refused.
    sel.select(9, true);
    sel.setFocusItem(9);
    EXPECT_EQ(4, sel.focusItem());
    EXPECT_TRUE(sel.selectWithModifiers(9, 0).empty());
}

TEST(ThumbnailSelection, OnlyTheChangedBoxesAreDrawnAgain)
{
    ThumbnailSelection sel = WithItems(10);
    std::vector<int> drawn;
    sel.refresh = [&drawn](int n) { drawn.push_back(n); };
    sel.select(1, true);
    EXPECT_EQ(std::vector<int>{1}, drawn);
    drawn.clear();
    sel.select(4, true);   // 4 and the old focus item 1
    EXPECT_EQ((std::vector<int>{4, 1}), drawn);
    drawn.clear();
    sel.deselectAll();
    EXPECT_EQ(std::vector<int>{-1}, drawn);
}

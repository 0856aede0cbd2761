/*
 * Checks the three item tables (menu items, toolbar tools and the 16-pixel pane tools) through
 * their id lists and lookup functions. It pins each table's size, requires unique ids and requires
 * that every image a record names is found by GetResourceBytes. It also reads back records of
 * known ids and the answers for ids that a table does not hold. CountAsserts replaces the
 * toolkit's assert handler for as long as it lives, so those lookups can be counted without
 * failing the run.
 */
#include <gtest/gtest.h>

#include <set>
#include <vector>
#include <wx/debug.h>

#include "CommandIds.h"
#include "shell/MenuItemInfo.h"
#include "shell/Resources.h"
#include "shell/ToolItemInfo.h"

namespace
{
// Counts the toolkit assertions raised while it lives.
class CountAsserts
{
public:
    // The previous handler is kept so the destructor can put it back. The count is static because
    // Count is a plain function with no object to reach, so every instance shares one counter, and
    // each constructor resets it.
    CountAsserts() : m_prev(wxSetAssertHandler(&Count)) { s_count = 0; }
    ~CountAsserts() { wxSetAssertHandler(m_prev); }
    int count() const { return s_count; }

private:
    // Each assertion only adds one; its file, line, function, condition and message are all
    // ignored.
    static void Count(const wxString&, int, const wxString&, const wxString&, const wxString&) { ++s_count; }
    static inline int s_count = 0;
    wxAssertHandler_t m_prev;
};

// Lookup is any callable from an id to a record with an image field, so one helper serves all
// three tables. Records with an empty image are skipped here, and the tool tables' images are
// required separately.
template <class Lookup>
void ExpectImagesEmbedded(const std::vector<int>& ids, Lookup lookup)
{
    for (int id : ids)
    {
        const wxString image = lookup(id).image;
        if (!image.empty())
        {
            EXPECT_TRUE(GetResourceBytes(image)) << id << " " << image;
        }
    }
}
} // namespace

TEST(ItemTables, SizesUniqueIdsAndEmbeddedImages)
{
    const std::vector<int>& menu = MenuItemIds();
    const std::vector<int>& tools = ToolItemIds();
    const std::vector<int>& small = ToolItemIds16();
    // The sizes are pinned, so adding or removing a table entry must update these numbers.
    EXPECT_EQ(216u, menu.size());
    EXPECT_EQ(16u, tools.size());
    EXPECT_EQ(21u, small.size());
    // A set drops repeats, so equal sizes mean no duplicates: a list {1, 2, 2} gives a set of 2
    // against a size of 3.
    EXPECT_EQ(menu.size(), std::set<int>(menu.begin(), menu.end()).size());
    EXPECT_EQ(tools.size(), std::set<int>(tools.begin(), tools.end()).size());
    EXPECT_EQ(small.size(), std::set<int>(small.begin(), small.end()).size());

    ExpectImagesEmbedded(menu, GetMenuItemInfo);
    ExpectImagesEmbedded(tools, GetToolItemInfo);
    ExpectImagesEmbedded(small, GetToolItemInfo16);
    // Unlike menu records, every toolbar record must name an image.
    for (int id : tools)
        EXPECT_FALSE(GetToolItemInfo(id).image.empty()) << id;
    for (int id : small)
        EXPECT_FALSE(GetToolItemInfo16(id).image.empty()) << id;
}

TEST(ItemTables, RecordsOfKnownIds)
{
    // The pane tools first: each table fills its own index on its own first lookup.
    EXPECT_EQ(wxS("Undo Ctrl+Shift+Z"), GetToolItemInfo16(ID_Tool_LyricsUndo).tooltip);
    EXPECT_EQ(wxS("art_delete_16.png"), GetToolItemInfo16(ID_Tool_ArtDelete).image);
    EXPECT_EQ(wxS("&Save selected files\tCtrl+S"), GetMenuItemInfo(ID_Menu_Save).label);
    EXPECT_EQ(wxS("Move rows up\tCtrl+J"), GetMenuItemInfo(ID_Menu_MoveRowsUp).label);

    // The tool table is looked up with a menu command id, and its label lacks the menu label's
    // "\tCtrl+J" accelerator text.
    const ToolItemInfo& up = GetToolItemInfo(ID_Menu_MoveRowsUp);
    EXPECT_EQ(wxS("Move rows up"), up.label);
    EXPECT_EQ(wxS("Move selected rows up"), up.tooltip);
    EXPECT_EQ(wxS("moveup_24.png"), up.image);
    EXPECT_EQ(wxS("CopyTag"), GetToolItemInfo(ID_Menu_CopyTag).label);
    EXPECT_EQ(wxS("Copy tag"), GetToolItemInfo(ID_Menu_CopyTag).tooltip);
}

// Each of the three lookups below uses an id that the test treats as absent from that table, so
// each one is expected to raise exactly one assertion.
TEST(ItemTables, UnknownIdAnswersWithTheFirstRecordAndAsserts)
{
    CountAsserts asserts;
    const MenuItemInfo& menu = GetMenuItemInfo(ID_Menu_SortAscending);
    EXPECT_EQ(wxS("&Open folder...\tCtrl+O"), menu.label);
    EXPECT_EQ(wxS("open16.png"), menu.image);
    EXPECT_EQ(wxS("Save"), GetToolItemInfo(ID_Menu_Upper).label);
    EXPECT_EQ(wxS("Current tag"), GetToolItemInfo16(ID_Menu_Save).label);
    // One assertion per lookup: the menu lookup, the tool lookup and the 16-pixel tool lookup make
    // 3.
    EXPECT_EQ(3, asserts.count());
}

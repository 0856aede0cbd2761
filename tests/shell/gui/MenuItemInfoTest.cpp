/*
 * Checks the menu table that maps command ids to a label and an image name, covering a sample of
 * plain commands, the two encoding ranges, and ids the table lacks. It then checks that every
 * named image exists among the embedded resources, that the change-encoding submenu groups its
 * items correctly, and that the append and insert helpers build items from the table.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>
#include <wx/menu.h>

#include "CommandIds.h"
#include "shell/Encodings.h"
#include "shell/MenuItemInfo.h"
#include "shell/Resources.h"

TEST(MenuItemInfoTest, TableHoldsEveryCommandWithLabelAndImage)
{
    // The table size is fixed here, so adding or dropping any entry makes this fail before the
    // per-id checks below run.
    EXPECT_EQ(MenuItemInfoCount(), 216);
    struct Case
    {
        int id;
        const wchar_t* label;
        const wchar_t* image;
    };
    // An empty image string means the item has no picture. The last two cases reach into the
    // encoding ranges by offset from their first id, rather than by a named constant.
    const Case cases[] = {
        {ID_Menu_Save, L"&Save selected files\tCtrl+S", L"save16.png"},
        {ID_Menu_Exit, L"E&xit\tAlt+X", L""},
        {ID_Menu_Upper, L"&UPPER\tCtrl+U", L""},
        {ID_Menu_MoveRowsUp, L"Move rows up\tCtrl+J", L"moveup_16.png"},
        {ID_Menu_Apply, L"Apply", L""},
        {ID_Menu_GoByUrl, L"Go by URL", L"go_url_16.png"},
        {ID_Menu_Enc_Default, L"Default", L""},
        {ID_Menu_Enc_Min + 2, L"Southern European(ISO-8859-3)", L""},
        {ID_Menu_ChangeEnc_Min + 31, L"Windows/DOS OEM (CP 437)", L""},
    };
    for (const Case& c : cases)
    {
        // The ASSERT stops the loop at the first id missing from the table, so GetMenuItemInfo is
        // never reached for it.
        ASSERT_TRUE(HasMenuItemInfo(c.id)) << c.id;
        EXPECT_EQ(GetMenuItemInfo(c.id).label, wxString(c.label)) << c.id;
        EXPECT_EQ(GetMenuItemInfo(c.id).image, wxString(c.image)) << c.id;
    }
    // A view item and the change item 73 above it carry the same caption.
    for (int n = 1; n <= kEncodingCount; ++n)
        EXPECT_EQ(GetMenuItemInfo(ID_Menu_Enc_Min - 1 + n).label, GetMenuItemInfo(ID_Menu_ChangeEnc_Min - 1 + n).label);
    EXPECT_FALSE(HasMenuItemInfo(ID_Menu_SortAscending));
}

TEST(MenuItemInfoTest, EveryNamedImageIsEmbedded)
{
    // Only ids the table holds and that name an image are looked up. Ids in this span that are
    // missing from the table or have an empty image are skipped, not failed.
    for (int id = 5000; id <= ID_Menu_ChangeEnc_Max; ++id)
    {
        if (HasMenuItemInfo(id) && !GetMenuItemInfo(id).image.empty())
        {
            EXPECT_TRUE(GetResourceBytes(GetMenuItemInfo(id).image)) << GetMenuItemInfo(id).image;
        }
    }
}

TEST(MenuItemInfoTest, ChangeEncodingNamesAndMenu)
{
    EXPECT_EQ(GetChangeEncoding(ID_Menu_ChangeEnc_Min), wxS("ISO-8859-1"));
    // Raw ids inside the change range resolve to names just as the named bounds at either end do.
    EXPECT_EQ(GetChangeEncoding(6327), wxS("MacCentralEurRoman"));
    EXPECT_EQ(GetChangeEncoding(6298), wxS("WINDOWS-437"));
    EXPECT_EQ(GetChangeEncoding(ID_Menu_ChangeEnc_Max), wxS("GB2312"));

    std::unique_ptr<wxMenu> menu(AppendChangeEncodingMenu());
    // The menu comes back as five group items, each a submenu, and no change item sits directly at
    // the top level.
    ASSERT_EQ(menu->GetMenuItemCount(), 5u);
    std::set<int> ids;
    std::vector<size_t> sizes;
    for (const wxMenuItem* group : menu->GetMenuItems())
    {
        ASSERT_TRUE(group->IsSubMenu());
        sizes.push_back(group->GetSubMenu()->GetMenuItemCount());
        for (const wxMenuItem* item : group->GetSubMenu()->GetMenuItems())
        {
            EXPECT_GE(item->GetId(), ID_Menu_ChangeEnc_Min);
            EXPECT_LE(item->GetId(), ID_Menu_ChangeEnc_Max);
            EXPECT_EQ(item->GetItemLabel(), GetMenuItemInfo(item->GetId()).label);
            ids.insert(item->GetId());
        }
    }
    // The groups hold 12+13+6+4+4 = 39 items. The set below also counting 39 proves that no id
    // appears in two groups.
    EXPECT_EQ(sizes, (std::vector<size_t>{12, 13, 6, 4, 4}));
    EXPECT_EQ(ids.size(), 39u);
    // The first of "West European" is Windows-1253, MacGreek third.
    const wxMenu* west = menu->FindItemByPosition(0)->GetSubMenu();
    // Order inside a group follows the group, not the ids: the first West European item sits at
    // offset 26.
    EXPECT_EQ(west->FindItemByPosition(0)->GetId(), ID_Menu_ChangeEnc_Min + 26);
    EXPECT_EQ(west->FindItemByPosition(2)->GetItemLabel(), wxS("Greek (MacGreek)"));
}

TEST(MenuItemInfoTest, AppendAndInsertGoByUrl)
{
    wxMenu menu;
    wxMenuItem* upper = AppendMenuItem(&menu, ID_Menu_Upper);
    EXPECT_EQ(upper->GetItemLabel(), wxS("&UPPER\tCtrl+U"));
    // ID_Menu_Upper names no image, so its item has no bitmap and no help text. ID_Menu_Cut, on
    // the next line, does get a bitmap.
    EXPECT_FALSE(upper->GetBitmap().IsOk());
    EXPECT_TRUE(upper->GetHelp().empty());
    EXPECT_TRUE(AppendMenuItem(&menu, ID_Menu_Cut)->GetBitmap().IsOk());

    // The Go-by-URL item goes in at position 0, ahead of the two items already appended, which
    // makes three in all.
    wxMenuItem* url = InsertGoByUrlItem(&menu);
    EXPECT_EQ(menu.FindItemByPosition(0), url);
    EXPECT_EQ(url->GetId(), ID_Menu_GoByUrl);
    EXPECT_EQ(url->GetItemLabel(), wxS("Go by URL"));
    EXPECT_TRUE(url->GetBitmap().IsOk());
    EXPECT_EQ(menu.GetMenuItemCount(), 3u);
}

/*
 * Checks that AppendMenuItemWithLabel builds an item from the caller's label rather than the
 * table. Text after a tab becomes the accelerator and is dropped from the label text. An empty
 * image name gives no bitmap, while a named image is loaded at 16 by 16.
 */
#include <gtest/gtest.h>

#include <memory>
#include <wx/accel.h>
#include <wx/menu.h>

#include "CommandIds.h"
#include "shell/MenuItems.h"

TEST(MenuItemsTest, ItemWithTheCallersLabel)
{
    wxMenu menu;
    wxMenuItem* plain = AppendMenuItemWithLabel(&menu, ID_Menu_Delete, wxS("Remove it"), wxString());
    ASSERT_TRUE(plain);
    EXPECT_EQ(ID_Menu_Delete, plain->GetId());
    EXPECT_EQ(wxS("Remove it"), plain->GetItemLabelText());
    EXPECT_EQ(wxITEM_NORMAL, plain->GetKind());
    EXPECT_TRUE(plain->GetHelp().empty());
    EXPECT_FALSE(plain->GetBitmap().IsOk());

    wxMenuItem* pictured = AppendMenuItemWithLabel(&menu, ID_Menu_Customize, wxS("Customize columns...\tCtrl+K"),
                                                   wxS("columns16.png"));
    EXPECT_EQ(wxS("Customize columns..."), pictured->GetItemLabelText());
    // GetAccel hands over a new entry, which the unique_ptr then owns and deletes.
    std::unique_ptr<wxAcceleratorEntry> accel(pictured->GetAccel());
    ASSERT_TRUE(accel);
    EXPECT_EQ('K', accel->GetKeyCode());
    EXPECT_EQ(wxSize(16, 16), pictured->GetBitmap().GetSize());
    EXPECT_EQ(2u, menu.GetMenuItemCount());
    EXPECT_EQ(pictured, menu.FindItemByPosition(1));
}

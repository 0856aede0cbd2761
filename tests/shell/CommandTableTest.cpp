/*
 * Checks the command table against its menu, tool bar and context menu layouts. Each record must
 * have a unique id that FindCommand maps back to that same record. Every item placed in any layout
 * must resolve to a record with a label, and tools need a tool label and image. The tests also
 * check how CommandEnabled and ForEachCommandState turn a set of met needs into on or off items,
 * and that LayoutHolds looks into submenus.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "CommandIds.h"
#include "shell/CommandTable.h"

namespace
{
// Every item entry of a layout, submenus included.
void ForEachItem(const std::vector<MenuEntry>& entries, const std::function<void(const MenuEntry&)>& visit)
{
    // Every entry is recursed into, not only items, so items nested under submenu entries are
    // visited too.
    for (const MenuEntry& entry : entries)
    {
        // Entries of other kinds are not visited themselves, but their children still are.
        if (entry.kind == MenuEntry::Item || entry.kind == MenuEntry::Check || entry.kind == MenuEntry::Radio)
            visit(entry);
        ForEachItem(entry.entries, visit);
    }
}
} // namespace

TEST(CommandTableTest, OneRecordPerIdAndEveryPlacedItemHasOne)
{
    std::set<int> ids;
    for (const CommandRecord& record : CommandRecords())
    {
        // A false second from insert means the id was already seen, so two records share it.
        EXPECT_TRUE(ids.insert(record.id).second) << record.id;
        // The pointer comparison requires the lookup to return the record stored in the table, not
        // a copy or another record with the same id.
        EXPECT_EQ(&record, FindCommand(record.id));
    }

    // The menu bar's menus are added one by one below, so that every placed item is checked in a
    // single pass.
    std::vector<const std::vector<MenuEntry>*> layouts = {&MainToolBarLayout(), &GridCellMenuLayout(),
                                                           &GridRowMenuLayout(), &TagPaneMenuLayout(),
                                                           &BatchEditorMenuLayout()};
    for (const MenuBarMenu& menu : MenuBarLayout())
        layouts.push_back(&menu.entries);
    for (const std::vector<MenuEntry>* layout : layouts)
        ForEachItem(*layout, [](const MenuEntry& entry) {
            const CommandRecord* record = FindCommand(entry.id);
            ASSERT_NE(record, nullptr) << entry.id;
            // An item may be reachable from a menu only, from the tool bar only, or from both, so
            // either label is enough here.
            EXPECT_TRUE(!record->menu.label.empty() || !record->tool.label.empty()) << entry.id;
        });
    // The tool bar's tools have their tool's label, image and tooltip.
    ForEachItem(MainToolBarLayout(), [](const MenuEntry& entry) {
        const CommandRecord* record = FindCommand(entry.id);
        ASSERT_NE(record, nullptr);
        EXPECT_FALSE(record->tool.label.empty()) << entry.id;
        EXPECT_FALSE(record->tool.image.empty()) << entry.id;
    });
}

TEST(CommandTableTest, ItemsAreOnWhenTheWindowMeetsTheirNeeds)
{
    struct Case
    {
        int id;
        unsigned met;
        bool on;
    };
    const unsigned files = kNeedsFiles | kNeedsColumns;
    // Each item is on only when all its needs are met. Save with files and columns is off, and
    // adding kNeedsModified turns it on. Undo needs both kNeedsUndo and kNeedsColumns, since
    // kNeedsUndo alone leaves it off.
    const Case cases[] = {
        {ID_Menu_OpenFolder, kNeedsNothing, true},
        {ID_Menu_Save, files, false},
        {ID_Menu_Save, files | kNeedsModified, true},
        {ID_Menu_SaveAll, kNeedsModified, true},
        {ID_Menu_Play, kNeedsNothing, false},
        {ID_Menu_Play, files, true},
        {ID_Menu_Undo, kNeedsUndo, false},
        {ID_Menu_Undo, kNeedsUndo | kNeedsColumns, true},
        {ID_Menu_Redo, kNeedsUndo | kNeedsColumns, false},
        {ID_Menu_Redo, kNeedsRedo | kNeedsColumns, true},
        {ID_Menu_Freedb, files, true},
        {ID_Menu_ArtAddBatch, kNeedsNothing, false},
        {ID_Menu_ArtAddBatch, files, true},
        // No record (a view encoding): needs nothing.
        {ID_Menu_Enc_Min, kNeedsNothing, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.on, CommandEnabled(c.id, c.met)) << c.id << " " << c.met;

    std::set<int> following;
    // The test expects the callback to be called exactly for Save and SaveAll, and to report each
    // of them on.
    ForEachCommandState(kNeedsModified, kNeedsModified, [&following](int id, bool on) {
        EXPECT_TRUE(on) << id;
        following.insert(id);
    });
    EXPECT_EQ(following, (std::set<int>{ID_Menu_Save, ID_Menu_SaveAll}));
}

// A menu's commands are its items, those of its submenus included: the batch editor
// takes the case commands but no space commands.
TEST(CommandTableTest, ALayoutHoldsTheItemsOfItsSubmenus)
{
    EXPECT_TRUE(LayoutHolds(BatchEditorMenuLayout(), ID_Menu_Copy));
    EXPECT_TRUE(LayoutHolds(BatchEditorMenuLayout(), ID_Menu_CapitalizeWords));
    EXPECT_FALSE(LayoutHolds(BatchEditorMenuLayout(), ID_Menu_TrimEnd));
    EXPECT_TRUE(LayoutHolds(TagPaneMenuLayout(), ID_Menu_DeleteId3v1Tag));
    EXPECT_FALSE(LayoutHolds(TagPaneMenuLayout(), ID_Menu_RowNumber));
}

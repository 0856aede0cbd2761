/*
 * Holds the program's command records and the layouts of its menus and main tool bar. MakeRecords
 * lists each command once through the Cmd chain: its menu label with accelerator and image, an
 * optional main tool, an optional pane tool, the needs bits it waits for and the followsFocus
 * mark. Layout entries name commands by identifier and take the rest from the record, though an
 * Item may carry its own caption. FindCommand indexes the records once; CommandEnabled and
 * ForEachCommandState compare each record's needs with the bits the caller says are met. Each
 * table is built on its first call and kept for the program's life.
 */
#include "shell/CommandTable.h"

#include <map>

#include "CommandIds.h"
#include "tag/MP3FieldCode.h"

namespace
{
// One record, written as a labelled chain: Cmd(id, label, image).tool(...).needs(...).
class Cmd
{
public:
    // The record starts with the menu label and image; tool, smallTool, needs and followsFocus
    // keep CommandRecord's defaults until a chained call sets them.
    Cmd(int id, const wchar_t* label, const wchar_t* image = L"")
    {
        m_record.id = id;
        m_record.menu = MenuItemInfo{label, image};
    }
    // A record with a pane tool only.
    static Cmd Small(int id, const wchar_t* label, const wchar_t* image, const wchar_t* tooltip)
    {
        // The menu part takes the constructor's defaults; what marks the record is the pane tool
        // info set next.
        Cmd cmd(id, L"");
        cmd.m_record.smallTool = ToolItemInfo{label, image, tooltip};
        return cmd;
    }
    // Sets the main tool bar's info; the main tool bar layout lists only identifiers whose records
    // have it.
    Cmd& tool(const wchar_t* label, const wchar_t* image, const wchar_t* tooltip)
    {
        m_record.tool = ToolItemInfo{label, image, tooltip};
        return *this;
    }
    // Replaces the bits rather than adding to them, so a command that waits for several states
    // passes them in one call, as Undo does with kNeedsUndo | kNeedsColumns.
    Cmd& needs(unsigned needs)
    {
        m_record.needs = needs;
        return *this;
    }
    Cmd& followsFocus()
    {
        m_record.followsFocus = true;
        return *this;
    }
    // Lets the braced list in MakeRecords hold Cmd chains and still produce a vector of
    // CommandRecord, each a copy of m_record.
    operator CommandRecord() const { return m_record; }

private:
    CommandRecord m_record;
};

std::vector<CommandRecord> MakeRecords()
{
    // The records keep this order in CommandRecords, and ForEachCommandState visits them in it.
    // Identifiers must not repeat: FindCommand's index uses emplace, which keeps the first record
    // of an identifier and ignores any later one.
    return {
        // File
        Cmd(ID_Menu_OpenFolder, L"&Open folder...\tCtrl+O", L"open16.png"),
        Cmd(ID_Menu_Save, L"&Save selected files\tCtrl+S", L"save16.png")
            .tool(L"Save", L"save24.png", L"Save selected files")
            .needs(kNeedsModified),
        Cmd(ID_Menu_SaveAll, L"Save &all files\tCtrl+Shift+S", L"saveall16.png")
            .tool(L"Save all", L"saveall24.png", L"Save all files")
            .needs(kNeedsModified),
        Cmd(ID_Menu_Play, L"&Play selected files\tCtrl+P", L"play16.png")
            .tool(L"Play", L"play24.png", L"Play selected files")
            .needs(kNeedsFiles),
        Cmd(ID_Menu_Rescan, L"&Rescan folder", L"refresh16.png")
            .tool(L"Rescan folder", L"refresh24.png", L"Rescan folder"),
        Cmd(ID_Menu_Exit, L"E&xit\tAlt+X"),
        // View
        Cmd(ID_Menu_FoldersWindow, L"&Folders window\tF5")
            .tool(L"Folders window", L"folders_24.png", L"Folders window"),
        Cmd(ID_Menu_ProcessorWindow, L"&Processor window\tF6")
            .tool(L"Processor window", L"processor_24.png", L"Processor window"),
        Cmd(ID_Menu_TagWindow, L"&Tag window", L"tag_16.png"),
        Cmd(ID_Menu_EditorWindow, L"&Editor window", L"editor_16.png"),
        Cmd(ID_Menu_RenameWindow, L"&Rename files window", L"filenamebytag_16.png"),
        Cmd(ID_Menu_FillTagWindow, L"Tags by file&names window", L"tagbyfilename_16.png"),
        Cmd(ID_Menu_CustomizeColumns, L"&Customize columns...", L"columns16.png"),
        // Edit
        Cmd(ID_Menu_Upper, L"&UPPER\tCtrl+U").needs(kNeedsFiles).followsFocus(),
        Cmd(ID_Menu_Lower, L"lo&wer\tCtrl+Shift+U").needs(kNeedsFiles).followsFocus(),
        Cmd(ID_Menu_CapitalizeFirst, L"&Capitalize first letter\tCtrl+W").needs(kNeedsFiles).followsFocus(),
        Cmd(ID_Menu_CapitalizeWords, L"Capitalize First Letter In &All Words\tCtrl+Shift+W")
            .needs(kNeedsFiles)
            .followsFocus(),
        Cmd(ID_Menu_TrimEnd, L"Remove spaces at &end\tCtrl+R").needs(kNeedsFiles).followsFocus(),
        Cmd(ID_Menu_TrimStart, L"Remove spaces at &start\tCtrl+Shift+R").needs(kNeedsFiles).followsFocus(),
        Cmd(ID_Menu_UnderscoresToSpaces, L"Replace &underscores with spaces\tCtrl+L")
            .needs(kNeedsFiles)
            .followsFocus(),
        Cmd(ID_Menu_SpacesToUnderscores, L"Replace s&paces with underscores\tCtrl+Shift+L")
            .needs(kNeedsFiles)
            .followsFocus(),
        Cmd(ID_Menu_Undo, L"&Undo\tCtrl+Z", L"undo16.png")
            .tool(L"Undo", L"undo24.png", L"Undo")
            .needs(kNeedsUndo | kNeedsColumns),
        Cmd(ID_Menu_Redo, L"&Redo\tCtrl+Y", L"redo16.png")
            .tool(L"Redo", L"redo24.png", L"Redo")
            .needs(kNeedsRedo | kNeedsColumns),
        Cmd(ID_Menu_Cut, L"Cu&t\tCtrl+X", L"cut16.png").tool(L"Cut", L"cut24.png", L"Cut").followsFocus(),
        Cmd(ID_Menu_Copy, L"&Copy\tCtrl+C", L"copy16.png").tool(L"Copy", L"copy24.png", L"Copy").followsFocus(),
        Cmd(ID_Menu_Paste, L"&Paste\tCtrl+V", L"paste16.png")
            .tool(L"Paste", L"paste24.png", L"Paste")
            .followsFocus(),
        Cmd(ID_Menu_Delete, L"&Delete", L"delete16.png").followsFocus(),
        Cmd(ID_Menu_Find, L"&Find...\tCtrl+F", L"find16.png").needs(kNeedsFiles),
        Cmd(ID_Menu_Replace, L"Rep&lace...\tCtrl+H", L"replace16.png").needs(kNeedsFiles),
        Cmd(ID_Menu_RowNumber, L"Assign r&ow number\tCtrl+2", L"rownum16.png").needs(kNeedsFiles),
        Cmd(ID_Menu_RelativeNumber, L"Assign r&elative number\tCtrl+1", L"relnum16.png").needs(kNeedsFiles),
        Cmd(ID_Menu_SelectAll, L"&Select all\tCtrl+A").needs(kNeedsFiles),
        Cmd(ID_Menu_UnselectAll, L"&Unselect all\tCtrl+N").needs(kNeedsFiles),
        // Edit tag
        Cmd(ID_Menu_DeleteAllTags, L"&All tags", L"deletetag16.png").needs(kNeedsFiles),
        Cmd(ID_Menu_DeleteId3v1Tag, L"ID3v&1 tag", L"deletetagv116.png").needs(kNeedsFiles),
        Cmd(ID_Menu_DeleteId3v2Tag, L"ID3v&2 tag", L"deletetagv216.png").needs(kNeedsFiles),
        Cmd(ID_Menu_CutTag, L"Cu&t tag\tCtrl+Shift+X", L"cuttag16.png")
            .tool(L"CutTag", L"cuttag24.png", L"Cut tag")
            .needs(kNeedsFiles),
        Cmd(ID_Menu_CopyTag, L"&Copy tag\tCtrl+Shift+C", L"copytag16.png")
            .tool(L"CopyTag", L"copytag24.png", L"Copy tag")
            .needs(kNeedsFiles),
        Cmd(ID_Menu_PasteTag, L"&Paste tag\tCtrl+Shift+V", L"pastetag16.png")
            .tool(L"PasteTag", L"pastetag24.png", L"Paste tag")
            .needs(kNeedsFiles),
        Cmd(ID_Menu_SyncTags, L"&Synchronize tags...\tCtrl+Shift+Q", L"sync16.png").needs(kNeedsFiles),
        // Tag mode, Help
        Cmd(ID_Menu_TagModeCommon, L"&General\tF2"),
        Cmd(ID_Menu_TagModeId3v1, L"ID3v&1\tF3"),
        Cmd(ID_Menu_TagModeId3v2, L"ID3v&2\tF4"),
        Cmd(ID_Menu_Help, L"&Help...\tF1", L"help_16.png"),
        Cmd(ID_Menu_PatternsPrompt, L"&Patterns prompt...\tShift+F1"),
        Cmd(ID_Menu_About, L"&About...", L"lvx_16.png"),
        // The grid's menus
        Cmd(ID_Menu_CopyId3v1ToId3v2, L"Copy ID3v&1 to ID3v2", L"sync_v1tov2_16.png").needs(kNeedsFiles),
        Cmd(ID_Menu_CopyId3v2ToId3v1, L"Copy ID3v&2 to ID3v1", L"sync_v2tov1_16.png").needs(kNeedsFiles),
        Cmd(ID_Menu_CopyMutually, L"Copy ID3v1 and ID3v2 &mutually", L"sync_mutual_16.png").needs(kNeedsFiles),
        Cmd(ID_Menu_Apply, L"Apply"),
        Cmd(ID_Menu_Freedb, L"Get album tags from CDDB...\tCtrl+Shift+D", L"web_16.png").needs(kNeedsFiles),
        Cmd(ID_Menu_MoveRowsUp, L"Move rows up\tCtrl+J", L"moveup_16.png")
            .tool(L"Move rows up", L"moveup_24.png", L"Move selected rows up")
            .needs(kNeedsFiles),
        Cmd(ID_Menu_MoveRowsDown, L"Move rows down\tCtrl+K", L"movedown_16.png")
            .tool(L"Move rows down", L"movedown_24.png", L"Move selected rows down")
            .needs(kNeedsFiles),
        Cmd(ID_Menu_RemoveRows, L"Remove rows\tCtrl+D", L"deleterow_16.png").needs(kNeedsFiles),
        Cmd(ID_Menu_RescanFiles, L"Rescan selected files", L"refreshfiles_16.png").needs(kNeedsFiles),
        Cmd(ID_Menu_TagWindow2, L"Tag window &2", L"tag_16.png"),
        Cmd(ID_Menu_TagWindow3, L"Tag window &3", L"tag_16.png"),
        Cmd(ID_Menu_TagWindow4, L"Tag window &4", L"tag_16.png"),
        // Art
        Cmd(ID_Menu_ArtAddBatch, L"&Add pictures", L"art_add_all_16.png").needs(kNeedsFiles),
        Cmd(ID_Menu_ArtRemoveBatch, L"&Delete all pictures", L"art_delete_all_16.png").needs(kNeedsFiles),
        Cmd(ID_Menu_ArtLinkBatch, L"&Link all pictures", L"art_link_all_16.png")
            .needs(kNeedsFiles | kNeedsNotId3v1),
        Cmd(ID_Menu_ArtSaveBatch, L"&Save all pictures", L"art_save_all_16.png").needs(kNeedsFiles),
        Cmd(ID_Menu_ArtEmbedBatch, L"&Embed all pictures", L"art_embed_all_16.png")
            .needs(kNeedsFiles | kNeedsNotId3v1),
        Cmd(ID_Menu_LyricsAddBatch, L"Load lyrics", L"lyrics_add_16.png").needs(kNeedsFiles),
        Cmd(ID_Menu_LyricsRemoveBatch, L"Delete lyrics", L"lyrics_delete_all_16.png").needs(kNeedsFiles),
        Cmd(ID_Menu_LyricsSaveBatch, L"Save lyrics", L"lyrics_save_all_16.png").needs(kNeedsFiles),
        Cmd(ID_Menu_Playlist, L"Create playlist...", L"playlist_16.png").needs(kNeedsFiles),
        Cmd(ID_Menu_PlaylistDefault, L"Create playlist by default", L"playlist_default_16.png").needs(kNeedsFiles),
        // Offered first in the cell menu of a web-page cell.
        Cmd(ID_Menu_GoByUrl, L"Go by URL", L"go_url_16.png"),

        // The tools of the pane tool bars: the tag view selectors, the cover pane, the
        // lyrics pane.
        Cmd::Small(ID_Menu_ViewCurrentTag, L"Current tag", L"viewcurrenttag_16.png", L"Current tag"),
        Cmd::Small(ID_Menu_ViewCommonTag, L"General tag", L"viewcommontag_16.png", L"General tag"),
        Cmd::Small(ID_Menu_ViewId3v1Tag, L"ID3v1 tag", L"viewid3v1tag_16.png", L"ID3v1 tag"),
        Cmd::Small(ID_Menu_ViewId3v2Tag, L"ID3v2 tag", L"viewid3v2tag_16.png", L"ID3v2 tag"),
        Cmd::Small(ID_Menu_ViewArt, L"Art", L"cover_16.png", L"Art"),
        Cmd::Small(ID_Menu_ViewLyrics, L"Lyrics", L"lyrics_16.png", L"Lyrics"),
        Cmd::Small(ID_Tool_ArtAdd, L"Add pictures", L"art_add_16.png", L"Add pictures"),
        Cmd::Small(ID_Tool_ArtDelete, L"Delete picture", L"art_delete_16.png", L"Delete selected pictures"),
        Cmd::Small(ID_Tool_ArtDeleteAll, L"Delete all pictures", L"art_delete_all_16.png", L"Delete all pictures"),
        Cmd::Small(ID_Tool_ArtEdit, L"Edit picture", L"art_edit_16.png", L"Edit picture properties"),
        Cmd::Small(ID_Tool_ArtLink, L"Link picture", L"art_link_16.png", L"Link selected pictures"),
        Cmd::Small(ID_Tool_ArtSave, L"Save pictures", L"art_save_16.png", L"Save selected pictures"),
        Cmd::Small(ID_Tool_ArtEmbed, L"Embed picture", L"art_embed_16.png", L"Embed selected pictures"),
        Cmd::Small(ID_Tool_LyricsLoad, L"Load lyrics", L"lyrics_add_16.png", L"Load lyrics"),
        Cmd::Small(ID_Tool_LyricsDelete, L"Delete lyrics", L"lyrics_delete_16.png", L"Delete lyrics"),
        Cmd::Small(ID_Tool_LyricsSave, L"Save lyrics", L"lyrics_save_16.png", L"Save lyrics"),
        Cmd::Small(ID_Tool_LyricsAlignLeft, L"Align left", L"text_align_left_16.png", L"Align left"),
        Cmd::Small(ID_Tool_LyricsAlignCenter, L"Align center", L"text_align_center_16.png", L"Align center"),
        Cmd::Small(ID_Tool_LyricsApply, L"Save changes to tag", L"disk_16.png", L"Save changes to tag"),
        Cmd::Small(ID_Tool_LyricsUndo, L"Undo", L"undo16.png", L"Undo Ctrl+Shift+Z"),
        Cmd::Small(ID_Tool_LyricsRedo, L"Redo", L"redo16.png", L"Redo Ctrl+Shift+Y"),
    };
}

// Layout entries.
MenuEntry Item(int id, const wchar_t* label = L"")
{
    // Kind, value and image keep MenuEntry's defaults; Check and Radio start from Item so they
    // carry the identifier too.
    MenuEntry e;
    e.id = id;
    e.caption = label;
    return e;
}

MenuEntry Check(int id, bool checked = true)
{
    MenuEntry e = Item(id);
    e.kind = MenuEntry::Check;
    // The starting check mark, true unless given, which is why the patterns prompt passes false.
    e.value = checked;
    return e;
}

MenuEntry Radio(int id, int value)
{
    MenuEntry e = Item(id);
    e.kind = MenuEntry::Radio;
    // The tag mode the item stands for, as in the Tag mode menu: CommonTag, Id3v1Tag or Id3v2Tag.
    e.value = value;
    return e;
}

MenuEntry Separator()
{
    // A separator has no identifier, so LayoutHolds never matches it.
    MenuEntry e;
    e.kind = MenuEntry::Separator;
    return e;
}

MenuEntry Submenu(const wchar_t* caption, std::vector<MenuEntry> entries, const wchar_t* image = L"")
{
    MenuEntry e;
    e.kind = MenuEntry::Submenu;
    e.caption = caption;
    e.image = image;
    // The entries are taken by value, so a shared group such as kCaseItems is copied into each
    // submenu that uses it.
    e.entries = std::move(entries);
    return e;
}

MenuEntry Special(MenuEntry::Kind kind, const wchar_t* caption = L"")
{
    // An entry whose kind alone names what stands there (ChangeEncodings, ViewEncodings,
    // SortMenu); it carries no identifier.
    MenuEntry e;
    e.kind = kind;
    e.caption = caption;
    return e;
}

// Shared groups, copied into each layout that lists them, so a change here reaches every menu that
// holds the group.
const std::vector<MenuEntry> kCaseItems = {
    Item(ID_Menu_Upper),
    Item(ID_Menu_Lower),
    Item(ID_Menu_CapitalizeFirst),
    Item(ID_Menu_CapitalizeWords),
};
const std::vector<MenuEntry> kModifyItems = {
    Item(ID_Menu_TrimEnd),
    Item(ID_Menu_TrimStart),
    Item(ID_Menu_UnderscoresToSpaces),
    Item(ID_Menu_SpacesToUnderscores),
};
const std::vector<MenuEntry> kDeleteTagItems = {
    Item(ID_Menu_DeleteAllTags),
    Item(ID_Menu_DeleteId3v1Tag),
    Item(ID_Menu_DeleteId3v2Tag),
};
const std::vector<MenuEntry> kClipboardItems = {
    Item(ID_Menu_Cut),
    Item(ID_Menu_Copy),
    Item(ID_Menu_Paste),
    Item(ID_Menu_Delete),
};
// The first groups of the grid's cell menu and of a tag pane's menu.
const std::vector<MenuEntry> kFieldTextItems = {
    Item(ID_Menu_Play),
    Separator(),
    Submenu(L"C&hange case", kCaseItems),
    Submenu(L"Modi&fy", kModifyItems),
    Special(MenuEntry::ChangeEncodings),
    Separator(),
};
const std::vector<MenuEntry> kTagItems = {
    Item(ID_Menu_CutTag),
    Item(ID_Menu_CopyTag),
    Item(ID_Menu_PasteTag),
};

// The entries of the groups one after the other.
std::vector<MenuEntry> Join(std::initializer_list<std::vector<MenuEntry>> groups)
{
    // The groups are appended in the order given, each copied; nested submenus stay as single
    // entries.
    std::vector<MenuEntry> entries;
    for (const std::vector<MenuEntry>& group : groups)
        entries.insert(entries.end(), group.begin(), group.end());
    return entries;
}
} // namespace

const std::vector<CommandRecord>& CommandRecords()
{
    // Built on the first call and never changed afterwards, so the addresses of its records stay
    // valid, which FindCommand's index relies on.
    static const std::vector<CommandRecord> records = MakeRecords();
    return records;
}

const CommandRecord* FindCommand(int id)
{
    // Built once, on the first lookup; each later lookup is a single map search, and an identifier
    // with no record gives null.
    static const std::map<int, const CommandRecord*> index = [] {
        std::map<int, const CommandRecord*> byId;
        for (const CommandRecord& record : CommandRecords())
            byId.emplace(record.id, &record);
        return byId;
    }();
    const auto found = index.find(id);
    return found == index.end() ? nullptr : found->second;
}

bool CommandEnabled(int id, unsigned met)
{
    const CommandRecord* record = FindCommand(id);
    // An identifier with no record counts as enabled. Otherwise each needed bit must be among the
    // met bits: Undo needs kNeedsUndo | kNeedsColumns, so with only kNeedsUndo met the column bit
    // remains and it stays off.
    return !record || (record->needs & ~met) == 0;
}

void ForEachCommandState(unsigned needs, unsigned met, const std::function<void(int id, bool on)>& apply)
{
    // kAllNeeds visits every record; any other mask visits only the records that share a bit with
    // it, so records with no needs are visited only under kAllNeeds. Example: kNeedsModified
    // visits Save and Save all, the only records that need it.
    for (const CommandRecord& record : CommandRecords())
        if (needs == kAllNeeds || (record.needs & needs) != 0)
            apply(record.id, CommandEnabled(record.id, met));
}

const std::vector<MenuBarMenu>& MenuBarLayout()
{
    // Each menu pairs a title with its entries. The two window checks start checked, and the Edit
    // and Edit tag menus reuse the shared groups as submenus.
    static const std::vector<MenuBarMenu> layout = {
        {L"&File",
         {
             Item(ID_Menu_OpenFolder),
             Separator(),
             Item(ID_Menu_Save),
             Item(ID_Menu_SaveAll),
             Separator(),
             Item(ID_Menu_Playlist),
             Item(ID_Menu_PlaylistDefault),
             Item(ID_Menu_Play),
             Separator(),
             Item(ID_Menu_Rescan),
             Item(ID_Menu_RescanFiles),
             Separator(),
             Item(ID_Menu_Exit),
         }},
        {L"&View",
         {
             Check(ID_Menu_FoldersWindow),
             Check(ID_Menu_ProcessorWindow),
             Separator(),
             Item(ID_Menu_TagWindow),
             Item(ID_Menu_EditorWindow),
             Item(ID_Menu_RenameWindow),
             Item(ID_Menu_FillTagWindow),
             Separator(),
             Item(ID_Menu_TagWindow2),
             Item(ID_Menu_TagWindow3),
             Item(ID_Menu_TagWindow4),
             Separator(),
             Special(MenuEntry::ViewEncodings, L"&Encoding"),
             Special(MenuEntry::SortMenu),
             Item(ID_Menu_CustomizeColumns),
         }},
        {L"&Edit",
         {
             Item(ID_Menu_Undo),
             Item(ID_Menu_Redo),
             Separator(),
             Item(ID_Menu_Cut),
             Item(ID_Menu_Copy),
             Item(ID_Menu_Paste),
             Item(ID_Menu_Delete),
             Separator(),
             Item(ID_Menu_MoveRowsUp),
             Item(ID_Menu_MoveRowsDown),
             Item(ID_Menu_RemoveRows),
             Separator(),
             Item(ID_Menu_Find),
             Item(ID_Menu_Replace),
             Separator(),
             Submenu(L"C&hange case", kCaseItems),
             Submenu(L"Modi&fy", kModifyItems),
             Special(MenuEntry::ChangeEncodings),
             Separator(),
             Item(ID_Menu_RowNumber),
             Item(ID_Menu_RelativeNumber),
             Separator(),
             Item(ID_Menu_SelectAll),
             Item(ID_Menu_UnselectAll),
         }},
        {L"Edit &tag",
         {
             Item(ID_Menu_CutTag),
             Item(ID_Menu_CopyTag),
             Item(ID_Menu_PasteTag),
             Separator(),
             Submenu(L"&Delete tag", kDeleteTagItems),
             Separator(),
             Submenu(L"A&rt",
                     {
                         Item(ID_Menu_ArtAddBatch),
                         Item(ID_Menu_ArtSaveBatch),
                         Item(ID_Menu_ArtRemoveBatch),
                         Item(ID_Menu_ArtEmbedBatch),
                         Item(ID_Menu_ArtLinkBatch),
                     },
                     L"art_16.png"),
             Submenu(L"&Lyrics",
                     {
                         Item(ID_Menu_LyricsAddBatch),
                         Item(ID_Menu_LyricsRemoveBatch),
                         Item(ID_Menu_LyricsSaveBatch),
                     },
                     L"lyrics_16.png"),
             Separator(),
             Item(ID_Menu_SyncTags),
             Item(ID_Menu_Freedb),
         }},
        {L"Tag &mode",
         {
             Radio(ID_Menu_TagModeCommon, CommonTag),
             Radio(ID_Menu_TagModeId3v1, Id3v1Tag),
             Radio(ID_Menu_TagModeId3v2, Id3v2Tag),
         }},
        {L"&Help",
         {
             Item(ID_Menu_Help),
             // Its pane is hidden at the first start.
             Check(ID_Menu_PatternsPrompt, false),
             Separator(),
             Item(ID_Menu_About),
         }},
    };
    return layout;
}

const std::vector<MenuEntry>& MainToolBarLayout()
{
    // Every identifier here has a record with a main tool, and the order is the tool bar's own:
    // Copy tag comes before Cut tag although the records list Cut tag first.
    static const std::vector<MenuEntry> layout = {
        Item(ID_Menu_Save),
        Item(ID_Menu_SaveAll),
        Item(ID_Menu_Rescan),
        Item(ID_Menu_Play),
        Separator(),
        Item(ID_Menu_Undo),
        Item(ID_Menu_Redo),
        Separator(),
        Item(ID_Menu_Cut),
        Item(ID_Menu_Copy),
        Item(ID_Menu_Paste),
        Separator(),
        Item(ID_Menu_CopyTag),
        Item(ID_Menu_CutTag),
        Item(ID_Menu_PasteTag),
        Separator(),
        Item(ID_Menu_MoveRowsUp),
        Item(ID_Menu_MoveRowsDown),
        Separator(),
        Check(ID_Menu_FoldersWindow),
        Check(ID_Menu_ProcessorWindow),
    };
    return layout;
}

const std::vector<MenuEntry>& GridCellMenuLayout()
{
    // Twenty-one top-level entries: the six of kFieldTextItems, eight clipboard and numbering
    // entries, the three tag items and four more closing with the synchronize submenu. Delete
    // carries its own caption with the Del key here; the record's label has no accelerator.
    static const std::vector<MenuEntry> layout = Join({
        kFieldTextItems,
        {
            Item(ID_Menu_Cut),
            Item(ID_Menu_Copy),
            Item(ID_Menu_Paste),
            Item(ID_Menu_Delete, L"&Delete\tDel"),
            Separator(),
            Item(ID_Menu_RowNumber),
            Item(ID_Menu_RelativeNumber),
            Separator(),
        },
        kTagItems,
        {
            Separator(),
            Submenu(L"Delete ta&g", kDeleteTagItems),
            Separator(),
            Submenu(L"Sy&nchronize tags",
                    {
                        Item(ID_Menu_CopyId3v1ToId3v2),
                        Item(ID_Menu_CopyId3v2ToId3v1),
                        Item(ID_Menu_CopyMutually),
                    }),
        },
    });
    return layout;
}

const std::vector<MenuEntry>& GridRowMenuLayout()
{
    // Row commands, Apply and three window commands, with no shared groups.
    static const std::vector<MenuEntry> layout = {
        Item(ID_Menu_MoveRowsUp),
        Item(ID_Menu_MoveRowsDown),
        Item(ID_Menu_RemoveRows),
        Separator(),
        Item(ID_Menu_Apply),
        Separator(),
        Item(ID_Menu_EditorWindow),
        Item(ID_Menu_RenameWindow),
        Item(ID_Menu_FillTagWindow),
    };
    return layout;
}

const std::vector<MenuEntry>& TagPaneMenuLayout()
{
    // Sixteen top-level entries: kFieldTextItems, the four clipboard items, a separator, the three
    // tag items, a separator and the delete tag submenu.
    static const std::vector<MenuEntry> layout = Join({
        kFieldTextItems,
        kClipboardItems,
        {Separator()},
        kTagItems,
        {
            Separator(),
            Submenu(L"Delete ta&g", kDeleteTagItems),
        },
    });
    return layout;
}

const std::vector<MenuEntry>& BatchEditorMenuLayout()
{
    // Six top-level entries: the four clipboard items, a separator and the case submenu.
    static const std::vector<MenuEntry> layout = Join({
        kClipboardItems,
        {
            Separator(),
            Submenu(L"C&hange case", kCaseItems),
        },
    });
    return layout;
}

bool LayoutHolds(const std::vector<MenuEntry>& layout, int id)
{
    // Depth first through every entry's nested entries, returning at the first match. Example:
    // ID_Menu_Upper is found in GridCellMenuLayout inside its change-case submenu.
    for (const MenuEntry& entry : layout)
    {
        // Only item, check and radio entries are matched by identifier; the nested entries are
        // searched for every kind.
        const bool item = entry.kind == MenuEntry::Item || entry.kind == MenuEntry::Check || entry.kind == MenuEntry::Radio;
        if ((item && entry.id == id) || LayoutHolds(entry.entries, id))
            return true;
    }
    return false;
}

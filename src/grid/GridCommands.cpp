#include "grid/GridCommands.h"

#include <memory>

#include "CommandIds.h"
#include "core/CommandCoverAdd.h"
#include "core/CommandCoverEmbed.h"
#include "core/CommandCoverRemove.h"
#include "core/CommandCoverSave.h"
#include "core/CommandGrid.h"
#include "core/CommandLyricsBatch.h"
#include "core/CommandRows.h"
#include "core/CommandTag.h"
#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "core/GoUrlCommand.h"
#include "core/TextClipboard.h"
#include "core/UndoHistory.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "shell/CommandGuard.h"
#include "shell/CommandTable.h"
#include "shell/Encodings.h"
#include "tag/MP3File.h"

namespace
{
// What a grid command works on.
enum class On
{
    Cells,      // the cursor cell and the selected cells (the grid must have cells)
    CursorCell, // the cursor cell alone (there must be one)
    CursorFile, // the cursor row's file
    TagFiles,   // the selected rows' files, else the cursor row's file
    Grid,       // the grid as a whole: rows, selections, the cursor
};

struct Context
{
    int id;
    FilesTableCtrl& table;
    FTGrid& grid;
    FilesChanger& changer;
    SelFields* cells; // Cells, CursorCell
    SelFnums* files;  // CursorFile, TagFiles
};

using Factory = std::unique_ptr<Command> (*)(const Context&);

struct GridCommand
{
    int first;
    int last;
    On on;
    Factory make;
    bool endsEdit;
};

wxString CursorText(const FTGrid& grid)
{
    return grid.GetCellValue(grid.GetGridCursorRow(), grid.GetGridCursorCol());
}

std::unique_ptr<Command> Assign(const Context& c, const wxString& value, FilesChanger::Expand expand)
{
    return std::make_unique<CommandAssignValue>(c.changer, c.cells, value, expand);
}

template <class CellCommand>
std::unique_ptr<Command> OnCells(const Context& c)
{
    return std::make_unique<CellCommand>(c.changer, c.cells);
}

template <class Batch>
std::unique_ptr<Command> OnGrid(const Context& c)
{
    return std::make_unique<Batch>(c.changer, c.table);
}

std::unique_ptr<Command> DeleteTag(const Context& c)
{
    const TagMode mode = c.id == ID_Menu_DeleteAllTags ? CommonTag : c.id == ID_Menu_DeleteId3v1Tag ? Id3v1Tag : Id3v2Tag;
    return std::make_unique<CommandTagDelete>(c.changer, c.files, mode);
}

std::unique_ptr<Command> SyncTags(const Context& c)
{
    const TagSyncWay way = c.id == ID_Menu_CopyId3v1ToId3v2   ? SyncId3v1ToId3v2
                           : c.id == ID_Menu_CopyId3v2ToId3v1 ? SyncId3v2ToId3v1
                                                              : SyncBothWays;
    return std::make_unique<CommandTagSync>(c.changer, c.files, CommonTag, way, true);
}

const GridCommand kCommands[] = {
    {ID_Menu_RowNumber, ID_Menu_RowNumber, On::Cells,
     [](const Context& c) -> std::unique_ptr<Command> {
         return std::make_unique<CommandRowNumber>(c.changer, c.cells, *c.table.rowHeader());
     },
     true},
    {ID_Menu_RelativeNumber, ID_Menu_RelativeNumber, On::Cells,
     [](const Context& c) -> std::unique_ptr<Command> {
         return std::make_unique<CommandRelNumber>(c.changer, c.cells, *c.table.rowHeader(),
                                                   c.grid.firstSelectedRow());
     },
     true},
    // The cursor cell's text to the clipboard, then the cell cleared; nothing is
    // cleared when the clipboard cannot be opened.
    {ID_Menu_Cut, ID_Menu_Cut, On::CursorCell,
     [](const Context& c) {
         return TextClipboard::Put(CursorText(c.grid)) ? Assign(c, wxString(), FilesChanger::Expand::None) : nullptr;
     },
     true},
    {ID_Menu_Copy, ID_Menu_Copy, On::CursorCell,
     [](const Context& c) -> std::unique_ptr<Command> {
         TextClipboard::Put(CursorText(c.grid));
         return nullptr;
     },
     true},
    // The clipboard's text, taken literally, into every selected cell.
    {ID_Menu_Paste, ID_Menu_Paste, On::Cells,
     [](const Context& c) {
         const wxString text = TextClipboard::Get();
         return text.empty() ? nullptr : Assign(c, text, FilesChanger::Expand::None);
     },
     true},
    {ID_Menu_Delete, ID_Menu_Delete, On::Cells,
     [](const Context& c) { return Assign(c, wxString(), FilesChanger::Expand::None); }, true},
    {ID_Menu_CutTag, ID_Menu_CutTag, On::CursorFile,
     [](const Context& c) -> std::unique_ptr<Command> { return std::make_unique<CommandTagCut>(c.changer, c.files); },
     true},
    // The cursor row's tag into the tag clipboard.
    {ID_Menu_CopyTag, ID_Menu_CopyTag, On::Grid,
     [](const Context& c) -> std::unique_ptr<Command> {
         if (MP3File* current = c.grid.file(c.grid.GetGridCursorRow()))
             CopyTagToClipboard(*current);
         return nullptr;
     },
     true},
    {ID_Menu_PasteTag, ID_Menu_PasteTag, On::TagFiles,
     [](const Context& c) -> std::unique_ptr<Command> { return std::make_unique<CommandTagPaste>(c.changer, c.files); },
     true},
    {ID_Menu_DeleteAllTags, ID_Menu_DeleteId3v2Tag, On::TagFiles, &DeleteTag, true},
    {ID_Menu_CopyId3v1ToId3v2, ID_Menu_CopyMutually, On::TagFiles, &SyncTags, true},
    {ID_Menu_Upper, ID_Menu_Upper, On::Cells, &OnCells<CommandUpper>, true},
    {ID_Menu_Lower, ID_Menu_Lower, On::Cells, &OnCells<CommandLower>, true},
    {ID_Menu_CapitalizeFirst, ID_Menu_CapitalizeFirst, On::Cells, &OnCells<CommandCapitalized>, true},
    {ID_Menu_CapitalizeWords, ID_Menu_CapitalizeWords, On::Cells, &OnCells<CommandAllCapitalized>, true},
    {ID_Menu_TrimStart, ID_Menu_TrimStart, On::Cells, &OnCells<CommandRemoveLeftSpaces>, true},
    {ID_Menu_TrimEnd, ID_Menu_TrimEnd, On::Cells, &OnCells<CommandRemoveRightSpaces>, true},
    {ID_Menu_SpacesToUnderscores, ID_Menu_SpacesToUnderscores, On::Cells, &OnCells<CommandReplaceSpaces>, true},
    {ID_Menu_UnderscoresToSpaces, ID_Menu_UnderscoresToSpaces, On::Cells, &OnCells<CommandReplaceUnderscores>,
     true},
    // A charset the system has no converter for changes nothing.
    {ID_Menu_ChangeEnc_Min, ID_Menu_ChangeEnc_Max, On::Cells,
     [](const Context& c) -> std::unique_ptr<Command> {
         auto command = std::make_unique<CommandEncoding>(c.changer, c.cells, GetChangeEncoding(c.id));
         return command->isOk() ? std::move(command) : nullptr;
     },
     true},
    {ID_Menu_MoveRowsUp, ID_Menu_MoveRowsUp, On::Grid,
     [](const Context& c) -> std::unique_ptr<Command> { return std::make_unique<CommandRowUp>(c.table); }, true},
    {ID_Menu_MoveRowsDown, ID_Menu_MoveRowsDown, On::Grid,
     [](const Context& c) -> std::unique_ptr<Command> { return std::make_unique<CommandRowDown>(c.table); }, true},
    {ID_Menu_RemoveRows, ID_Menu_RemoveRows, On::Grid, &OnGrid<CommandDeleteRows>, true},
    // Opens the address of the cell whose menu offered it; the cell edit stays open.
    {ID_Menu_GoByUrl, ID_Menu_GoByUrl, On::Grid,
     [](const Context& c) -> std::unique_ptr<Command> { return std::make_unique<GoUrlCommand>(c.grid.urlValue()); },
     false},
    // The Art and Lyrics batches over the selected files (the save batches record nothing).
    {ID_Menu_ArtAddBatch, ID_Menu_ArtAddBatch, On::Grid, &OnGrid<CommandCoverAddBatch>, true},
    {ID_Menu_ArtRemoveBatch, ID_Menu_ArtRemoveBatch, On::Grid, &OnGrid<CommandCoverRemoveBatch>, true},
    {ID_Menu_ArtLinkBatch, ID_Menu_ArtLinkBatch, On::Grid, &OnGrid<CommandCoverLinkBatch>, true},
    {ID_Menu_ArtSaveBatch, ID_Menu_ArtSaveBatch, On::Grid, &OnGrid<CommandCoverSaveBatch>, true},
    {ID_Menu_ArtEmbedBatch, ID_Menu_ArtEmbedBatch, On::Grid, &OnGrid<CommandCoverEmbedBatch>, true},
    {ID_Menu_LyricsAddBatch, ID_Menu_LyricsAddBatch, On::Grid, &OnGrid<CommandLyricsAddBatch>, true},
    {ID_Menu_LyricsRemoveBatch, ID_Menu_LyricsRemoveBatch, On::Grid, &OnGrid<CommandLyricsRemoveBatch>, true},
    {ID_Menu_LyricsSaveBatch, ID_Menu_LyricsSaveBatch, On::Grid, &OnGrid<CommandLyricsSaveBatch>, true},
};

const GridCommand* Find(int id)
{
    for (const GridCommand& command : kCommands)
        if (id >= command.first && id <= command.last)
            return &command;
    return nullptr;
}

// The files of the tag commands: the selected rows, else the cursor row's file.
std::unique_ptr<SelFnums> TagFiles(FTGrid& grid)
{
    std::unique_ptr<SelFnums> files = grid.selFnums(-1, -1);
    if (files->empty())
        files = grid.selCurFnum();
    return files;
}

bool Run(const GridCommand& command, FilesTableCtrl& table, int id)
{
    FTGrid& grid = *table.grid();
    if (!CommandEnabled(id, grid.conditions()))
        return false;
    // A selection needs cells; the cursor cell a cursor.
    if (command.on == On::CursorCell ? !grid.hasCursorCell() : command.on != On::Grid && !grid.hasCells())
        return false;
    if (command.endsEdit)
        grid.stopEditing();
    std::unique_ptr<SelFields> cells;
    std::unique_ptr<SelFnums> files;
    switch (command.on)
    {
    case On::Cells:
        cells = grid.selFields();
        break;
    case On::CursorCell:
        cells = grid.selCursor();
        break;
    case On::CursorFile:
        files = grid.selCurFnum();
        break;
    case On::TagFiles:
        files = TagFiles(grid);
        break;
    case On::Grid:
        break;
    }
    const Context context{id, table, grid, FilesChanger::Instance(), cells.get(), files.get()};
    if (command.on == On::Grid)
        return UndoHistory::Instance().run(command.make(context));
    // One repaint when the command is done.
    wxGridUpdateLocker batch(&grid);
    return UndoHistory::Instance().run(command.make(context));
}
} // namespace

bool IsGridCommand(int id)
{
    return Find(id) != nullptr;
}

bool RunGridCommand(FilesTableCtrl& table, int id)
{
    const GridCommand* command = Find(id);
    bool ran = false;
    if (command)
        CommandGuard::Run([&] { ran = Run(*command, table, id); });
    return ran;
}

std::vector<int> GridCommandIds()
{
    std::vector<int> ids;
    for (const GridCommand& command : kCommands)
        for (int id = command.first; id <= command.last; ++id)
            ids.push_back(id);
    return ids;
}

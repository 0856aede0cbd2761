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
#include "core/FieldCommands.h"
#include "core/FilesChanger.h"
#include "core/UndoHistory.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "shell/CommandGuard.h"
#include "shell/CommandTable.h"
#include "shell/Encodings.h"
#include "tag/CurrentTagMode.h"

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

template <class Batch>
std::unique_ptr<Command> OnGrid(const Context& c)
{
    return std::make_unique<Batch>(c.changer, c.table);
}

std::unique_ptr<Command> SyncTags(const Context& c)
{
    const TagSyncWay way = c.id == ID_Menu_CopyId3v1ToId3v2   ? SyncId3v1ToId3v2
                           : c.id == ID_Menu_CopyId3v2ToId3v1 ? SyncId3v2ToId3v1
                                                              : SyncBothWays;
    return std::make_unique<CommandTagSync>(c.changer, c.files, CommonTag, way, true);
}

// The grid's own commands; the commands on field texts and tags are the shared ones
// (FieldCommands.h).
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
    {ID_Menu_CopyId3v1ToId3v2, ID_Menu_CopyMutually, On::TagFiles, &SyncTags, true},
    {ID_Menu_MoveRowsUp, ID_Menu_MoveRowsUp, On::Grid,
     [](const Context& c) -> std::unique_ptr<Command> { return std::make_unique<CommandRowUp>(c.table); }, true},
    {ID_Menu_MoveRowsDown, ID_Menu_MoveRowsDown, On::Grid,
     [](const Context& c) -> std::unique_ptr<Command> { return std::make_unique<CommandRowDown>(c.table); }, true},
    {ID_Menu_RemoveRows, ID_Menu_RemoveRows, On::Grid, &OnGrid<CommandDeleteRows>, true},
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

template <class Make>
bool Run(On on, bool endsEdit, FilesTableCtrl& table, int id, Make&& make)
{
    FTGrid& grid = *table.grid();
    if (!CommandEnabled(id, grid.conditions()))
        return false;
    // A selection needs cells; the cursor cell a cursor.
    if (on == On::CursorCell ? !grid.hasCursorCell() : on != On::Grid && !grid.hasCells())
        return false;
    if (endsEdit)
        grid.stopEditing();
    std::unique_ptr<SelFields> cells;
    std::unique_ptr<SelFnums> files;
    switch (on)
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
    if (on == On::Grid)
        return UndoHistory::Instance().run(make(context));
    // One repaint when the command is done.
    wxGridUpdateLocker batch(&grid);
    return UndoHistory::Instance().run(make(context));
}

wxString CursorText(const FTGrid& grid)
{
    return grid.GetCellValue(grid.GetGridCursorRow(), grid.GetGridCursorCol());
}

// What a shared command's target is in the grid.
On OnOf(FieldTarget target)
{
    switch (target)
    {
    case FieldTarget::Cells:
        return On::Cells;
    case FieldTarget::FocusedCell:
        return On::CursorCell;
    case FieldTarget::FocusedFile:
        return On::CursorFile;
    case FieldTarget::Files:
        return On::TagFiles;
    case FieldTarget::Address:
        break;
    }
    return On::Grid;
}

// What the shared commands work on in the grid: the selection, the cursor cell (its
// text as shown) and its row's file, the address of the cell whose menu offered it.
bool RunField(const FieldCommand& command, FilesTableCtrl& table, int id)
{
    const On on = OnOf(command.target);
    // Opening an address leaves the cell edit open.
    return Run(on, on != On::Grid, table, id, [&](const Context& c) {
        FieldCommandArgs args(id, c.changer, CurrentTagMode::Instance()->mode());
        args.cells = c.cells;
        args.files = c.files;
        args.text = on == On::Grid ? c.grid.urlValue() : CursorText(c.grid);
        if (command.rereadsText)
            args.charset = GetChangeEncoding(id);
        return command.make(args);
    });
}
} // namespace

bool IsGridCommand(int id)
{
    return FindFieldCommand(id) || Find(id);
}

bool RunGridCommand(FilesTableCtrl& table, int id)
{
    if (const FieldCommand* field = FindFieldCommand(id))
        return CommandGuard::Try([&] { return RunField(*field, table, id); });
    const GridCommand* command = Find(id);
    return command && CommandGuard::Try([&] {
        return Run(command->on, command->endsEdit, table, id, [command](const Context& c) { return command->make(c); });
    });
}

std::vector<int> GridCommandIds()
{
    std::vector<int> ids = FieldCommandIds();
    for (const GridCommand& command : kCommands)
        for (int id = command.first; id <= command.last; ++id)
            ids.push_back(id);
    return ids;
}

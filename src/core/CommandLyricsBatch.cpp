/*
 * Builds the Lyrics menu's batches on CommandBatch: runCollected calls makeCommand for each file
 * number and each batch returns a per-file lyrics command for it. Add asks for one text file up
 * front and gives that same path to the command of every file; Remove only supplies its commands;
 * Save asks for a folder, runs the save commands, counts them and then drops its state.
 */
#include "core/CommandLyricsBatch.h"

#include "core/CommandLyrics.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/FilesGridAccess.h"

CommandLyricsBatch::CommandLyricsBatch(FilesChanger& changer, FilesGridAccess& grid)
    : CommandBatch(changer, &grid, 3, 1)
{
}

// CommandLyricsAddBatch

CommandLyricsAddBatch::CommandLyricsAddBatch(FilesChanger& changer, FilesGridAccess& grid)
    : CommandLyricsBatch(changer, grid)
{
    setThreshold(150);
    setStep(10);
}

bool CommandLyricsAddBatch::execute()
{
    // An empty cursor selection gives false before any chooser opens.
    std::unique_ptr<SelFnums> sel = m_grid->cursorFnum();
    if (!sel || sel->empty())
        return false;
    // The chooser falls back to the collection's loaded folder; cancelling gives false.
    m_path = ChooseLyricsFile(m_changer.collection().folder());
    if (m_path.empty())
        return false;
    return runCollected(*sel);
}

std::unique_ptr<Command> CommandLyricsAddBatch::makeCommand(int fnum)
{
    // An unknown file number yields no command, so that file is skipped.
    MP3File* file = m_changer.file(fnum);
    if (!file)
        return nullptr;
    return std::make_unique<CommandLyricsAdd>(m_changer, file, m_path, fnum);
}

// CommandLyricsRemoveBatch

CommandLyricsRemoveBatch::CommandLyricsRemoveBatch(FilesChanger& changer, FilesGridAccess& grid)
    : CommandLyricsBatch(changer, grid)
{
    setThreshold(300);
    setStep(10);
}

std::unique_ptr<Command> CommandLyricsRemoveBatch::makeCommand(int fnum)
{
    MP3File* file = m_changer.file(fnum);
    if (!file)
        return nullptr;
    return std::make_unique<CommandLyricsRemoveAll>(m_changer, fnum, file);
}

// CommandLyricsSaveBatch

CommandLyricsSaveBatch::CommandLyricsSaveBatch(FilesChanger& changer, FilesGridAccess& grid)
    : CommandLyricsBatch(changer, grid)
{
}

bool CommandLyricsSaveBatch::execute()
{
    // Reset so writtenCount is 0 after a cancelled or failed run.
    m_written = 0;
    m_target = ChooseLyricsFolder(m_changer.collection().folder());
    if (m_target.empty())
        return false;
    std::unique_ptr<SelFnums> sel = selection(3, 1);
    if (!sel)
        return false;
    runCollected(*sel);
    // Each kept per-file command is one text file written or found with the same text.
    m_written = static_cast<int>(m_state.size());
    // No tag changed: the per-file commands are not kept.
    m_state = FcState();
    // Always false, so the batch does not stand as a changed step.
    return false;
}

std::unique_ptr<Command> CommandLyricsSaveBatch::makeCommand(int fnum)
{
    MP3File* file = m_changer.file(fnum);
    if (!file)
        return nullptr;
    return std::make_unique<CommandLyricsSave>(m_changer, m_target, file);
}

wxString CommandLyricsSaveBatch::failureIntro() const
{
    return wxS("These lyrics could not be saved:");
}

wxString CommandLyricsSaveBatch::failureCaption() const
{
    return wxS("Save lyrics");
}

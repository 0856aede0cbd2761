#pragma once

#include <memory>
#include <wx/string.h>

#include "core/CommandBatch.h"

// The Lyrics menu's batches: one per-file lyrics command per file, replayed in
// processing order for undo and redo.
class CommandLyricsBatch : public CommandBatch
{
protected:
    // Files from the grid's selection with progress from 3 files on, every file.
    CommandLyricsBatch(FilesChanger& changer, FilesGridAccess& grid);
};

// Loads one chosen text file into the cursor row's file only ("Choose lyrics file",
// starting in the stored folder or the loaded folder). False when cancelled or when
// nothing changed.
class CommandLyricsAddBatch final : public CommandLyricsBatch
{
public:
    CommandLyricsAddBatch(FilesChanger& changer, FilesGridAccess& grid);

    bool execute() override;

protected:
    std::unique_ptr<Command> makeCommand(int fnum) override;
    int64_t ownMemSize() const override { return 4 * static_cast<int64_t>(m_path.length()); }

private:
    wxString m_path;
};

// Removes the lyrics of the tag of the current mode from the selected files (the
// cursor row's file when none is selected); progress at once from 300 files on.
class CommandLyricsRemoveBatch final : public CommandLyricsBatch
{
public:
    CommandLyricsRemoveBatch(FilesChanger& changer, FilesGridAccess& grid);

protected:
    std::unique_ptr<Command> makeCommand(int fnum) override;
};

// Writes the first lyric of each selected file's current tag into a chosen folder
// ("Choose directory") as "<name>.txt", keeping existing text files (see
// CommandLyricsSave). Files without lyrics are skipped; failed writes are shown once
// at the end. Changes no tag: execute always returns false.
class CommandLyricsSaveBatch final : public CommandLyricsBatch
{
public:
    CommandLyricsSaveBatch(FilesChanger& changer, FilesGridAccess& grid);

    bool execute() override;
    // Text files the last execute wrote (or found already holding the same text).
    int writtenCount() const { return m_written; }

protected:
    std::unique_ptr<Command> makeCommand(int fnum) override;
    wxString failureIntro() const override;
    wxString failureCaption() const override;

private:
    wxString m_target;
    int m_written = 0;
};

#pragma once

#include <vector>
#include <wx/string.h>

#include "core/CommandCover.h"

// Removes every picture of one file's tag; undo puts each back into the tag it came
// from (in CommonTag mode the ID3v2 pictures, then the ID3v1 ones), in its order.
class CommandCoverRemoveAll final : public CommandCover
{
public:
    // fnum -1: the current file.
    CommandCoverRemoveAll(FilesChanger& changer, int fnum, MP3File* file);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    int m_v1Count = 0;
};

// Removes the pictures selected in the cover pane.
class CommandCoverRemoveSelected final : public CommandCover
{
public:
    CommandCoverRemoveSelected(FilesChanger& changer, int fnum, MP3File* file, CoverThumbs& thumbs);

    bool execute() override;
    void undo() override;
    void redo() override;
    int64_t memSize() const override;

private:
    void removeSelected();

    std::vector<int> m_idxSel;
    int m_v2Count = 0;
};

// Changes the description and picture type of the first picture selected in the
// pane (the first selected, not the lowest index). A picture of the ID3v1 tag
// gets its description only.
class CommandCoverEditProperties final : public CommandCover
{
public:
    CommandCoverEditProperties(FilesChanger& changer, int fnum, MP3File* file, CoverThumbs& thumbs);

    bool execute() override;
    void undo() override;
    void redo() override;
    int64_t memSize() const override { return 140; }

private:
    void apply(const wxString& description, int type);

    int m_idx = -1;
    int m_newType = 0;
    wxString m_newDescription;
    int m_oldType = 0;
    wxString m_oldDescription;
};

// The Art menu's "remove pictures" over the selected files.
class CommandCoverRemoveBatch final : public CommandCoverBatch
{
public:
    CommandCoverRemoveBatch(FilesChanger& changer, FilesGridAccess& grid);

protected:
    std::unique_ptr<Command> makeCommand(int fnum) override;
};

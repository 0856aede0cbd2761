/*
 * Implements the commands that remove every picture, remove the selected pictures, or edit one
 * picture's description and type, plus the batch that removes every picture of each selected file.
 * The removal commands keep the removed pictures in m_covers, and the edit command keeps the old
 * and new values in its own fields. Each records the file's modified flag so undo can restore the
 * pictures and clear the flag when the file was unmodified before. In CommonTag mode the list
 * holds the ID3v2 pictures followed by the ID3v1 ones, so the commands keep one tag's count to
 * send each index back to its own tag.
 */
#include "core/CommandCoverRemove.h"

#include <algorithm>
#include <wx/debug.h>

#include "core/FilesChanger.h"
#include "core/Prompter.h"
#include "tag/MP3File.h"
#include "tag/MP3Tag.h"
#include "tag/PictureType.h"

// CommandCoverRemoveAll

CommandCoverRemoveAll::CommandCoverRemoveAll(FilesChanger& changer, int fnum, MP3File* file)
    : CommandCover(changer, fnum, file, nullptr)
{
}

bool CommandCoverRemoveAll::execute()
{
    if (!m_file || tag().coversCount() == 0)
        return false;
    // Undo needs this count to split the saved list between the two tags in CommonTag mode.
    m_v1Count = m_file->id3v1().coversCount();
    const int count = tag().coversCount();
    m_covers.reserve(static_cast<size_t>(count));
    // Saved before removeAllCovers, in list order.
    for (int i = 0; i < count; ++i)
        m_covers.push_back(m_file->getCover(i, m_mode));
    m_wasModified = m_file->isModified();
    m_file->setModified(true);
    tag().removeAllCovers();
    announce();
    return true;
}

void CommandCoverRemoveAll::undo()
{
    if (m_covers.empty())
        return;
    const size_t n = m_covers.size();
    size_t k = 0;
    if (m_mode == Id3v2Tag || m_mode == CommonTag)
    {
        // Example: 5 saved pictures with m_v1Count 2 give k = 3, so the first three go to ID3v2
        // and the last two to ID3v1. In Id3v2Tag mode k is n; in Id3v1Tag mode k stays 0 and the
        // second loop adds them all.
        k = m_mode == CommonTag ? n - std::min(n, static_cast<size_t>(std::max(m_v1Count, 0))) : n;
        for (size_t i = 0; i < k; ++i)
        {
            m_file->setModified(true);
            // addCover appends, which rebuilds the old order in a tag that execute or redo left
            // empty.
            m_file->id3v2().addCover(m_covers[i]);
        }
    }
    if (m_mode == Id3v1Tag || m_mode == CommonTag)
        for (size_t i = k; i < n; ++i)
        {
            m_file->setModified(true);
            m_file->id3v1().addCover(m_covers[i]);
        }
    if (!m_wasModified)
        m_file->setModified(false);
    announce();
}

void CommandCoverRemoveAll::redo()
{
    if (tag().coversCount() == 0)
        return;
    // Recorded again so that the next undo compares with the state at this redo.
    m_wasModified = m_file->isModified();
    m_file->setModified(true);
    tag().removeAllCovers();
    announce();
}

// CommandCoverRemoveSelected

CommandCoverRemoveSelected::CommandCoverRemoveSelected(FilesChanger& changer, int fnum, MP3File* file,
                                                       CoverThumbs& thumbs)
    : CommandCover(changer, fnum, file, &thumbs)
{
}

bool CommandCoverRemoveSelected::execute()
{
    if (!m_file || tag().coversCount() == 0)
        return false;
    m_idxSel = chosenIndices();
    if (m_idxSel.empty())
        return false;
    // Undo uses this count to route CommonTag indices to the right tag.
    m_v2Count = m_file->id3v2().coversCount();
    for (int idx : m_idxSel)
        m_covers.push_back(m_file->getCover(idx, m_mode));
    m_wasModified = m_file->isModified();
    removeSelected();
    announce();
    return true;
}

void CommandCoverRemoveSelected::removeSelected()
{
    // Highest first, so the lower indices stay valid.
    for (size_t i = m_idxSel.size(); i-- > 0;)
    {
        m_file->setModified(true);
        tag().removeCover(m_idxSel[i]);
    }
}

void CommandCoverRemoveSelected::undo()
{
    if (m_covers.empty())
        return;
    wxCHECK_RET(m_covers.size() == m_idxSel.size(), wxS("m_covers.size() == m_idxSel.size()"));
    // Inserting at the original indices in the stored order rebuilds the list when m_idxSel
    // ascends. Example: removing 1 and 3 from A B C D E leaves A C E; inserting B at 1 and then D
    // at 3 gives A B C D E again.
    for (size_t i = 0; i < m_covers.size(); ++i)
    {
        const int x = m_idxSel[i];
        m_file->setModified(true);
        if (m_mode != CommonTag)
            tag().insertCover(x, m_covers[i]);
        else if (x < m_v2Count)
            m_file->id3v2().insertCover(x, m_covers[i]);
        else
            m_file->id3v1().insertCover(x - m_v2Count, m_covers[i]);
    }
    if (!m_wasModified)
        m_file->setModified(false);
    announce();
}

void CommandCoverRemoveSelected::redo()
{
    if (tag().coversCount() == 0)
        return;
    // Refreshed for the same reason as in CommandCoverRemoveAll::redo.
    m_wasModified = m_file->isModified();
    removeSelected();
    announce();
}

int64_t CommandCoverRemoveSelected::memSize() const
{
    // Adds 4 per removed index to the base size.
    return CommandCover::memSize() + 4 * static_cast<int64_t>(m_idxSel.size());
}

// CommandCoverEditProperties

CommandCoverEditProperties::CommandCoverEditProperties(FilesChanger& changer, int fnum, MP3File* file,
                                                       CoverThumbs& thumbs)
    : CommandCover(changer, fnum, file, &thumbs)
{
}

bool CommandCoverEditProperties::execute()
{
    // Only the first selected item counts, whatever its index.
    const std::vector<int> selected = m_thumbs->selectedItems();
    m_idx = selected.empty() ? -1 : selected.front();
    // An invalid index or a missing Prompter leaves m_idx at -1, which turns undo and redo into
    // no-ops.
    if (!m_file || m_idx < 0 || m_idx >= tag().coversCount() || !Prompter::Exists())
    {
        m_idx = -1;
        return false;
    }
    m_wasModified = m_file->isModified();
    const Cover cover = m_file->getCover(m_idx, m_mode);
    m_oldType = cover.pictureType();
    m_oldDescription = cover.description();
    // The Lyrics3 block keeps no picture type.
    const bool v1Picture = m_mode == Id3v1Tag || (m_mode == CommonTag && m_idx >= m_file->id3v2().coversCount());
    std::optional<Prompter::PictureProperties> edited =
        Prompter::Instance().editPictureProperties({m_oldDescription, m_oldType}, !v1Picture);
    if (!edited)
    {
        m_idx = -1;
        return false;
    }
    // An ID3v1 picture keeps its old type whatever the dialog returns, and a type outside
    // PictureType's range becomes 0.
    m_newType = v1Picture ? m_oldType : edited->pictureType;
    if (m_newType < 0 || m_newType >= static_cast<int>(PictureType::Count))
        m_newType = 0;
    m_newDescription = edited->description;
    apply(m_newDescription, m_newType);
    m_file->setModified(true);
    announce();
    reselect({m_idx});
    return true;
}

void CommandCoverEditProperties::apply(const wxString& description, int type)
{
    // Reads the current picture and writes it back with only the description and type changed, so
    // undo and redo keep no copy of the image.
    Cover cover = m_file->getCover(m_idx, m_mode);
    cover.setProperties(description, type);
    tag().setCover(m_idx, cover);
}

void CommandCoverEditProperties::undo()
{
    if (m_idx < 0)
        return;
    apply(m_oldDescription, m_oldType);
    if (!m_wasModified)
        m_file->setModified(false);
    announce();
    reselect({m_idx});
}

void CommandCoverEditProperties::redo()
{
    if (m_idx < 0)
        return;
    // Refreshed so that the next undo compares with the state at this redo.
    m_wasModified = m_file->isModified();
    apply(m_newDescription, m_newType);
    m_file->setModified(true);
    announce();
    reselect({m_idx});
}

// CommandCoverRemoveBatch

CommandCoverRemoveBatch::CommandCoverRemoveBatch(FilesChanger& changer, FilesGridAccess& grid)
    : CommandCoverBatch(changer, &grid, 300, 10)
{
}

std::unique_ptr<Command> CommandCoverRemoveBatch::makeCommand(int fnum)
{
    MP3File* file = m_changer.file(fnum);
    if (!file)
        return nullptr;
    // Each file that exists gets its own CommandCoverRemoveAll.
    return std::make_unique<CommandCoverRemoveAll>(m_changer, fnum, file);
}

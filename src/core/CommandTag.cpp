/*
 * Commands that change whole tags of the selected files. CommandTag keeps a snapshot of each
 * file's tag part and its modified flag before the subclass's action() changes the file. Undo puts
 * each part back through undoAction() and restores the flag; redo calls redoAction(), which by
 * default repeats action(). The subclasses sync the two tags, delete a tag, cut both tags to the
 * tag clipboard, or paste a copy of the clipboard taken at execute.
 */
#include "core/CommandTag.h"

#include <wx/debug.h>

#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "tag/CurrentTagMode.h"
#include "tag/MP3File.h"

namespace
{
TagMode ConcreteMode(TagMode mode)
{
    // CurrentTag is resolved once, at construction, so a later change of the application's tag
    // mode does not change what undo restores.
    return mode == CurrentTag ? CurrentTagMode::Instance()->mode() : mode;
}

// The tag part that a synchronisation may change.
TagMode ChangedBy(TagSyncWay way)
{
    // Syncing v1 to v2 can change only the ID3v2 tag, and v2 to v1 only the ID3v1 tag; any other
    // direction is treated as able to change both.
    switch (way)
    {
    case SyncId3v1ToId3v2:
        return Id3v2Tag;
    case SyncId3v2ToId3v1:
        return Id3v1Tag;
    default:
        return CommonTag;
    }
}

// The part both modes cover; CurrentTag for none.
TagMode Overlap(TagMode a, TagMode b)
{
    // Examples: (Id3v2Tag, CommonTag) gives Id3v2Tag, (Id3v1Tag, Id3v1Tag) gives Id3v1Tag, and
    // (Id3v1Tag, Id3v2Tag) gives CurrentTag, so nothing is restored.
    if (a == CommonTag)
        return b;
    if (b == CommonTag || a == b)
        return a;
    return CurrentTag;
}
} // namespace

// CommandTag

CommandTag::CommandTag(FilesChanger& changer, SelFnums* sel, TagMode mode)
    : m_changer(changer), m_mode(ConcreteMode(mode)), m_sel(sel)
{
}

CommandTag::~CommandTag() = default;

bool CommandTag::execute()
{
    // Clearing m_sel after the walk means a second execute() hits this check and returns true
    // without recording anything.
    wxCHECK_MSG(m_sel, true, wxS("m_sel"));
    // A file handed over twice would get a second snapshot of its changed tag.
    OnceFnumFunctor once(*this);
    m_sel->foreachFnum(once);
    m_sel = nullptr;
    return true;
}

void CommandTag::operator()(int fnum)
{
    FileState s(fnum, 0);
    s.copyTag(&fileOf(fnum), m_mode);
    // The flag is read before action() changes the file, so undo can restore the modified state
    // the file had before the command.
    s.setWasModified(m_changer.isModified(fnum));
    m_state.add(s);
    action(fnum);
    m_changer.fileChanged(fnum);
}

void CommandTag::undo()
{
    for (const FileState& s : m_state)
    {
        undoAction(s.fnum(), s);
        s.restoreModified(fileOf(s.fnum()));
        m_changer.fileChanged(s.fnum());
    }
}

void CommandTag::redo()
{
    for (const FileState& s : m_state)
    {
        redoAction(s.fnum());
        m_changer.fileChanged(s.fnum());
    }
}

void CommandTag::action(int) {}

void CommandTag::redoAction(int fnum)
{
    action(fnum);
}

void CommandTag::undoAction(int fnum, const FileState& saved)
{
    saved.restoreTag(fileOf(fnum), m_mode);
}

int64_t CommandTag::memSize() const
{
    // The size is computed on the first call and cached; a result of 0 is computed again on the
    // next call.
    if (m_memSize == 0)
        m_memSize = m_state.memSize() + ownMemSize();
    return m_memSize;
}

MP3File& CommandTag::fileOf(int fnum) const
{
    return *m_changer.file(fnum);
}

// CommandTagSync

CommandTagSync::CommandTagSync(FilesChanger& changer, SelFnums* sel, TagMode mode, TagSyncWay way, bool onlyBlank)
    : CommandTag(changer, sel, mode), m_way(way), m_onlyBlank(onlyBlank)
{
}

void CommandTagSync::action(int fnum)
{
    fileOf(fnum).syncTag(m_way, m_onlyBlank);
}

void CommandTagSync::undoAction(int fnum, const FileState& saved)
{
    wxCHECK_RET(saved.tagCopy(), wxS("tag"));
    // A tag the snapshot did not keep is not touched.
    const TagMode part = Overlap(ChangedBy(m_way), m_mode);
    if (part != CurrentTag)
        saved.restoreTag(fileOf(fnum), part);
}

// CommandTagDelete

CommandTagDelete::CommandTagDelete(FilesChanger& changer, SelFnums* sel, TagMode mode)
    : CommandTag(changer, sel, mode)
{
}

void CommandTagDelete::action(int fnum)
{
    MP3File& file = fileOf(fnum);
    // m_mode is always concrete here, never CurrentTag, because the constructor resolved it.
    file.chooseTag(m_mode)->remove();
    file.setModified(true);
}

// CommandTagCut

CommandTagCut::CommandTagCut(FilesChanger& changer, SelFnums* sel) : CommandTag(changer, sel, CommonTag) {}

void CommandTagCut::action(int fnum)
{
    MP3File& file = fileOf(fnum);
    // The tags are copied to the clipboard before they are cleared, so the clipboard receives the
    // file's full tags.
    TagClipboard::Instance()->copyTag(file, CommonTag);
    file.chooseTag(CommonTag)->clear();
    file.setModified(true);
}

// CommandTagPaste

CommandTagPaste::CommandTagPaste(FilesChanger& changer, SelFnums* sel)
    : CommandTag(changer, sel, CommonTag), m_copy(std::make_unique<MP3File>(CommonTag))
{
}

CommandTagPaste::~CommandTagPaste() = default;

bool CommandTagPaste::execute()
{
    // The clipboard is copied into m_copy here, so every file and every redo get the same tags.
    m_copy->copyTag(*TagClipboard::Instance(), CommonTag);
    return CommandTag::execute();
}

void CommandTagPaste::action(int fnum)
{
    fileOf(fnum).copyTag(*m_copy, CommonTag);
}

int64_t CommandTagPaste::ownMemSize() const
{
    return 16 + m_copy->memSize();
}

#pragma once

#include <cstdint>
#include <memory>

#include "core/Command.h"
#include "core/FileState.h"
#include "core/Selection.h"

class FilesChanger;
class MP3File;

// The tag commands: they change whole tags of selected files. Execute walks the
// file selection once through a VisitOnce filter; for each file it first keeps a
// copy of the tag part of its mode (FileState::copyTag) and the modified flag,
// then changes the file and fires fileChanged. Undo puts the kept tags back
// (FileState::restoreTag) and clears the modified flag of each file that was
// clear; redo changes the files again. Both fire fileChanged per file. A walk the
// selection stops early changes and records only the files handed over so far.
// The selection is used during execute only.
class CommandTag : public Command, public FnumFunctor
{
public:
    // `mode`: the tag part kept for undo (CommonTag both tags, Id3v1Tag,
    // Id3v2Tag); CurrentTag stands for the application's tag mode.
    CommandTag(FilesChanger& changer, SelFnums* sel, TagMode mode);
    ~CommandTag() override;

    // Always true, also for an empty selection.
    bool execute() override;
    void undo() override;
    void redo() override;
    FcState* state() override { return &m_state; }
    int64_t memSize() const override;

    // One file of the walk: snapshot, action, fileChanged.
    void operator()(int fnum) override;

    TagMode mode() const { return m_mode; }

protected:
    // Changes one file.
    virtual void action(int fnum);
    // Changes one file again on redo; by default as action.
    virtual void redoAction(int fnum);
    // Puts one file's kept tag back; by default the whole part of the mode.
    virtual void undoAction(int fnum, const FileState& saved);
    // Bytes of the command's own fields, beyond its snapshots.
    virtual int64_t ownMemSize() const { return 16; }

    MP3File& fileOf(int fnum) const;

    FilesChanger& m_changer;
    FcState m_state;
    TagMode m_mode;
    SelFnums* m_sel;
    mutable int64_t m_memSize = 0;
};

// Synchronises the ID3v1 and ID3v2 tags; undo restores only the tag the
// direction could change (and that the mode kept).
class CommandTagSync final : public CommandTag
{
public:
    CommandTagSync(FilesChanger& changer, SelFnums* sel, TagMode mode, TagSyncWay way, bool onlyBlank);

protected:
    void action(int fnum) override;
    void undoAction(int fnum, const FileState& saved) override;
    int64_t ownMemSize() const override { return 21; }

private:
    TagSyncWay m_way;
    bool m_onlyBlank;
};

// Removes the tag of the mode (both tags for CommonTag).
class CommandTagDelete final : public CommandTag
{
public:
    CommandTagDelete(FilesChanger& changer, SelFnums* sel, TagMode mode);

protected:
    void action(int fnum) override;
};

// Copies the file's tags (fields, pictures, lyrics, Lyrics3 block) to the tag
// clipboard, then empties both tags. Undo brings the tags back; the clipboard
// keeps what was cut.
class CommandTagCut final : public CommandTag
{
public:
    CommandTagCut(FilesChanger& changer, SelFnums* sel);

protected:
    void action(int fnum) override;
};

// Copies the tag clipboard into every file. The clipboard's tags are copied once,
// at execute: redo pastes them even when the clipboard changed meanwhile.
class CommandTagPaste final : public CommandTag
{
public:
    CommandTagPaste(FilesChanger& changer, SelFnums* sel);
    ~CommandTagPaste() override;

    bool execute() override;

protected:
    void action(int fnum) override;
    int64_t ownMemSize() const override;

private:
    std::unique_ptr<MP3File> m_copy;
};

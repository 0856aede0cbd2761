#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_set>
#include <vector>
#include <wx/string.h>

#include "MemorySize.h"
#include "core/Selection.h"
#include "tag/Id3v2TagView.h"
#include "tag/MP3FieldCode.h"

class Command;
class FilesChanger;
class FilesCollection;
class MP3File;

// What an undoable command remembers about one file before it changes it: the
// file's modified flag and the old values of the fields it will write, or a copy
// of the file's whole tag, or the per-file command it ran. Copies share the data.
//
// Field values are kept in the form the tag stores them (FilesChanger::getRaw):
// ID3v1 text as its bytes, a comment with its line breaks, durations in
// milliseconds. A cell recorded through the common view keeps the value of each
// tag, so that undo gives both tags back even when they differed.
class FileState : public MemorySize
{
public:
    // One recorded cell. `mode` is the tag the value belongs to (Id3v1Tag,
    // Id3v2Tag, CommonTag or CurrentTag as the caller gave it); a cell recorded
    // through the common view holds the ID3v2 value in `value` and, for the ID3v1
    // codes, the ID3v1 value in `id3v1Value`.
    struct Field
    {
        MP3FieldCode code;
        TagMode mode;
        wxString value;
        bool hasId3v1Value;
        wxString id3v1Value;
    };

    // A snapshot without data (8 bytes, no file).
    FileState() = default;
    // New data for the file: not modified, no fields (room for `reserve`), no tag
    // copy, no sub-command.
    explicit FileState(int fnum, int reserve = 0);

    bool isOk() const { return static_cast<bool>(m_data); }

    // Appends a value as the file's current tag stores it; sets wasModified.
    void addField(bool wasModified, MP3FieldCode code, const wxString& value);
    // Appends a value as the tag of `mode` stores it; sets wasModified.
    void addField(bool wasModified, MP3FieldCode code, const wxString& value, TagMode mode);
    // Reads the cell's stored value(s) and the file's modified flag and appends
    // them. `mode` is the tag mode the command will write with; CurrentTag means
    // the file's current tag.
    void saveField(const FilesChanger& changer, MP3FieldCode code, TagMode mode);
    // Puts every recorded value back in list order, writing only values that
    // differ, then clears the file's modified flag when it was clear.
    void restoreFields(FilesChanger& changer) const;

    // Copies the part of the file's tag that `mode` selects (CommonTag: both) into
    // the snapshot's own MP3File, made on the first call and reused afterwards. The
    // copy is deep: its music CD identifier and its ID3v2 frames are its own.
    void copyTag(MP3File* file, TagMode mode);
    // Puts the copied tag part of `mode` back into the file (fields, pictures,
    // lyrics, Lyrics3 block, CD identifier, ID3v2 frames, whether each tag
    // exists), then clears the file's modified flag when it was clear. The
    // snapshot keeps its copy, so undo can run again after a redo.
    void restoreTag(MP3File& file, TagMode mode) const;
    // Clears the file's modified flag when it was clear at the snapshot.
    void restoreModified(MP3File& file) const;

    int fnum() const;
    bool wasModified() const;
    void setWasModified(bool wasModified);
    int count() const;
    const Field& field(int i) const;
    MP3FieldCode code(int i) const;
    wxString value(int i) const;
    const std::shared_ptr<MP3File>& tagCopy() const;
    const std::shared_ptr<Command>& subCommand() const;
    void setSubCommand(const std::shared_ptr<Command>& command);

    // 8 without data; else 80, the tag copy's size (with the bytes of its copied
    // ID3v2 frames), 40 per field and 8 per character of every non-empty
    // recorded value.
    int64_t memSize() const override;

private:
    struct Data
    {
        bool wasModified = false;
        int fnum = -1;
        std::vector<Field> fields;
        std::shared_ptr<MP3File> tagCopy;
        std::shared_ptr<Command> subCommand;
        // Whether each tag existed when its part was copied.
        bool id3v1Present = false;
        bool id3v2Present = false;
        // Bytes of the copied ID3v2 frames.
        int64_t framesMemSize = 0;
    };

    std::shared_ptr<Data> m_data;
};

// The snapshots of one command, in the order they were added; copies share the
// list. A file may have several snapshots.
class FcState : public MemorySize
{
public:
    typedef std::vector<FileState> List;

    FcState();

    // Appends a copy sharing the snapshot's data.
    void add(const FileState& state);
    // Room for `count` snapshots in all.
    void reserve(size_t count);
    // Removes, in one pass, every snapshot whose file is no longer modified.
    void removeSavedFiles(const FilesCollection* fc);
    // Removes every snapshot of the file.
    void removeFnum(int fnum);
    // Removes, in one pass, every snapshot of these files.
    void removeFnums(const std::unordered_set<int>& fnums);

    bool empty() const { return !m_data || m_data->empty(); }
    size_t size() const { return m_data ? m_data->size() : 0; }
    const FileState& operator[](size_t i) const { return (*m_data)[i]; }
    List::const_iterator begin() const { return m_data->begin(); }
    List::const_iterator end() const { return m_data->end(); }

    // 8 without a list; else 36 plus the sizes of the snapshots.
    int64_t memSize() const override;

private:
    std::shared_ptr<List> m_data;
};

// Records cells into an FcState as a selection hands them over: consecutive cells
// of one file share one snapshot; a file met again after another gets a new one.
// The snapshot's modified flag is the file's when the snapshot is made.
class SaveStateFunctor final : public FieldFunctor
{
public:
    // `mode` is the tag mode the command writes with.
    SaveStateFunctor(FilesChanger& changer, const FcState& state, TagMode mode);

    void operator()(int fnum, MP3FieldCode code) override;
    // Records the cells in their order as the walk would, each file's run of
    // cells in a snapshot made with room for exactly its fields.
    void recordAll(const std::vector<SelCell>& cells);
    // Lets the current snapshot go (the FcState keeps its copy).
    void release();

private:
    // Starts the snapshot of a file met now, with room for `fields`.
    void startSnapshot(int fnum, int fields);

    FilesChanger& m_changer;
    FcState m_state;
    FileState m_current;
    int m_fnum = -1;
    TagMode m_mode;
};

// Memory of a text-to-text map of the ID3v2 tag view: 4 per character of every
// non-empty key and 8 per character of every non-empty value.
int64_t TagViewMemSize(const Id3v2TagView::TextMap& map);

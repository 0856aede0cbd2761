/*
 * Records the values of a file's fields, or a copy of its whole tag, so that a command's changes
 * can be put back. A FileState keeps its file number, its modified flag, its fields and an
 * optional tag copy in Data behind a shared pointer. FcState is a shared list of these snapshots.
 * SaveStateFunctor walks the selected cells, starts one snapshot for each run of cells of the same
 * file, and adds it to the FcState. Restoring writes the values back through FilesChanger and then
 * clears the modified flag when the file was unmodified at the snapshot. The memSize functions
 * give byte estimates built from fixed per-item costs.
 */
#include "core/FileState.h"

#include <algorithm>
#include <wx/debug.h>

#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "tag/Id3v2TagRawView.h"
#include "tag/MP3File.h"

namespace
{
// Estimates 8 bytes per character and nothing for an empty string: "abc" counts 24.
int64_t ValueMemSize(const wxString& s)
{
    return s.empty() ? 0 : 8 * static_cast<int64_t>(s.length());
}

// The concrete view a file's current tag is.
TagMode FileTagMode(MP3File& file, TagMode mode)
{
    // CurrentTag is resolved by comparing the tag chooseTag returns with each concrete tag; when
    // it is neither one, the common view is taken.
    if (mode != CurrentTag)
        return mode;
    const MP3Tag* current = file.chooseTag(CurrentTag);
    if (current == file.chooseTag(Id3v1Tag))
        return Id3v1Tag;
    if (current == file.chooseTag(Id3v2Tag))
        return Id3v2Tag;
    return CommonTag;
}

bool HasId3v1(TagMode mode)
{
    return mode == CommonTag || mode == Id3v1Tag;
}

bool HasId3v2(TagMode mode)
{
    return mode == CommonTag || mode == Id3v2Tag;
}

// Makes the tag exist or not, as it did at the snapshot. Removing a tag empties
// it: the caller restores the content afterwards.
void MakeAbsent(MP3Tag& tag, bool present)
{
    if (!present && tag.isPresent())
        tag.remove();
}

// Only marks a tag present; taking a tag away is done by MakeAbsent before the content is copied.
void MakePresent(MP3Tag& tag, bool present)
{
    if (present)
        tag.markPresent();
}
} // namespace

// FileState

FileState::FileState(int fnum, int reserve) : m_data(std::make_shared<Data>())
{
    m_data->fnum = fnum;
    if (reserve > 0)
        m_data->fields.reserve(static_cast<size_t>(reserve));
}

void FileState::addField(bool wasModified, MP3FieldCode code, const wxString& value)
{
    addField(wasModified, code, value, CurrentTag);
}

void FileState::addField(bool wasModified, MP3FieldCode code, const wxString& value, TagMode mode)
{
    // Every added field overwrites the flag, so the last value passed is the one kept.
    wxCHECK_RET(m_data, wxS("m_data"));
    m_data->wasModified = wasModified;
    m_data->fields.push_back(Field{code, mode, value, false, wxString()});
}

void FileState::saveField(const FilesChanger& changer, MP3FieldCode code, TagMode mode)
{
    wxCHECK_RET(m_data, wxS("m_data"));
    MP3File* file = changer.file(m_data->fnum);
    wxCHECK_RET(file, wxS("file"));
    const TagMode m = FileTagMode(*file, mode);
    const int fnum = m_data->fnum;
    // A file code, or a concrete view, keeps one value. A tag field read through the common view
    // keeps the ID3v2 value, plus the ID3v1 value when the code also exists in ID3v1.
    if (m != CommonTag || code.isFileCode())
    {
        addField(file->isModified(), code, changer.getRaw(fnum, code, m), m);
        return;
    }
    // Through the common view: each tag's own value.
    addField(file->isModified(), code, changer.getRaw(fnum, code, Id3v2Tag), CommonTag);
    if (code.isId3v1Code())
    {
        Field& f = m_data->fields.back();
        f.hasId3v1Value = true;
        f.id3v1Value = changer.getRaw(fnum, code, Id3v1Tag);
    }
}

void FileState::restoreFields(FilesChanger& changer) const
{
    wxCHECK_RET(m_data, wxS("m_data"));
    const int fnum = m_data->fnum;
    MP3File* file = changer.file(fnum);
    wxCHECK_RET(file, wxS("file"));
    auto put = [&](const wxString& value, MP3FieldCode code, TagMode mode) {
        // An unchanged value is left alone, so a tag the command did not touch
        // stays as it is (a write would make an absent tag present).
        if (mode == CurrentTag || changer.getRaw(fnum, code, mode) != value)
            changer.setRaw(fnum, value, code, mode);
    };
    // A common-view field puts back its ID3v1 value first and then its ID3v2 value, each compared
    // against its own tag.
    for (const Field& f : m_data->fields)
    {
        if (f.mode == CommonTag && !f.code.isFileCode())
        {
            if (f.hasId3v1Value)
                put(f.id3v1Value, f.code, Id3v1Tag);
            put(f.value, f.code, Id3v2Tag);
        }
        else
            put(f.value, f.code, f.mode);
    }
    // Done after all the writes, so the flag ends as it was at the snapshot whenever the file was
    // unmodified then.
    restoreModified(*file);
}

void FileState::copyTag(MP3File* file, TagMode mode)
{
    wxCHECK_RET(file, wxS("file"));
    wxCHECK_RET(m_data, wxS("m_data"));
    wxCHECK_RET(mode == CommonTag || mode == Id3v1Tag || mode == Id3v2Tag, wxS("Unsupported TagMode."));
    // The copy is made once and reused when the same snapshot copies a tag again.
    if (!m_data->tagCopy)
        m_data->tagCopy = std::make_shared<MP3File>(CommonTag);
    MP3File& copy = *m_data->tagCopy;
    copy.copyTag(*file, mode);
    if (HasId3v1(mode))
        m_data->id3v1Present = file->id3v1().isPresent();
    if (HasId3v2(mode))
    {
        m_data->id3v2Present = file->id3v2().isPresent();
        // A new CD identifier object is made, so the copy does not share it with the file.
        copy.id3v2().view().setMcdi(std::make_shared<Mcdi>(*file->mcdi()));
        copy.id3v2().rawView().copyFrom(file->id3v2().rawView());
        // The raw view does not count its frames; the copies are counted here.
        m_data->framesMemSize = copy.id3v2().rawView().framesMemSize();
    }
}

void FileState::restoreTag(MP3File& file, TagMode mode) const
{
    wxCHECK_RET(m_data && m_data->tagCopy, wxS("tag"));
    wxCHECK_RET(mode == CommonTag || mode == Id3v1Tag || mode == Id3v2Tag, wxS("Unsupported TagMode."));
    MP3File& copy = *m_data->tagCopy;
    // Tags that were absent at the snapshot are removed first, then the content is copied, then
    // tags that were present are marked present again.
    if (HasId3v1(mode))
        MakeAbsent(file.id3v1(), m_data->id3v1Present);
    if (HasId3v2(mode))
        MakeAbsent(file.id3v2(), m_data->id3v2Present);

    file.copyTag(copy, mode);

    if (HasId3v2(mode))
    {
        // The file gets its own CD identifier and frames: a later clear or remove
        // must not reach into the snapshot.
        file.id3v2().view().setMcdi(std::make_shared<Mcdi>(*copy.mcdi()));
        file.id3v2().rawView().copyFrom(copy.id3v2().rawView());
        MakePresent(file.id3v2(), m_data->id3v2Present);
    }
    if (HasId3v1(mode))
        MakePresent(file.id3v1(), m_data->id3v1Present);
    restoreModified(file);
}

void FileState::restoreModified(MP3File& file) const
{
    // This only clears the flag; a file that was already modified at the snapshot keeps whatever
    // flag the restore leaves it.
    if (m_data && !m_data->wasModified)
        file.setModified(false);
}

int FileState::fnum() const
{
    // A FileState without Data reports -1, which matches no file in a collection.
    return m_data ? m_data->fnum : -1;
}

bool FileState::wasModified() const
{
    return m_data && m_data->wasModified;
}

void FileState::setWasModified(bool wasModified)
{
    wxCHECK_RET(m_data, wxS("m_data"));
    m_data->wasModified = wasModified;
}

int FileState::count() const
{
    return m_data ? static_cast<int>(m_data->fields.size()) : 0;
}

const FileState::Field& FileState::field(int i) const
{
    wxASSERT_MSG(i >= 0 && i < count(), wxS("i >= 0 && i < count()"));
    return m_data->fields[static_cast<size_t>(i)];
}

MP3FieldCode FileState::code(int i) const
{
    return field(i).code;
}

wxString FileState::value(int i) const
{
    return field(i).value;
}

const std::shared_ptr<MP3File>& FileState::tagCopy() const
{
    // A static empty pointer lets a reference be returned when there is no Data.
    static const std::shared_ptr<MP3File> none;
    return m_data ? m_data->tagCopy : none;
}

const std::shared_ptr<Command>& FileState::subCommand() const
{
    static const std::shared_ptr<Command> none;
    return m_data ? m_data->subCommand : none;
}

void FileState::setSubCommand(const std::shared_ptr<Command>& command)
{
    wxCHECK_RET(m_data, wxS("m_data"));
    m_data->subCommand = command;
}

int64_t FileState::memSize() const
{
    // Fixed estimates: 8 bytes for an empty handle, 80 for the base, 40 per field plus its
    // strings. One field holding "abc" and no ID3v1 value gives 80 + 40 + 24 = 144.
    if (!m_data)
        return 8;
    int64_t n = 80;
    if (m_data->tagCopy)
        n += m_data->tagCopy->memSize() + m_data->framesMemSize;
    for (const Field& f : m_data->fields)
        n += 40 + ValueMemSize(f.value) + ValueMemSize(f.id3v1Value);
    return n;
}

// FcState

FcState::FcState() : m_data(std::make_shared<List>()) {}

void FcState::add(const FileState& state)
{
    m_data->push_back(state);
}

void FcState::reserve(size_t count)
{
    m_data->reserve(count);
}

// Drops the snapshots of files that are no longer modified, and of file numbers outside the
// collection.
void FcState::removeSavedFiles(const FilesCollection* fc)
{
    wxCHECK_RET(fc, wxS("fc"));
    const int count = fc->count();
    List& list = *m_data;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const FileState& s) {
                                  const int fnum = s.fnum();
                                  // A file number outside the collection has no
                                  // file left to restore.
                                  if (fnum < 0 || fnum >= count)
                                      return true;
                                  return !fc->file(fnum)->isModified();
                              }),
               list.end());
}

void FcState::removeFnum(int fnum)
{
    List& list = *m_data;
    list.erase(std::remove_if(list.begin(), list.end(), [fnum](const FileState& s) { return s.fnum() == fnum; }),
               list.end());
}

void FcState::removeFnums(const std::unordered_set<int>& fnums)
{
    // An empty set changes nothing, so the pass over the list is skipped.
    if (fnums.empty())
        return;
    List& list = *m_data;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&fnums](const FileState& s) { return fnums.count(s.fnum()) != 0; }),
               list.end());
}

int64_t FcState::memSize() const
{
    if (!m_data)
        return 8;
    // 36 bytes for the list itself, plus each snapshot's own estimate.
    int64_t n = 36;
    for (const FileState& s : *m_data)
        n += s.memSize();
    return n;
}

// SaveStateFunctor

SaveStateFunctor::SaveStateFunctor(FilesChanger& changer, const FcState& state, TagMode mode)
    : m_changer(changer), m_state(state), m_mode(mode)
{
}

void SaveStateFunctor::startSnapshot(int fnum, int fields)
{
    m_fnum = fnum;
    m_current = FileState(fnum, fields);
    // The flag as it is before the first change, also for a snapshot that
    // ends up with no field.
    m_current.setWasModified(m_changer.isModified(fnum));
    // m_current and the entry added here hold the same Data, so the fields saved later through
    // m_current end up in the list.
    m_state.add(m_current);
}

void SaveStateFunctor::operator()(int fnum, MP3FieldCode code)
{
    wxCHECK_RET(fnum >= 0, wxS("fnum >= 0"));
    // A new snapshot starts whenever the file number changes. A file whose cells come back later,
    // as in 3, 5, 3, therefore gets a second snapshot.
    if (fnum != m_fnum || !m_current.isOk())
        startSnapshot(fnum, 1);
    m_current.saveField(m_changer, code, m_mode);
}

void SaveStateFunctor::recordAll(const std::vector<SelCell>& cells)
{
    // The runs of cells of one file, counted first: one snapshot each.
    size_t runs = 0;
    // Counting the runs lets the list be reserved once. File numbers 3, 3, 5, 3 make 3 runs.
    for (size_t i = 0; i < cells.size(); ++i)
        if (i == 0 || cells[i].fnum != cells[i - 1].fnum)
            ++runs;
    m_state.reserve(m_state.size() + runs);
    for (size_t i = 0; i < cells.size();)
    {
        size_t end = i + 1;
        while (end < cells.size() && cells[end].fnum == cells[i].fnum)
            ++end;
        const int fnum = cells[i].fnum;
        // Each snapshot reserves room for its run's cells. A negative file number starts no
        // snapshot, and operator() rejects each of its cells.
        if (fnum >= 0 && (fnum != m_fnum || !m_current.isOk()))
            startSnapshot(fnum, static_cast<int>(end - i));
        for (; i < end; ++i)
            (*this)(fnum, cells[i].code);
    }
}

void SaveStateFunctor::release()
{
    // After this, the next cell starts a new snapshot even when its file number matches the last
    // one.
    m_current = FileState();
    m_fnum = -1;
}

int64_t TagViewMemSize(const Id3v2TagView::TextMap& map)
{
    // Estimates 4 bytes per key character and 8 per value character: key "TIT2" with value "ab"
    // counts 16 + 16 = 32.
    int64_t n = 0;
    for (const auto& e : map)
    {
        if (!e.first.empty())
            n += 4 * static_cast<int64_t>(e.first.length());
        n += ValueMemSize(e.second);
    }
    return n;
}

/*
 * Applies prepared field values for each file, with undo. Execute first snapshots each file's
 * fields and modified flag, then writes every value through the changer, and redo writes the same
 * values again. A unique file identifier is written only to a file that held none. Undo clears the
 * identifiers of those files before it restores the snapshots. In the common view, kept fields of
 * a file that holds just one tag are copied into the tag that the write creates, so that both tags
 * agree.
 */
#include "core/CommandFcState.h"

#include <memory>
#include <utility>

#include "core/FilesChanger.h"
#include "tag/CurrentTagMode.h"
#include "tag/MP3File.h"
#include "tag/MP3TagCommon.h"
#include "tag/Ufid.h"

namespace
{
// Whether the file holds the tag: on disk, or with content not saved yet (a tag that
// holds only what the load measured does not count).
bool Holds(const MP3Tag& tag)
{
    return tag.isPresent() && (tag.sizeOnDisk() > 0 || tag.isChanged());
}
} // namespace

// The form the MusicBrainz service gives its identifiers' owner.
const wxString CommandFcState::UfidOwner = wxS("http://musicbrainz.org");

CommandFcState::CommandFcState(FilesChanger& changer, const FcState& newValues, KeptFields kept)
    : m_changer(changer), m_mode(CurrentTagMode::Instance()->mode()), m_newValues(newValues),
      m_kept(std::move(kept))
{
}

CommandFcState::~CommandFcState() = default;

bool CommandFcState::execute()
{
    saveState(m_newValues);
    apply(m_newValues);
    return true;
}

void CommandFcState::saveState(const FcState& values)
{
    if (values.empty())
        return;
    for (const FileState& v : values)
    {
        const int fnum = v.fnum();
        FileState s(fnum, v.count());
        // Undo relies on this flag to clear the modified state of files that were unmodified
        // before execute.
        s.setWasModified(m_changer.isModified(fnum));
        for (int i = 0; i < v.count(); ++i)
        {
            const MP3FieldCode code = v.code(i);
            // The identifier is not snapshotted as a field. Instead the file is noted when it has
            // none, and that note both gates the write in apply and tells undo whose identifiers
            // to clear.
            if (code == MP3FieldCode::UniqueFileId)
            {
                if (m_changer.file(fnum)->id3v2().view().ufids().empty())
                    m_ufidAdded.insert(fnum);
            }
            else
                s.saveField(m_changer, code, m_mode);
        }
        saveKept(s);
        m_state.add(s);
    }
}

void CommandFcState::saveKept(FileState& snapshot)
{
    const int fnum = snapshot.fnum();
    const auto kept = m_kept.find(fnum);
    // This runs only in the common view, only for files with kept fields, and only once per file,
    // even when the values list a file twice.
    if (m_mode != CommonTag || kept == m_kept.end() || m_keptValues.count(fnum))
        return;
    MP3File* file = m_changer.file(fnum);
    const bool id3v1 = Holds(file->id3v1());
    const bool id3v2 = Holds(file->id3v2());
    // When both tags or neither tag is held there is no single source to copy from, so nothing is
    // noted.
    if (id3v1 == id3v2)
        return;
    // The missing tag takes what the file shows: the other tag's value.
    const TagMode missing = id3v1 ? Id3v2Tag : Id3v1Tag;
    for (MP3FieldCode code : kept->second)
    {
        // Only fields the ID3v1 tag has can be shared by both tags; other kept fields are skipped.
        if (!code.isId3v1Code())
            continue;
        // With only ID3v1 held, the missing tag is ID3v2 and gets the ID3v1 raw value passed
        // through ReDecode. With only ID3v2 held, ID3v2's raw text goes to ID3v1 as it is.
        const wxString value = id3v1 ? MP3TagCommon::ReDecode(m_changer.getRaw(fnum, code, Id3v1Tag))
                                     : m_changer.getRaw(fnum, code, Id3v2Tag);
        if (value.empty())
            continue;
        m_keptValues[fnum].push_back({missing, code, value});
        // The missing tag's field is snapshotted as well, so undo puts it back to what it held
        // before.
        snapshot.saveField(m_changer, code, missing);
    }
}

void CommandFcState::applyKept(int fnum)
{
    const auto kept = m_keptValues.find(fnum);
    if (kept == m_keptValues.end())
        return;
    MP3File* file = m_changer.file(fnum);
    for (const KeptValue& k : kept->second)
        if (Holds(*file->chooseTag(k.tag)))
            m_changer.setValid(k.tag, k.value, fnum, k.code, FilesChanger::Expand::None);
}

void CommandFcState::apply(const FcState& values)
{
    if (values.empty())
        return;
    for (const FileState& v : values)
    {
        const int fnum = v.fnum();
        for (int i = 0; i < v.count(); ++i)
        {
            const MP3FieldCode code = v.code(i);
            if (code != MP3FieldCode::UniqueFileId)
                m_changer.setValid(m_mode, v.value(i), fnum, code, FilesChanger::Expand::None);
            else if (m_ufidAdded.count(fnum) && !v.value(i).empty())
            {
                MP3File* file = m_changer.file(fnum);
                file->setUfid(UfidOwner, std::make_shared<Ufid>(v.value(i)));
                file->setModified(true);
            }
        }
        // This runs after the file's values, so a tag those values created already exists when
        // Holds checks it.
        applyKept(fnum);
        m_changer.fileChanged(fnum);
    }
}

void CommandFcState::undo()
{
    for (const FileState& s : m_state)
    {
        // For a file that had no identifier before execute, all of its identifiers are cleared
        // before the fields are restored.
        if (m_ufidAdded.count(s.fnum()))
            m_changer.file(s.fnum())->id3v2().view().ufids().clear();
        s.restoreFields(m_changer);
        m_changer.fileChanged(s.fnum());
    }
}

void CommandFcState::redo()
{
    apply(m_newValues);
}

int64_t CommandFcState::memSize() const
{
    // The size is computed on first use and then cached.
    if (m_memSize == 0)
        m_memSize = m_state.memSize() + m_newValues.memSize() + 12;
    return m_memSize;
}

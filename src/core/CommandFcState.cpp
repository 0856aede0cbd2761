#include "core/CommandFcState.h"

#include <memory>

#include "core/FilesChanger.h"
#include "tag/CurrentTagMode.h"
#include "tag/MP3File.h"
#include "tag/Ufid.h"

// The form the MusicBrainz service gives its identifiers' owner.
const wxString CommandFcState::UfidOwner = wxS("http://musicbrainz.org");

CommandFcState::CommandFcState(FilesChanger& changer, const FcState& newValues)
    : m_changer(changer), m_mode(CurrentTagMode::Instance()->mode()), m_newValues(newValues)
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
        s.setWasModified(m_changer.isModified(fnum));
        for (int i = 0; i < v.count(); ++i)
        {
            const MP3FieldCode code = v.code(i);
            if (code == MP3FieldCode::UniqueFileId)
            {
                if (m_changer.file(fnum)->id3v2().view().ufids().empty())
                    m_ufidAdded.insert(fnum);
            }
            else
                s.saveField(m_changer, code, m_mode);
        }
        m_state.add(s);
    }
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
        m_changer.fileChanged(fnum);
    }
}

void CommandFcState::undo()
{
    for (const FileState& s : m_state)
    {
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
    if (m_memSize == 0)
        m_memSize = m_state.memSize() + m_newValues.memSize() + 12;
    return m_memSize;
}

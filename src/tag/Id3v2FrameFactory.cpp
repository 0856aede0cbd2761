#include "tag/Id3v2FrameFactory.h"

#include "tag/Id3v2FrameIds.h"

#include <wx/debug.h>

namespace
{
// Frame ids are letters and digits only; the test is on ASCII so that it does
// not depend on the locale.
bool IsWellFormedId(const wxString& id, size_t len)
{
    if (id.length() != len)
        return false;
    for (wxUniChar c : id)
    {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!ok)
            return false;
    }
    return true;
}
} // namespace

std::unique_ptr<TagId3v2Frame> TagId3v2FrameFactory::createFrameObject(const wxString& id, Id3v2Version ver)
{
    size_t len = 0;
    switch (ver)
    {
    case Id3v2r2:
        len = 3;
        break;
    case Id3v2r3:
    case Id3v2r4:
        len = 4;
        break;
    default:
        wxFAIL_MSG("0");
        return nullptr;
    }
    if (!IsWellFormedId(id, len))
        return nullptr;
    if (const FrameIdReadRow* row = FindFrameIdRow(id, ver))
        return std::unique_ptr<TagId3v2Frame>(row->creator(row->code, ver));
    return std::make_unique<TagId3v2Frame>(MP3FieldCode(MP3FieldCode::Marker), ver);
}

std::unique_ptr<TagId3v2Frame> TagId3v2FrameFactory::createFrameObject(Id3v2Version ver, MP3FieldCode code)
{
    wxCHECK_MSG(code >= MP3FieldCode::Title && code <= MP3FieldCode::MusicCdId, nullptr, "code >= 7 && code <= 46");
    const wxString id = ver == Id3v2r2 ? GetId3v22FrameIdByCode(code) : GetId3v23FrameIdByCode(code);
    return createFrameObject(id, ver);
}

std::unique_ptr<TagId3v2Frame> CreateEmptyTagFrame()
{
    std::unique_ptr<TagId3v2Frame> frame =
        TagId3v2FrameFactory::createFrameObject(Id3v2r3, MP3FieldCode(MP3FieldCode::Comment));
    if (frame)
        frame->setValue(wxS(" "));
    return frame;
}

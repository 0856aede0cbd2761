#include "tag/Id3v2FrameFactory.h"

#include "tag/Id3v2FrameIds.h"

#include <wx/debug.h>

namespace
{
// The id length of a version; 0 for an unknown version.
size_t IdLength(Id3v2Version ver)
{
    switch (ver)
    {
    case Id3v2r2:
        return 3;
    case Id3v2r3:
    case Id3v2r4:
        return 4;
    }
    wxFAIL_MSG("0");
    return 0;
}

// Frame ids are letters and digits only; the test is on ASCII so that it does
// not depend on the locale.
bool IsIdChar(wxUint32 c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The frame for the `n` characters of `id` (`at(i)` gives each), or none when they
// are no well-formed id of the version. The id is looked up without a heap copy.
template <class CharAt>
std::unique_ptr<TagId3v2Frame> FrameFor(size_t n, CharAt at, Id3v2Version ver)
{
    const size_t len = IdLength(ver);
    if (len == 0 || n != len)
        return nullptr;
    wchar_t key[5] = {};
    for (size_t i = 0; i < len; ++i)
    {
        const wxUint32 c = at(i);
        if (!IsIdChar(c))
            return nullptr;
        key[i] = static_cast<wchar_t>(c);
    }
    if (const FrameIdReadRow* row = FindFrameIdRow(key, ver))
        return std::unique_ptr<TagId3v2Frame>(row->creator(MP3FieldCode(row->code), ver));
    return std::make_unique<TagId3v2Frame>(MP3FieldCode(MP3FieldCode::Marker), ver);
}
} // namespace

std::unique_ptr<TagId3v2Frame> TagId3v2FrameFactory::createFrameObject(const wxString& id, Id3v2Version ver)
{
    return FrameFor(id.length(), [&id](size_t i) { return static_cast<wxUint32>(id[i].GetValue()); }, ver);
}

std::unique_ptr<TagId3v2Frame> TagId3v2FrameFactory::createFrameObject(const uint8_t* id, size_t n, Id3v2Version ver)
{
    return FrameFor(n, [id](size_t i) { return static_cast<wxUint32>(id[i]); }, ver);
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

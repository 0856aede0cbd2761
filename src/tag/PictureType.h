#pragma once

#include <cstdint>
#include <wx/string.h>

// The picture-type code of an ID3v2 picture (0 to 20) and its name.
class PictureType
{
public:
    enum : unsigned { Count = 21 };

    PictureType(int32_t code = 0) : m_code(code) {}

    int32_t code() const { return m_code; }

    // The name of a code from 0 to 20.
    static wxString CodeTypeToString(unsigned code);
    wxString toString() const;

    bool operator==(const PictureType& o) const { return m_code == o.m_code; }
    bool operator!=(const PictureType& o) const { return m_code != o.m_code; }

private:
    static const wxChar* const codeTypeStrs[Count];

    int32_t m_code;
};

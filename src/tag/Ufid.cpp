/*
 * Builds the byte form of a UFID identifier, either from text or from raw bytes, and keeps its
 * length beside it.
 */
#include "tag/Ufid.h"

#include <limits>

Ufid::Ufid(const wxString& identifier)
{
    for (wxString::const_iterator it = identifier.begin(); it != identifier.end(); ++it)
    {
        const wxUint32 c = static_cast<wxUint32>((*it).GetValue());
        if (c < 128)
            m_bytes.push_back(static_cast<unsigned char>(c));
        else if (c > 0xFFFF)
            m_bytes.insert(m_bytes.end(), 2, '_');   // a surrogate pair
        else
            m_bytes.push_back('_');
    }
    m_length = static_cast<int32_t>(m_bytes.size());
}

Ufid::Ufid(size_t size, const unsigned char* bytes)
{
    // Null bytes, a zero size or a size beyond the int32 range leave no bytes, so the length stays
    // 0.
    if (bytes && size > 0 && size <= static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        m_bytes.assign(bytes, bytes + size);
    m_length = static_cast<int32_t>(m_bytes.size());
}

#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>
#include <wx/string.h>

#include "MemorySize.h"

// The identifier bytes of an ID3v2 UFID frame; the owner text is kept by whoever holds it.
class Ufid : public MemorySize
{
public:
    Ufid() = default;
    // Characters below 128 as their byte, every other UTF-16 code unit as "_".
    explicit Ufid(const wxString& identifier);
    // A copy of raw bytes.
    Ufid(size_t size, const unsigned char* bytes);

    // The bytes; null when there are none.
    const unsigned char* data() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    int32_t size() const { return m_length; }

    int64_t memSize() const override { return 12 + static_cast<int64_t>(m_length); }

private:
    std::vector<unsigned char> m_bytes;
    int32_t m_length = 0;
};

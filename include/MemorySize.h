#pragma once

#include <cstdint>
#include <wx/arrstr.h>
#include <wx/string.h>

// Every object that reports the bytes it keeps alive; the undo history bounds itself by it.
class MemorySize
{
public:
    virtual int64_t memSize() const = 0;

protected:
    ~MemorySize() = default;
};

// Counting rule for texts: 36 bytes per text plus 8 per character.
inline int64_t TextMemSize(const wxString& s)
{
    return 36 + (s.empty() ? 0 : 8 * static_cast<int64_t>(s.length()));
}

// The same for every text of a list (a wxArrayString or a fixed array of texts).
template <class Texts>
int64_t ArrayStringMemSize(const Texts& a)
{
    int64_t n = 0;
    for (const wxString& s : a)
        n += TextMemSize(s);
    return n;
}

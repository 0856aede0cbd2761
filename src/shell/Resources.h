#pragma once

#include <cstddef>
#include <vector>
#include <wx/bitmap.h>
#include <wx/string.h>

class wxAnimation;

// The program's images live inside the executable; nothing is read from disk.
// Names are matched regardless of letter case ("save16.png" finds "SAVE16.PNG").

// The bytes of one embedded image, valid for the whole run; empty when the name is unknown.
struct ResourceBytes
{
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    explicit operator bool() const { return data != nullptr; }
};

ResourceBytes GetResourceBytes(const wxString& name);

// The names of every embedded image, lower case, sorted.
std::vector<wxString> GetResourceNames();

// The image decoded as PNG; an invalid bitmap when the name is unknown or the bytes do
// not decode. Decodes on every call: keep the bitmap rather than asking again per paint.
wxBitmap LoadPngResource(const wxString& name);

// Loads a GIF animation (the throbber) into `animation`; false when unknown or undecodable.
bool LoadAnimationResource(const wxString& name, wxAnimation& animation);

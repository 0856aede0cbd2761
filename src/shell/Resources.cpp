/*
 * Finds embedded images by a name compared without regard to letter case, and decodes them as PNG
 * bitmaps or GIF animations. A lookup lowercases the name and binary-searches the table, so the
 * table has to be sorted by lower-case name. Each loader checks its format's signature first and
 * silences toolkit logging while decoding.
 */
#include "shell/Resources.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <wx/animate.h>
#include <wx/image.h>
#include <wx/imagpng.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "shell/EmbeddedImages.h"

namespace
{
// ASCII lower case: image names are plain ASCII, so a name with anything else is unknown.
bool LowerAscii(const wxString& name, std::string& out)
{
    out.clear();
    out.reserve(name.length());
    for (wxUniChar c : name)
    {
        // A NUL would cut the strcmp comparison short and let "a" plus a NUL plus more text match
        // "a", so a NUL or any non-ASCII character rejects the name.
        if (!c.IsAscii() || c == 0)
            return false;
        char ch = static_cast<char>(c.GetValue());
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch - 'A' + 'a');
        out.push_back(ch);
    }
    return true;
}
} // namespace

ResourceBytes GetResourceBytes(const wxString& name)
{
    std::string key;
    if (!LowerAscii(name, key))
        return {};
    const EmbeddedImage* begin = kEmbeddedImages;
    const EmbeddedImage* end = kEmbeddedImages + kEmbeddedImageCount;
    const EmbeddedImage* it = std::lower_bound(
        begin, end, key, [](const EmbeddedImage& e, const std::string& k) { return std::strcmp(e.name, k.c_str()) < 0; });
    // lower_bound returns the first entry not below the key, and that entry is a match only when
    // its name is equal to the key.
    if (it == end || key != it->name)
        return {};
    return {it->data, it->size};
}

std::vector<wxString> GetResourceNames()
{
    std::vector<wxString> names;
    names.reserve(kEmbeddedImageCount);
    for (std::size_t i = 0; i < kEmbeddedImageCount; ++i)
        names.push_back(wxString::FromAscii(kEmbeddedImages[i].name));
    return names;
}

wxBitmap LoadPngResource(const wxString& name)
{
    static const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    const ResourceBytes bytes = GetResourceBytes(name);
    // Checking the 8-byte PNG signature first keeps bytes that are not PNG away from the decoder.
    if (!bytes || bytes.size < sizeof signature || std::memcmp(bytes.data, signature, sizeof signature) != 0)
        return wxBitmap();
    // The PNG handler is registered on first use unless the application has already added one.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    wxLogNull quiet; // a failure is the invalid bitmap, not a message box
    wxMemoryInputStream in(bytes.data, bytes.size);
    wxImage image;
    if (!image.LoadFile(in, wxBITMAP_TYPE_PNG) || !image.IsOk())
        return wxBitmap();
    return wxBitmap(image);
}

bool LoadAnimationResource(const wxString& name, wxAnimation& animation)
{
    const ResourceBytes bytes = GetResourceBytes(name);
    // The toolkit's loader complains aloud about bytes that are not a GIF.
    if (!bytes || bytes.size < 6 || std::memcmp(bytes.data, "GIF8", 4) != 0)
        return false;
    wxLogNull quiet;
    wxMemoryInputStream in(bytes.data, bytes.size);
    return animation.Load(in, wxANIMATION_TYPE_GIF) && animation.IsOk();
}

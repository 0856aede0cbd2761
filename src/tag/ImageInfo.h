#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <wx/string.h>

// The picture formats the program reads and writes.
enum class ImageFormat
{
    Unknown,
    Bmp,
    Png,
    Jpeg,
    Tiff,
    Gif,
    Pnm,
    Pcx,
    Ico,
    Cur,
    Ani,
    Tga,
    Xpm,
};

// One format's names: the MIME type a picture of it is stored with and the extension
// a file of it is written with; the other extensions are read as the format too.
struct ImageFormatEntry
{
    ImageFormat format;
    const char* mime;
    const char* extension;
    std::array<const char*, 3> otherExtensions;   // unused places are null
};

// Every format but Unknown, once.
inline constexpr std::array<ImageFormatEntry, 12> kImageFormats = {{
    {ImageFormat::Bmp, "image/x-bmp", "bmp", {}},
    {ImageFormat::Png, "image/png", "png", {}},
    {ImageFormat::Jpeg, "image/jpeg", "jpg", {"jpeg", "jpe"}},
    {ImageFormat::Tiff, "image/tiff", "tif", {"tiff"}},
    {ImageFormat::Gif, "image/gif", "gif", {}},
    {ImageFormat::Pnm, "image/pnm", "pnm", {"ppm", "pgm", "pbm"}},
    {ImageFormat::Pcx, "image/pcx", "pcx", {}},
    {ImageFormat::Ico, "image/x-ico", "ico", {}},
    {ImageFormat::Cur, "image/x-cur", "cur", {}},
    {ImageFormat::Ani, "image/x-ani", "ani", {}},
    {ImageFormat::Tga, "image/tga", "tga", {"tpic"}},
    {ImageFormat::Xpm, "image/xpm", "xpm", {}},
}};

// Format and dimensions of a picture read from its first bytes, without decoding it.
// Every format of kImageFormats is recognised by its header (TGA only when every field
// is plausible: TGA has no signature). Bytes that only start as the toolkit's readers
// check (a header cut short or unusual) get that format and no size, so that whatever
// a reader would take is known. Anything else is unknown.
struct ImageInfo
{
    ImageFormat format = ImageFormat::Unknown;
    int width = 0;    // 0 when the header does not tell
    int height = 0;

    bool known() const { return format != ImageFormat::Unknown; }
    bool hasSize() const { return width > 0 && height > 0; }
    bool fitsWithin(int maxSide) const { return width <= maxSide && height <= maxSide; }

    static ImageInfo Sniff(const void* data, size_t size);
    static ImageInfo Sniff(const std::string& bytes) { return Sniff(bytes.data(), bytes.size()); }
};

// The format of a MIME type ("image/jpg", "JPG", "image/bmp" and other spellings found
// in tags are accepted); Unknown when none.
ImageFormat ImageFormatFromMime(const wxString& mime);
// The format of the extension of a file name (without regard to case); Unknown when the
// name has no extension or no format has it.
ImageFormat ImageFormatFromFileName(const wxString& fileName);
// MIME type and extension of a format; empty for Unknown.
wxString ImageFormatMime(ImageFormat format);
wxString ImageFormatExtension(ImageFormat format);

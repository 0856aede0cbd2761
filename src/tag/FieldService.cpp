#include "tag/FieldService.h"

#include <charconv>
#include <wx/debug.h>

#include "tag/CurrentTagMode.h"
#include "tag/Id3Genres.h"
#include "tag/Text8bit.h"

namespace
{
bool IsDigit(wxUniChar c)
{
    return c >= '0' && c <= '9';
}

// A non-empty text of ASCII digits only.
bool IsUnsignedNumber(const wxString& value)
{
    if (value.empty())
        return false;
    for (wxString::const_iterator it = value.begin(); it != value.end(); ++it)
        if (!IsDigit(*it))
            return false;
    return true;
}

// Value of a digit string, saturated at `limit`.
unsigned long long UnsignedValue(const wxString& digits, unsigned long long limit)
{
    unsigned long long v = 0;
    for (wxString::const_iterator it = digits.begin(); it != digits.end(); ++it)
    {
        v = v * 10 + static_cast<unsigned>((*it).GetValue() - '0');
        if (v > limit)
            return limit + 1;
    }
    return v;
}

// Like printf's "%0*lld" (zero fill) or "%*lld" (space fill).
wxString Padded(long long v, size_t width, wxUniChar fill)
{
    const wxString text = FormatInt(v);
    if (text.length() >= width)
        return text;
    if (fill == '0' && v < 0)
        return wxS("-") + wxString(fill, width - text.length()) + text.Mid(1);
    return wxString(fill, width - text.length()) + text;
}

enum class FloatStyle { General, Fixed };

// printf's "%g" or "%.<precision>f" in the C locale.
wxString FormatDouble(double x, FloatStyle style, int precision)
{
    char buf[64];
    const std::chars_format fmt = style == FloatStyle::Fixed ? std::chars_format::fixed : std::chars_format::general;
    const std::to_chars_result r = std::to_chars(buf, buf + sizeof(buf), x, fmt, precision);
    if (r.ec != std::errc())
        return wxString();
    return wxString::FromAscii(buf, static_cast<size_t>(r.ptr - buf));
}

wxString Left(const wxString& value, size_t n)
{
    return value.length() <= n ? value : value.Left(n);
}

const FieldFunc ValidateFuncFullArr[43] = {
    ValidateFileName,  // 0 Filename
    KeepValue,         // 1 Directory
    KeepValue,         // 2 Duration
    KeepValue,         // 3 Bitrate
    KeepValue,         // 4 Mode
    KeepValue,         // 5 Frequency
    KeepValue,         // 6 File size
    KeepValue,         // 7 Title
    KeepValue,         // 8 Artist
    KeepValue,         // 9 Album
    ValidateDigits,    // 10 Year
    KeepValue,         // 11 Genre
    ValidateTrack,     // 12 Track
    KeepValue,         // 13 Comment
    KeepValue,         // 14 Writer
    KeepValue,         // 15 Lyrics
    KeepValue,         // 16 Art
    ValidateFileName,  // 17 Original filename
    ValidateDigits,    // 18 Audio length
    ValidateDigits,    // 19 BMP
    ValidateDigits,    // 20 Play counter
    ValidateDigits,    // 21 Rating
    KeepValue,         // 22 Content group
    KeepValue,         // 23 Subtitle
    KeepValue,         // 24 Band
    KeepValue,         // 25 Conductor
    KeepValue,         // 26 Remixed by
    KeepValue,         // 27 Original artist
    KeepValue,         // 28 Composer
    KeepValue,         // 29 Original album
    ValidateDigits,    // 30 Original year
    KeepValue,         // 31 Original writer
    KeepValue,         // 32 Encoded by
    KeepValue,         // 33 Publisher
    KeepValue,         // 34 Copyright
    KeepValue,         // 35 File owner
    KeepValue,         // 36 Audio file web page
    KeepValue,         // 37 Artist web page
    KeepValue,         // 38 Audio source web page
    KeepValue,         // 39 Commercial info web page
    KeepValue,         // 40 Copyright info web page
    KeepValue,         // 41 Publisher web page
    KeepValue,         // 42 Payment web page
};

const FieldFunc ValidateFuncV1Arr[17] = {
    ValidateFileName,  // 0 Filename
    KeepValue,         // 1 Directory
    KeepValue,         // 2 Duration
    KeepValue,         // 3 Bitrate
    KeepValue,         // 4 Mode
    KeepValue,         // 5 Frequency
    KeepValue,         // 6 File size
    KeepValue,         // 7 Title
    KeepValue,         // 8 Artist
    KeepValue,         // 9 Album
    ValidateDigits,    // 10 Year
    KeepValue,         // 11 Genre
    ValidateDigits,    // 12 Track
    KeepValue,         // 13 Comment
    KeepValue,         // 14 Writer
    KeepValue,         // 15 Lyrics
    KeepValue,         // 16 Art
};

const FieldFunc TransformFuncFullArr[43] = {
    TransformFileName, // 0 Filename
    KeepValue,         // 1 Directory
    KeepValue,         // 2 Duration
    KeepValue,         // 3 Bitrate
    KeepValue,         // 4 Mode
    KeepValue,         // 5 Frequency
    KeepValue,         // 6 File size
    KeepValue,         // 7 Title
    KeepValue,         // 8 Artist
    KeepValue,         // 9 Album
    KeepValue,         // 10 Year
    TransformGenre,    // 11 Genre
    KeepValue,         // 12 Track
    KeepValue,         // 13 Comment
    KeepValue,         // 14 Writer
    KeepValue,         // 15 Lyrics
    KeepValue,         // 16 Art
    KeepValue,         // 17 Original filename
    KeepValue,         // 18 Audio length
    KeepValue,         // 19 BMP
    KeepValue,         // 20 Play counter
    TransformRating,   // 21 Rating
    KeepValue,         // 22 Content group
    KeepValue,         // 23 Subtitle
    KeepValue,         // 24 Band
    KeepValue,         // 25 Conductor
    KeepValue,         // 26 Remixed by
    KeepValue,         // 27 Original artist
    KeepValue,         // 28 Composer
    KeepValue,         // 29 Original album
    KeepValue,         // 30 Original year
    KeepValue,         // 31 Original writer
    KeepValue,         // 32 Encoded by
    KeepValue,         // 33 Publisher
    KeepValue,         // 34 Copyright
    KeepValue,         // 35 File owner
    KeepValue,         // 36 Audio file web page
    KeepValue,         // 37 Artist web page
    KeepValue,         // 38 Audio source web page
    KeepValue,         // 39 Commercial info web page
    KeepValue,         // 40 Copyright info web page
    KeepValue,         // 41 Publisher web page
    KeepValue,         // 42 Payment web page
};

const size_t FullSize = 43;
const size_t V1Size = 17;
} // namespace

const FieldFunc FormatFuncArr[43] = {
    KeepValue,         // 0 Filename
    KeepValue,         // 1 Directory
    FormatDuration,    // 2 Duration
    FormatBitrate,     // 3 Bitrate
    KeepValue,         // 4 Mode
    FormatFrequency,   // 5 Frequency
    FormatFileSize,    // 6 File size
    KeepValue,         // 7 Title
    KeepValue,         // 8 Artist
    KeepValue,         // 9 Album
    KeepValue,         // 10 Year
    KeepValue,         // 11 Genre
    KeepValue,         // 12 Track
    FormatComment,     // 13 Comment
    KeepValue,         // 14 Writer
    KeepValue,         // 15 Lyrics
    KeepValue,         // 16 Art
    KeepValue,         // 17 Original filename
    KeepValue,         // 18 Audio length
    KeepValue,         // 19 BMP
    KeepValue,         // 20 Play counter
    KeepValue,         // 21 Rating
    KeepValue,         // 22 Content group
    KeepValue,         // 23 Subtitle
    KeepValue,         // 24 Band
    KeepValue,         // 25 Conductor
    KeepValue,         // 26 Remixed by
    KeepValue,         // 27 Original artist
    KeepValue,         // 28 Composer
    KeepValue,         // 29 Original album
    KeepValue,         // 30 Original year
    KeepValue,         // 31 Original writer
    KeepValue,         // 32 Encoded by
    KeepValue,         // 33 Publisher
    KeepValue,         // 34 Copyright
    KeepValue,         // 35 File owner
    KeepValue,         // 36 Audio file web page
    KeepValue,         // 37 Artist web page
    KeepValue,         // 38 Audio source web page
    KeepValue,         // 39 Commercial info web page
    KeepValue,         // 40 Copyright info web page
    KeepValue,         // 41 Publisher web page
    KeepValue,         // 42 Payment web page
};

const FieldFunc TransformFuncV1Arr[17] = {
    TransformFileName, // 0 Filename
    KeepValue,         // 1 Directory
    KeepValue,         // 2 Duration
    KeepValue,         // 3 Bitrate
    KeepValue,         // 4 Mode
    KeepValue,         // 5 Frequency
    KeepValue,         // 6 File size
    TransformV1Text,   // 7 Title
    TransformV1Text,   // 8 Artist
    TransformV1Text,   // 9 Album
    TransformV1Year,   // 10 Year
    TransformGenre,    // 11 Genre
    TransformV1Track,  // 12 Track
    KeepValue,         // 13 Comment
    TransformV1Text,   // 14 Writer
    KeepValue,         // 15 Lyrics
    KeepValue,         // 16 Art
};

const FieldFunc* ValidateFuncArr = ValidateFuncFullArr;
size_t ValidateFuncArrSize = FullSize;
const FieldFunc* TransformFuncArr = TransformFuncFullArr;
size_t TransformFuncArrSize = FullSize;

FieldFunc FormatField(int code)
{
    wxCHECK_MSG(code >= 0 && code < (int)FormatFuncArrSize, KeepValue, wxS("code >= 0 && code < (int)FormatFuncArrSize"));
    return FormatFuncArr[code];
}

FieldFunc ValidateField(int code)
{
    wxCHECK_MSG(code >= 0 && code < (int)FullSize, KeepValue, wxS("code >= 0 && code < (int)ValidateFuncArrSize"));
    return code < (int)ValidateFuncArrSize ? ValidateFuncArr[code] : ValidateFuncFullArr[code];
}

FieldFunc TransformField(int code)
{
    wxCHECK_MSG(code >= 0 && code < (int)FullSize, KeepValue, wxS("code >= 0 && code < (int)TransformFuncArrSize"));
    return code < (int)TransformFuncArrSize ? TransformFuncArr[code] : TransformFuncFullArr[code];
}

FieldFunc TransformFieldV1(int code)
{
    wxCHECK_MSG(code >= 0 && code < (int)TransformFuncV1ArrSize, KeepValue,
                wxS("code >= 0 && code < (int)TransformFuncV1ArrSize"));
    return TransformFuncV1Arr[code];
}

void SelectFieldFuncTables(TagMode mode)
{
    if (mode == Id3v1Tag)
    {
        ValidateFuncArr = ValidateFuncV1Arr;
        ValidateFuncArrSize = V1Size;
        TransformFuncArr = TransformFuncV1Arr;
        TransformFuncArrSize = V1Size;
    }
    else
    {
        ValidateFuncArr = ValidateFuncFullArr;
        ValidateFuncArrSize = FullSize;
        TransformFuncArr = TransformFuncFullArr;
        TransformFuncArrSize = FullSize;
    }
}

void ConnectFieldFuncTables()
{
    CurrentTagMode* tm = CurrentTagMode::Instance();
    tm->changed.disconnect(&SelectFieldFuncTables);
    tm->changed.connect(&SelectFieldFuncTables);
    SelectFieldFuncTables(tm->mode());
}

void DisconnectFieldFuncTables()
{
    if (CurrentTagMode::Exists())
        CurrentTagMode::Instance()->changed.disconnect(&SelectFieldFuncTables);
}

// ---------------------------------------------------------------------------
// Field functions

wxString KeepValue(const wxString& value)
{
    return value;
}

wxString FormatDuration(const wxString& value)
{
    long long ms = 0;
    if (!ParseInt64(value, ms))
        return value;
    const long long s = ms / 1000;
    const long long h = s / 3600;
    wxString out;
    if (h != 0)
        out << FormatInt(h) << wxS(":");
    out << Padded((s / 60) % 60, 2, '0') << wxS(":") << Padded(s % 60, 2, '0');
    return out;
}

wxString FormatBitrate(const wxString& value)
{
    long long bps = 0;
    if (!ParseInt64(value, bps))
        return value;
    return Padded(bps / 1000, 3, ' ') + wxS(" kbps");
}

wxString FormatFrequency(const wxString& value)
{
    long long hz = 0;
    if (!ParseInt64(value, hz))
        return value;
    return FormatDouble(static_cast<double>(hz) / 1000.0, FloatStyle::General, 6) + wxS(" kHz");
}

wxString FormatFileSize(const wxString& value)
{
    long long bytes = 0;
    if (!ParseInt64(value, bytes))
        return value;
    const double mb = static_cast<double>(bytes) / 1048576.0;
    if (mb < 0.01)
        return value;
    return FormatDouble(mb, FloatStyle::Fixed, 2) + wxS(" Mb");
}

wxString FormatComment(const wxString& value)
{
    wxString out(value);
    for (wxString::iterator it = out.begin(); it != out.end(); ++it)
        if (*it == '\r' || *it == '\n')
            *it = ' ';
    return out;
}

wxString ValidateDigits(const wxString& value)
{
    wxString out;
    for (wxString::const_iterator it = value.begin(); it != value.end(); ++it)
    {
        if (IsDigit(*it))
            out += *it;
        else if (!out.empty())
            break;
    }
    return out;
}

wxString ValidateTrack(const wxString& value)
{
    wxString out;
    for (wxString::const_iterator it = value.begin(); it != value.end(); ++it)
    {
        if (IsDigit(*it) || *it == '/')
            out += *it;
        else if (!out.empty())
            break;
    }
    return out;
}

wxString ValidateFileName(const wxString& value)
{
    static const wxString forbidden = wxS("<>:\"|?*\\/");
    wxString out(value);
    for (wxString::iterator it = out.begin(); it != out.end(); ++it)
    {
        const wxUniChar c = *it;
        if (c.GetValue() < 32 || forbidden.Find(c) != wxNOT_FOUND)
            *it = '_';
    }
    return out;
}

wxString TransformFileName(const wxString& value)
{
    static const char ext[] = ".mp3";
    if (value.length() >= 4)
    {
        bool same = true;
        const size_t start = value.length() - 4;
        for (size_t i = 0; i < 4 && same; ++i)
        {
            wxUint32 c = static_cast<wxUint32>(value[start + i].GetValue());
            if (c >= 'A' && c <= 'Z')
                c += 'a' - 'A';
            same = c == static_cast<wxUint32>(ext[i]);
        }
        if (same)
            return value;
    }
    return value + wxS(".mp3");
}

wxString TransformGenre(const wxString& value)
{
    return Id3Genres::TconToText(value);
}

wxString TransformRating(const wxString& value)
{
    if (!IsUnsignedNumber(value))
        return wxString();
    return UnsignedValue(value, 255) > 255 ? wxString(wxS("255")) : value;
}

wxString TransformV1Text(const wxString& value)
{
    return Left(value, 250);
}

wxString TransformV1Year(const wxString& value)
{
    return Left(value, 4);
}

wxString TransformV1Track(const wxString& value)
{
    // A number the tag's byte cannot hold is no track, as a text is.
    if (!IsUnsignedNumber(value))
        return wxString();
    const unsigned long long v = UnsignedValue(value, 255);
    return v > 255 ? wxString() : FormatInt(static_cast<long long>(v));
}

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
    ValidateFileName, KeepValue,      KeepValue,      KeepValue,      KeepValue,      KeepValue,
    KeepValue,        KeepValue,      KeepValue,      KeepValue,      ValidateDigits, KeepValue,
    ValidateTrack,    KeepValue,      KeepValue,      KeepValue,      KeepValue,      ValidateFileName,
    ValidateDigits,   ValidateDigits, ValidateDigits, ValidateDigits, KeepValue,      KeepValue,
    KeepValue,        KeepValue,      KeepValue,      KeepValue,      KeepValue,      KeepValue,
    ValidateDigits,   KeepValue,      KeepValue,      KeepValue,      KeepValue,      KeepValue,
    KeepValue,        KeepValue,      KeepValue,      KeepValue,      KeepValue,      KeepValue,
    KeepValue};

const FieldFunc ValidateFuncV1Arr[17] = {
    ValidateFileName, KeepValue,      KeepValue, KeepValue,      KeepValue, KeepValue,
    KeepValue,        KeepValue,      KeepValue, KeepValue,      ValidateDigits, KeepValue,
    ValidateDigits,   KeepValue,      KeepValue, KeepValue,      KeepValue};

const FieldFunc TransformFuncFullArr[43] = {
    TransformFileName, KeepValue, KeepValue, KeepValue,      KeepValue, KeepValue, KeepValue,
    KeepValue,         KeepValue, KeepValue, KeepValue,      TransformGenre, KeepValue, KeepValue,
    KeepValue,         KeepValue, KeepValue, KeepValue,      KeepValue, KeepValue, KeepValue,
    TransformRating,   KeepValue, KeepValue, KeepValue,      KeepValue, KeepValue, KeepValue,
    KeepValue,         KeepValue, KeepValue, KeepValue,      KeepValue, KeepValue, KeepValue,
    KeepValue,         KeepValue, KeepValue, KeepValue,      KeepValue, KeepValue, KeepValue,
    KeepValue};

const size_t FullSize = 43;
const size_t V1Size = 17;
} // namespace

const FieldFunc FormatFuncArr[43] = {
    KeepValue, KeepValue, FormatDuration, FormatBitrate, KeepValue, FormatFrequency, FormatFileSize,
    KeepValue, KeepValue, KeepValue,      KeepValue,     KeepValue, KeepValue,       FormatComment,
    KeepValue, KeepValue, KeepValue,      KeepValue,     KeepValue, KeepValue,       KeepValue,
    KeepValue, KeepValue, KeepValue,      KeepValue,     KeepValue, KeepValue,       KeepValue,
    KeepValue, KeepValue, KeepValue,      KeepValue,     KeepValue, KeepValue,       KeepValue,
    KeepValue, KeepValue, KeepValue,      KeepValue,     KeepValue, KeepValue,       KeepValue,
    KeepValue};

const FieldFunc TransformFuncV1Arr[17] = {
    TransformFileName, KeepValue,       KeepValue,       KeepValue,       KeepValue,       KeepValue,
    KeepValue,         TransformV1Text, TransformV1Text, TransformV1Text, TransformV1Year, TransformGenre,
    TransformV1Track,  KeepValue,       TransformV1Text, KeepValue,       KeepValue};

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
    if (!IsUnsignedNumber(value))
        return wxString();
    const unsigned long long v = UnsignedValue(value, 255);
    return FormatInt(static_cast<long long>(v > 255 ? 255 : v));
}

/*
 * Defines the fixed row tables of the field grids and the escaped text formats used for a saved
 * grid layout and for pending edit marks. The four tables are put together from shared row blocks
 * inserted by two macros. Each getter wraps a file-scope array in a pointer and a count, so the
 * rows stay valid for the whole run. SplitEscaped is the single tokenizer. ReadSplitterPos applies
 * it level by level, and DecodeEditMarks reverses EncodeEditMarks by splitting on exactly the
 * characters that Escaped prefixes with a backslash.
 */
#include "panels/fields/FieldTables.h"

#include <climits>
#include <iterator>

namespace
{
using C = MP3FieldCode;

// Each category row is one shared constant and is marked read only, so the same heading row
// appears in every table that lists it.
constexpr FieldTableRow kMain{wxS("Main"), C::Marker, true};
constexpr FieldTableRow kFileParameters{wxS("File parameters"), C::Marker, true};
constexpr FieldTableRow kAdditional{wxS("Additional"), C::Marker, true};
constexpr FieldTableRow kWebPages{wxS("Web pages"), C::Marker, true};

// Both macros expand to comma-separated initializers. A table lists a block by name, and the rows
// stay identical across tables. Every file parameter row is read only, unlike the editable
// additional and web rows.
#define LV_FILE_PARAMETER_ROWS                                                                                        \
    kFileParameters,                                                                                                   \
    {wxS("Duration"), C::Duration, true},                                                                              \
    {wxS("Bitrate"), C::Bitrate, true},                                                                                \
    {wxS("Mode"), C::Mode, true},                                                                                      \
    {wxS("Frequency"), C::Frequency, true},                                                                            \
    {wxS("File size"), C::FileSize, true}

// The web captions "Artist " and "Publisher " end in a space so their names differ from the Artist
// and Publisher rows that share a table with them.
#define LV_ADDITIONAL_AND_WEB_ROWS                                                                                    \
    kAdditional,                                                                                                       \
    {wxS("Original filename"), C::OriginalFilename, false},                                                            \
    {wxS("BPM"), C::Bpm, false},                                                                                       \
    {wxS("Play counter"), C::PlayCounter, false},                                                                      \
    {wxS("Rating"), C::Rating, false},                                                                                 \
    {wxS("Content group"), C::ContentGroup, false},                                                                    \
    {wxS("Subtitle"), C::Subtitle, false},                                                                             \
    {wxS("Band"), C::Band, false},                                                                                     \
    {wxS("Conductor"), C::Conductor, false},                                                                           \
    {wxS("Remixed by"), C::RemixedBy, false},                                                                          \
    {wxS("Original artist"), C::OriginalArtist, false},                                                                \
    {wxS("Composer"), C::Composer, false},                                                                             \
    {wxS("Original album"), C::OriginalAlbum, false},                                                                  \
    {wxS("Original year"), C::OriginalYear, false},                                                                    \
    {wxS("Writer"), C::Writer, false},                                                                                 \
    {wxS("Original writer"), C::OriginalWriter, false},                                                                \
    {wxS("Encoded by"), C::EncodedBy, false},                                                                          \
    {wxS("Publisher"), C::Publisher, false},                                                                           \
    {wxS("Copyright"), C::Copyright, false},                                                                           \
    {wxS("File owner"), C::FileOwner, false},                                                                          \
    kWebPages,                                                                                                         \
    {wxS("Audio file"), C::AudioFileUrl, false},                                                                       \
    {wxS("Artist "), C::ArtistUrl, false},                                                                             \
    {wxS("Audio source"), C::AudioSourceUrl, false},                                                                   \
    {wxS("Commercial info"), C::CommercialUrl, false},                                                                 \
    {wxS("Copyright info"), C::CopyrightUrl, false},                                                                   \
    {wxS("Publisher "), C::PublisherUrl, false},                                                                       \
    {wxS("Payment"), C::PaymentUrl, false}

// The editor tables have no Directory row and no file parameter block; the properties tables add
// both.
const FieldTableRow kEditorId3v2[] = {
    kMain,
    {wxS("Filename"), C::Filename, false},
    {wxS("Title"), C::Title, false},
    {wxS("Artist"), C::Artist, false},
    {wxS("Album"), C::Album, false},
    {wxS("Year"), C::Year, false},
    {wxS("Genre"), C::Genre, false},
    {wxS("Track"), C::Track, false},
    {wxS("Comment"), C::Comment, false},
    LV_ADDITIONAL_AND_WEB_ROWS,
};

// The ID3v1 tables end their main block at Writer and carry no additional or web block.
const FieldTableRow kEditorId3v1[] = {
    kMain,
    {wxS("Filename"), C::Filename, false},
    {wxS("Title"), C::Title, false},
    {wxS("Artist"), C::Artist, false},
    {wxS("Album"), C::Album, false},
    {wxS("Year"), C::Year, false},
    {wxS("Genre"), C::Genre, false},
    {wxS("Track"), C::Track, false},
    {wxS("Comment"), C::Comment, false},
    {wxS("Writer"), C::Writer, false},
};

// Directory is shown but read only, while Filename in the same block stays editable.
const FieldTableRow kPropertiesId3v2[] = {
    kMain,
    {wxS("Filename"), C::Filename, false},
    {wxS("Directory"), C::Directory, true},
    {wxS("Title"), C::Title, false},
    {wxS("Artist"), C::Artist, false},
    {wxS("Album"), C::Album, false},
    {wxS("Year"), C::Year, false},
    {wxS("Genre"), C::Genre, false},
    {wxS("Track"), C::Track, false},
    {wxS("Comment"), C::Comment, false},
    LV_FILE_PARAMETER_ROWS,
    LV_ADDITIONAL_AND_WEB_ROWS,
};

const FieldTableRow kPropertiesId3v1[] = {
    kMain,
    {wxS("Filename"), C::Filename, false},
    {wxS("Directory"), C::Directory, true},
    {wxS("Title"), C::Title, false},
    {wxS("Artist"), C::Artist, false},
    {wxS("Album"), C::Album, false},
    {wxS("Year"), C::Year, false},
    {wxS("Genre"), C::Genre, false},
    {wxS("Track"), C::Track, false},
    {wxS("Comment"), C::Comment, false},
    {wxS("Writer"), C::Writer, false},
    LV_FILE_PARAMETER_ROWS,
};

#undef LV_FILE_PARAMETER_ROWS
#undef LV_ADDITIONAL_AND_WEB_ROWS

// Taking the array by reference keeps N equal to the real number of rows, so a table's count
// always matches its rows without a separate constant.
template <std::size_t N>
FieldTable TableOf(const FieldTableRow (&rows)[N])
{
    return FieldTable{rows, static_cast<int>(N)};
}

const wxChar kEscape = wxS('\\');

// A backslash goes before the backslash itself and before both mark separators, so "a=b" becomes
// "a\=b" and a single backslash becomes two.
wxString Escaped(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (wxUniChar c : text)
    {
        if (c == kEscape || c == wxS('=') || c == wxS(';'))
            out += kEscape;
        out += c;
    }
    return out;
}
} // namespace

FieldTable EditorId3v2Table()
{
    return TableOf(kEditorId3v2);
}

FieldTable EditorId3v1Table()
{
    return TableOf(kEditorId3v1);
}

FieldTable PropertiesId3v2Table()
{
    return TableOf(kPropertiesId3v2);
}

FieldTable PropertiesId3v1Table()
{
    return TableOf(kPropertiesId3v1);
}

std::vector<wxString> SplitEscaped(const wxString& text, const wxString& separators, bool unescape)
{
    // The list starts with one empty piece, so an empty text yields one empty piece and each
    // separator adds a piece: "a;;b" split at ";" gives "a", "", "b".
    std::vector<wxString> pieces(1);
    for (auto it = text.begin(); it != text.end(); ++it)
    {
        const wxUniChar c = *it;
        // A backslash escapes whatever follows it, separator or not. A backslash that is the last
        // character falls through to the ordinary tests.
        if (c == kEscape && std::next(it) != text.end())
        {
            // Keeping the backslash when not unescaping lets a later split at another separator
            // still see the escape.
            if (!unescape)
                pieces.back() += c;
            // The pre-increment consumes the escaped character, so the loop's own increment moves
            // past it.
            pieces.back() += *++it;
        }
        else if (separators.Find(c) != wxNOT_FOUND)
            pieces.emplace_back();
        else
            pieces.back() += c;
    }
    return pieces;
}

int ReadSplitterPos(const wxString& state)
{
    // A grid has one page.
    const wxString page = SplitEscaped(state, wxS("|"), false).front();
    // Escapes are kept at the page, item and key levels so that an escaped separator is split only
    // at its own level. Only the final value parts are unescaped.
    for (const wxString& item : SplitEscaped(page, wxS(";"), false))
    {
        const std::vector<wxString> keyValue = SplitEscaped(item, wxS("="), false);
        // Items without "=" or with another key are skipped. The key is compared with its escapes
        // still in place.
        if (keyValue.size() < 2 || keyValue[0] != wxS("splitterpos"))
            continue;
        // The value is everything after the first "=".
        const wxString value = item.substr(keyValue[0].length() + 1);
        // Only the first comma part counts, so "120,0" gives "120".
        const wxString first = SplitEscaped(value, wxS(","), true).front();
        long pos = 0;
        // ToCLong rejects text that is not a number, and the upper bound keeps the cast to int in
        // range. An item that fails lets the loop try the next splitterpos item.
        if (!first.empty() && first.ToCLong(&pos) && pos > 0 && pos <= INT_MAX)
            return static_cast<int>(pos);
    }
    return 0;
}

wxString EncodeEditMarks(const std::vector<std::pair<wxString, wxString>>& marks)
{
    wxString text;
    for (const auto& mark : marks)
        text << Escaped(mark.first) << wxS('=') << Escaped(mark.second) << wxS(';');
    return text;
}

std::vector<std::pair<wxString, wxString>> DecodeEditMarks(const wxString& text)
{
    // Both separators split alike, so pairs come from position alone. The closing ";" leaves an
    // empty last piece: "Title=a\;b;" gives "Title", "a;b", "".
    const std::vector<wxString> tokens = SplitEscaped(text, wxS("=;"), true);
    std::vector<std::pair<wxString, wxString>> marks;
    // The i + 1 bound drops the last unpaired piece, such as that empty one, and the single empty
    // piece of an empty text makes no pair.
    for (std::size_t i = 0; i + 1 < tokens.size(); i += 2)
        marks.emplace_back(tokens[i], tokens[i + 1]);
    return marks;
}

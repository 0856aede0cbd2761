/*
 * Maps placeholder letters and names to field codes, and turns patterns into expanded text, field
 * listings or a regular expression for matching file names. Every one of these paths goes through
 * Scan, which splits a pattern into literal and placeholder tokens. KnownCode then looks each
 * token up in the short table or in the long table in force; SelectPlaceholderTable switches that
 * table with the tag mode, and its pointer is shared state read by the lookups and by the matcher
 * cache. Unknown placeholders come out as the text written. Matching builds a POSIX basic
 * expression with one group per known field or skip part, compiled once per pattern and table and
 * kept in a small cache of recent patterns.
 */
#include "core/Placeholders.h"

#include <algorithm>
#include <cwchar>
#include <deque>
#include <utility>
#include <wx/log.h>

#include "Singleton.h"
#include "core/StringUtils.h"
#include "tag/CurrentEncoding.h"
#include "tag/CurrentTagMode.h"
#include "tag/FieldService.h"
#include "tag/MP3File.h"
#include "tag/Text8bit.h"

// ---------------------------------------------------------------------------
// Tables

const ShortPlaceholder ShortPlaceholderTable[9] = {
    {L'A', MP3FieldCode::Artist},
    {L'C', MP3FieldCode::Comment},
    {L'D', MP3FieldCode::Directory},
    {L'F', MP3FieldCode::Filename},
    {L'G', MP3FieldCode::Genre},
    {L'L', MP3FieldCode::Album},
    {L'R', MP3FieldCode::Track},
    {L'T', MP3FieldCode::Title},
    {L'Y', MP3FieldCode::Year},
};

// Keys must stay in code-unit order, because LookupLongPlaceholder bisects this table and would
// miss a key put out of order. Several keys name the same field, such as "br" and "bitrate".
const LongPlaceholder LongPlaceholderTable[53] = {
    {L"album", MP3FieldCode::Album},
    {L"artist", MP3FieldCode::Artist},
    {L"band", MP3FieldCode::Band},
    {L"bitrate", MP3FieldCode::Bitrate},
    {L"bpm", MP3FieldCode::Bpm},
    {L"br", MP3FieldCode::Bitrate},
    {L"cg", MP3FieldCode::ContentGroup},
    {L"co", MP3FieldCode::Composer},
    {L"comment", MP3FieldCode::Comment},
    {L"composer", MP3FieldCode::Composer},
    {L"conductor", MP3FieldCode::Conductor},
    {L"content_group", MP3FieldCode::ContentGroup},
    {L"copyright", MP3FieldCode::Copyright},
    {L"dir", MP3FieldCode::Directory},
    {L"dr", MP3FieldCode::Duration},
    {L"duration", MP3FieldCode::Duration},
    {L"eb", MP3FieldCode::EncodedBy},
    {L"encoded_by", MP3FieldCode::EncodedBy},
    {L"file_owner", MP3FieldCode::FileOwner},
    {L"filename", MP3FieldCode::Filename},
    {L"filesize", MP3FieldCode::FileSize},
    {L"freq", MP3FieldCode::Frequency},
    {L"frequency", MP3FieldCode::Frequency},
    {L"fs", MP3FieldCode::FileSize},
    {L"genre", MP3FieldCode::Genre},
    {L"mode", MP3FieldCode::Mode},
    {L"oa", MP3FieldCode::OriginalArtist},
    {L"oalb", MP3FieldCode::OriginalAlbum},
    {L"of", MP3FieldCode::OriginalFilename},
    {L"ol", MP3FieldCode::OriginalAlbum},
    {L"orig_album", MP3FieldCode::OriginalAlbum},
    {L"orig_artist", MP3FieldCode::OriginalArtist},
    {L"orig_filename", MP3FieldCode::OriginalFilename},
    {L"orig_writer", MP3FieldCode::OriginalWriter},
    {L"orig_year", MP3FieldCode::OriginalYear},
    {L"ow", MP3FieldCode::OriginalWriter},
    {L"oy", MP3FieldCode::OriginalYear},
    {L"publisher", MP3FieldCode::Publisher},
    {L"rb", MP3FieldCode::RemixedBy},
    {L"remixed_by", MP3FieldCode::RemixedBy},
    {L"st", MP3FieldCode::Subtitle},
    {L"subtitle", MP3FieldCode::Subtitle},
    {L"title", MP3FieldCode::Title},
    {L"track", MP3FieldCode::Track},
    {L"web_artist", MP3FieldCode::ArtistUrl},
    {L"web_com", MP3FieldCode::CommercialUrl},
    {L"web_copyright", MP3FieldCode::CopyrightUrl},
    {L"web_file", MP3FieldCode::AudioFileUrl},
    {L"web_payment", MP3FieldCode::PaymentUrl},
    {L"web_publisher", MP3FieldCode::PublisherUrl},
    {L"web_source", MP3FieldCode::AudioSourceUrl},
    {L"writer", MP3FieldCode::Writer},
    {L"year", MP3FieldCode::Year},
};

// The subset used in ID3v1 mode, sorted the same way; a name missing here is unknown in that mode
// and stays literal in expansions.
const LongPlaceholder LongPlaceholderTableV1[19] = {
    {L"album", MP3FieldCode::Album},
    {L"artist", MP3FieldCode::Artist},
    {L"bitrate", MP3FieldCode::Bitrate},
    {L"br", MP3FieldCode::Bitrate},
    {L"comment", MP3FieldCode::Comment},
    {L"dir", MP3FieldCode::Directory},
    {L"dr", MP3FieldCode::Duration},
    {L"duration", MP3FieldCode::Duration},
    {L"filename", MP3FieldCode::Filename},
    {L"filesize", MP3FieldCode::FileSize},
    {L"freq", MP3FieldCode::Frequency},
    {L"frequency", MP3FieldCode::Frequency},
    {L"fs", MP3FieldCode::FileSize},
    {L"genre", MP3FieldCode::Genre},
    {L"mode", MP3FieldCode::Mode},
    {L"title", MP3FieldCode::Title},
    {L"track", MP3FieldCode::Track},
    {L"writer", MP3FieldCode::Writer},
    {L"year", MP3FieldCode::Year},
};

namespace
{
// The long table in force.
const LongPlaceholder* s_longTable = LongPlaceholderTable;
// Must match the table s_longTable points to; SelectPlaceholderTable changes both together.
size_t s_longTableSize = LongPlaceholderTableSize;

// Ordinal comparison of a key with a name, code unit by code unit.
int CompareKey(const wchar_t* key, const wxString& name)
{
    // wcscmp stops at the first NUL of either string, so only the part of the name before any NUL
    // is compared; LookupLongPlaceholder checks the lengths for that reason.
    const std::wstring& n = name.ToStdWstring();
    return std::wcscmp(key, n.c_str());
}

bool IsUpperLetter(wxUniChar c)
{
    // A character counts as upper-case only if lowering it changes it, so digits and punctuation,
    // which equal their own upper case, are not short placeholder letters: 'A' passes, '1' fails.
    return UpperChar(c) == c && LowerChar(c) != c;
}

// ---------------------------------------------------------------------------
// The scanner shared by expansion, listing and matching.

enum class TokenKind
{
    Literal, // text as written
    Short,   // "%X": text is the letter
    Row,     // "%#"
    Percent, // "%%"
    Skip,    // "%_" (matching only)
    Long     // "%name%": text is the name
};

struct Token
{
    TokenKind kind;
    wxString text;
};

// A three-state scanner: Text collects literal characters, AfterPercent decides what the character
// after '%' opens, and Name collects a long name up to the closing '%'. A literal run is flushed
// before each other token, so tokens keep pattern order. With `matching` false, "%_" starts a long
// name instead of a skip. For example, "%A-%x%" gives Short "A", Literal "-" and Long "x".
std::vector<Token> Scan(const wxString& pattern, bool matching)
{
    enum State { Text, AfterPercent, Name };
    std::vector<Token> tokens;
    State state = Text;
    wxString literal;
    wxString name;

    const auto flush = [&]() {
        if (!literal.empty())
        {
            tokens.push_back({TokenKind::Literal, literal});
            literal.clear();
        }
    };
    const auto add = [&](TokenKind kind, const wxString& text) {
        flush();
        tokens.push_back({kind, text});
    };

    for (wxString::const_iterator it = pattern.begin(); it != pattern.end(); ++it)
    {
        const wxUniChar c = *it;
        switch (state)
        {
        case Text:
            if (c == '%')
                state = AfterPercent;
            else
                literal += c;
            break;
        case AfterPercent:
            state = Text;
            // Any upper-case letter becomes a Short token, even one the table lacks; the lookup
            // decides later whether it is known.
            if (IsUpperLetter(c))
                add(TokenKind::Short, wxString(c));
            else if (c == '#')
                add(TokenKind::Row, wxString());
            else if (c == '%')
                add(TokenKind::Percent, wxString());
            else if (matching && c == '_')
                add(TokenKind::Skip, wxString());
            else
            {
                // Any other character, such as a lower-case letter or a space, begins a long name,
                // so "50% off" opens the name " off", which stays unclosed and is restored as
                // literal text.
                name = c;
                state = Name;
            }
            break;
        case Name:
            if (c == '%')
            {
                add(TokenKind::Long, name);
                state = Text;
            }
            else
                name += c;
            break;
        }
    }
    // At the end, a lone '%' or an unclosed name goes back as literal text: "100%" keeps its '%',
    // and "a %b" stays "a %b".
    if (state == AfterPercent)
        literal += wxS('%');
    else if (state == Name)
        literal << wxS('%') << name;
    flush();
    return tokens;
}

// The field of a placeholder token; Marker for another token and an unknown name.
MP3FieldCode KnownCode(const Token& t)
{
    // The text of a Short token is always the single letter Scan stored.
    if (t.kind == TokenKind::Short)
        return LookupShortPlaceholder(t.text[0]);
    if (t.kind == TokenKind::Long)
        return LookupLongPlaceholder(t.text);
    return MP3FieldCode::Marker;
}

// The shown value of a known field: formatted, a file name without ".mp3".
wxString FieldText(const PatternSource& file, MP3FieldCode code)
{
    // FormatField(code) returns a formatter that turns the raw value into the displayed one.
    wxString value = FormatField(code)(file.getField(code));
    if (code == MP3FieldCode::Filename)
        value = StripMp3Extension(value);
    return value;
}

wxString UnknownLong(const wxString& name)
{
    return wxS("%") + name + wxS("%");
}

bool IsUnicodeField(const PatternSource& file, MP3FieldCode code)
{
    // File codes always count as Unicode; a tag field counts as Unicode when the source says so.
    return code.isFileCode() || file.isFieldToWriteInUnicode(code);
}

// Converts a value from the field `source` for the field `target`.
wxString ConvertForField(const PatternSource& file, const wxString& value, MP3FieldCode source, MP3FieldCode target)
{
    const bool targetUnicode = IsUnicodeField(file, target);
    const bool sourceUnicode = IsUnicodeField(file, source);
    // Conversion happens only when exactly one of the two fields is Unicode; for example, a file
    // name going into an 8-bit tag field is encoded through the current encoding.
    if (targetUnicode == sourceUnicode)
        return value;
    const CurrentEncoding& enc = Singleton<CurrentEncoding>::Instance();
    return targetUnicode ? enc.decode(value) : enc.encode(value);
}

// Expansion with an optional conversion per inserted value.
wxString Expand(const wxString& pattern, const PatternSource& file, int row, const MP3FieldCode* target)
{
    wxString out;
    for (const Token& t : Scan(pattern, false))
    {
        switch (t.kind)
        {
        case TokenKind::Literal:
            out += t.text;
            break;
        case TokenKind::Row:
            // With a negative row, "%#" leaves nothing in its place.
            if (row >= 0)
                out += FormatInt(row);
            break;
        case TokenKind::Percent:
            out += wxS('%');
            break;
        case TokenKind::Skip: // not produced outside matching
            break;
        case TokenKind::Short:
        case TokenKind::Long:
        {
            const MP3FieldCode code = KnownCode(t);
            if (code == MP3FieldCode::Marker)
            {
                // Unknown: literal text as the user wrote it.
                out += t.kind == TokenKind::Short ? wxS("%") + t.text : UnknownLong(t.text);
                break;
            }
            const wxString value = FieldText(file, code);
            // Without a target, as in plain ExpandPattern, the formatted value goes in unchanged.
            out += target ? ConvertForField(file, value, code, *target) : value;
            break;
        }
        }
    }
    return out;
}

// Walks the known placeholders of a pattern.
template <typename F>
void ForEachKnownPlaceholder(const wxString& pattern, F f)
{
    for (const Token& t : Scan(pattern, false))
    {
        // The second argument is the placeholder as written: "%A" for a short one and "%name%" for
        // a long one, which UnknownLong rebuilds.
        const MP3FieldCode code = KnownCode(t);
        if (code != MP3FieldCode::Marker)
            f(code, t.kind == TokenKind::Short ? wxS("%") + t.text : UnknownLong(t.text));
    }
}

// Literal text in POSIX basic syntax: the characters special there are escaped.
void AppendRegexLiteral(wxString& out, const wxString& text)
{
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        switch ((*it).GetValue())
        {
        // Only these characters are escaped; in basic syntax grouping needs "\(", so a literal "("
        // in a name matches itself unescaped.
        case '.': case '*': case '[': case '\\': case '^': case '$':
            out += wxS('\\');
            break;
        default:
            break;
        }
        out += *it;
    }
}

void AppendGroup(wxString& out, std::vector<MP3FieldCode>& codes, MP3FieldCode code)
{
    switch (code)
    {
    case MP3FieldCode::Year:
    case MP3FieldCode::Track:
    case MP3FieldCode::Bpm:
    case MP3FieldCode::OriginalYear:
        // Numeric fields capture only digits, possibly none, so "%R - %T" on "07 - Song" gives
        // "07" and "Song".
        out += wxS("\\([[:digit:]]*\\)");
        break;
    default:
        out += wxS("\\(.*\\)");
        break;
    }
    // codes grows in step with the groups, so the i-th code names group i.
    codes.push_back(code);
}
} // namespace

// ---------------------------------------------------------------------------
// Table selection and lookups

void SelectPlaceholderTable(TagMode mode)
{
    // The pointer and the size switch together. CompiledPattern keys its cache on this pointer, so
    // after a switch, later matches compile against the new table.
    if (mode == Id3v1Tag)
    {
        s_longTable = LongPlaceholderTableV1;
        s_longTableSize = LongPlaceholderTableV1Size;
    }
    else
    {
        s_longTable = LongPlaceholderTable;
        s_longTableSize = LongPlaceholderTableSize;
    }
}

size_t CurrentLongPlaceholderTableSize()
{
    return s_longTableSize;
}

void ConnectPlaceholderTable()
{
    CurrentTagMode* tm = CurrentTagMode::Instance();
    // Disconnecting first keeps a second call from connecting the handler twice.
    tm->changed.disconnect(&SelectPlaceholderTable);
    tm->changed.connect(&SelectPlaceholderTable);
    SelectPlaceholderTable(tm->mode());
}

void DisconnectPlaceholderTable()
{
    // When no CurrentTagMode exists there is nothing to disconnect, and Instance is not called.
    if (CurrentTagMode::Exists())
        CurrentTagMode::Instance()->changed.disconnect(&SelectPlaceholderTable);
}

MP3FieldCode LookupShortPlaceholder(wxUniChar c)
{
    const ShortPlaceholder* begin = ShortPlaceholderTable;
    const ShortPlaceholder* end = begin + ShortPlaceholderTableSize;
    const wxUint32 v = c.GetValue();
    // Binary search over the short table sorted by letter; a letter with no record, such as 'B',
    // gives Marker.
    const ShortPlaceholder* p = std::lower_bound(
        begin, end, v, [](const ShortPlaceholder& r, wxUint32 x) { return static_cast<wxUint32>(r.character) < x; });
    if (p != end && static_cast<wxUint32>(p->character) == v)
        return p->code;
    return MP3FieldCode::Marker;
}

MP3FieldCode LookupLongPlaceholder(const wxString& name)
{
    if (name.empty())
        return MP3FieldCode::Marker;
    size_t lo = 0;
    size_t hi = s_longTableSize;
    while (lo < hi)
    {
        // Halving as lo + (hi - lo) / 2 cannot overflow the way lo + hi could.
        const size_t mid = lo + (hi - lo) / 2;
        const int cmp = CompareKey(s_longTable[mid].key, name);
        if (cmp == 0)
        {
            // wcscmp stops at a NUL inside the name; the lengths must agree too.
            if (std::wcslen(s_longTable[mid].key) == name.length())
                return s_longTable[mid].code;
            return MP3FieldCode::Marker;
        }
        if (cmp < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return MP3FieldCode::Marker;
}

bool LongPlaceholderExists(const wxString& name)
{
    return LookupLongPlaceholder(name) != MP3FieldCode::Marker;
}

// ---------------------------------------------------------------------------
// Expansion

wxString ExpandPattern(const wxString& pattern, const PatternSource& file, int row)
{
    return Expand(pattern, file, row, nullptr);
}

wxString ExpandPatternForField(const wxString& pattern, const PatternSource& file, int row, MP3FieldCode target)
{
    return Expand(pattern, file, row, &target);
}

wxString ExpandShortPlaceholder(wxUniChar c, const PatternSource& file, MP3FieldCode& code)
{
    // code is set even for an unknown letter, to Marker, so callers can tell the two cases apart.
    code = LookupShortPlaceholder(c);
    if (code == MP3FieldCode::Marker)
        return wxS("%") + wxString(c);
    return FieldText(file, code);
}

wxString ExpandLongPlaceholder(const wxString& name, const PatternSource& file)
{
    const MP3FieldCode code = LookupLongPlaceholder(name);
    if (code == MP3FieldCode::Marker)
        return UnknownLong(name);
    return FieldText(file, code);
}

wxString MP3FileSource::getField(MP3FieldCode code) const
{
    // A file whose current tag is the ID3v1 tag (a copy made in that mode) has
    // none of the ID3v2-only fields: they read as empty.
    const MP3Tag* current = m_file.chooseTag(CurrentTag);
    if (code.isTagCode() && !code.isId3v1Code() && current && current == m_file.chooseTag(Id3v1Tag))
        return wxString();
    return m_file.getField(code);
}

bool MP3FileSource::isFieldToWriteInUnicode(MP3FieldCode code) const
{
    const MP3Tag* v1 = m_file.chooseTag(Id3v1Tag);
    // Without an ID3v1 tag, no field is written as Unicode.
    return v1 && v1->isFieldToWriteInUnicode(code);
}

wxString ExpandPattern(const wxString& pattern, const MP3File& file, int row)
{
    // The temporary MP3FileSource lives until the full expression ends, so it outlives the call
    // that reads it.
    return ExpandPattern(pattern, MP3FileSource(file), row);
}

wxString ExpandPatternForField(const wxString& pattern, const MP3File& file, int row, MP3FieldCode target)
{
    return ExpandPatternForField(pattern, MP3FileSource(file), row, target);
}

wxString ExpandShortPlaceholder(wxUniChar c, const MP3File& file, MP3FieldCode& code)
{
    return ExpandShortPlaceholder(c, MP3FileSource(file), code);
}

wxString ExpandLongPlaceholder(const wxString& name, const MP3File& file)
{
    return ExpandLongPlaceholder(name, MP3FileSource(file));
}

wxString EscapePatternText(const wxString& text)
{
    wxString out;
    out.reserve(text.length());
    for (wxString::const_iterator it = text.begin(); it != text.end(); ++it)
    {
        // Each '%' becomes "%%", which Scan turns back into a single '%': "50%" becomes "50%%".
        if (*it == '%')
            out += wxS('%');
        out += *it;
    }
    return out;
}

// ---------------------------------------------------------------------------
// Listings

bool HasPlaceholder(const wxString& pattern)
{
    for (const Token& t : Scan(pattern, false))
        if (t.kind == TokenKind::Row || KnownCode(t) != MP3FieldCode::Marker)
            return true;
    return false;
}

std::vector<MP3FieldCode> GetPatternFields(const wxString& pattern)
{
    std::vector<MP3FieldCode> codes;
    ForEachKnownPlaceholder(pattern, [&](MP3FieldCode code, const wxString&) { codes.push_back(code); });
    return codes;
}

std::vector<MP3FieldCode> GetUniquePatternFields(const wxString& pattern)
{
    std::vector<MP3FieldCode> codes;
    ForEachKnownPlaceholder(pattern, [&](MP3FieldCode code, const wxString&) {
        // A linear search keeps the order of first appearance.
        if (std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(code);
    });
    return codes;
}

std::vector<MP3FieldCode> GetUniquePatternFieldsNoFilename(const wxString& pattern)
{
    std::vector<MP3FieldCode> codes = GetUniquePatternFields(pattern);
    // Every Filename entry is dropped; the others keep their order.
    codes.erase(std::remove(codes.begin(), codes.end(), MP3FieldCode(MP3FieldCode::Filename)), codes.end());
    return codes;
}

wxArrayString GetPatternPlaceholders(const wxString& pattern)
{
    wxArrayString texts;
    ForEachKnownPlaceholder(pattern, [&](MP3FieldCode, const wxString& text) { texts.Add(text); });
    return texts;
}

wxArrayString GetUniquePlaceholders(const wxString& pattern)
{
    wxArrayString texts;
    ForEachKnownPlaceholder(pattern, [&](MP3FieldCode, const wxString& text) {
        if (texts.Index(text) == wxNOT_FOUND)
            texts.Add(text);
    });
    return texts;
}

// ---------------------------------------------------------------------------
// Matching

wxString BuildPatternRegex(const wxString& pattern, std::vector<MP3FieldCode>& codes)
{
    // codes is cleared first, so it holds only the groups of this pattern.
    codes.clear();
    wxString out;
    for (const Token& t : Scan(pattern, true))
    {
        switch (t.kind)
        {
        case TokenKind::Literal:
            AppendRegexLiteral(out, t.text);
            break;
        case TokenKind::Row:
            // In matching, "%#" takes up no text and yields no group.
            break;
        case TokenKind::Percent:
            // '%' is not special in basic syntax, so "%%" matches a single '%'.
            out += wxS('%');
            break;
        case TokenKind::Skip:
            out += wxS("\\(.*\\)");
            // The skip group is recorded as Marker, so group numbers and codes stay aligned.
            codes.push_back(MP3FieldCode::Marker);
            break;
        case TokenKind::Short:
        {
            const MP3FieldCode code = LookupShortPlaceholder(t.text[0]);
            if (code == MP3FieldCode::Marker)
                AppendRegexLiteral(out, wxS("%") + t.text);
            else
                AppendGroup(out, codes, code);
            break;
        }
        case TokenKind::Long:
        {
            const MP3FieldCode code = LookupLongPlaceholder(t.text);
            if (code == MP3FieldCode::Marker)
                AppendRegexLiteral(out, UnknownLong(t.text));
            else
                AppendGroup(out, codes, code);
            break;
        }
        }
    }
    return out;
}

PatternMatcher::PatternMatcher(const wxString& pattern) : m_pattern(pattern)
{
    m_regex = BuildPatternRegex(pattern, m_codes);
    // wxLogNull silences the error log of a failed compile; the failure is kept in m_valid
    // instead.
    wxLogNull noLog;
    m_valid = m_re.Compile(m_regex, wxRE_BASIC);
}

bool PatternMatcher::match(const wxString& name, wxArrayString& values) const
{
    values.clear();
    // An invalid matcher leaves values empty and reports no match.
    if (!m_valid)
        return false;
    wxLogNull noLog;
    if (!m_re.Matches(name))
        return false;
    // GetMatchCount counts the whole match as group 0, so the groups for codes run from 1.
    const size_t groups = m_re.GetMatchCount();
    for (size_t i = 1; i <= m_codes.size(); ++i)
    {
        size_t start = 0;
        size_t len = 0;
        // A group that is missing or took no part in the match gives an empty value, so values
        // always has as many entries as codes.
        if (i < groups && m_re.GetMatch(&start, &len, i))
            values.Add(name.Mid(start, len));
        else
            values.Add(wxString());
    }
    return true;
}

std::shared_ptr<const PatternMatcher> CompiledPattern(const wxString& pattern)
{
    // Patterns are matched against every selected file in turn; a few recent
    // ones are kept. Long placeholders depend on the table in force, so the
    // table is part of the key.
    struct Entry
    {
        const LongPlaceholder* table;
        std::shared_ptr<const PatternMatcher> matcher;
    };
    static std::deque<Entry> cache;
    const size_t MaxEntries = 8;

    for (auto it = cache.begin(); it != cache.end(); ++it)
    {
        // A hit moves its entry to the front, so the back entry is always the one least recently
        // used.
        if (it->table == s_longTable && it->matcher->pattern() == pattern)
        {
            Entry e = *it;
            cache.erase(it);
            cache.push_front(e);
            return e.matcher;
        }
    }
    Entry e{s_longTable, std::make_shared<const PatternMatcher>(pattern)};
    cache.push_front(e);
    // Beyond MaxEntries the least recently used entry is dropped; its matcher lives on while any
    // caller still holds its shared_ptr.
    if (cache.size() > MaxEntries)
        cache.pop_back();
    return e.matcher;
}

bool MatchPattern(const wxString& pattern, const wxString& name, wxArrayString& values,
                  std::vector<MP3FieldCode>& codes)
{
    const std::shared_ptr<const PatternMatcher> m = CompiledPattern(pattern);
    // codes is copied from the matcher before matching, so it is filled even when the name does
    // not match.
    codes = m->codes();
    return m->match(name, values);
}

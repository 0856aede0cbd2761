#pragma once

#include <cstddef>
#include <memory>
#include <vector>
#include <wx/arrstr.h>
#include <wx/regex.h>
#include <wx/string.h>

#include "tag/MP3FieldCode.h"

class MP3File;

// Patterns: texts with placeholders for field values, such as "%A - %T" or
// "%artist% - %title%".
//
//   %X      short placeholder (X an upper-case letter, see ShortPlaceholderTable)
//   %name%  long placeholder, looked up in the current long table
//   %#      the row number given by the caller
//   %%      a literal '%'
//   %_      in a file-name pattern for matching: a part of the name to skip
//
// Unknown placeholders stay as they are written. A '%' at the very end and an
// unclosed "%name" are literal text.

// One record of a placeholder table.
struct ShortPlaceholder
{
    wchar_t character;
    MP3FieldCode::Code code;
};

struct LongPlaceholder
{
    const wchar_t* key;
    MP3FieldCode::Code code;
};

// Sorted by character (short) or by key in code-unit order (long).
extern const ShortPlaceholder ShortPlaceholderTable[9];
extern const LongPlaceholder LongPlaceholderTable[53];
extern const LongPlaceholder LongPlaceholderTableV1[19];
const size_t ShortPlaceholderTableSize = 9;
const size_t LongPlaceholderTableSize = 53;
const size_t LongPlaceholderTableV1Size = 19;

// Designates the long table of the mode: the ID3v1 table in Id3v1Tag mode, the
// full one otherwise.
void SelectPlaceholderTable(TagMode mode);
// Record count of the long table in force (53 until a mode selects the other).
size_t CurrentLongPlaceholderTableSize();
// Follows the application's tag mode (CurrentTagMode) from now on, starting with
// the current one; the disconnect cuts that link again.
void ConnectPlaceholderTable();
void DisconnectPlaceholderTable();

// Code of a short placeholder letter, 47 when the letter has none.
MP3FieldCode LookupShortPlaceholder(wxUniChar c);
// Code of a key in the current long table, 47 when unknown.
MP3FieldCode LookupLongPlaceholder(const wxString& name);
bool LongPlaceholderExists(const wxString& name);

// What a pattern is expanded from. MP3FileSource adapts an MP3File.
class PatternSource
{
public:
    virtual ~PatternSource() = default;
    // The raw value of a field (file fields 0-6, other codes from the file's
    // current tag).
    virtual wxString getField(MP3FieldCode code) const = 0;
    // Whether the file's ID3v1 tag writes the field as Unicode text. File fields
    // count as Unicode without asking.
    virtual bool isFieldToWriteInUnicode(MP3FieldCode code) const = 0;
};

// The fields of an MP3File (its current tag for tag codes).
class MP3FileSource : public PatternSource
{
public:
    explicit MP3FileSource(const MP3File& file) : m_file(file) {}
    wxString getField(MP3FieldCode code) const override;
    bool isFieldToWriteInUnicode(MP3FieldCode code) const override;

private:
    const MP3File& m_file;
};

// Expansion. Values are formatted for display (FormatField); a file name loses
// its ".mp3". Inserted values are never scanned for placeholders again. `row`
// is the text of "%#", nothing when negative.
wxString ExpandPattern(const wxString& pattern, const PatternSource& file, int row);

// Like ExpandPattern, but each inserted value is converted between the ID3v1
// 8-bit form and Unicode as the target field needs: a tag value going into a
// file field is decoded through the view encoding, a file-field value going into
// a tag field is encoded. Conversions are lenient: a character that does not
// convert is replaced, the rest of the text is kept.
wxString ExpandPatternForField(const wxString& pattern, const PatternSource& file, int row, MP3FieldCode target);

// The text of one placeholder: the formatted value of a known one, the
// placeholder as written ("%Q", "%foo%") for an unknown one.
wxString ExpandShortPlaceholder(wxUniChar c, const PatternSource& file, MP3FieldCode& code);
wxString ExpandLongPlaceholder(const wxString& name, const PatternSource& file);

// The same for an MP3File.
wxString ExpandPattern(const wxString& pattern, const MP3File& file, int row);
wxString ExpandPatternForField(const wxString& pattern, const MP3File& file, int row, MP3FieldCode target);
wxString ExpandShortPlaceholder(wxUniChar c, const MP3File& file, MP3FieldCode& code);
wxString ExpandLongPlaceholder(const wxString& name, const MP3File& file);

// A text that expands to itself: every '%' doubled. For values that must be
// taken literally (parts of file names, values from elsewhere) when they pass
// through an expanding path.
wxString EscapePatternText(const wxString& text);

// Whether the pattern expands anything: a known placeholder or "%#".
bool HasPlaceholder(const wxString& pattern);

// Listings: the known placeholders in order of appearance ("%#", "%%", unknown
// placeholders and literal text skipped). The unique forms keep each item at
// its first appearance.
std::vector<MP3FieldCode> GetPatternFields(const wxString& pattern);
std::vector<MP3FieldCode> GetUniquePatternFields(const wxString& pattern);
std::vector<MP3FieldCode> GetUniquePatternFieldsNoFilename(const wxString& pattern);
wxArrayString GetPatternPlaceholders(const wxString& pattern);
wxArrayString GetUniquePlaceholders(const wxString& pattern);

// The POSIX basic expression of a file-name pattern: one group per known
// placeholder and per skip part ("%_", code 47), every literal character
// matched as itself. No anchors: the expression may match anywhere in a name.
wxString BuildPatternRegex(const wxString& pattern, std::vector<MP3FieldCode>& codes);

// A file-name pattern compiled once, to be matched against many names.
class PatternMatcher
{
public:
    explicit PatternMatcher(const wxString& pattern);
    PatternMatcher(const PatternMatcher&) = delete;
    PatternMatcher& operator=(const PatternMatcher&) = delete;

    const wxString& pattern() const { return m_pattern; }
    const wxString& regex() const { return m_regex; }
    const std::vector<MP3FieldCode>& codes() const { return m_codes; }
    // False when the expression did not compile; such a matcher matches nothing.
    bool isValid() const { return m_valid; }

    // True when the name matches; `values` then holds one text per code, in
    // order. The texts are taken from the name as they are.
    bool match(const wxString& name, wxArrayString& values) const;

private:
    wxString m_pattern;
    wxString m_regex;
    std::vector<MP3FieldCode> m_codes;
    wxRegEx m_re;
    bool m_valid = false;
};

// The compiled form of a pattern for the long table in force, from a small cache.
std::shared_ptr<const PatternMatcher> CompiledPattern(const wxString& pattern);

// Matches a file name (without ".mp3") against a pattern: true when it
// matches; `values` then holds one text per entry of `codes`. Callers decide
// what to do with code 47 and repeated codes.
bool MatchPattern(const wxString& pattern, const wxString& name, wxArrayString& values,
                  std::vector<MP3FieldCode>& codes);

#pragma once

#include <cstdint>
#include <vector>
#include <wx/string.h>

// Small stateless text helpers shared by the commands, the tasks and the panels.

// Case modes, numbered as the case choices of the tool panels.
enum CaseMode
{
    CaseNone = 0,
    CaseUpper = 1,
    CaseLower = 2,
    CaseWords = 3, // CapitalizeWords
    CaseFirst = 4  // CapitalizeFirst
};

// Per-character case mapping (one character in, one character out, so lengths
// and positions never change). Uses the locale's mapping when it changes the
// character and full Unicode mapping otherwise, so that a "C" locale still
// maps Cyrillic, Greek and accented letters.
wxUniChar UpperChar(wxUniChar c);
wxUniChar LowerChar(wxUniChar c);
wxString UpperCase(const wxString& text);
wxString LowerCase(const wxString& text);

// mode 1 upper, 2 lower, 3 CapitalizeWords, 4 CapitalizeFirst; others leave the text.
wxString ChangeCase(const wxString& text, int mode);

// Upper-cases the first character of every word (words start after space, '_',
// '-', '"', '(', '[', '{'), lower-cases the rest.
wxString CapitalizeWords(const wxString& text);

// Upper-cases the first character after leading spaces, '_' and '-', lower-cases the rest.
wxString CapitalizeFirst(const wxString& text);

// Cuts the name to at most maximum characters while keeping a final ".mp3"
// (returned in lower case); the extension alone is kept when maximum < 4.
wxString TruncateFileName(const wxString& name, int maximum);

// The text without a final ".mp3" in any letter case.
wxString StripMp3Extension(const wxString& text);

// Whether the occurrence of str at position start of value is a whole word.
bool IsWord(const wxString& str, int start, const wxString& value);

// Replaces the occurrences of str in value by replacement (only whole words
// when wholeWord; letter case ignored unless matchCase). A replacement is never
// searched again. True when anything was replaced.
bool ReplaceValue(const wxString& str, const wxString& replacement, wxString& value, bool wholeWord, bool matchCase);

// ReplaceValue over many values, the find text prepared once. Time linear in the
// value's length (a value shorter than the find text is not searched at all).
class TextReplacer
{
public:
    TextReplacer(const wxString& find, const wxString& replacement, bool wholeWord, bool matchCase);

    // The length of the value once replaced; -1 when nothing would be replaced.
    int64_t replacedLength(const wxString& value) const;
    // Replaces in the value; false when nothing was replaced.
    bool replace(wxString& value) const;

private:
    // Where the find text occurs in the value, as replace takes it.
    std::vector<size_t> matches(const wxString& value) const;

    wxString m_find; // lower-cased unless m_matchCase
    wxString m_replacement;
    bool m_wholeWord;
    bool m_matchCase;
};

// Whether value contains str (as a whole word when wholeWord). Exact comparison.
bool CmpValue(const wxString& value, const wxString& str, bool wholeWord);

// Status-line total size: "10 Kb", "2.00 Mb", "1.00 Gb". Locale-independent.
wxString FormatSizeKb(int64_t kilobytes);

// "mm:ss" of a track length; whole hours are not shown.
wxString FormatSeconds(int64_t seconds);
wxString FormatMilliseconds(int64_t milliseconds);

// Base64 of the text's ISO-8859-1 bytes; empty when a character does not fit one byte.
wxString Base64EncodeString(const wxString& text);

// Strict base64 decoding to ISO-8859-1 text, without one trailing NUL;
// empty for an empty or invalid encoding.
wxString Base64DecodeString(const wxString& text);

// A text that reaches a tag field from outside (a paste, a found text) holds no NUL: a
// NUL would end the text where the grid and the entries show it, and split an ID3v2
// text into several values, so it becomes a space. A one-line text (`oneLine`, as a
// found text is) also takes a space for a tab and a line break.
inline bool BecomesSpace(wchar_t c, bool oneLine)
{
    return c == L'\0' || (oneLine && (c == L'\t' || c == L'\n' || c == L'\r'));
}
// Each such character of `text` as a space (BecomesSpace); how many there were.
size_t SpacesForBreaks(wxString& text, bool oneLine);

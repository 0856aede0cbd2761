#pragma once

#include <string_view>
#include <vector>
#include <wx/string.h>

#include "lookup/CddbText.h"

// Reads an xmcd record (the body of a CDDB read reply) as key/value pairs. The status
// line is skipped; the comment header gives the track frame offsets and the disc
// length; every following "KEY=value" line is a pair, and lines that repeat a key
// continue its value. Reading ends at the end of the text or at the first line that
// is not a pair (the closing "." among them).
class XmcdReader
{
public:
    explicit XmcdReader(const wxString& reply);

    // Moves to the next pair; false (with everything empty) when there is none.
    bool next();

    // "TTITLE12" gives the key "TTITLE" and the index 12; a key that does not end in
    // digits (or holds digits elsewhere) stays whole with the index -1, and so does
    // the index of a number too large for an int.
    const wxString& key() const { return m_key; }
    int index() const { return m_index; }
    // The value with its escapes read: "\\" a backslash, "\t" and "\n" a space (a raw
    // tab and a NUL too: a tag field is one line).
    const wxString& value() const { return m_value; }
    // "artist / title" split after the last " / ": split() tells whether there was one.
    // Without one, first() is the whole value and second() is empty.
    const wxString& first() const { return m_first; }
    const wxString& second() const { return m_second; }
    bool split() const { return m_split; }

    // From the comment header: the offsets of "# Track frame offsets:" (digits as
    // sent) and the number of "# Disc length: N seconds" ("" when absent).
    const std::vector<wxString>& frameOffsets() const { return m_frameOffsets; }
    const wxString& discLength() const { return m_discLength; }

private:
    static wxString Unescape(std::wstring_view raw);
    void readHeader();

    Cddb::Lines m_lines;
    std::wstring_view m_pending;
    bool m_hasPending = false;

    wxString m_key;
    int m_index = -1;
    wxString m_value;
    wxString m_first;
    wxString m_second;
    bool m_split = false;

    std::vector<wxString> m_frameOffsets;
    wxString m_discLength;
};

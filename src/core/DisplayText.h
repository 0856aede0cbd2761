#pragma once

#include <wx/string.h>

#include "tag/MP3FieldCode.h"

class FilesChanger;
class MP3File;

// How stored field values are shown. ID3v1 text is stored as its bytes, one
// character per byte; the user sees those bytes read in the view encoding
// (CurrentEncoding). The grid, the tag panes and the commands that change what
// the user sees (case, spaces) all go through these helpers.

// Whether the cell holds 8-bit text: an ID3v1 field that the tag of `mode` would
// not write in Unicode (the ID3v1 tag, or the common view while it reads the
// field from the ID3v1 tag). CurrentTag means the file's current tag.
bool IsEightBitCell(const MP3File& file, MP3FieldCode code, TagMode mode);

// The stored value as the user reads it, not yet formatted: 8-bit text decoded
// in the view encoding, a byte that does not decode shown as "?". With a `limit`,
// of the stored value's first `limit` characters only.
wxString ShownValue(const FilesChanger& changer, int fnum, MP3FieldCode code, TagMode mode = CurrentTag,
                    size_t limit = wxString::npos);

// The text of a cell in the grid and the panes: ShownValue formatted for display
// (durations as [h:]mm:ss, a comment's line breaks as spaces, a line break in a
// file or folder name as "⏎", ...). `limit` as for ShownValue.
wxString DisplayText(const FilesChanger& changer, int fnum, MP3FieldCode code, TagMode mode = CurrentTag,
                     size_t limit = wxString::npos);

// 8-bit text read in the view encoding, all or nothing: false when a byte does
// not decode.
bool DecodeViewText(const wxString& bytes, wxString& text);
// Text as bytes of the view encoding when it converts and reads back the same;
// false otherwise.
bool EncodeViewText(const wxString& text, wxString& bytes);

// What a one-line view (a grid cell, a pane's row) shows of a value: up to its first
// line break, at most `limit` characters; "..." follows when a line break cut it.
// Drawing it never lays out more than that of a long pasted text.
wxString OneLineText(const wxString& value, size_t limit);

// OneLineText (limit) of DisplayText, read from no more of the stored value than it
// shows: a pane's row takes this from a megabyte value without copying it. `cut`
// tells whether it is less than the whole DisplayText.
wxString OneLineDisplayText(const FilesChanger& changer, int fnum, MP3FieldCode code, TagMode mode, size_t limit,
                            bool* cut = nullptr);

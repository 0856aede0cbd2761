#pragma once

#include <utility>
#include <vector>
#include <wx/string.h>

#include "tag/MP3FieldCode.h"

// One row of a field grid: its caption (also its name in the grid, unique within
// a table: "Artist" and "Artist " are two rows), its field and whether it must
// not be edited. The code Marker (47) marks a category row titled by the caption.
struct FieldTableRow
{
    const wxChar* caption;
    MP3FieldCode::Code code;
    bool readOnly;
};

struct FieldTable
{
    const FieldTableRow* rows;
    int count;
};

// The batch editor's grids: ID3v2 and general (37 rows), ID3v1 (10 rows).
FieldTable EditorId3v2Table();
FieldTable EditorId3v1Table();
// The tag properties pane's grids: ID3v2 and general (44 rows), ID3v1 (17 rows).
FieldTable PropertiesId3v2Table();
FieldTable PropertiesId3v1Table();

// The splitter position kept in the grid's saved layout text: the first
// "splitterpos" item of the first page whose first value part is a decimal
// number above 0; 0 when there is none. Pages are cut at "|", items at ";",
// parts at ","; "\" escapes any separator.
int ReadSplitterPos(const wxString& state);

// The batch editor's pending marks (row name, value) as one settings text:
// "name=value;" per mark, with "\", "=" and ";" inside names and values written
// with a "\" before them.
wxString EncodeEditMarks(const std::vector<std::pair<wxString, wxString>>& marks);
// The marks read back: the text cut at every unescaped "=" and ";" (empty pieces
// kept), pieces taken in pairs, a last unpaired piece dropped. A text without "\"
// reads as it was always read.
std::vector<std::pair<wxString, wxString>> DecodeEditMarks(const wxString& text);

// `text` cut at every unescaped character of `separators`; escapes stay in the
// pieces unless `unescape`.
std::vector<wxString> SplitEscaped(const wxString& text, const wxString& separators, bool unescape);

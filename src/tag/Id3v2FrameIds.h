#pragma once

#include "tag/Id3v2Version.h"
#include "tag/MP3FieldCode.h"

#include <cstddef>
#include <wx/string.h>

class TagId3v2Frame;

// Makes a new frame of one class for a field code and a version.
typedef TagId3v2Frame* (*FrameCreator)(MP3FieldCode code, Id3v2Version ver);

// One row of a read table: the frame id, the creator of its class and its field code.
struct FrameIdReadRow
{
    const wchar_t* id;
    FrameCreator creator;
    MP3FieldCode::Code code;
};

// Read tables, sorted by frame id in code-unit order (searched by bisection).
extern const FrameIdReadRow FrameIdReadTable[40];     // versions 2.3 and 2.4
extern const FrameIdReadRow FrameIdReadTable22[38];   // version 2.2
const size_t FrameIdReadTableSize = 40;
const size_t FrameIdReadTable22Size = 38;

// Write tables, indexed by field code - 7 for the codes 7 to 46; "---" marks a
// field that version 2.2 has no frame for.
extern const wchar_t* const FrameIdWriteTable[40];
extern const wchar_t* const FrameIdWriteTable22[40];

wxString GetId3v23FrameIdByCode(MP3FieldCode code);
wxString GetId3v22FrameIdByCode(MP3FieldCode code);

// The first row of the version's read table whose id is not less than `id`.
const FrameIdReadRow* LowerBoundFrameIdRow(const wxString& id, Id3v2Version ver);
// The row of the version's read table for `id`, or none.
const FrameIdReadRow* FindFrameIdRow(const wxString& id, Id3v2Version ver);
// The same for a zero-terminated id.
const FrameIdReadRow* FindFrameIdRow(const wchar_t* id, Id3v2Version ver);

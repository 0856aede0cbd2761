#pragma once

#include <cstddef>
#include <wx/string.h>

#include "tag/MP3FieldCode.h"

// A per-field text function: format (raw value to shown text), validate (clean
// user input; empty rejects it) or transform (valid value to stored form).
typedef wxString (*FieldFunc)(const wxString& value);

// Format functions by code 0 to 42; the same in every tag mode.
extern const FieldFunc FormatFuncArr[43];
// The ID3v1 transforms by code 0 to 16, whatever the tag mode.
extern const FieldFunc TransformFuncV1Arr[17];
const size_t FormatFuncArrSize = 43;
const size_t TransformFuncV1ArrSize = 17;

// The validate and transform tables of the current tag mode: the 17-entry ID3v1
// tables in Id3v1Tag mode, the 43-entry tables otherwise.
extern const FieldFunc* ValidateFuncArr;
extern size_t ValidateFuncArrSize;
extern const FieldFunc* TransformFuncArr;
extern size_t TransformFuncArrSize;

// Entry lookups; the code must be 0 to 42 (0 to 16 for TransformFieldV1).
// While the ID3v1 tables are in force, codes 17 to 42 get the functions of the
// full tables (a command made in another mode can still be redone).
FieldFunc FormatField(int code);
FieldFunc ValidateField(int code);
FieldFunc TransformField(int code);
FieldFunc TransformFieldV1(int code);

// Points the validate and transform tables at the set for the mode.
void SelectFieldFuncTables(TagMode mode);
// Follows the application's tag mode (CurrentTagMode) from now on, starting with
// the current one; the disconnect cuts that link again.
void ConnectFieldFuncTables();
void DisconnectFieldFuncTables();

// The field functions. Numbers are read and written with ASCII digits and '.'
// whatever the locale; a format function returns a text that is no decimal
// number unchanged.
wxString KeepValue(const wxString& value);
wxString FormatDuration(const wxString& value);   // ms -> [h:]mm:ss
wxString FormatBitrate(const wxString& value);    // bit/s -> "%3d kbps"
wxString FormatFrequency(const wxString& value);  // Hz -> "%g kHz"
wxString FormatFileSize(const wxString& value);   // bytes -> "%.2f Mb" from 0.01 Mb
wxString FormatComment(const wxString& value);    // line breaks -> spaces
wxString ValidateDigits(const wxString& value);   // first run of digits
wxString ValidateTrack(const wxString& value);    // first run of digits and '/'
wxString ValidateFileName(const wxString& value); // characters a name cannot hold -> '_'
wxString TransformFileName(const wxString& value); // appends ".mp3" when missing
wxString TransformGenre(const wxString& value);   // display text of a genre value
wxString TransformRating(const wxString& value);  // 0-255, above gives "255"
wxString TransformV1Text(const wxString& value);  // first 250 characters
wxString TransformV1Year(const wxString& value);  // first 4 characters
wxString TransformV1Track(const wxString& value); // number 0-255 or empty

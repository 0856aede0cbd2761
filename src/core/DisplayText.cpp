/*
 * Turns stored field values into the text the user reads. ShownValue cuts the stored value to a
 * limit and decodes 8-bit ID3v1 cells in the view encoding. DisplayText formats the result for its
 * field, and OneLineDisplayText reduces it to one line, reading one character past the limit to
 * tell whether anything was cut.
 */
#include "core/DisplayText.h"

#include "Singleton.h"
#include "core/FileFailures.h"
#include "core/FilesChanger.h"
#include "tag/CharsetConv.h"
#include "tag/CurrentEncoding.h"
#include "tag/FieldService.h"
#include "tag/MP3File.h"

bool IsEightBitCell(const MP3File& file, MP3FieldCode code, TagMode mode)
{
    // Only ID3v1 field codes can hold 8-bit text; if the file has no tag for the mode, the cell
    // counts as not 8-bit.
    if (!code.isId3v1Code())
        return false;
    const MP3Tag* tag = file.chooseTag(mode);
    return tag && !tag->isFieldToWriteInUnicode(code);
}

wxString ShownValue(const FilesChanger& changer, int fnum, MP3FieldCode code, TagMode mode, size_t limit)
{
    const MP3File& file = *changer.file(fnum);
    const wxString& stored = file.getTagField(code, mode);
    // Cutting before decoding keeps a huge value from being decoded or formatted whole.
    wxString raw = stored.length() > limit ? stored.Left(limit) : stored;
    if (raw.empty() || !IsEightBitCell(file, code, mode))
        return raw;
    return Singleton<CurrentEncoding>::Instance().decode(raw);
}

wxString DisplayText(const FilesChanger& changer, int fnum, MP3FieldCode code, TagMode mode, size_t limit)
{
    // File and folder names go through ShownName instead of the field's formatter.
    if (code == MP3FieldCode::Filename || code == MP3FieldCode::Directory)
        return ShownName(ShownValue(changer, fnum, code, mode, limit));
    return FormatField(code)(ShownValue(changer, fnum, code, mode, limit));
}

wxString OneLineDisplayText(const FilesChanger& changer, int fnum, MP3FieldCode code, TagMode mode, size_t limit,
                            bool* cut)
{
    // One character more than is shown tells whether a cut is needed; formatting
    // keeps a value's characters in place, so the first line reads the same.
    const size_t read = limit == wxString::npos ? limit : limit + 1;
    // Example: with limit 10, eleven characters are read; an 11-character single-line text shows
    // 10 characters and sets cut to true.
    const wxString text = DisplayText(changer, fnum, code, mode, read);
    wxString shown = OneLineText(text, limit);
    if (cut)
        *cut = shown != text || changer.file(fnum)->getTagField(code, mode).length() > read;
    return shown;
}

bool DecodeViewText(const wxString& bytes, wxString& text)
{
    return DecodeBytesStrict(Singleton<CurrentEncoding>::Instance().conv(), bytes, text);
}

bool EncodeViewText(const wxString& text, wxString& bytes)
{
    return EncodeTextExact(Singleton<CurrentEncoding>::Instance().conv(), text, bytes);
}

wxString OneLineText(const wxString& value, size_t limit)
{
    const size_t lineEnd = value.find_first_of(wxS("\r\n"));
    // A break at or before the limit ends the line there, and "..." is added after it: "ab\ncd"
    // with limit 5 gives "ab...".
    if (lineEnd != wxString::npos && lineEnd <= limit)
        return value.Left(lineEnd) + wxS("...");
    return value.length() > limit ? value.Left(limit) : value;
}

/*
 * Compares a typed file name with what ValidateFileName makes of it and words the characters it
 * replaced. A note is produced only for values typed into cells whose field is validated as a file
 * name.
 */
#include "core/FileNameNote.h"

#include "core/Selection.h"
#include "tag/FieldService.h"

#include <algorithm>
#include <vector>

wxString FileNameReplacedNote(const wxString& typed)
{
    const wxString valid = ValidateFileName(typed);
    if (valid == typed)
        return wxString();
    std::vector<wxString> held;
    size_t replaced = 0;
    bool control = false;
    // Typed and validated text are walked side by side, since the rule swaps each character in
    // place and keeps the length.
    for (wxString::const_iterator t = typed.begin(), v = valid.begin(); t != typed.end(); ++t, ++v)
    {
        if (*t == *v)
            continue;
        ++replaced;
        // Characters below 32 are not quoted one by one; together they are named once as "a
        // control character" at the end of the list.
        if ((*t).GetValue() < 32)
        {
            control = true;
            continue;
        }
        const wxString quoted = wxS("\"") + wxString(*t) + wxS("\"");
        if (std::find(held.begin(), held.end(), quoted) == held.end())
            held.push_back(quoted);
    }
    if (control)
        held.push_back(wxS("a control character"));
    wxString list;
    for (size_t i = 0; i < held.size(); ++i)
        list += (i == 0 ? wxString() : i + 1 == held.size() ? wxString(wxS(" or ")) : wxString(wxS(", "))) + held[i];
    return wxS("A file name cannot hold ") + list +
           (replaced == 1 ? wxS(": it was replaced by \"_\".") : wxS(": each was replaced by \"_\"."));
}

wxString TypedValueNote(SelFields& sel, const wxString& value)
{
    struct FindName : FieldFunctor
    {
        bool found = false;
        void operator()(int, MP3FieldCode code) override
        {
            // Codes outside the format table are skipped before the table is indexed; a single
            // matching cell is enough.
            found = found || (code >= 0 && code < int(FormatFuncArrSize) && ValidateField(code) == ValidateFileName);
        }
    } names;
    sel.foreachField(names);
    return names.found ? FileNameReplacedNote(value) : wxString();
}

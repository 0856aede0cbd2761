#include "panels/tags/TagPropertyGrid.h"

#include "core/DisplayText.h"
#include "core/FilesChanger.h"
#include "panels/fields/PropertyEditors.h"
#include "tag/MP3File.h"

#include <wx/filename.h>
#include <wx/wupdlock.h>
#include <wx/propgrid/props.h>

namespace
{
// The tool notebook's size: the labels are fitted before the grid is laid out.
const wxSize kStartSize(300, 400);

// A value set without the grid drawing the row at once (the toolkit's default
// draws and flushes the display for every row); finishUpdate draws them together.
void SetQuietly(wxPGProperty* row, const wxString& text)
{
    row->SetValue(wxVariant(text), nullptr, 0);
}

// A text row that draws its value's first line, cut (OneLineText); the editor and
// every reader of the value get it whole.
class OneLineProperty : public wxStringProperty
{
public:
    using wxStringProperty::wxStringProperty;

    wxString ValueToString(wxVariant& value, int argFlags) const override
    {
        const wxString text = wxStringProperty::ValueToString(value, argFlags);
        return argFlags & (wxPG_FULL_VALUE | wxPG_EDITABLE_VALUE) ? text : OneLineText(text, 1000);
    }
};
} // namespace

TagPropertyGrid::TagPropertyGrid(wxWindow* parent, TagMode mode)
    : PropertyGridMor(parent, wxID_ANY, wxDefaultPosition, kStartSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE),
      m_mode(mode)
{
    SetExtraStyle(GetExtraStyle() | wxPG_EX_HELP_AS_TOOLTIPS);
}

void TagPropertyGrid::addFieldProperty(const FieldTableRow& row)
{
    wxPGProperty* property = Append(new OneLineProperty(row.caption, row.caption, wxString()));
    setRowAttributes(property, row);
    if (row.code == MP3FieldCode::Rating)
        SetPropertyEditor(property, RatingEditor::Shared());
}

void TagPropertyGrid::addGenreProperty(const FieldTableRow& row)
{
    wxPGProperty* property = Append(MakeGenreProperty(row));
    setRowAttributes(property, row);
    SetPropertyEditor(property, PGComboBoxEditorEx::Shared());
}

void TagPropertyGrid::clearValues()
{
    for (wxPGProperty* row : propertyRows())
        SetQuietly(row, wxString());
    finishUpdate();
}

void TagPropertyGrid::showRow(const FilesChanger& changer, int fnum, wxPGProperty* row)
{
    const MP3FieldCode code(getMP3Code(row));
    const MP3File* file = changer.file(fnum);
    const bool unicode = code.isFileCode() || !IsEightBitCell(*file, code, m_mode);
    // Setting an attribute draws the row too: only when it changes.
    if (isUnicode(row) != unicode)
        setUnicode(row, unicode);
    if (code == MP3FieldCode::Genre)
        SetQuietly(row, wxString());
    SetQuietly(row, DisplayText(changer, fnum, code, m_mode));
    if (code == MP3FieldCode::Filename)
        row->SetHelpString(wxFileName(changer.filePath(file)).GetFullName());
}

// One repaint when the event loop next draws: refreshing each row would draw the
// window at once for every row.
void TagPropertyGrid::finishUpdate()
{
    if (GetSelection())
        RefreshEditor();
    if (IsShownOnScreen())
        Refresh();
}

void TagPropertyGrid::showFile(const FilesChanger& changer, int fnum)
{
    if (fnum < 0 || !changer.file(fnum))
    {
        clearValues();
        return;
    }
    {
        // A row whose Unicode mark changes would be drawn at once, each on its own.
        wxWindowUpdateLocker frozen(this);
        for (wxPGProperty* row : propertyRows())
            showRow(changer, fnum, row);
    }
    finishUpdate();
}

void TagPropertyGrid::showField(const FilesChanger& changer, int fnum, MP3FieldCode code)
{
    if (fnum < 0 || !changer.file(fnum))
        return;
    if (wxPGProperty* row = rowOf(code))
        showRow(changer, fnum, row);
    finishUpdate();
}

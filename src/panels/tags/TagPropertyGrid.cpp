#include "panels/tags/TagPropertyGrid.h"

#include "core/DisplayText.h"
#include "core/FilesChanger.h"
#include "core/PastedValue.h"
#include "panels/fields/PropertyEditors.h"
#include "tag/MP3File.h"

#include <wx/filename.h>
#include <wx/wupdlock.h>
#include <wx/propgrid/editors.h>
#include <wx/propgrid/props.h>
#include <wx/textctrl.h>

#include <utility>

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

// The text editor of the value rows: it opens with the whole value, not with the
// part the row shows, so that typing never cuts the value.
class WholeTextEditor : public LongTextCtrlEditor
{
public:
    wxString GetName() const override { return wxS("WholeTextEditor"); }

    static wxPGEditor* Shared()
    {
        static wxPGEditor* editor = wxPropertyGrid::RegisterEditorClass(new WholeTextEditor);
        return editor;
    }
};
} // namespace

// What a row of a long value keeps: whether it holds less than the value, and
// where the whole value is read.
class TagPropertyGrid::OneLineState
{
public:
    explicit OneLineState(const TagPropertyGrid& grid) : m_grid(grid) {}
    virtual ~OneLineState() = default;

    void setCut(bool cut) { m_cut = cut; }

protected:
    bool cut() const { return m_cut; }
    wxString whole(const wxPGProperty* row) const
    {
        return m_grid.wholeText(MP3FieldCode(PropertyGridMor::getMP3Code(row)));
    }

private:
    const TagPropertyGrid& m_grid;
    bool m_cut = false;
};

// A row (a text row, the genre list) that holds what it shows of a long value. The
// editor, a copy and the row commands get the whole value, read from the file when
// asked for; a commit of that whole text unchanged is no change.
template <class Row>
class TagPropertyGrid::OneLineProperty : public Row, public OneLineState
{
public:
    template <class... Args>
    OneLineProperty(const TagPropertyGrid& grid, Args&&... args)
        : Row(std::forward<Args>(args)...), OneLineState(grid)
    {
    }

    wxString ValueToString(wxVariant& value, int argFlags) const override
    {
        if (cut() && (argFlags & wxPG_VALUE_IS_CURRENT) && (argFlags & (wxPG_FULL_VALUE | wxPG_EDITABLE_VALUE)))
            return whole(this);
        return Row::ValueToString(value, argFlags);
    }

    bool StringToValue(wxVariant& variant, const wxString& text, int argFlags) const override
    {
        if (cut() && text == whole(this))
            return false;
        return Row::StringToValue(variant, text, argFlags);
    }
};

TagPropertyGrid::TagPropertyGrid(wxWindow* parent, TagMode mode)
    : PropertyGridMor(parent, wxID_ANY, wxDefaultPosition, kStartSize, wxTAB_TRAVERSAL | wxFULL_REPAINT_ON_RESIZE),
      m_mode(mode)
{
    SetExtraStyle(GetExtraStyle() | wxPG_EX_HELP_AS_TOOLTIPS);
}

TagPropertyGrid::~TagPropertyGrid()
{
    m_changer = nullptr;
    m_fnum = -1;
}

void TagPropertyGrid::addFieldProperty(const FieldTableRow& row)
{
    wxPGProperty* property = Append(new OneLineProperty<LongStringProperty>(*this, row.caption, row.caption));
    setRowAttributes(property, row);
    if (row.code == MP3FieldCode::Rating)
        SetPropertyEditor(property, RatingEditor::Shared());
    else
        SetPropertyEditor(property, WholeTextEditor::Shared());
}

void TagPropertyGrid::addGenreProperty(const FieldTableRow& row)
{
    wxPGChoices choices = GenreChoices();
    wxPGProperty* property =
        Append(new OneLineProperty<LongEditEnumProperty>(*this, row.caption, row.caption, choices, wxString()));
    setRowAttributes(property, row);
    SetPropertyEditor(property, PGComboBoxEditorEx::Shared());
}

void TagPropertyGrid::clearValues()
{
    m_changer = nullptr;
    m_fnum = -1;
    for (wxPGProperty* row : propertyRows())
    {
        if (auto* line = dynamic_cast<OneLineState*>(row))
            line->setCut(false);
        SetQuietly(row, wxString());
    }
    finishUpdate();
}

wxString TagPropertyGrid::wholeText(MP3FieldCode code) const
{
    if (!m_changer || !m_changer->file(m_fnum))
        return wxString();
    return DisplayText(*m_changer, m_fnum, code, m_mode);
}

PasteCheck TagPropertyGrid::editorPasteCheck(const wxPGProperty* row) const
{
    const MP3FieldCode code(getMP3Code(row));
    return [code](const wxString& text) { return AdmitPastedValue(code, text); };
}

void TagPropertyGrid::showRow(const FilesChanger& changer, int fnum, wxPGProperty* row)
{
    const MP3FieldCode code(getMP3Code(row));
    const MP3File* file = changer.file(fnum);
    const bool unicode = code.isFileCode() || !IsEightBitCell(*file, code, m_mode);
    // Setting an attribute draws the row too: only when it changes.
    if (isUnicode(row) != unicode)
        setUnicode(row, unicode);
    m_changer = &changer;
    m_fnum = fnum;
    if (code == MP3FieldCode::Genre)
        SetQuietly(row, wxString());
    bool cut = false;
    const wxString shown = OneLineDisplayText(changer, fnum, code, m_mode, kRowShownCharacters, &cut);
    if (auto* line = dynamic_cast<OneLineState*>(row))
        line->setCut(cut);
    SetQuietly(row, shown);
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

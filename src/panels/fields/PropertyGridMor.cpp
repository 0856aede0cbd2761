/*
 * Builds and maintains the tag-field grids. build turns a field table into category rows and field
 * rows, with subclasses making the field and genre rows and supplying their empty state. Each
 * field row is tagged through attributes with its field code, its read-only mark and its Unicode
 * mark. The splitter code keeps the label column where it was last fitted, restored or dragged:
 * m_splitter remembers that spot, m_fitPending marks a fit squeezed by a narrow grid, and a
 * deferred size handler refits or puts the splitter back. Layout is saved to and restored from the
 * settings store.
 */
#include "panels/fields/PropertyGridMor.h"

#include "core/ConfigEx.h"
#include "panels/fields/PropertyEditors.h"
#include "tag/Id3Genres.h"

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>

namespace
{
// Attribute names used by the get and set helpers below. PropertyGridEx::IsReadOnlyRow reads the
// same "ReadOnly" name.
const wxChar kMP3Code[] = wxS("MP3Code");
const wxChar kReadOnly[] = wxS("ReadOnly");
const wxChar kIsUnicode[] = wxS("isUnicode");
// The toolkit ignores splitter positions below this.
constexpr int kMinSplitter = 30;
} // namespace

// Rows are appended in table order, so each field row falls under the last Marker category before
// it. clearValues and fitSplitter run once every row and label exists.
void PropertyGridMor::build(const FieldTable& table)
{
    for (int i = 0; i < table.count; ++i)
    {
        const FieldTableRow& row = table.rows[i];
        if (row.code == MP3FieldCode::Marker)
            Append(new wxPropertyCategory(row.caption, row.caption));
        else if (row.code == MP3FieldCode::Genre)
            addGenreProperty(row);
        else
            addFieldProperty(row);
    }
    clearValues();
    fitSplitter();
}

// With a fitted position of 90, the splitter goes to 120. A client width of 140 is below 90 + 60,
// so the fit is marked pending and redone on a later size event. m_fitPending is set after
// setSplitterAsUser because that call clears it.
void PropertyGridMor::fitSplitter()
{
    // The toolkit's fit of the first column to its labels.
    SetSplitterLeft(true);
    const int width = GetSplitterPosition();
    if (width > 0)
        setSplitterAsUser(width + kMinSplitter);
    m_fitPending = GetClientSize().x < width + 2 * kMinSplitter;
}

PropertyGridMor::PropertyGridMor(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                 long style, const wxString& name)
    : PropertyGridFix(parent, id, pos, size, style, name)
{
    Bind(wxEVT_SIZE, &PropertyGridMor::onSize, this);
    // A drag pins the splitter: the new position is kept and any pending fit is dropped. Skip lets
    // the toolkit's own handling go on.
    Bind(wxEVT_PG_COL_END_DRAG, [this](wxPropertyGridEvent& event) {
        m_splitter = GetSplitterPosition();
        m_fitPending = false;
        event.Skip();
    });
}

void PropertyGridMor::setSplitterAsUser(int pos)
{
    m_splitter = pos;
    m_fitPending = false;
    DoSetSplitterPosition(pos, 0, wxPG_SPLITTER_REFRESH | wxPG_SPLITTER_FROM_EVENT);
}

// CallAfter defers the check until the toolkit has handled the resize, so GetSplitterPosition
// reads where the toolkit left it. The stored position is put back only when the width exceeds it
// by more than 30 pixels.
void PropertyGridMor::onSize(wxSizeEvent& event)
{
    event.Skip();
    // The toolkit moves the splitter when the grid shrinks below it (a page laid out
    // before it has its size); it goes back where it was put once there is room.
    CallAfter([this] {
        if (m_fitPending)
            fitSplitter();
        else if (m_splitter > 0 && GetSplitterPosition() != m_splitter && GetClientSize().x > m_splitter + kMinSplitter)
            DoSetSplitterPosition(m_splitter, 0, wxPG_SPLITTER_REFRESH | wxPG_SPLITTER_FROM_EVENT);
    });
}

void PropertyGridMor::saveState(const wxString& key)
{
    ConfigEx::Get().writeString(key, SaveEditableState(AllStates));
}

// A splitter position read from the stored text is applied only at 30 or more; a smaller one
// leaves the toolkit's position.
void PropertyGridMor::restoreState(const wxString& key)
{
    wxString state;
    if (!ConfigEx::Get().readString(key, state))
        return;
    RestoreEditableState(state, AllStates);
    const int pos = ReadSplitterPos(state);
    if (pos >= kMinSplitter)
        setSplitterAsUser(pos);
}

void PropertyGridMor::disableAll(bool disable)
{
    for (wxPGProperty* row : propertyRows())
        EnableProperty(row, !disable);
}

// A null row, or one without the attribute, gives 0.
int PropertyGridMor::getMP3Code(const wxPGProperty* row)
{
    return row ? static_cast<int>(row->GetAttributeAsLong(kMP3Code, 0)) : 0;
}

void PropertyGridMor::setMP3Code(wxPGProperty* row, int code)
{
    row->SetAttribute(kMP3Code, wxVariant(static_cast<long>(code)));
}

void PropertyGridMor::setReadOnly(wxPGProperty* row, bool readOnly)
{
    row->SetAttribute(kReadOnly, wxVariant(readOnly));
}

bool PropertyGridMor::isUnicode(const wxPGProperty* row)
{
    const wxVariant value = row ? row->GetAttribute(kIsUnicode) : wxVariant();
    return !value.IsNull() && value.GetBool();
}

void PropertyGridMor::setUnicode(wxPGProperty* row, bool unicode)
{
    row->SetAttribute(kIsUnicode, wxVariant(unicode));
}

wxPGProperty* PropertyGridMor::rowOf(int code) const
{
    for (wxPGProperty* row : propertyRows())
        if (getMP3Code(row) == code)
            return row;
    return nullptr;
}

wxPGChoices PropertyGridMor::GenreChoices()
{
    wxPGChoices choices;
    for (unsigned i = 0; i < Id3Genres::Count; ++i)
        choices.Add(Id3Genres::SortedName(i), static_cast<int>(i));
    return choices;
}

wxPGProperty* PropertyGridMor::MakeGenreProperty(const FieldTableRow& row)
{
    wxPGChoices choices = GenreChoices();
    return new LongEditEnumProperty(row.caption, row.caption, choices, wxString());
}

// Sets both the "ReadOnly" attribute, which the keyboard code reads, and the toolkit's own
// read-only flag. The "ReadOnly" attribute is written even when false.
void PropertyGridMor::setRowAttributes(wxPGProperty* property, const FieldTableRow& row)
{
    setMP3Code(property, row.code);
    setReadOnly(property, row.readOnly);
    if (row.readOnly)
    {
        property->ChangeFlag(wxPG_PROP_READONLY, true);
        property->SetTextColour(wxColour(120, 120, 120));
    }
}

// Freeze and Thaw around the Show calls keep the panel from redrawing between hiding one grid and
// showing the other.
void ShowGridOfMode(wxWindow* panel, PropertyGridMor* v1, PropertyGridMor* v2, TagMode mode)
{
    wxASSERT_MSG(v1 && v2, wxS("v1 && v2"));
    panel->Freeze();
    v1->Show(mode == Id3v1Tag);
    v2->Show(mode != Id3v1Tag);
    panel->Layout();
    panel->Thaw();
}

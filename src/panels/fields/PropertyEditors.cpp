/*
 * Provides the in-place editors of the field grids, built on wxPropertyGrid's editor classes. The
 * text and combo editors set and read their box through EntryText, SetEntryText and TakeLongTexts.
 * Each time they write the box, they record its text with the grid through SetupTextCtrlValue,
 * which the grid compares against to notice typed changes. RatingEditor draws stars from a bitmap
 * and edits with a RatingCtrl. RowButton puts a tick/cross strip beside a base editor's controls
 * and, on a press, moves the row between EditRowState states using PressRowButton, the row's
 * modified flag and its hint. Each *ButtonEditor pairs one base editor with RowButton and supplies
 * currentText and clearControl.
 */
#include "panels/fields/PropertyEditors.h"

#include "core/DisplayText.h"
#include "panels/fields/PropertyGridMor.h"
#include "shell/LongTextEntry.h"
#include "shell/RatingCtrl.h"
#include "shell/Resources.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/combo.h>
#include <wx/dc.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>

wxString DontChangeHint()
{
    return wxS("<don't change>");
}

wxString EmptyHint()
{
    return wxS("<empty>");
}

// Any written state goes back to DontChange and reports a change. From DontChange, typed "abc"
// gives WriteValue (reported), and an empty box gives WriteEmpty (not reported, because the value
// stays empty).
RowButtonPress PressRowButton(EditRowState state, const wxString& currentText)
{
    if (state != EditRowState::DontChange)
        return {EditRowState::DontChange, true};
    if (!currentText.empty())
        return {EditRowState::WriteValue, true};
    return {EditRowState::WriteEmpty, false};
}

EditRowState RowStateOf(const wxPGProperty* row)
{
    // An unmodified row is DontChange whatever its value; a modified one is split by whether its
    // value string is empty.
    if (!row->HasFlag(wxPG_PROP_MODIFIED))
        return EditRowState::DontChange;
    return row->GetValueAsString().empty() ? EditRowState::WriteEmpty : EditRowState::WriteValue;
}

// ---- LongTextCtrlEditor

namespace
{
wxString EditableText(wxPGProperty* row)
{
    // Read-only rows use the display form (flags 0); the others use the editable form.
    return row->GetValueAsString(row->HasFlag(wxPG_PROP_READONLY) ? 0 : wxPG_EDITABLE_VALUE);
}

// Gives the box the row's editable value, held when long, where it holds another text.
void ShowValue(wxPGProperty* row, wxTextCtrl* box)
{
    const wxString value = EditableText(row);
    // An equal text leaves both the box and the grid's recorded text untouched.
    if (EntryText(box) == value)
        return;
    SetEntryText(box, value);
    // The grid tells a typed change by the box's text it last knew.
    if (wxPropertyGrid* grid = row->GetGrid())
        grid->SetupTextCtrlValue(box->GetValue());
}

// Sets the box's text, held when long, as the grid's record of it.
void SetBoxText(wxPGProperty* row, wxTextCtrl* box, const wxString& text)
{
    SetEntryText(box, text);
    // Unlike ShowValue, this writes and records even when the text is unchanged.
    if (wxPropertyGrid* grid = row->GetGrid())
        grid->SetupTextCtrlValue(box->GetValue());
}

// The cell's colours and font without its text.
wxPGCell WithoutText(const wxPGCell& cell)
{
    wxPGCell plain;
    // A cell with no ref data carries no settings, so an empty default cell is returned.
    if (!cell.GetRefData())
        return plain;
    plain.SetFgCol(cell.GetFgCol());
    plain.SetBgCol(cell.GetBgCol());
    plain.SetFont(cell.GetFont());
    return plain;
}

// Runs the toolkit's `apply` of the cells' colours, font and text; not of the text
// while the box holds a long one: the toolkit would set the row's whole value into the
// box, which keeps 65,534 characters and lays them out.
template <class Apply>
void ApplyAppearance(wxTextCtrl* box, const wxPGCell& cell, const wxPGCell& oldCell, Apply apply)
{
    // A null box, such as a combo with no text control, gets the full cells.
    if (box && EntryHoldsLongText(box))
        apply(WithoutText(cell), WithoutText(oldCell));
    else
        apply(cell, oldCell);
}

// The row's value as the control's text, whole.
bool ValueFromText(wxVariant& variant, wxPGProperty* row, const wxString& text, int flags)
{
    // On a row using auto-unspecified values, empty text becomes a null value and counts as a
    // change.
    if (row->UsesAutoUnspecified() && text.empty())
    {
        variant.MakeNull();
        return true;
    }
    const bool changed = row->StringToValue(variant, text, flags);
    // A value that was unspecified changes.
    return changed || variant.IsNull();
}
} // namespace

wxPGWindowList LongTextCtrlEditor::CreateControls(wxPropertyGrid* grid, wxPGProperty* row, const wxPoint& pos,
                                                  const wxSize& size) const
{
    // The box starts empty and gets the value afterwards through SetBoxText, so the whole value
    // never passes through the toolkit's creation path.
    wxWindow* ctrl = grid->GenerateEditorTextCtrl(pos, size, wxString(), nullptr, 0, row->GetMaxLength());
    if (auto* text = wxDynamicCast(ctrl, wxTextCtrl))
    {
        // A grid that is not a PropertyGridMor gets no paste check.
        auto* fields = dynamic_cast<PropertyGridMor*>(grid);
        TakeLongTexts(text, text, kEntryEditLimit, fields ? fields->editorPasteCheck(row) : nullptr);
        SetBoxText(row, text, EditableText(row));
    }
    return ctrl;
}

void LongTextCtrlEditor::UpdateControl(wxPGProperty* row, wxWindow* ctrl) const
{
    if (auto* text = wxDynamicCast(ctrl, wxTextCtrl))
        ShowValue(row, text);
}

bool LongTextCtrlEditor::GetValueFromControl(wxVariant& variant, wxPGProperty* row, wxWindow* ctrl) const
{
    // TextOf reads the whole held text, not just what the box shows.
    return ValueFromText(variant, row, TextOf(ctrl), wxPG_EDITABLE_VALUE);
}

void LongTextCtrlEditor::SetControlStringValue(wxPGProperty* row, wxWindow* ctrl, const wxString& text) const
{
    if (auto* box = wxDynamicCast(ctrl, wxTextCtrl))
        SetBoxText(row, box, text);
}

void LongTextCtrlEditor::SetControlAppearance(wxPropertyGrid* grid, wxPGProperty* row, wxWindow* ctrl,
                                              const wxPGCell& cell, const wxPGCell& oldCell, bool unspecified) const
{
    // The base appearance step runs with the cells ApplyAppearance picks, which carry no text
    // while a long text is held.
    ApplyAppearance(wxDynamicCast(ctrl, wxTextCtrl), cell, oldCell, [&](const wxPGCell& now, const wxPGCell& old) {
        wxPGTextCtrlEditor::SetControlAppearance(grid, row, ctrl, now, old, unspecified);
    });
}

void LongTextCtrlEditor::OnFocus(wxPGProperty* row, wxWindow* ctrl) const
{
    auto* text = wxDynamicCast(ctrl, wxTextCtrl);
    if (!text)
        return;
    ShowValue(row, text);
    // The value is refreshed before the text is selected, so the selection covers the row's
    // current value.
    text->SelectAll();
}

wxString LongTextCtrlEditor::TextOf(wxWindow* ctrl)
{
    auto* text = wxDynamicCast(ctrl, wxTextCtrl);
    return text ? EntryText(text) : wxString();
}

// ---- PGComboBoxEditorEx

wxString PGComboBoxEditorEx::GetName() const
{
    return wxS("PGComboBoxEditorEx");
}

wxTextCtrl* PGComboBoxEditorEx::TextOf(wxWindow* ctrl)
{
    // Returns null for any control that is not a wxComboCtrl; every caller checks for that.
    auto* combo = wxDynamicCast(ctrl, wxComboCtrl);
    return combo ? combo->GetTextCtrl() : nullptr;
}

wxPGWindowList PGComboBoxEditorEx::CreateControls(wxPropertyGrid* grid, wxPGProperty* row, const wxPoint& pos,
                                                  const wxSize& size) const
{
    // A value is "long" when its editable text exceeds kEntryEditLimit characters.
    const bool isLong = EditableText(row).length() > kEntryEditLimit;
    // The toolkit opens the box empty on a value unspecified for the while.
    const wxVariant value = row->GetValue();
    // The value is nulled only around the base creation and restored at once, because ShowValue
    // below must read the real value.
    if (isLong)
        row->SetValue(wxVariant(), nullptr, 0);
    const wxPGWindowList windows = wxPGComboBoxEditor::CreateControls(grid, row, pos, size);
    if (isLong)
        row->SetValue(value, nullptr, 0);
    if (wxTextCtrl* text = TextOf(windows.GetPrimary()))
    {
        // The defaults are used here: no explicit limit or paste check, unlike the text editor.
        TakeLongTexts(text, text);
        // A long value goes in only now, through the held-text path.
        if (isLong)
            ShowValue(row, text);
        // The combo box ignores the next text event after it set its text to the text
        // it had, and so the grid would miss a paste: one event of the text as it is
        // (no change to the grid) uses that up.
        grid->SetupTextCtrlValue(text->GetValue());
        // The event carries the box's current text, so the grid compares it with the recorded text
        // and sees no change.
        wxCommandEvent unchanged(wxEVT_TEXT, text->GetId());
        unchanged.SetEventObject(text);
        unchanged.SetString(text->GetValue());
        text->GetEventHandler()->ProcessEvent(unchanged);
    }
    return windows;
}

void PGComboBoxEditorEx::UpdateControl(wxPGProperty* row, wxWindow* ctrl) const
{
    wxTextCtrl* text = TextOf(ctrl);
    // The held-text path runs when the box already holds a long text or the new value is long. If
    // the box no longer holds a long text after ShowValue, the toolkit's update also runs.
    if (text && (EntryHoldsLongText(text) || EditableText(row).length() > kEntryEditLimit))
    {
        ShowValue(row, text);
        if (EntryHoldsLongText(text))
            return;
    }
    wxPGComboBoxEditor::UpdateControl(row, ctrl);
}

bool PGComboBoxEditorEx::GetValueFromControl(wxVariant& variant, wxPGProperty* row, wxWindow* ctrl) const
{
    wxTextCtrl* text = TextOf(ctrl);
    // Short texts take the toolkit's path; a held long text is read whole and also passes
    // wxPG_PROPERTY_SPECIFIC.
    if (!text || !EntryHoldsLongText(text))
        return wxPGComboBoxEditor::GetValueFromControl(variant, row, ctrl);
    return ValueFromText(variant, row, EntryText(text), wxPG_EDITABLE_VALUE | wxPG_PROPERTY_SPECIFIC);
}

void PGComboBoxEditorEx::SetControlStringValue(wxPGProperty* row, wxWindow* ctrl, const wxString& text) const
{
    wxTextCtrl* box = TextOf(ctrl);
    // Writes the text directly when a long text is held or the new text is long, so the long text
    // never reaches the toolkit's setter.
    if (box && (EntryHoldsLongText(box) || text.length() > kEntryEditLimit))
        SetBoxText(row, box, text);
    else
        wxPGComboBoxEditor::SetControlStringValue(row, ctrl, text);
}

void PGComboBoxEditorEx::SetControlAppearance(wxPropertyGrid* grid, wxPGProperty* row, wxWindow* ctrl,
                                              const wxPGCell& cell, const wxPGCell& oldCell, bool unspecified) const
{
    ApplyAppearance(TextOf(ctrl), cell, oldCell, [&](const wxPGCell& now, const wxPGCell& old) {
        wxPGComboBoxEditor::SetControlAppearance(grid, row, ctrl, now, old, unspecified);
    });
}

void PGComboBoxEditorEx::OnFocus(wxPGProperty* row, wxWindow* ctrl) const
{
    wxTextCtrl* text = TextOf(ctrl);
    if (!text)
        return;
    ShowValue(row, text);
    text->SelectAll();
}

bool PGComboBoxEditorEx::OnEvent(wxPropertyGrid* grid, wxPGProperty* row, wxWindow* ctrl, wxEvent& event) const
{
    // The text-control handling gets the first chance; if it consumes the event, the choice
    // handling is skipped.
    if (wxPGTextCtrlEditor::OnTextCtrlEvent(grid, row, ctrl, event))
        return true;
    // Typed text is an edit even before the toolkit sees a text event.
    if (event.GetEventType() == wxEVT_CHAR && ctrl)
        grid->EditorsValueWasModified();
    return wxPGChoiceEditor::OnEvent(grid, row, ctrl, event);
}

wxPGEditor* PGComboBoxEditorEx::Shared()
{
    // Registered on the first call only; later calls return the same pointer.
    static wxPGEditor* editor = wxPropertyGrid::RegisterEditorClass(new PGComboBoxEditorEx);
    return editor;
}

// ---- RatingEditor

namespace
{
// The toolkit's identifier of an editor's first control.
constexpr wxWindowID kFirstEditorId = 2;
} // namespace

RatingEditor::RatingEditor() : m_rating(LoadPngResource(wxS("rating_16.png")))
{
    // The check fires only in debug builds; DrawValue still guards against a bad bitmap.
    wxASSERT_MSG(m_rating.IsOk(), wxS("m_rating.IsOk()"));
}

wxString RatingEditor::GetName() const
{
    return wxS("RatingEditor");
}

wxPGEditor* RatingEditor::Shared()
{
    static wxPGEditor* editor = wxPropertyGrid::RegisterEditorClass(new RatingEditor);
    return editor;
}

int RatingEditor::StarsForText(const wxString& text)
{
    // The text is parsed first, and the star count comes from the parsed value.
    return RatingCtrl::StarsForValue(RatingCtrl::ParseValue(text));
}

wxPGWindowList RatingEditor::CreateControls(wxPropertyGrid* grid, wxPGProperty* row, const wxPoint& pos,
                                            const wxSize& size) const
{
    auto* ctrl = new RatingCtrl(grid->GetPanel(), kFirstEditorId, pos + wxPoint(-2, -1));
    // Centred in the row, which is taller on GTK than the control.
    const int dy = (size.y - ctrl->GetBestSize().y) / 2;
    if (dy > 0)
        ctrl->Move(ctrl->GetPosition() + wxPoint(0, dy));
    ctrl->setValue(row->GetValueAsString());
    return wxPGWindowList(ctrl);
}

void RatingEditor::UpdateControl(wxPGProperty* row, wxWindow* ctrl) const
{
    if (auto* rating = dynamic_cast<RatingCtrl*>(ctrl))
    {
        rating->setValue(row->GetValueAsString());
        rating->Refresh();
    }
}

void RatingEditor::DrawValue(wxDC& dc, const wxRect& rect, wxPGProperty*, const wxString& text) const
{
    if (!m_rating.IsOk())
        return;
    wxRect clip = rect;
    // The clip rectangle keeps its size but moves 2 pixels left and up.
    clip.Offset(-2, -2);
    wxDCClipper clipper(dc, clip);
    const int stars = StarsForText(text);
    const int y = rect.y + (rect.height - m_rating.GetHeight()) / 2;
    // Stars start 2 pixels in and sit one bitmap width apart: with 16-pixel stars, at x+2, x+18,
    // x+34.
    for (int i = 0; i < stars; ++i)
        dc.DrawBitmap(m_rating, rect.x + 2 + i * m_rating.GetWidth(), y, true);
}

bool RatingEditor::OnEvent(wxPropertyGrid* grid, wxPGProperty*, wxWindow* ctrl, wxEvent& event) const
{
    if (!ctrl)
        return false;
    // Enter is consumed only when the editor's value was modified, which lets the grid commit it.
    if (event.GetEventType() == wxEVT_TEXT_ENTER)
        return grid->IsEditorsValueModified();
    if (event.GetEventType() == EVT_UPDATED_RATING_CTRL)
    {
        // Every rating change marks the editor modified and is consumed.
        grid->EditorsValueWasModified();
        return true;
    }
    return false;
}

bool RatingEditor::GetValueFromControl(wxVariant& variant, wxPGProperty* row, wxWindow* ctrl) const
{
    auto* rating = dynamic_cast<RatingCtrl*>(ctrl);
    if (!rating)
        return false;
    const wxString text = rating->getValue();
    // This follows the same rules as ValueFromText: empty text on an auto-unspecified row is null,
    // and a null result counts as changed.
    if (row->UsesAutoUnspecified() && text.empty())
    {
        variant.MakeNull();
        return true;
    }
    bool changed = row->StringToValue(variant, text, wxPG_EDITABLE_VALUE);
    if (!changed && variant.IsNull())
        changed = true;
    return changed;
}

void RatingEditor::SetControlAppearance(wxPropertyGrid* grid, wxPGProperty* row, wxWindow* ctrl,
                                        const wxPGCell& cell, const wxPGCell& oldCell, bool unspecified) const
{
    // The base appearance is applied first; the value text is then set from the cells.
    wxPGEditor::SetControlAppearance(grid, row, ctrl, cell, oldCell, unspecified);
    auto* rating = dynamic_cast<RatingCtrl*>(ctrl);
    if (!rating)
        return;
    // New cell text shows only while the editor lacks the focus. If the old cell had text, the
    // row's own value is restored. With both empty, the control is left as it is.
    if (!cell.GetText().empty() && !grid->IsEditorFocused())
        rating->setValue(cell.GetText());
    else if (!oldCell.GetText().empty())
        rating->setValue(row->GetValueAsString());
}

void RatingEditor::SetControlStringValue(wxPGProperty*, wxWindow* ctrl, const wxString& text) const
{
    if (auto* rating = dynamic_cast<RatingCtrl*>(ctrl))
        rating->setValue(text);
}

void RatingEditor::OnFocus(wxPGProperty* row, wxWindow* ctrl) const
{
    auto* rating = dynamic_cast<RatingCtrl*>(ctrl);
    if (!rating)
        return;
    const wxString value = row->GetValueAsString(row->HasFlag(wxPG_PROP_READONLY) ? 0 : wxPG_EDITABLE_VALUE);
    // The control is rewritten only when its text differs from the value.
    if (rating->getValue() != value)
        rating->setValue(value);
}

// ---- RowButton

namespace
{
wxBitmap MarkBitmap(const wxArtID& art, const wxChar* own)
{
    // The theme's art wins; the bundled PNG is used only when the theme has none.
    const wxBitmap themed = wxArtProvider::GetBitmap(art, wxASCII_STR(wxART_OTHER));
    return themed.IsOk() ? themed : LoadPngResource(own);
}
} // namespace

wxBitmap RowButton::TickBitmap()
{
    return MarkBitmap(wxASCII_STR(wxART_TICK_MARK), wxS("tick_16.png"));
}

wxBitmap RowButton::CrossBitmap()
{
    return MarkBitmap(wxASCII_STR(wxART_CROSS_MARK), wxS("cross_16.png"));
}

bool RowButton::IsButtonEvent(const wxEvent& event)
{
    return event.GetEventType() == wxEVT_BUTTON;
}

template <class Create>
wxPGWindowList RowButton::withButton(wxPropertyGrid* grid, wxPGProperty* row, const wxPoint& pos,
                                     const wxSize& size, Create create) const
{
    // The mark follows the row's modified flag when its controls open: tick when unmodified.
    m_dontChange = !row->HasFlag(wxPG_PROP_MODIFIED);
    auto* strip = new wxPGMultiButton(grid, size);
    strip->Add(m_dontChange ? TickBitmap() : CrossBitmap());
    // The base controls get the primary size, which is the area left beside the strip. The strip
    // is finalized only after they exist.
    wxPGWindowList windows = create(strip->GetPrimarySize());
    strip->Finalize(grid, pos);
    windows.SetSecondary(strip);
    return windows;
}

void RowButton::showMark(wxPropertyGrid* grid) const
{
    // The strip cannot change its bitmap: its button can.
    auto* strip = dynamic_cast<wxPGMultiButton*>(grid->GetEditorControlSecondary());
    // Without a strip, or with an empty one, the mark is left as it is.
    if (!strip || strip->GetCount() == 0)
        return;
    if (auto* button = dynamic_cast<wxAnyButton*>(strip->GetButton(0)))
    {
        button->SetBitmap(m_dontChange ? TickBitmap() : CrossBitmap());
        button->Refresh();
    }
}

void RowButton::updateButton(wxPropertyGrid* grid, bool empty) const
{
    m_dontChange = empty;
    showMark(grid);
}

bool RowButton::onButton(wxPropertyGrid* grid, wxPGProperty* row) const
{
    // The button shows the row's state: a tick exactly while the row is left alone.
    m_dontChange = !row->HasFlag(wxPG_PROP_MODIFIED);
    // Trace: a modified row with an empty value is WriteEmpty. The press turns it into DontChange,
    // reported. The row becomes unmodified, gets the "<don't change>" hint, and its control is
    // cleared.
    const EditRowState before = m_dontChange ? EditRowState::DontChange : RowStateOf(row);
    const RowButtonPress press = PressRowButton(before, currentText(grid, row));
    m_dontChange = press.state == EditRowState::DontChange;
    showMark(grid);
    // A WriteEmpty row only becomes modified with the empty hint; its value is already empty.
    if (press.state == EditRowState::WriteEmpty)
    {
        row->SetModifiedStatus(true);
        row->SetAttribute(wxPG_ATTR_HINT, EmptyHint());
    }
    else if (press.state == EditRowState::DontChange)
    {
        row->SetModifiedStatus(false);
        row->SetAttribute(wxPG_ATTR_HINT, DontChangeHint());
        clearControl(grid, row);
        // The selected row's text was emptied by clearControl; any other row has its stored value
        // emptied instead.
        if (!row->GetValueAsString().empty() && grid->GetSelection() != row)
            row->SetValueFromString(wxString());
    }
    grid->RefreshProperty(row);
    // A WriteValue result needs no branch: the row keeps its text, and the return value reports
    // the change.
    return press.changeReported;
}

// ---- TextButtonEditor

wxString TextButtonEditor::GetName() const
{
    return wxS("TextButtonEditor");
}

wxPGWindowList TextButtonEditor::CreateControls(wxPropertyGrid* grid, wxPGProperty* row, const wxPoint& pos,
                                                const wxSize& size) const
{
    return withButton(grid, row, pos, size, [&](const wxSize& primary) {
        return LongTextCtrlEditor::CreateControls(grid, row, pos, primary);
    });
}

bool TextButtonEditor::OnEvent(wxPropertyGrid* grid, wxPGProperty* row, wxWindow* ctrl, wxEvent& event) const
{
    if (IsButtonEvent(event))
        return onButton(grid, row);
    return LongTextCtrlEditor::OnEvent(grid, row, ctrl, event);
}

wxString TextButtonEditor::currentText(wxPropertyGrid* grid, wxPGProperty* row) const
{
    // For the selected row, this returns the uncommitted typed text; otherwise, the row's full
    // value.
    if (wxTextCtrl* text = grid->GetEditorTextCtrl(); text && grid->GetSelection() == row)
        return EntryText(text);
    return row->GetValueAsString(wxPG_FULL_VALUE);
}

void TextButtonEditor::clearControl(wxPropertyGrid* grid, wxPGProperty* row) const
{
    if (wxTextCtrl* text = grid->GetEditorTextCtrl(); text && grid->GetSelection() == row)
        SetEntryText(text, wxString());
}

// ---- ComboBoxButtonEditor

wxString ComboBoxButtonEditor::GetName() const
{
    return wxS("ComboBoxButtonEditor");
}

wxPGWindowList ComboBoxButtonEditor::CreateControls(wxPropertyGrid* grid, wxPGProperty* row, const wxPoint& pos,
                                                    const wxSize& size) const
{
    return withButton(grid, row, pos, size, [&](const wxSize& primary) {
        return PGComboBoxEditorEx::CreateControls(grid, row, pos, primary);
    });
}

bool ComboBoxButtonEditor::OnEvent(wxPropertyGrid* grid, wxPGProperty* row, wxWindow* ctrl,
                                   wxEvent& event) const
{
    if (IsButtonEvent(event))
        return onButton(grid, row);
    return PGComboBoxEditorEx::OnEvent(grid, row, ctrl, event);
}

wxString ComboBoxButtonEditor::currentText(wxPropertyGrid*, wxPGProperty* row) const
{
    // The row's stored value is returned, not the combo's typed text.
    return row->GetValueAsString();
}

void ComboBoxButtonEditor::clearControl(wxPropertyGrid* grid, wxPGProperty* row) const
{
    if (wxTextCtrl* text = TextOf(grid->GetEditorControl()); text && grid->GetSelection() == row)
        SetEntryText(text, wxString());
}

// ---- RatingButtonEditor

wxString RatingButtonEditor::GetName() const
{
    return wxS("RatingButtonEditor");
}

wxPGWindowList RatingButtonEditor::CreateControls(wxPropertyGrid* grid, wxPGProperty* row, const wxPoint& pos,
                                                  const wxSize& size) const
{
    return withButton(grid, row, pos, size, [&](const wxSize& primary) {
        return RatingEditor::CreateControls(grid, row, pos, primary);
    });
}

bool RatingButtonEditor::OnEvent(wxPropertyGrid* grid, wxPGProperty* row, wxWindow* ctrl, wxEvent& event) const
{
    if (IsButtonEvent(event))
        return onButton(grid, row);
    return RatingEditor::OnEvent(grid, row, ctrl, event);
}

wxString RatingButtonEditor::currentText(wxPropertyGrid*, wxPGProperty* row) const
{
    return row->GetValueAsString();
}

void RatingButtonEditor::clearControl(wxPropertyGrid* grid, wxPGProperty* row) const
{
    // Only the selected row's rating control is emptied; other rows keep theirs.
    if (auto* rating = dynamic_cast<RatingCtrl*>(grid->GetEditorControl()); rating && grid->GetSelection() == row)
        rating->setValue(wxString());
}

#pragma once

#include <wx/bitmap.h>
#include <wx/propgrid/editors.h>
#include <wx/propgrid/props.h>

#include "core/DisplayText.h"

// The in-place editors of the field grids' rows.

// The batch editor's row states: left alone, written empty, written with the
// row's text. Kept in the row's modified mark, its value and its grey hint.
enum class EditRowState
{
    DontChange, // not modified, empty, hint "<don't change>", tick
    WriteEmpty, // modified, empty, hint "<empty>", cross
    WriteValue, // modified, the text, cross
};

// The hints of the two empty states.
wxString DontChangeHint();
wxString EmptyHint();

// What the tick/cross button does to a row in `state` whose editor holds
// `currentText` (typed text counts before it is committed): the new state, and
// whether a value change is reported (the text then commits as the value).
struct RowButtonPress
{
    EditRowState state;
    bool changeReported;
};
RowButtonPress PressRowButton(EditRowState state, const wxString& currentText);

// The state a row shows.
EditRowState RowStateOf(const wxPGProperty* row);

// The text editor of the field rows: its text box takes a text of any length the
// budget allows, holding a long one beside the box (LongTextEntry.h); the box is
// made empty and then given the row's editable value, so that it never lays out
// more than it shows.
class LongTextCtrlEditor : public wxPGTextCtrlEditor
{
public:
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* row, const wxPoint& pos,
                                  const wxSize& size) const override;
    void UpdateControl(wxPGProperty* row, wxWindow* ctrl) const override;
    bool GetValueFromControl(wxVariant& variant, wxPGProperty* row, wxWindow* ctrl) const override;
    void SetControlStringValue(wxPGProperty* row, wxWindow* ctrl, const wxString& text) const override;
    void SetControlAppearance(wxPropertyGrid* grid, wxPGProperty* row, wxWindow* ctrl, const wxPGCell& cell,
                              const wxPGCell& oldCell, bool unspecified) const override;
    // The toolkit's would set the whole value into the box, which keeps 65,534
    // characters of it.
    void OnFocus(wxPGProperty* row, wxWindow* ctrl) const override;

    // The text the row's editor holds, whole.
    static wxString TextOf(wxWindow* ctrl);
};

// Characters a row shows of a long value.
constexpr size_t kRowShownCharacters = 1000;

// A row (a text row, the genre list) that holds its whole value and shows its first
// line, cut (OneLineText), so that drawing never lays out a long value.
template <class Row>
class OneLineRow : public Row
{
public:
    using Row::Row;
    wxString ValueToString(wxVariant& value, int argFlags = 0) const override
    {
        const wxString text = Row::ValueToString(value, argFlags);
        if (argFlags & (wxPG_FULL_VALUE | wxPG_EDITABLE_VALUE))
            return text;
        return OneLineText(text, kRowShownCharacters);
    }
};
using LongStringProperty = OneLineRow<wxStringProperty>;
using LongEditEnumProperty = OneLineRow<wxEditEnumProperty>;

// The genre row's editor: a combo box whose typed text counts as an edit, so
// leaving it commits the text even when no list entry was chosen. Its text takes a
// text of any length the budget allows, as the text rows' box does; a long value
// never passes through the toolkit's box.
class PGComboBoxEditorEx : public wxPGComboBoxEditor
{
public:
    wxString GetName() const override;
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* row, const wxPoint& pos,
                                  const wxSize& size) const override;
    void UpdateControl(wxPGProperty* row, wxWindow* ctrl) const override;
    bool OnEvent(wxPropertyGrid* grid, wxPGProperty* row, wxWindow* ctrl, wxEvent& event) const override;
    bool GetValueFromControl(wxVariant& variant, wxPGProperty* row, wxWindow* ctrl) const override;
    void SetControlStringValue(wxPGProperty* row, wxWindow* ctrl, const wxString& text) const override;
    void SetControlAppearance(wxPropertyGrid* grid, wxPGProperty* row, wxWindow* ctrl, const wxPGCell& cell,
                              const wxPGCell& oldCell, bool unspecified) const override;
    void OnFocus(wxPGProperty* row, wxWindow* ctrl) const override;

    // The combo box's text box.
    static wxTextCtrl* TextOf(wxWindow* ctrl);

    // The program's one instance, registered with the toolkit on first use.
    static wxPGEditor* Shared();
};

// The rating row's editor: drawn stars in the cell, a RatingCtrl while editing.
// The value is decimal text 0-255 (empty for 0).
class RatingEditor : public wxPGEditor
{
public:
    RatingEditor();

    wxString GetName() const override;
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* row, const wxPoint& pos,
                                  const wxSize& size) const override;
    void UpdateControl(wxPGProperty* row, wxWindow* ctrl) const override;
    void DrawValue(wxDC& dc, const wxRect& rect, wxPGProperty* row, const wxString& text) const override;
    bool OnEvent(wxPropertyGrid* grid, wxPGProperty* row, wxWindow* ctrl, wxEvent& event) const override;
    bool GetValueFromControl(wxVariant& variant, wxPGProperty* row, wxWindow* ctrl) const override;
    void SetControlAppearance(wxPropertyGrid* grid, wxPGProperty* row, wxWindow* ctrl, const wxPGCell& cell,
                              const wxPGCell& oldCell, bool unspecified) const override;
    void SetControlStringValue(wxPGProperty* row, wxWindow* ctrl, const wxString& text) const override;
    void OnFocus(wxPGProperty* row, wxWindow* ctrl) const override;

    // Stars drawn for a value text: none for a text that is not a number.
    static int StarsForText(const wxString& text);

    static wxPGEditor* Shared();

private:
    wxBitmap m_rating;
};

// The tick/cross button beside a batch editor row's control. One instance serves
// every row of one grid; m_dontChange describes the row whose controls are open.
class RowButton
{
public:
    virtual ~RowButton() = default;
    // The button shows the tick for an empty value, the cross otherwise (after
    // every committed change of a row).
    void updateButton(wxPropertyGrid* grid, bool empty) const;
    // The button pressed on the row: true when its value changed.
    bool onButton(wxPropertyGrid* grid, wxPGProperty* row) const;
    bool showsTick() const { return m_dontChange; }

    // The tick and the cross: the theme's, else the program's own.
    static wxBitmap TickBitmap();
    static wxBitmap CrossBitmap();

protected:
    // The base editor's controls in the editor area less the button strip.
    template <class Create>
    wxPGWindowList withButton(wxPropertyGrid* grid, wxPGProperty* row, const wxPoint& pos, const wxSize& size,
                              Create create) const;
    // The text the row's editor holds now.
    virtual wxString currentText(wxPropertyGrid* grid, wxPGProperty* row) const = 0;
    // Empties the editor control of the row.
    virtual void clearControl(wxPropertyGrid* grid, wxPGProperty* row) const = 0;
    static bool IsButtonEvent(const wxEvent& event);

private:
    void showMark(wxPropertyGrid* grid) const;

    mutable bool m_dontChange = true;
};

// Text rows of the batch editor.
class TextButtonEditor : public LongTextCtrlEditor, public RowButton
{
public:
    wxString GetName() const override;
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* row, const wxPoint& pos,
                                  const wxSize& size) const override;
    bool OnEvent(wxPropertyGrid* grid, wxPGProperty* row, wxWindow* ctrl, wxEvent& event) const override;

protected:
    wxString currentText(wxPropertyGrid* grid, wxPGProperty* row) const override;
    void clearControl(wxPropertyGrid* grid, wxPGProperty* row) const override;
};

// The genre row of the batch editor.
class ComboBoxButtonEditor : public PGComboBoxEditorEx, public RowButton
{
public:
    wxString GetName() const override;
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* row, const wxPoint& pos,
                                  const wxSize& size) const override;
    bool OnEvent(wxPropertyGrid* grid, wxPGProperty* row, wxWindow* ctrl, wxEvent& event) const override;

protected:
    wxString currentText(wxPropertyGrid* grid, wxPGProperty* row) const override;
    void clearControl(wxPropertyGrid* grid, wxPGProperty* row) const override;
};

// The rating row of the batch editor.
class RatingButtonEditor : public RatingEditor, public RowButton
{
public:
    wxString GetName() const override;
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* row, const wxPoint& pos,
                                  const wxSize& size) const override;
    bool OnEvent(wxPropertyGrid* grid, wxPGProperty* row, wxWindow* ctrl, wxEvent& event) const override;

protected:
    wxString currentText(wxPropertyGrid* grid, wxPGProperty* row) const override;
    void clearControl(wxPropertyGrid* grid, wxPGProperty* row) const override;
};

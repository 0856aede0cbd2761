#pragma once

#include <vector>
#include <wx/propgrid/propgrid.h>

#include "panels/fields/GridKeys.h"

// A property grid that works as a one-column form from the keyboard: Tab and
// Enter start, commit and move editing, Home and End jump, and the clipboard
// keys act on the selected row without opening its editor. Every value change
// made by a key goes through ChangePropertyValue, so the grid's owner sees it as
// an ordinary edit. Drawing, mouse, editors and events are the toolkit's.
//
// The toolkit's key handler is not virtual: the grid takes the key-down events
// of itself and of every window inside it before the toolkit does (one event
// filter for all such grids), consumes the keys it handles and leaves the rest
// to the toolkit's own key-to-action table.
class PropertyGridEx : public wxPropertyGrid
{
public:
    PropertyGridEx(wxWindow* parent, wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = wxPG_DEFAULT_STYLE,
                   const wxString& name = wxASCII_STR(wxPropertyGridNameStr));
    ~PropertyGridEx() override;

    // Quietly (no selection event, editor not focused) the first or last property
    // row, category rows skipped; nothing without property rows.
    void selectFirst();
    void selectLast();
    // The next or previous property row, quietly; past the end the parent moves
    // the keyboard focus on to its next or previous control. False then.
    bool selectNext();
    bool selectPrev();

    // What to do with a key-down event of the grid (fromEditor false) or of a
    // window inside it; Toolkit and PassOn leave it to the handlers that follow.
    GridKeyAction handleKey(wxKeyEvent& event, bool fromEditor);
    // A click on the selected row's editor button, as the toolkit sends it.
    void pressButton();

    // Whether the keyboard focus is in the selected row's editor (its control,
    // its button strip or its text part).
    bool editorHasFocus() const;
    // Whether the keyboard focus is in a window inside the grid, not the grid itself
    // (on GTK a combo box's focused window is its text field, a grandchild).
    bool focusInside() const;
    // The row's "ReadOnly" attribute (false when it has none).
    static bool IsReadOnlyRow(const wxPGProperty* row);

    // The property rows in the toolkit's default order, category rows skipped.
    std::vector<wxPGProperty*> propertyRows() const;

    // A value change as the user makes it (changing and changed events sent).
    void changeValue(wxPGProperty* row, const wxString& text);
    // Whether the value change under way comes from changeValue (a key or menu
    // command such as paste), not from text typed into the row's editor.
    bool changingValue() const { return m_changingValue; }
    // The row's value text onto the clipboard; false when it could not be opened.
    static bool CopyRow(const wxPGProperty* row);
    // The clipboard's text, when it is not empty, as the value of a row that may
    // be edited.
    void pasteRow(wxPGProperty* row);
    // Whether a row may be changed by the clipboard and delete keys.
    static bool IsLockedRow(const wxPGProperty* row) { return row->IsCategory() || IsReadOnlyRow(row); }

protected:
    // Insert and keypad Insert press the row's editor button.
    void setInsertPressesButton(bool on) { m_insertPressesButton = on; }
    // Leaves the editor, committing its value.
    void commitEdit();
    // Focuses the selected row's editor and selects its text.
    void startEdit();

private:
    void tabSteps(bool forward);

    bool m_insertPressesButton = false;
    bool m_changingValue = false;
};

// The grid class the field grids derive from.
class PropertyGridFix : public PropertyGridEx
{
public:
    using PropertyGridEx::PropertyGridEx;
};

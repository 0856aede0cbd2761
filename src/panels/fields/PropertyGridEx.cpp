/*
 * Gives PropertyGridEx its keyboard behaviour by catching key-down events before the toolkit's
 * handlers run. One event filter serves every grid. A count of live grids decides when it is
 * installed and removed. The filter walks from the event's window up its parents to the nearest
 * PropertyGridEx and asks handleKey what to do. handleKey packs the key and the grid's selection
 * and focus state into a GridKeyInput, lets DecideGridKey choose an action and carries it out with
 * the row helpers: quiet selection moves, Tab stepping, starting and committing edits, clipboard
 * copy, cut and paste, and button presses. changeValue sets m_changingValue around
 * ChangePropertyValue, so handlers of the change events can tell a key or menu change from typing.
 */
#include "panels/fields/PropertyGridEx.h"

#include "core/TextBudget.h"
#include "core/TextClipboard.h"
#include "shell/Pane.h"

#include <algorithm>
#include <wx/eventfilter.h>
#include <wx/popupwin.h>
#include <wx/propgrid/editors.h>
#include <wx/textctrl.h>

namespace
{
// Hands the key-down events of every PropertyGridEx and of the windows inside it
// to the grid before any handler of the toolkit runs. Installed while a grid exists.
class GridKeyFilter final : public wxEventFilter
{
public:
    // Event_Processed stops the event and Event_Skip lets normal dispatch go on. Only the first
    // PropertyGridEx met on the way up decides, because the loop returns as soon as it finds one.
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_KEY_DOWN)
            return Event_Skip;
        // Set while this filter dispatches a StayInEditor key itself. Without it, that
        // ProcessEvent call would come back through this filter and recurse.
        if (s_passing)
            return Event_Skip;
        // When the event object is not a window, the cast gives null, the loop never runs and the
        // key is skipped.
        auto* origin = dynamic_cast<wxWindow*>(event.GetEventObject());
        for (wxWindow* w = origin; w; w = w->GetParent())
        {
            if (auto* grid = dynamic_cast<PropertyGridEx*>(w))
            {
                auto& key = static_cast<wxKeyEvent&>(event);
                // w != origin tells handleKey that the key came from a window inside the grid
                // rather than from the grid itself.
                switch (grid->handleKey(key, w != origin))
                {
                case GridKeyAction::Toolkit:
                case GridKeyAction::PassOn:
                    return Event_Skip;
                case GridKeyAction::StayInEditor:
                    // The editor's handlers run; the toolkit's native handling, which
                    // would move the focus, does not.
                    s_passing = true;
                    // Dispatching straight to the origin's handler runs its bound handlers.
                    // Returning Event_Processed then keeps the default handling from running after
                    // them.
                    origin->GetEventHandler()->ProcessEvent(key);
                    s_passing = false;
                    return Event_Processed;
                // Every other action was already carried out inside handleKey, so the key is
                // consumed.
                default:
                    return Event_Processed;
                }
            }
            // A combo box's list and other pop-ups are windows of their own.
            if (w->IsTopLevel() || dynamic_cast<wxPopupWindow*>(w))
                break;
        }
        // No grid was found up to the first top-level or pop-up window, so the key gets normal
        // handling.
        return Event_Skip;
    }

    // Only the first user adds the single static filter, so it is never registered twice however
    // many grids exist.
    static void Use()
    {
        if (s_users++ == 0)
            wxEvtHandler::AddFilter(&s_filter);
    }
    // The filter is removed only when the count returns to zero, so each Use must be matched by
    // exactly one Release, as the constructor and destructor pair them.
    static void Release()
    {
        if (--s_users == 0)
            wxEvtHandler::RemoveFilter(&s_filter);
    }

private:
    // Number of grids constructed and not yet destroyed.
    static inline int s_users = 0;
    static inline bool s_passing = false;
    // The one filter instance registered with the toolkit, defined below at namespace scope.
    static GridKeyFilter s_filter;
};

GridKeyFilter GridKeyFilter::s_filter;

} // namespace

// From here on, the key-downs of this grid and of its editors reach handleKey first.
PropertyGridEx::PropertyGridEx(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                               const wxString& name)
    : wxPropertyGrid(parent, id, pos, size, style, name)
{
    GridKeyFilter::Use();
}

PropertyGridEx::~PropertyGridEx()
{
    GridKeyFilter::Release();
}

// Reads the attribute that PropertyGridMor::setReadOnly writes. A null row, a row without the
// attribute, or an attribute holding false all count as editable. The toolkit's own read-only flag
// is not consulted.
bool PropertyGridEx::IsReadOnlyRow(const wxPGProperty* row)
{
    if (!row)
        return false;
    const wxVariant value = row->GetAttribute(wxS("ReadOnly"));
    return !value.IsNull() && value.GetBool();
}

// True only when a row is selected and the focused window is one of the three editor windows. A
// window nested deeper inside an editor gives false, which focusInside reports as true.
bool PropertyGridEx::editorHasFocus() const
{
    const wxWindow* focus = wxWindow::FindFocus();
    if (!focus || !GetSelection())
        return false;
    return focus == GetEditorControl() || focus == GetEditorControlSecondary() ||
           focus == static_cast<const wxWindow*>(GetEditorTextCtrl());
}

// The grid itself having the focus gives false, so a focused grid with no editor open is not
// "inside".
bool PropertyGridEx::focusInside() const
{
    const wxWindow* focus = wxWindow::FindFocus();
    return focus != this && IsWithin(focus, this);
}

// Built afresh on each call. wxPG_ITERATE_ALL also walks rows under collapsed categories. The
// const_cast selects the non-const iterator, so the walk yields non-const rows.
std::vector<wxPGProperty*> PropertyGridEx::propertyRows() const
{
    std::vector<wxPGProperty*> rows;
    for (auto it = const_cast<PropertyGridEx*>(this)->GetIterator(wxPG_ITERATE_ALL); !it.AtEnd(); ++it)
        if (!(*it)->IsCategory())
            rows.push_back(*it);
    return rows;
}

void PropertyGridEx::selectFirst()
{
    const std::vector<wxPGProperty*> rows = propertyRows();
    if (!rows.empty())
        SelectProperty(rows.front(), false);
}

void PropertyGridEx::selectLast()
{
    const std::vector<wxPGProperty*> rows = propertyRows();
    if (!rows.empty())
        SelectProperty(rows.back(), false);
}

// Rows a, b, c: with b selected, c is selected and true returned. With c selected, the parent
// moves the focus forward and false is returned. A selected category or no selection is also
// treated as being past the end.
bool PropertyGridEx::selectNext()
{
    const std::vector<wxPGProperty*> rows = propertyRows();
    auto it = std::find(rows.begin(), rows.end(), GetSelection());
    if (it != rows.end() && std::next(it) != rows.end())
    {
        SelectProperty(*std::next(it), false);
        return true;
    }
    if (GetParent())
        GetParent()->NavigateIn(wxNavigationKeyEvent::IsForward);
    return false;
}

bool PropertyGridEx::selectPrev()
{
    const std::vector<wxPGProperty*> rows = propertyRows();
    auto it = std::find(rows.begin(), rows.end(), GetSelection());
    // This also holds when rows is empty, since begin then equals end, so a grid without property
    // rows hands the focus backward.
    if (it == rows.begin())
    {
        if (GetParent())
            GetParent()->NavigateIn(wxNavigationKeyEvent::IsBackward);
        return false;
    }
    // A category row selected by the arrows: the last property row before it.
    if (it == rows.end())
    {
        wxPGProperty* selected = GetSelection();
        wxPGProperty* before = nullptr;
        // Walks the whole tree in display order up to the selected category, remembering the last
        // property row seen before it.
        for (auto walk = GetIterator(wxPG_ITERATE_ALL); !walk.AtEnd() && *walk != selected; ++walk)
            if (!(*walk)->IsCategory())
                before = *walk;
        if (!before)
        {
            if (GetParent())
                GetParent()->NavigateIn(wxNavigationKeyEvent::IsBackward);
            return false;
        }
        SelectProperty(before, false);
        return true;
    }
    SelectProperty(*std::prev(it), false);
    return true;
}

void PropertyGridEx::commitEdit()
{
    UnfocusEditor();
}

// Does nothing without a selected row or an open editor control. Selecting the same row again with
// wxPG_SEL_FOCUS makes the toolkit move the focus into its editor.
void PropertyGridEx::startEdit()
{
    wxPGProperty* row = GetSelection();
    if (!row || !GetEditorControl())
        return;
    DoSelectProperty(row, wxPG_SEL_FOCUS);
    if (wxTextCtrl* text = GetEditorTextCtrl())
        text->SelectAll();
}

// On a read-only row the selection moves on at once. In a focused editor the value is committed
// first and then the selection moves. On an editable row whose editor is not focused, Tab only
// focuses that editor in place. After a move that stayed in the grid, the new row's editor is
// focused unless the row is read-only.
void PropertyGridEx::tabSteps(bool forward)
{
    wxPGProperty* row = GetSelection();
    // Starts true so that the no-move case still reaches startEdit below.
    bool stayed = true;
    if (IsReadOnlyRow(row))
        stayed = forward ? selectNext() : selectPrev();
    else if (editorHasFocus())
    {
        // Committed while its own row is still the selection.
        commitEdit();
        stayed = forward ? selectNext() : selectPrev();
    }
    // The focus went on to the next control: it stays there.
    if (!stayed)
        return;
    row = GetSelection();
    if (!editorHasFocus() && GetEditorControl() && row && !IsReadOnlyRow(row))
        startEdit();
}

// m_changingValue is true only while ChangePropertyValue runs, which is when the toolkit sends the
// changing and changed events, so their handlers see changingValue() as true. RefreshEditor then
// makes an open editor show the new value.
void PropertyGridEx::changeValue(wxPGProperty* row, const wxString& text)
{
    m_changingValue = true;
    ChangePropertyValue(row, wxVariant(text));
    m_changingValue = false;
    if (row == GetSelection())
        RefreshEditor();
}

// wxPG_FULL_VALUE asks for the complete value text. Expects a non-null row.
bool PropertyGridEx::CopyRow(const wxPGProperty* row)
{
    return TextClipboard::Put(row->GetValueAsString(wxPG_FULL_VALUE));
}

// A null, category or read-only row, or an empty clipboard text, leaves the value as it is.
void PropertyGridEx::pasteRow(wxPGProperty* row)
{
    if (!row || IsLockedRow(row))
        return;
    const wxString text = PasteText();
    if (!text.empty())
        changeValue(row, text);
}

// Does nothing without a selected row or a secondary editor window. With a wxPGMultiButton strip
// its first button is used; otherwise the secondary window itself is taken as the button. The
// event carries that window's id and object, so the editor can tell which button was pressed.
void PropertyGridEx::pressButton()
{
    wxWindow* strip = GetEditorControlSecondary();
    if (!GetSelection() || !strip)
        return;
    wxWindow* button = strip;
    if (auto* buttons = dynamic_cast<wxPGMultiButton*>(strip); buttons && buttons->GetCount() > 0)
        button = buttons->GetButton(0);
    wxCommandEvent press(wxEVT_BUTTON, button->GetId());
    press.SetEventObject(button);
    HandleCustomEditorEvent(press);
}

// All the state DecideGridKey needs is read before any action changes it. The action returned goes
// back to the filter, which skips Toolkit and PassOn, dispatches StayInEditor itself and consumes
// the rest.
GridKeyAction PropertyGridEx::handleKey(wxKeyEvent& event, bool fromEditor)
{
    wxPGProperty* row = GetSelection();
    GridKeyInput key;
    key.code = event.GetKeyCode();
    key.ctrl = event.ControlDown();
    key.shift = event.ShiftDown();
    key.alt = event.AltDown();
    key.meta = event.MetaDown();
    key.fromEditor = fromEditor;
    key.editorFocused = editorHasFocus();
    key.hasSelection = row != nullptr;
    key.rowReadOnly = IsReadOnlyRow(row);
    key.rowCategory = row && row->IsCategory();
    key.frozen = IsFrozen();
    // True only when the selected row's editor has a secondary window, the strip that pressButton
    // uses.
    key.rowHasButton = row && GetEditorControlSecondary();
    key.insertPressesButton = m_insertPressesButton;

    const GridKeyAction action = DecideGridKey(key);
    switch (action)
    {
    case GridKeyAction::Toolkit:
    case GridKeyAction::PassOn:
    // These three are carried out by the filter from the returned value.
    case GridKeyAction::StayInEditor:
        break;
    case GridKeyAction::PressButton:
        pressButton();
        break;
    case GridKeyAction::Ignore:
    case GridKeyAction::Nothing:
        break;
    case GridKeyAction::TabNext:
        tabSteps(true);
        break;
    case GridKeyAction::TabPrev:
        tabSteps(false);
        break;
    case GridKeyAction::CommitEdit:
        commitEdit();
        break;
    case GridKeyAction::StartEdit:
        startEdit();
        break;
    case GridKeyAction::SelectAllText:
        if (wxTextCtrl* text = GetEditorTextCtrl())
            text->SelectAll();
        break;
    case GridKeyAction::CopyRow:
        CopyRow(row);
        break;
    // Cut copies even a locked row but empties only a row that may be changed.
    case GridKeyAction::CutRow:
        CopyRow(row);
        if (!IsLockedRow(row))
            changeValue(row, wxString());
        break;
    case GridKeyAction::PasteRow:
        pasteRow(row);
        break;
    case GridKeyAction::EmptyRow:
        changeValue(row, wxString());
        break;
    case GridKeyAction::SelectFirst:
        selectFirst();
        break;
    case GridKeyAction::SelectLast:
        selectLast();
        break;
    }
    return action;
}

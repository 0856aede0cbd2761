/*
 * Connects the toolkit's find and replace dialogs to the files grid. showFindDialog or
 * showReplaceDialog calls open, which builds a LongTextFindDialog over the shared m_data and binds
 * this object's handlers to it. Its buttons send find events carrying the boxes' whole texts and
 * the flags. Each handler asks gridFor for the grid: find runs CommandFind directly, while replace
 * and replace all run through UndoHistory so they can be undone. Closing a dialog unbinds it and
 * destroys it later; the destructor unbinds first and then deletes, so no handler reaches a
 * half-gone object.
 */
#include "app/FindReplaceDialog.h"

#include "core/CommandReplace.h"
#include "core/CommandRows.h"
#include "core/FilesChanger.h"
#include "core/UndoHistory.h"
#include "grid/FTGrid.h"
#include "grid/FilesTableCtrl.h"
#include "shell/CommandGuard.h"
#include "shell/LongTextEntry.h"

#include <memory>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/textctrl.h>

namespace
{
// The toolkit's dialog whose two boxes take texts of any length the budget allows
// (LongTextEntry.h): its buttons send the boxes' whole texts.
class LongTextFindDialog final : public wxFindReplaceDialog
{
public:
    LongTextFindDialog(wxWindow* parent, wxFindReplaceData* data, const wxString& title, int style)
    {
        // The boxes get the kept texts once they take long ones.
        const wxString find = data->GetFindString();
        const wxString replace = data->GetReplaceString();
        // Create fills the boxes from data, so data is emptied for that call and restored straight
        // after; m_data keeps the texts for the next dialog.
        data->SetFindString(wxString());
        data->SetReplaceString(wxString());
        Create(parent, data, title, style);
        data->SetFindString(find);
        data->SetReplaceString(replace);
        // Each box is checked for null; the replace box is only used with the replace style.
        for (wxTextCtrl* box : {m_textFind, m_textRepl})
            if (box)
                TakeLongTexts(box, box);
        SetEntryText(m_textFind, find);
        if (m_textRepl)
            SetEntryText(m_textRepl, replace);
        // Handlers bound here run before the toolkit's event-table ones and do not skip, so the
        // events this dialog sends carry EntryText's full text.
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { send(wxEVT_FIND_NEXT); }, wxID_FIND);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { send(wxEVT_FIND_REPLACE); }, wxID_REPLACE);
        Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { send(wxEVT_FIND_REPLACE_ALL); }, wxID_REPLACE_ALL);
    }

private:
    void send(wxEventType type)
    {
        wxFindDialogEvent event(type, GetId());
        event.SetEventObject(this);
        event.SetFindString(EntryText(m_textFind));
        if (m_textRepl)
            event.SetReplaceString(EntryText(m_textRepl));
        int flags = 0;
        // Example: case checked, word unchecked and direction selection 0 give flags ==
        // wxFR_MATCHCASE, so the search runs upward.
        if (m_chkCase && m_chkCase->GetValue())
            flags |= wxFR_MATCHCASE;
        if (m_chkWord && m_chkWord->GetValue())
            flags |= wxFR_WHOLEWORD;
        // A dialog without the direction box searches down.
        if (!m_radioDir || m_radioDir->GetSelection() == 1)
            flags |= wxFR_DOWN;
        event.SetFlags(flags);
        Send(event);
    }
};
} // namespace

// The kept flags start as wxFR_DOWN, so the first dialog searches down.
FindReplaceDialog::FindReplaceDialog(wxWindow* parent) : m_parent(parent), m_data(wxFR_DOWN) {}

FindReplaceDialog::~FindReplaceDialog()
{
    // The dialogs hold a pointer to m_data and call back into this object.
    for (wxFindReplaceDialog** dialog : {&m_findDialog, &m_replaceDialog})
    {
        // The pointer is cleared before the dialog goes, so no path through this object reaches a
        // dialog being deleted.
        if (wxFindReplaceDialog* d = *dialog)
        {
            *dialog = nullptr;
            // With on false, every handler is removed, whichever kind of dialog this is.
            connect(d, true, false);
            delete d;
        }
    }
}

void FindReplaceDialog::showFindDialog()
{
    // Only one dialog at a time: a second request is ignored, even for the other kind.
    if (m_findDialog || m_replaceDialog)
        return;
    m_findDialog = open(wxS("Find"), false);
}

void FindReplaceDialog::showReplaceDialog()
{
    if (m_findDialog || m_replaceDialog)
        return;
    m_replaceDialog = open(wxS("Find and replace"), true);
}

wxFindReplaceDialog* FindReplaceDialog::open(const wxString& title, bool replace)
{
    // The dialog reads and writes m_data through this pointer, so it must not outlive this object;
    // the destructor ensures that.
    auto* dialog = new LongTextFindDialog(m_parent, &m_data, title, replace ? wxFR_REPLACEDIALOG : 0);
    connect(dialog, replace, true);
    dialog->Show();
    return dialog;
}

void FindReplaceDialog::connect(wxFindReplaceDialog* dialog, bool replace, bool on)
{
    if (on)
    {
        dialog->Bind(wxEVT_FIND, &FindReplaceDialog::onFind, this);
        dialog->Bind(wxEVT_FIND_NEXT, &FindReplaceDialog::onFind, this);
        dialog->Bind(wxEVT_DESTROY, &FindReplaceDialog::onDialogDestroyed, this);
        if (replace)
        {
            dialog->Bind(wxEVT_FIND_REPLACE, &FindReplaceDialog::onReplace, this);
            dialog->Bind(wxEVT_FIND_REPLACE_ALL, &FindReplaceDialog::onReplaceAll, this);
            dialog->Bind(wxEVT_FIND_CLOSE, &FindReplaceDialog::onReplaceClose, this);
        }
        else
            dialog->Bind(wxEVT_FIND_CLOSE, &FindReplaceDialog::onFindClose, this);
        return;
    }
    // Unbinding what was not bound does nothing.
    dialog->Unbind(wxEVT_FIND, &FindReplaceDialog::onFind, this);
    dialog->Unbind(wxEVT_FIND_NEXT, &FindReplaceDialog::onFind, this);
    dialog->Unbind(wxEVT_DESTROY, &FindReplaceDialog::onDialogDestroyed, this);
    dialog->Unbind(wxEVT_FIND_REPLACE, &FindReplaceDialog::onReplace, this);
    dialog->Unbind(wxEVT_FIND_REPLACE_ALL, &FindReplaceDialog::onReplaceAll, this);
    dialog->Unbind(wxEVT_FIND_CLOSE, &FindReplaceDialog::onReplaceClose, this);
    dialog->Unbind(wxEVT_FIND_CLOSE, &FindReplaceDialog::onFindClose, this);
}

void FindReplaceDialog::close(wxFindReplaceDialog*& dialog)
{
    if (!dialog)
        return;
    wxFindReplaceDialog* d = dialog;
    dialog = nullptr;
    // Once unbound, onDialogDestroyed no longer fires for it; the pointer is already cleared, so a
    // new dialog can open at once.
    connect(d, true, false);
    // Inside one of its own handlers: deleted once the event is done.
    d->Destroy();
}

FilesTableCtrl* FindReplaceDialog::gridFor(const wxString& findText) const
{
    // Null for an empty search text, for a grid that does not exist yet and for a grid with no
    // rows.
    if (findText.empty() || !FilesTableCtrl::Exists() || FilesTableCtrl::Instance().rowCount() == 0)
        return nullptr;
    // The buttons' one way to the grid: it refuses while a long operation runs.
    FilesTableCtrl* grid = nullptr;
    // While a long operation runs, Run skips the lambda, grid stays null and the button does
    // nothing.
    CommandGuard::Run([&grid] {
        grid = &FilesTableCtrl::Instance();
        grid->stopEditing();
    });
    return grid;
}

void FindReplaceDialog::onFind(wxFindDialogEvent& event)
{
    FilesTableCtrl* grid = gridFor(event.GetFindString());
    if (!grid)
        return;
    const int flags = event.GetFlags();
    CommandFind(event.GetFindString(), *grid, (flags & wxFR_WHOLEWORD) != 0, (flags & wxFR_MATCHCASE) != 0,
                (flags & wxFR_DOWN) != 0)
        .execute();
}

void FindReplaceDialog::onReplace(wxFindDialogEvent& event)
{
    FilesTableCtrl* grid = gridFor(event.GetFindString());
    if (!grid)
        return;
    const int flags = event.GetFlags();
    auto command = std::make_unique<CommandReplace>(FilesChanger::Instance(), *grid, event.GetFindString(),
                                                    event.GetReplaceString(), (flags & wxFR_WHOLEWORD) != 0,
                                                    (flags & wxFR_MATCHCASE) != 0);
    // Run executes the command and keeps it for undo.
    UndoHistory::Instance().run(std::move(command));
}

void FindReplaceDialog::onReplaceAll(wxFindDialogEvent& event)
{
    FilesTableCtrl* grid = gridFor(event.GetFindString());
    if (!grid)
        return;
    const int flags = event.GetFlags();
    auto command = std::make_unique<CommandReplaceAll>(FilesChanger::Instance(), *grid, event.GetFindString(),
                                                       event.GetReplaceString(), (flags & wxFR_WHOLEWORD) != 0,
                                                       (flags & wxFR_MATCHCASE) != 0);
    // One repaint at the end.
    wxGridUpdateLocker batch(grid->grid());
    UndoHistory::Instance().run(std::move(command));
}

void FindReplaceDialog::onFindClose(wxFindDialogEvent&)
{
    close(m_findDialog);
}

void FindReplaceDialog::onReplaceClose(wxFindDialogEvent&)
{
    close(m_replaceDialog);
}

void FindReplaceDialog::onDialogDestroyed(wxWindowDestroyEvent& event)
{
    // Skip lets the toolkit go on with its own destroy handling; the object is compared by address
    // only.
    event.Skip();
    // Destroyed with its parent: forget it.
    if (event.GetEventObject() == m_findDialog)
        m_findDialog = nullptr;
    else if (event.GetEventObject() == m_replaceDialog)
        m_replaceDialog = nullptr;
}

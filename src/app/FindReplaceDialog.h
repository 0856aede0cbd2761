#pragma once

#include <wx/fdrepdlg.h>

#include "shell/CtrlSingleton.h"

class FilesTableCtrl;
class wxWindowDestroyEvent;

// Connects the toolkit's modeless find and find-and-replace dialogs to the files
// grid: find moves the grid cursor to the next matching cell, replace changes the
// cursor cell, replace all every matching cell; replacements are undoable. At most
// one of the two dialogs is open; the search texts and flags are kept for the whole
// run. Nothing is done while a long operation runs, for an empty search text or
// for a grid without rows.
//
// One instance lives as long as the main frame (CtrlSingleton). Deleting it
// destroys an open dialog first, without running any of its handlers.
class FindReplaceDialog : public CtrlSingleton<FindReplaceDialog>
{
public:
    ~FindReplaceDialog();
    FindReplaceDialog(const FindReplaceDialog&) = delete;
    FindReplaceDialog& operator=(const FindReplaceDialog&) = delete;

    // "Find"; nothing while a dialog is open.
    void showFindDialog();
    // "Find and replace"; nothing while a dialog is open.
    void showReplaceDialog();

    wxFindReplaceDialog* findDialog() const { return m_findDialog; }
    wxFindReplaceDialog* replaceDialog() const { return m_replaceDialog; }
    const wxFindReplaceData& data() const { return m_data; }

private:
    friend class CtrlSingleton<FindReplaceDialog>;
    explicit FindReplaceDialog(wxWindow* parent);

    wxFindReplaceDialog* open(const wxString& title, bool replace);
    void connect(wxFindReplaceDialog* dialog, bool replace, bool on);
    void close(wxFindReplaceDialog*& dialog);
    // The grid when a button may act on it (stops an active cell edit), else null:
    // none while a long operation runs (CommandGuard).
    FilesTableCtrl* gridFor(const wxString& findText) const;

    void onFind(wxFindDialogEvent& event);
    void onReplace(wxFindDialogEvent& event);
    void onReplaceAll(wxFindDialogEvent& event);
    void onFindClose(wxFindDialogEvent& event);
    void onReplaceClose(wxFindDialogEvent& event);
    void onDialogDestroyed(wxWindowDestroyEvent& event);

    wxWindow* m_parent;
    wxFindReplaceDialog* m_findDialog = nullptr;
    wxFindReplaceDialog* m_replaceDialog = nullptr;
    wxFindReplaceData m_data;
};

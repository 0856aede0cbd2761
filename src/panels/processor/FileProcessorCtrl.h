#pragma once

#include <map>
#include <memory>

#include "core/ToolNotebook.h"
#include "shell/Pane.h"

class FillTagCtrl;
class FirstShown;
class RenameCtrl;
class TagCtrl;
class SelFnumsFactory;
class TagEditorCtrl;
class wxAuiNotebook;
class wxCommandEvent;
class wxWindow;

// The tool notebook of the main window's "Processor" pane: the pages "Tag", "Editor",
// "Rename files" and "Tags by filenames" (ToolNotebook's page numbers 0 to 3, whatever
// order the user drags the tabs into). Each page comes from its own factory below. The
// "Tag" page builds its views when first shown; the other pages are empty holders
// until they are first shown or asked for (their accessors, their apply), so a start
// builds only the page in front. At the first start (no page stored yet) the rename
// and fill pages are built at once: the pane's width is made for them.
// The selected page is kept in "/Main/fp/active".
//
// The "Processor" pane's object, reachable through CtrlSingleton<FileProcessorCtrl>
// while it lives; the frame hands in the files grid as the apply commands' file
// source. The notebook window (named "Processor") belongs to the frame; the page
// objects belong to this object and are deleted, each saving its settings, while their
// windows still exist. The Edit commands go to its "Tag" page and its batch editor.
class FileProcessorCtrl final : public ToolNotebook, public Pane
{
public:
    FileProcessorCtrl(wxWindow* parent, SelFnumsFactory& files);
    ~FileProcessorCtrl() override;
    FileProcessorCtrl(const FileProcessorCtrl&) = delete;
    FileProcessorCtrl& operator=(const FileProcessorCtrl&) = delete;

    int selectedPage() const override;
    // 6015 to 6018: the page of the command.
    void showPage(int commandId) override;
    bool applyEditor() override;
    bool applyRename() override;
    bool applyFillTag() override;

    // Whether the "Tag" page's pane has an in-place editor with the focus.
    bool tagPaneHasFocus() const;
    // Pane: the focus in an in-place editor of the batch editor or in the "Tag" page's
    // pane; the Edit command goes to the one that has it.
    wxWindow* window() const override;
    bool hasEditFocus() const override;
    bool processEditEvent(wxCommandEvent& event) override;

    wxAuiNotebook* notebook() const { return m_notebook; }
    // The window of a page (ToolNotebook::Page): the notebook's page.
    wxWindow* page(int number) const;
    // The pages' objects, built on first use.
    RenameCtrl* renameCtrl();
    TagCtrl* tagCtrl() const { return m_tagCtrl.get(); }
    TagEditorCtrl* editorCtrl();
    // Whether an in-place editor of the batch editor's grid in use has the focus.
    bool editorHasFocus() const;
    FillTagCtrl* fillTagCtrl();

    wxAuiNotebook* m_notebook;

private:
    static constexpr int kPages = 4;

    // The page factories: each makes its page object into `parent` and returns the
    // page's window.
    wxWindow* makeTagPage(wxWindow* parent);
    wxWindow* makeEditorPage(wxWindow* parent);
    wxWindow* makeRenamePage(wxWindow* parent);
    wxWindow* makeFillTagPage(wxWindow* parent);
    // A holder for page `number`, which builds the page into it when first shown.
    wxWindow* holdPage(int number);
    // Builds held page `number` unless it has been built.
    void buildPage(int number);

    SelFnumsFactory& m_files;
    // The page objects, deleted in this order.
    std::unique_ptr<TagCtrl> m_tagCtrl;
    std::unique_ptr<TagEditorCtrl> m_editorCtrl;
    std::unique_ptr<RenameCtrl> m_renameCtrl;
    std::unique_ptr<FillTagCtrl> m_fillTagCtrl;
    wxWindow* m_pages[kPages] = {};
    // Build the held pages when they are first shown.
    std::unique_ptr<FirstShown> m_firstShown[kPages];
    // Command id to page number: 6015 + n to n.
    std::map<int, int> m_pagePos;
};

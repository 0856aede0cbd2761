/*
 * Builds the Processor notebook and its four pages. The Tag page is made at once; the other three
 * are holder panels whose first-show watch calls the page's factory into the holder. The accessors
 * and apply methods force that build through buildPage, so callers get a live page object even if
 * the page was never shown. Page numbers map to windows through m_pages, whatever the tab order,
 * so the selection is looked up by window, not by notebook index. The destructor stores the
 * selection, then drops the watches before the page objects.
 */
#include "panels/processor/FileProcessorCtrl.h"

#include <algorithm>
#include <wx/aui/auibook.h>
#include <wx/debug.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include "CommandIds.h"
#include "core/ConfigEx.h"
#include "panels/FirstShown.h"
#include "panels/fields/TagEditorCtrl.h"
#include "panels/processor/FillTagCtrl.h"
#include "panels/processor/RenameCtrl.h"
#include "panels/tags/TagCtrl.h"
#include "shell/CtrlSingleton.h"
#include "shell/PaneNames.h"

namespace
{
const wxChar* const kActiveKey = wxS("/Main/fp/active");

// Indexed by page number, in the same order as the factories in holdPage.
const wchar_t* const kCaptions[] = {L"Tag", L"Editor", L"Rename files", L"Tags by filenames"};
} // namespace

FileProcessorCtrl::FileProcessorCtrl(wxWindow* parent, SelFnumsFactory& files) : m_files(files)
{
    m_notebook = new wxAuiNotebook(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS);
    // The progress dialog finds the pane by this name.
    m_notebook->SetName(PaneName::Processor);

    // The Tag page is not wrapped in a holder; its views wait for their own first show.
    m_pages[TagPane] = makeTagPage(m_notebook);
    for (int n : {Editor, Rename, FillTag})
        m_pages[n] = holdPage(n);
    for (int n = 0; n < kPages; ++n)
    {
        // Menu ids follow the page numbers: ID_Menu_TagWindow + n shows page n. Only page 0 is
        // selected while the pages are added.
        m_pagePos[ID_Menu_TagWindow + n] = n;
        m_notebook->AddPage(m_pages[n], kCaptions[n], n == 0);
    }

    long active = 0;
    // Nothing is stored only at the first start; the Tag page then stays in front.
    const bool stored = ConfigEx::Get().readLong(kActiveKey, active);
    if (!stored)
    {
        // The pane takes this size at the first start: 300x400, wider where a page needs
        // it (the toolkit's controls are larger than the pages were drawn for).
        wxSize size(300, 400);
        // renameCtrl() and fillTagCtrl() build both held pages now so their natural widths can be
        // measured. IncTo only widens: widths 280 and 420 give 420x400, while 250 and 280 leave
        // 300x400.
        size.IncTo(wxSize(std::max(renameCtrl()->naturalWidth(), fillTagCtrl()->naturalWidth()), 0));
        m_notebook->SetSize(size);
    }
    // A stored number outside 0 to 3 is ignored. The index comes from the window because the tabs
    // may have been dragged.
    if (stored && active >= 0 && active < kPages)
        m_notebook->SetSelection(m_notebook->GetPageIndex(m_pages[active]));
    CtrlSingleton<FileProcessorCtrl>::Attach(this);
}

FileProcessorCtrl::~FileProcessorCtrl()
{
    CtrlSingleton<FileProcessorCtrl>::Detach(this);
    // Stored while the notebook still holds its pages, since selectedPage reads them.
    ConfigEx::Get().writeLong(kActiveKey, selectedPage());
    // The first-show watches go first, then the page objects one by one in a fixed order, while
    // the notebook's windows still exist.
    for (auto& watch : m_firstShown)
        watch.reset();
    m_tagCtrl.reset();
    m_editorCtrl.reset();
    m_renameCtrl.reset();
    m_fillTagCtrl.reset();
}

wxWindow* FileProcessorCtrl::makeTagPage(wxWindow* parent)
{
    m_tagCtrl = std::make_unique<TagCtrl>(wxS("Tag1"), parent);
    return m_tagCtrl->getWindow();
}

wxWindow* FileProcessorCtrl::makeEditorPage(wxWindow* parent)
{
    m_editorCtrl = std::make_unique<TagEditorCtrl>(parent, m_files);
    return m_editorCtrl->window();
}

wxWindow* FileProcessorCtrl::makeRenamePage(wxWindow* parent)
{
    m_renameCtrl = std::make_unique<RenameCtrl>(parent, m_files);
    return m_renameCtrl->panel();
}

wxWindow* FileProcessorCtrl::makeFillTagPage(wxWindow* parent)
{
    m_fillTagCtrl = std::make_unique<FillTagCtrl>(parent, m_files);
    return m_fillTagCtrl->panel();
}

wxWindow* FileProcessorCtrl::holdPage(int number)
{
    using Factory = wxWindow* (FileProcessorCtrl::*)(wxWindow*);
    static const Factory kFactories[kPages] = {&FileProcessorCtrl::makeTagPage, &FileProcessorCtrl::makeEditorPage,
                                               &FileProcessorCtrl::makeRenamePage, &FileProcessorCtrl::makeFillTagPage};
    // The holder is the notebook's page; its vertical sizer later takes the built page, stretched
    // to fill it.
    auto* holder = new wxPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxBORDER_NONE);
    holder->SetSizer(new wxBoxSizer(wxVERTICAL));
    const Factory make = kFactories[number];
    // When the holder is first shown, or buildPage asks, the factory makes the page into the
    // holder and the holder lays it out.
    m_firstShown[number] = std::make_unique<FirstShown>(holder, [this, holder, make] {
        holder->GetSizer()->Add((this->*make)(holder), 1, wxEXPAND);
        holder->Layout();
    });
    return holder;
}

void FileProcessorCtrl::buildPage(int number)
{
    // The Tag page has no watch, so this does nothing for it.
    if (m_firstShown[number])
        m_firstShown[number]->now();
}

RenameCtrl* FileProcessorCtrl::renameCtrl()
{
    buildPage(Rename);
    return m_renameCtrl.get();
}

TagEditorCtrl* FileProcessorCtrl::editorCtrl()
{
    buildPage(Editor);
    return m_editorCtrl.get();
}

FillTagCtrl* FileProcessorCtrl::fillTagCtrl()
{
    buildPage(FillTag);
    return m_fillTagCtrl.get();
}

wxWindow* FileProcessorCtrl::page(int number) const
{
    return number >= 0 && number < kPages ? m_pages[number] : nullptr;
}

int FileProcessorCtrl::selectedPage() const
{
    // With no selection, or a window not in m_pages, the Tag page's number is returned.
    const int selection = m_notebook->GetSelection();
    wxWindow* shown = selection >= 0 ? m_notebook->GetPage(static_cast<size_t>(selection)) : nullptr;
    for (int n = 0; n < kPages; ++n)
        if (m_pages[n] == shown)
            return n;
    return TagPane;
}

void FileProcessorCtrl::showPage(int commandId)
{
    const auto found = m_pagePos.find(commandId);
    // An id other than the four page commands fails the check and selects nothing.
    wxCHECK_RET(found != m_pagePos.end(), wxS("m_pagePos.find(id) != m_pagePos.end()"));
    const int index = m_notebook->GetPageIndex(m_pages[found->second]);
    if (index != wxNOT_FOUND)
        m_notebook->SetSelection(static_cast<size_t>(index));
}

bool FileProcessorCtrl::applyEditor()
{
    // Builds the Editor page if needed, so apply works even before the page was shown.
    return editorCtrl()->apply();
}

bool FileProcessorCtrl::applyRename()
{
    return renameCtrl()->apply();
}

bool FileProcessorCtrl::applyFillTag()
{
    return fillTagCtrl()->apply();
}

bool FileProcessorCtrl::tagPaneHasFocus() const
{
    return m_tagCtrl && m_tagCtrl->hasFocus();
}

bool FileProcessorCtrl::editorHasFocus() const
{
    // Unlike editorCtrl(), this does not build the page: an editor not yet built cannot have the
    // focus.
    return m_editorCtrl && m_editorCtrl->editorHasFocus();
}

wxWindow* FileProcessorCtrl::window() const
{
    return m_notebook;
}

bool FileProcessorCtrl::hasEditFocus() const
{
    return editorHasFocus() || tagPaneHasFocus();
}

bool FileProcessorCtrl::processEditEvent(wxCommandEvent& event)
{
    // The editor is asked first. When neither has the focus the event is reported as not handled.
    if (editorHasFocus())
        return m_editorCtrl->processEditEvent(event);
    return tagPaneHasFocus() && m_tagCtrl->processEditEvent(event);
}

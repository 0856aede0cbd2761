/*
 * Builds the processor notebook of four pages, each made by a controller held in a unique_ptr, and
 * routes menu commands, apply calls and edit events to those controllers. m_pages maps page
 * numbers to their windows and m_pagePos maps menu ids to page numbers. Tabs can be moved, so a
 * page's notebook index is always looked up with GetPageIndex rather than taken as its number. The
 * page number shown is written to the configuration when the pane goes and selected again at the
 * next start.
 */
#include "panels/FileProcessorCtrl.h"

#include <algorithm>
#include <wx/aui/auibook.h>
#include <wx/debug.h>
#include <wx/panel.h>

#include "CommandIds.h"
#include "core/ConfigEx.h"
#include "panels/FillTagCtrl.h"
#include "panels/RenameCtrl.h"
#include "panels/TagCtrl.h"
#include "panels/TagEditorCtrl.h"
#include "shell/PaneNames.h"

namespace
{
const wxChar* const kActiveKey = wxS("/Main/fp/active");

// Indexed by page number, so the order must match the order the pages are stored in m_pages.
const wchar_t* const kCaptions[] = {L"Tag", L"Editor", L"Rename files", L"Tags by filenames"};
} // namespace

FileProcessorCtrl::FileProcessorCtrl(wxWindow* parent, SelFnumsFactory& files) : m_files(files)
{
    m_notebook = new wxAuiNotebook(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                   wxAUI_NB_TOP | wxAUI_NB_TAB_MOVE | wxAUI_NB_SCROLL_BUTTONS);
    // The progress dialog finds the pane by this name.
    m_notebook->SetName(PaneName::Processor);

    // These calls also set the controller members; the width computed below reads m_renameCtrl and
    // m_fillTagCtrl, so they must come first.
    m_pages[TagPane] = makeTagPage();
    m_pages[Editor] = makeEditorPage();
    m_pages[Rename] = makeRenamePage();
    m_pages[FillTag] = makeFillTagPage();
    for (int n = 0; n < kPages; ++n)
    {
        // Menu ids run in sequence: ID_Menu_TagWindow + 0 shows the first page, ID_Menu_TagWindow
        // + 3 the fourth; only the first page is selected as it is added.
        m_pagePos[ID_Menu_TagWindow + n] = n;
        m_notebook->AddPage(m_pages[n], kCaptions[n], n == 0);
    }

    // The pane takes this size at the first start: 300x400, wider where a page needs
    // it (the toolkit's controls are larger than the pages were drawn for).
    wxSize size(300, 400);
    // IncTo only widens: natural widths 350 and 420 give 420x400, and widths under 300 leave
    // 300x400.
    size.IncTo(wxSize(std::max(m_renameCtrl->naturalWidth(), m_fillTagCtrl->naturalWidth()), 0));
    m_notebook->SetSize(size);

    long active = 0;
    // A missing or out-of-range value leaves the first page selected.
    if (ConfigEx::Get().readLong(kActiveKey, active) && active >= 0 && active < kPages)
        m_notebook->SetSelection(m_notebook->GetPageIndex(m_pages[active]));
}

FileProcessorCtrl::~FileProcessorCtrl()
{
    // The page number is stored, not the notebook index, so a moved tab still restores the same
    // page.
    ConfigEx::Get().writeLong(kActiveKey, selectedPage());
    m_tagCtrl.reset();
    m_editorCtrl.reset();
    m_renameCtrl.reset();
    m_fillTagCtrl.reset();
}

wxWindow* FileProcessorCtrl::makeTagPage()
{
    m_tagCtrl = std::make_unique<TagCtrl>(wxS("Tag1"), m_notebook);
    return m_tagCtrl->getWindow();
}

wxWindow* FileProcessorCtrl::makeEditorPage()
{
    m_editorCtrl = std::make_unique<TagEditorCtrl>(m_notebook, m_files);
    return m_editorCtrl->window();
}

wxWindow* FileProcessorCtrl::makeRenamePage()
{
    m_renameCtrl = std::make_unique<RenameCtrl>(m_notebook, m_files);
    return m_renameCtrl->panel();
}

wxWindow* FileProcessorCtrl::makeFillTagPage()
{
    m_fillTagCtrl = std::make_unique<FillTagCtrl>(m_notebook, m_files);
    return m_fillTagCtrl->panel();
}

wxWindow* FileProcessorCtrl::page(int number) const
{
    return number >= 0 && number < kPages ? m_pages[number] : nullptr;
}

int FileProcessorCtrl::selectedPage() const
{
    // The notebook's selection is mapped back to a page number; with no selection or an unknown
    // window the result is TagPane.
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
    // An id with no page fails the debug check and returns without changing the selection.
    wxCHECK_RET(found != m_pagePos.end(), wxS("m_pagePos.find(id) != m_pagePos.end()"));
    const int index = m_notebook->GetPageIndex(m_pages[found->second]);
    if (index != wxNOT_FOUND)
        m_notebook->SetSelection(static_cast<size_t>(index));
}

bool FileProcessorCtrl::applyEditor()
{
    // False when the controller is missing or its apply() fails.
    return m_editorCtrl && m_editorCtrl->apply();
}

bool FileProcessorCtrl::applyRename()
{
    return m_renameCtrl && m_renameCtrl->apply();
}

bool FileProcessorCtrl::applyFillTag()
{
    return m_fillTagCtrl && m_fillTagCtrl->apply();
}

bool FileProcessorCtrl::tagPaneHasFocus() const
{
    return m_tagCtrl && m_tagCtrl->hasFocus();
}

bool FileProcessorCtrl::editorHasFocus() const
{
    return m_editorCtrl && m_editorCtrl->editorHasFocus();
}

void FileProcessorCtrl::processEditEvent(wxCommandEvent& event)
{
    // The editor is asked first; when neither the editor nor the tag pane has the focus, the event
    // is dropped.
    if (editorHasFocus())
        m_editorCtrl->processEditEvent(event);
    else if (tagPaneHasFocus())
        m_tagCtrl->processEditEvent(event);
}

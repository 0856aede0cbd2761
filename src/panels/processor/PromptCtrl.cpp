/*
 * Builds a bar of toggle buttons and one static-box page for each table the prompt has, then shows
 * one page at a time by setting the buttons and the pages' visibility together. The constructor
 * needs a fixed order: it builds every page, measures them while all are shown to fix m_minSize,
 * shows Main, loads the stored tabs and then shows m_v2. Tab clicks go through onTabEvent and
 * onTab to show. Row clicks look up the clicked text in m_insertedBy and emit m_inserted. setMode
 * and saveState both first fold m_cur into the slot of the mode being left, m_v1 for ID3v1 and
 * m_v2 for all others.
 */
#include "panels/processor/PromptCtrl.h"

#include <algorithm>
#include <wx/generic/stattextg.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/tglbtn.h>
#include <wx/window.h>

#include "core/ConfigEx.h"

namespace
{
// The smallest tab button; the toolkit's own size wins where it is larger.
const wxSize kTabMinSize(38, 20);

// Builds "/PP/<name>/<which>/"; for example, name "PromptPane" with "v1" gives
// "/PP/PromptPane/v1/". loadState and saveState must pass the same pair so that a written tab is
// read back.
wxString StateKey(const wxString& name, const wxChar* which)
{
    return wxS("/PP/") + name + wxS("/") + which + wxS("/");
}
} // namespace

wxColour PromptCtrl::CaptionColour()
{
    return wxColour(0, 117, 0);
}

wxColour PromptCtrl::HoverColour()
{
    return wxColour(0, 70, 213);
}

PromptCtrl::PromptCtrl(wxWindow* parent, const wxString& name, bool forFilenames, bool readOnly)
    : m_parent(parent), m_name(name), m_forFilenames(forFilenames), m_readOnly(readOnly)
{
    // Tab ids are the toolkit's own: fixed numbers would meet the program's commands
    // (6000 is Save all) in the update-UI rounds that climb up to the frame.
    m_tabBar = new wxBoxSizer(wxHORIZONTAL);
    // A table the prompt lacks (File, in file-name prompts) gets no button, so its Page keeps a
    // null button and a null sizer; show, tabButton and onTabEvent test that null to skip it.
    for (int table = 0; table < PromptTableCount; ++table)
    {
        if (!PromptHasTable(table, m_forFilenames))
            continue;
        auto* button = new wxToggleButton(m_parent, wxID_ANY, kPromptTables[table].tab, wxDefaultPosition,
                                          wxDefaultSize, wxBU_EXACTFIT, wxDefaultValidator, wxS("check"));
        const wxSize best = button->GetBestSize();
        // Each side is taken separately: a best size of 30x24 gives a minimum of 38x24.
        button->SetMinSize(wxSize(std::max(best.x, kTabMinSize.x), std::max(best.y, kTabMinSize.y)));
        // All buttons share one handler, which finds the table by comparing the event object with
        // each page's button.
        button->Bind(wxEVT_TOGGLEBUTTON, &PromptCtrl::onTabEvent, this);
        m_tabBar->Add(button, 0);
        m_pages[table].button = button;
    }

    m_sizer = new wxBoxSizer(wxVERTICAL);
    m_sizer->Add(m_tabBar, 0, wxALIGN_CENTER_HORIZONTAL);
    for (int table = 0; table < PromptTableCount; ++table)
        if (PromptHasTable(table, m_forFilenames))
            buildPage(table);

    // One page shows at a time; the block is as large as the largest, so that a
    // change of tab never resizes it (measured while all are shown).
    wxSize pages;
    // IncTo keeps the larger width and the larger height separately, so pages of 200x150 and
    // 180x170 give 200x170. Tables without a page are skipped.
    for (const Page& page : m_pages)
        if (page.sizer)
            pages.IncTo(page.sizer->CalcMin());
    const wxSize bar = m_tabBar->CalcMin();
    // The bar sits above the pages, so the heights add while the wider of the two sets the width.
    m_minSize = wxSize(std::max(bar.x, pages.x), bar.y + pages.y);
    m_sizer->SetMinSize(m_minSize);
    show(PromptMain);
    m_sizer->Layout();

    // m_cur is still PromptMain here, so each mode starts on Main unless loadState finds a stored
    // word that is valid for it.
    m_v1 = m_v2 = m_cur;
    loadState();
    // Freezing the parent keeps it from painting between hiding Main and showing the stored page.
    m_parent->Freeze();
    // m_mode starts as CommonTag, so the tab restored here is m_v2's.
    show(m_v2);
    m_sizer->Layout();
    m_parent->Thaw();
}

PromptCtrl::~PromptCtrl()
{
    // saveState stores m_cur for the current mode before it writes, so the tab shown at
    // destruction is the one kept.
    saveState();
    m_inserted.disconnect_all_slots();
}

wxSizer* PromptCtrl::sizer() const
{
    return m_sizer;
}

wxToggleButton* PromptCtrl::tabButton(int table) const
{
    // Out-of-range indexes give null, the same as tables the prompt lacks.
    return table >= 0 && table < PromptTableCount ? m_pages[table].button : nullptr;
}

std::vector<std::pair<wxGenericStaticText*, wxGenericStaticText*>> PromptCtrl::rows(int table) const
{
    if (table < 0 || table >= PromptTableCount)
        return {};
    // The vector is returned by value; the texts themselves belong to the parent window.
    return m_pages[table].rows;
}

void PromptCtrl::buildPage(int table)
{
    Page& page = m_pages[table];
    // The static box becomes the parent of the row texts created below.
    page.sizer = new wxStaticBoxSizer(wxHORIZONTAL, m_parent, wxString());
    wxWindow* box = page.sizer->GetStaticBox();
    auto* captions = new wxBoxSizer(wxVERTICAL);
    auto* displays = new wxBoxSizer(wxVERTICAL);
    page.sizer->Add(captions, 0, wxALL, 2);
    page.sizer->Add(displays, 1, wxALL, 2);

    // Empty texts would be lower than written ones: every row gets one line's height.
    const int lineHeight = box->GetCharHeight();
    for (const PromptEntry& entry : PromptRows(table, m_forFilenames))
    {
        const wxString caption(entry.caption);
        // Written captions get " : " appended, so "Title" shows "Title : "; empty padding rows
        // show nothing.
        auto* captionText = new wxGenericStaticText(box, wxID_ANY, caption.empty() ? caption : caption + wxS(" : "),
                                                    wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
        captionText->SetForegroundColour(CaptionColour());
        auto* displayText = new wxGenericStaticText(box, wxID_ANY, entry.display);
        for (wxGenericStaticText* text : {captionText, displayText})
            text->SetMinSize(wxSize(-1, std::max(lineHeight, text->GetBestSize().y)));
        // Read-only prompts and padding rows get no tooltip, hover or click. The explicit black
        // matches what the leave handler restores.
        if (!m_readOnly && !caption.empty())
        {
            displayText->SetForegroundColour(*wxBLACK);
            // The caption and the display of a row insert the same text.
            addRowText(captionText, true, entry.inserted);
            addRowText(displayText, false, entry.inserted);
        }
        captions->Add(captionText, 0, wxALL | wxALIGN_RIGHT, 1);
        displays->Add(displayText, 0, wxALL, 1);
        // Padding rows are kept too, so rows() returns every row of the page from top to bottom.
        page.rows.emplace_back(captionText, displayText);
    }
    m_sizer->Add(page.sizer, 0, wxEXPAND);
}

void PromptCtrl::addRowText(wxGenericStaticText* text, bool caption, const wxString& inserted)
{
    // Generic static texts are windows of their own: a toolkit label would get no
    // pointer events.
    text->SetToolTip(inserted);
    // e.Skip in both handlers lets the enter and leave events reach other handlers as well.
    text->Bind(wxEVT_ENTER_WINDOW, [text](wxMouseEvent& e) {
        text->SetForegroundColour(HoverColour());
        text->Refresh();
        e.Skip();
    });
    text->Bind(wxEVT_LEAVE_WINDOW, [text, caption](wxMouseEvent& e) {
        // The leave handler restores the colour by role, matching the colours buildPage set.
        text->SetForegroundColour(caption ? CaptionColour() : *wxBLACK);
        text->Refresh();
        e.Skip();
    });
    // Keyed by the text window itself, which onRowClick gets back as the event object.
    m_insertedBy[text] = inserted;
    text->Bind(wxEVT_LEFT_DOWN, &PromptCtrl::onRowClick, this);
}

void PromptCtrl::show(int table)
{
    for (int t = 0; t < PromptTableCount; ++t)
    {
        Page& page = m_pages[t];
        // A table without a button has no page either, so skipping it avoids showing a null sizer.
        if (!page.button)
            continue;
        page.button->SetValue(t == table);
        // The third argument makes the hide or show recurse into the page's box and texts.
        m_sizer->Show(page.sizer, t == table, true);
    }
    m_cur = table;
}

void PromptCtrl::onTabEvent(wxCommandEvent& event)
{
    for (int table = 0; table < PromptTableCount; ++table)
        if (m_pages[table].button && m_pages[table].button == event.GetEventObject())
            onTab(table);
}

void PromptCtrl::onRowClick(wxMouseEvent& event)
{
    // Only texts registered by addRowText are found here; nothing is emitted for any other window.
    const auto found = m_insertedBy.find(event.GetEventObject());
    if (found != m_insertedBy.end())
        m_inserted(found->second);
    // Skipping the event lets the click's default handling continue.
    event.Skip();
}

void PromptCtrl::onTab(int table)
{
    if (table == m_cur)
    {
        // A click on the pressed tab would release it: it stays pressed.
        m_pages[table].button->SetValue(true);
        return;
    }
    // show changes only visibility; the Layout after it rearranges the block.
    show(table);
    m_sizer->Layout();
}

void PromptCtrl::setMode(TagMode mode)
{
    if (mode == m_mode)
        return;
    (m_mode == Id3v1Tag ? m_v1 : m_v2) = m_cur;
    const bool v1 = mode == Id3v1Tag;
    for (int table : {PromptExtra, PromptMore, PromptWeb})
        m_tabBar->Show(m_pages[table].button, !v1);
    m_tabBar->Layout();
    show(v1 ? m_v1 : m_v2);
    m_sizer->Layout();
    // The bar's width changes with the hidden buttons, so the parent lays out again too.
    m_parent->Layout();
    m_parent->Refresh();
    // m_mode is updated last because the store at the start of the method used the old mode.
    m_mode = mode;
}

void PromptCtrl::loadState()
{
    const ConfigEx& cfg = ConfigEx::Get();
    wxString word;
    // A missing key, or a word that names no table offered in that mode, leaves the slot at Main.
    // For example, "extra" read for v1 gives -1.
    if (cfg.readString(StateKey(m_name, wxS("v1")), word))
    {
        const int table = PromptTableByWord(word, m_forFilenames, Id3v1Tag);
        if (table >= 0)
            m_v1 = table;
    }
    if (cfg.readString(StateKey(m_name, wxS("v2")), word))
    {
        const int table = PromptTableByWord(word, m_forFilenames, CommonTag);
        if (table >= 0)
            m_v2 = table;
    }
}

void PromptCtrl::saveState()
{
    (m_mode == Id3v1Tag ? m_v1 : m_v2) = m_cur;
    ConfigEx& cfg = ConfigEx::Get();
    // Tables are stored by their word, such as "main", not by index.
    cfg.writeString(StateKey(m_name, wxS("v1")), kPromptTables[m_v1].word);
    cfg.writeString(StateKey(m_name, wxS("v2")), kPromptTables[m_v2].word);
}

/*
 * Hosts six switchable views of the current file's tag in one panel: four property grids for the
 * current, common, ID3v1 and ID3v2 tags, plus cover art and lyrics. A radio toolbar picks one
 * view. m_index is the position of the visible view in m_windows, and the toolbar ids, taken in
 * order from ID_Menu_ViewCurrentTag, map onto that same order. The index is read from
 * configuration before the panel is built and written back on destruction. Focus checks and edit
 * commands go first to the lyrics text, then to whichever property view holds an editor.
 */
#include "panels/TagCtrl.h"

#include "CommandIds.h"
#include "core/ConfigEx.h"
#include "panels/CoverListCtrl.h"
#include "panels/LyricsCtrl.h"
#include "panels/TagPropertiesCtrl.h"
#include "shell/ToolItemInfo.h"

#include <wx/aui/auibar.h>
#include <wx/panel.h>
#include <wx/sizer.h>

namespace
{
// The views' tag modes and the suffixes of their names, in view order.
struct PropertyView
{
    TagMode mode;
    const wxChar* suffix;
};
const PropertyView kPropertyViews[] = {
    {CurrentTag, wxS("/Cur")},
    {CommonTag, wxS("/Com")},
    {Id3v1Tag, wxS("/id3v1")},
    {Id3v2Tag, wxS("/id3v2")},
};
// Must equal the number of entries in kPropertyViews, because propertyView relies on it to bound
// its index into m_views.
constexpr int kPropertyViewCount = 4;

// Each TagCtrl name gets its own configuration key, so several tag panels keep separate view
// choices.
wxString StateKey(const wxString& name)
{
    return wxString::Format(wxS("/TC/%s/st"), name);
}
} // namespace

TagCtrl::TagCtrl(const wxString& name, wxWindow* parent) : m_name(name)
{
    loadState();
    createPanel(parent);
    for (auto& view : m_views)
        view->restoreState();
}

TagCtrl::~TagCtrl()
{
    saveState();
    if (m_cover)
        m_cover->Destroy();
    delete m_lyrics;
    m_views.clear();
    m_toolBar->Unbind(wxEVT_MENU, &TagCtrl::onViewTool, this);
}

void TagCtrl::loadState()
{
    long index = 0;
    // A missing or unreadable key leaves view 0.
    if (!ConfigEx::Get().readLong(StateKey(m_name), index))
        index = 0;
    // An index from elsewhere shows view 0.
    m_index = index >= 0 && index < kViewCount ? static_cast<int>(index) : 0;
}

void TagCtrl::saveState()
{
    ConfigEx::Get().writeLong(StateKey(m_name), m_index);
}

void TagCtrl::createPanel(wxWindow* parent)
{
    m_panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(300, 400), wxTAB_TRAVERSAL, wxS("panel"));
    m_sizer = new wxBoxSizer(wxVERTICAL);
    createToolbar();
    createViews();
    m_sizer->Add(m_toolBar, 0, wxEXPAND | wxALL, 0);
    // Every view is added hidden and then only the saved one is shown, so switching views just
    // hides one sizer item and shows another.
    for (wxWindow* window : m_windows)
    {
        m_sizer->Add(window, 1, wxEXPAND | wxALL, 0);
        m_sizer->Hide(window);
    }
    m_sizer->Show(m_windows[static_cast<size_t>(m_index)]);
    m_panel->SetSizer(m_sizer);
    m_sizer->Fit(m_panel);
    m_sizer->SetSizeHints(m_panel);
}

void TagCtrl::createToolbar()
{
    m_toolBar = new wxAuiToolBar(m_panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_NO_AUTORESIZE);
    // Relies on the view tool ids being contiguous and in m_windows order, so that id minus
    // ID_Menu_ViewCurrentTag is the view index.
    for (int id = ID_Menu_ViewCurrentTag; id <= ID_Menu_ViewLyrics; ++id)
        AddSmallRadioTool(m_toolBar, id);
    const int idx = ID_Menu_ViewCurrentTag + m_index;
    wxASSERT_MSG(idx >= ID_Menu_ViewCurrentTag && idx <= ID_Menu_ViewLyrics,
                 wxS("idx >= ID_Menu_ViewCurrentTag && idx <= ID_Menu_ViewLyrics"));
    m_toolBar->ToggleTool(idx, true);
    m_toolBar->Bind(wxEVT_MENU, &TagCtrl::onViewTool, this);
    m_toolBar->Realize();
}

void TagCtrl::createViews()
{
    for (const PropertyView& view : kPropertyViews)
    {
        // Each view gets its own name suffix, so its grid state is saved under a separate key.
        m_views.push_back(std::make_unique<TagPropertiesCtrl>(m_panel, view.mode, m_name + view.suffix));
        m_windows.push_back(m_views.back()->window());
    }
    m_cover = new CoverListCtrl(m_panel, m_name + wxS("/Cover"));
    m_windows.push_back(m_cover);
    m_lyrics = new LyricsCtrl(m_panel, m_name + wxS("/Lyrics"));
    m_windows.push_back(m_lyrics);
}

TagPropertiesCtrl* TagCtrl::propertyView(int index) const
{
    return index >= 0 && index < kPropertyViewCount ? m_views[static_cast<size_t>(index)].get() : nullptr;
}

void TagCtrl::onViewTool(wxCommandEvent& event)
{
    // Turns the tool id back into a view index; ids outside the view range are ignored.
    const int i = event.GetId() - ID_Menu_ViewCurrentTag;
    if (i < 0 || i >= kViewCount)
        return;
    wxWindow* shown = m_windows[static_cast<size_t>(m_index)];
    wxWindow* next = m_windows[static_cast<size_t>(i)];
    if (next == shown)
        return;
    // Freeze and Thaw keep the hide/show/layout sequence from repainting in between.
    m_panel->Freeze();
    m_sizer->Hide(shown);
    m_sizer->Show(next);
    m_sizer->Layout();
    m_panel->Thaw();
    m_index = i;
    // Hidden views may skip updates while off screen, so the view just shown is brought up to
    // date.
    if (TagPropertiesCtrl* view = propertyView(i))
        view->catchUp();
    if (i == kArtView)
        m_cover->catchUp();
}

bool TagCtrl::hasFocus() const
{
    for (const auto& view : m_views)
        if (view->editorHasFocus())
            return true;
    // The cover view has no editor, so it is never asked about focus.
    return m_lyrics->textHasFocus();
}

bool TagCtrl::processEditEvent(wxCommandEvent& event)
{
    // Lyrics take precedence; otherwise only a property view whose editor has focus receives the
    // event, and its answer is returned.
    if (m_lyrics->textHasFocus())
    {
        m_lyrics->processEditEvent(event);
        return true;
    }
    for (const auto& view : m_views)
        if (view->editorHasFocus())
            return view->processEditEvent(event);
    return false;
}

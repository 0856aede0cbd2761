/*
 * Holds a tag pane: a panel with a radio tool bar over six views, which are built lazily and shown
 * one at a time in a vertical box sizer. The chosen view index is read from the config at
 * construction, with out-of-range values falling back to 0, and written back at destruction.
 * buildView is the only place a view is created. It runs when the panel first reaches the screen,
 * when a tool is chosen, or when an accessor asks for a view. Property views 0-3 are owned through
 * unique_ptr; the cover and lyrics views are held by raw pointer, and m_windows records each built
 * view's window by index.
 */
#include "panels/tags/TagCtrl.h"

#include "CommandIds.h"
#include "core/ConfigEx.h"
#include "panels/FirstShown.h"
#include "panels/covers/CoverListCtrl.h"
#include "panels/lyrics/LyricsCtrl.h"
#include "panels/tags/TagPropertiesCtrl.h"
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
// The array position is the view index. Entries must follow the order of the tool ids starting at
// ID_Menu_ViewCurrentTag, because onViewTool turns a tool id into a view index by subtracting that
// id.
const PropertyView kPropertyViews[] = {
    {CurrentTag, wxS("/Cur")},
    {CommonTag, wxS("/Com")},
    {Id3v1Tag, wxS("/id3v1")},
    {Id3v2Tag, wxS("/id3v2")},
};
// Must equal the number of entries above, because buildView indexes kPropertyViews with any index
// below this count.
constexpr int kPropertyViewCount = 4;

wxString StateKey(const wxString& name)
{
    // For example, the name "Tag window 2" gives "/TC/Tag window 2/st".
    return wxString::Format(wxS("/TC/%s/st"), name);
}
} // namespace

TagCtrl::TagCtrl(const wxString& name, wxWindow* parent) : m_name(name)
{
    loadState();
    createPanel(parent);
}

TagCtrl::~TagCtrl()
{
    // Released first, so the callback that captures this is dropped before the views are taken
    // down.
    m_firstShown.reset();
    // Writes the last chosen index even if that view was never built.
    saveState();
    if (m_cover)
        m_cover->Destroy();
    delete m_lyrics;
    m_views.clear();
    m_toolBar->Unbind(wxEVT_MENU, &TagCtrl::onViewTool, this);
}

wxWindow* TagCtrl::window() const
{
    return m_panel;
}

void TagCtrl::loadState()
{
    long index = 0;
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
    m_views.resize(kPropertyViewCount);
    // m_views gets one slot per property view and m_windows one slot per view, all null. buildView
    // fills each slot once.
    m_windows.assign(kViewCount, nullptr);
    m_sizer->Add(m_toolBar, 0, wxEXPAND | wxALL, 0);
    // The pane opens at the size of a property view whether or not a view is built yet.
    m_sizer->SetMinSize(wxSize(TagPropertiesWindow::kStartSize.x,
                               TagPropertiesWindow::kStartSize.y + m_toolBar->GetBestSize().y));
    m_panel->SetSizer(m_sizer);
    // Fit and SetSizeHints apply the minimum of kStartSize plus the tool bar's height to the panel
    // itself.
    m_sizer->Fit(m_panel);
    m_sizer->SetSizeHints(m_panel);
    // The callback builds whatever view is chosen when the panel first shows. buildView returns at
    // once if that view already exists.
    m_firstShown = std::make_unique<FirstShown>(m_panel, [this] { buildView(m_index); });
}

void TagCtrl::createToolbar()
{
    m_toolBar = new wxAuiToolBar(m_panel, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxAUI_TB_NO_AUTORESIZE);
    // Tool ids run consecutively, so view i has tool id ID_Menu_ViewCurrentTag + i.
    for (int id = ID_Menu_ViewCurrentTag; id <= ID_Menu_ViewLyrics; ++id)
        AddSmallRadioTool(m_toolBar, id);
    // loadState clamped m_index to 0-5, so, for example, 4 toggles the Art tool.
    const int idx = ID_Menu_ViewCurrentTag + m_index;
    wxASSERT_MSG(idx >= ID_Menu_ViewCurrentTag && idx <= ID_Menu_ViewLyrics,
                 wxS("idx >= ID_Menu_ViewCurrentTag && idx <= ID_Menu_ViewLyrics"));
    m_toolBar->ToggleTool(idx, true);
    m_toolBar->Bind(wxEVT_MENU, &TagCtrl::onViewTool, this);
    m_toolBar->Realize();
}

void TagCtrl::buildView(int index)
{
    const size_t i = static_cast<size_t>(index);
    // This return keeps a view from being created twice or added to the sizer a second time.
    if (m_windows[i])
        return;
    if (index < kPropertyViewCount)
    {
        const PropertyView& view = kPropertyViews[index];
        m_views[i] = std::make_unique<TagPropertiesCtrl>(m_panel, view.mode, m_name + view.suffix);
        // Grid layouts are restored once the view exists, keyed by the pane name plus the suffix,
        // such as "<name>/Com".
        m_views[i]->restoreState();
        m_windows[i] = m_views[i]->window();
    }
    else if (index == kArtView)
        m_windows[i] = m_cover = new CoverListCtrl(m_panel, m_name + wxS("/Cover"));
    else
        m_windows[i] = m_lyrics = new LyricsCtrl(m_panel, m_name + wxS("/Lyrics"));
    m_sizer->Add(m_windows[i], 1, wxEXPAND | wxALL, 0);
    // A view built through an accessor while another view is chosen goes into the sizer hidden.
    m_sizer->Show(m_windows[i], index == m_index);
    m_sizer->Layout();
}

TagPropertiesCtrl* TagCtrl::propertyView(int index)
{
    if (index < 0 || index >= kPropertyViewCount)
        return nullptr;
    buildView(index);
    return m_views[static_cast<size_t>(index)].get();
}

CoverListCtrl* TagCtrl::coverView()
{
    buildView(kArtView);
    return m_cover;
}

LyricsCtrl* TagCtrl::lyricsView()
{
    buildView(kLyricsView);
    return m_lyrics;
}

wxWindow* TagCtrl::viewWindow(int index) const
{
    return index >= 0 && index < kViewCount ? m_windows[static_cast<size_t>(index)] : nullptr;
}

void TagCtrl::onViewTool(wxCommandEvent& event)
{
    // ID_Menu_ViewCurrentTag + 4 gives view 4, Art. Ids outside the six tools are ignored.
    const int i = event.GetId() - ID_Menu_ViewCurrentTag;
    if (i < 0 || i >= kViewCount)
        return;
    if (i == m_index)
    {
        // Choosing the current tool again only builds its view if it was never built, for example
        // while the pane was never shown.
        buildView(i);
        return;
    }
    // Read before m_index changes. It is null if the previous view was never built, and then
    // nothing is hidden.
    wxWindow* shown = m_windows[static_cast<size_t>(m_index)];
    // Freeze and Thaw keep the hide, show and layout from painting in between.
    m_panel->Freeze();
    m_index = i;
    buildView(i);
    if (shown)
        m_sizer->Hide(shown);
    m_sizer->Show(m_windows[static_cast<size_t>(i)]);
    m_sizer->Layout();
    m_panel->Thaw();
    // Once the swap is done, a property view or the cover view shows the current file if it fell
    // behind while hidden. The lyrics view gets no such call here.
    if (i < kPropertyViewCount)
        m_views[static_cast<size_t>(i)]->catchUp();
    if (i == kArtView)
        m_cover->catchUp();
}

bool TagCtrl::hasFocus() const
{
    // Only property views that have been built are asked.
    for (const auto& view : m_views)
        if (view && view->editorHasFocus())
            return true;
    return m_lyrics && m_lyrics->textHasFocus();
}

bool TagCtrl::processEditEvent(wxCommandEvent& event)
{
    // The lyrics text is checked before any property view, whereas hasFocus checks the property
    // views first.
    if (m_lyrics && m_lyrics->textHasFocus())
        return m_lyrics->processEditEvent(event);
    for (const auto& view : m_views)
        if (view && view->editorHasFocus())
            return view->processEditEvent(event);
    return false;
}

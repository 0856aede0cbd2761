#pragma once

#include <memory>
#include <vector>
#include <wx/string.h>

#include "shell/Pane.h"
#include "tag/MP3FieldCode.h"

class CoverListCtrl;
class FirstShown;
class LyricsCtrl;
class TagPropertiesCtrl;
class wxAuiToolBar;
class wxBoxSizer;
class wxCommandEvent;
class wxPanel;
class wxWindow;

// A tag view pane: a radio tool bar over six views of the current file, one
// shown. Views 0-3 are tag properties panes ("Current tag", "General tag",
// "ID3v1 tag", "ID3v2 tag"); 4 ("Art") is the cover pane; 5 ("Lyrics") is the
// lyrics pane. The view shown is kept under
// "/TC/<name>/st", read at construction and written at destruction only.
//
// A view is built the first time it is shown: when its tool is chosen, or when the
// pane first reaches the screen with it chosen (a hidden pane builds nothing). The
// view accessors build the view they name when it has not been built yet.
//
// As a pane of the main window ("Tag window 2" to "4") it takes no Edit commands: only
// the "Processor" pane's "Tag" page does (FileProcessorCtrl asks hasFocus); elsewhere
// they go to the focused text box.
class TagCtrl final : public Pane
{
public:
    static constexpr int kViewCount = 6;
    static constexpr int kArtView = 4;
    static constexpr int kLyricsView = 5;

    TagCtrl(const wxString& name, wxWindow* parent);
    ~TagCtrl() override;

    TagCtrl(const TagCtrl&) = delete;
    TagCtrl& operator=(const TagCtrl&) = delete;

    wxPanel* getWindow() const { return m_panel; }
    wxWindow* window() const override;
    wxAuiToolBar* toolBar() const { return m_toolBar; }
    int viewIndex() const { return m_index; }
    // The property view at 0-3.
    TagPropertiesCtrl* propertyView(int index);
    // View 4, "Art".
    CoverListCtrl* coverView();
    LyricsCtrl* lyricsView();
    // A view's window; null while the view has not been built.
    wxWindow* viewWindow(int index) const;

    // Whether the keyboard focus is in an in-place editor of a property view or in
    // the lyrics text.
    bool hasFocus() const;
    // Hands an Edit command to the view holding the focus; false when none took it.
    bool processEditEvent(wxCommandEvent& event) override;

    // The tool of view `index` clicked.
    void onViewTool(wxCommandEvent& event);

private:
    void loadState();
    void saveState();
    void createPanel(wxWindow* parent);
    void createToolbar();
    // Builds view `index` unless it exists, hidden unless it is the view chosen.
    void buildView(int index);

    wxPanel* m_panel = nullptr;
    wxBoxSizer* m_sizer = nullptr;
    wxAuiToolBar* m_toolBar = nullptr;
    wxString m_name;
    int m_index = 0;
    // The property views 0-3, null until built.
    std::vector<std::unique_ptr<TagPropertiesCtrl>> m_views;
    CoverListCtrl* m_cover = nullptr;
    // Every view's window in view order, null until built.
    std::vector<wxWindow*> m_windows;
    LyricsCtrl* m_lyrics = nullptr;
    // Builds the chosen view when the pane first reaches the screen.
    std::unique_ptr<FirstShown> m_firstShown;
};

#pragma once

#include <boost/signals2.hpp>
#include <map>
#include <vector>
#include <wx/event.h>
#include <wx/string.h>

#include "panels/processor/PromptTables.h"
#include "tag/MP3FieldCode.h"

class wxBoxSizer;
class wxGenericStaticText;
class wxSizer;
class wxStaticBoxSizer;
class wxToggleButton;
class wxWindow;

// The placeholder prompt built into a window of its owner: a bar of tab buttons above
// one page per table (PromptTables.h), each row a caption beside its placeholders. In
// an editable prompt a row turns blue under the pointer and a click announces its
// placeholder through m_inserted; a read-only prompt only shows. The tab last shown
// is kept apart for ID3v1 mode, which offers only "&Main" and "&File", and for the
// other modes, in the settings "/PP/<name>/v1/" and "/PP/<name>/v2/".
//
// The controls belong to the parent window; the owner adds sizer() to its layout and
// deletes the prompt before its windows go (the prompt writes its settings then).
class PromptCtrl : public wxEvtHandler
{
public:
    PromptCtrl(wxWindow* parent, const wxString& name, bool forFilenames, bool readOnly);
    ~PromptCtrl() override;
    PromptCtrl(const PromptCtrl&) = delete;
    PromptCtrl& operator=(const PromptCtrl&) = delete;

    // The inserted text of a clicked row.
    boost::signals2::signal<void(const wxString&)> m_inserted;

    wxSizer* sizer() const;
    // Switches between the tab sets of ID3v1 and of the other modes; each gets back its
    // last tab.
    void setMode(TagMode mode);
    TagMode mode() const { return m_mode; }
    const wxString& name() const { return m_name; }

    // The table shown (PromptTableIndex).
    int shownTable() const { return m_cur; }
    // The tab button of a table; null when the prompt has no such table.
    wxToggleButton* tabButton(int table) const;
    // The two texts of each row of a table's page, top to bottom (caption, display);
    // empty when the prompt has no such table.
    std::vector<std::pair<wxGenericStaticText*, wxGenericStaticText*>> rows(int table) const;

    // Row colours.
    static wxColour CaptionColour();
    static wxColour HoverColour();

private:
    struct Page
    {
        wxToggleButton* button = nullptr;
        wxStaticBoxSizer* sizer = nullptr;
        std::vector<std::pair<wxGenericStaticText*, wxGenericStaticText*>> rows;
    };

    void buildPage(int table);
    void addRowText(wxGenericStaticText* text, bool caption, const wxString& inserted);
    void onTabEvent(wxCommandEvent& event);
    void onRowClick(wxMouseEvent& event);
    void onTab(int table);
    // Shows one table: its button pressed, its page shown, the others released and hidden.
    void show(int table);
    void loadState();
    void saveState();

    wxWindow* m_parent;
    wxBoxSizer* m_sizer = nullptr;
    wxBoxSizer* m_tabBar = nullptr;
    Page m_pages[PromptTableCount];
    int m_v1 = PromptMain;
    int m_v2 = PromptMain;
    int m_cur = PromptMain;
    TagMode m_mode = CommonTag;
    wxString m_name;
    bool m_forFilenames;
    bool m_readOnly;
    wxSize m_minSize;
    // What a click on a row's text inserts.
    std::map<wxObject*, wxString> m_insertedBy;
};

#pragma once

#include <boost/signals2/connection.hpp>
#include <memory>
#include <vector>
#include <wx/event.h>
#include <wx/string.h>

#include "tag/MP3FieldCode.h"

class CollapsiblePane;
class MP3File;
class PromptCtrl;
class SelFnumsFactory;
class wxBoxSizer;
class wxButton;
class wxComboBox;
class wxFocusEvent;
class wxPanel;
class wxRadioButton;
class wxScrolledWindow;
class wxSizer;
class wxWindow;

// What the rename and the fill pages share: a page with a pattern box and its history,
// the page's own options, the case group, a collapsible preview ("Result for current
// file") and a collapsible placeholder prompt ("Prompt"), and the Apply button below.
// A click on a prompt row appends its placeholder to the pattern, as typing would; the
// pattern counts as changed when an entry of the list is chosen or the box loses the
// focus, and a page may follow each change of the box's text too (its text event). Every
// Apply puts the pattern first in the history (at most six entries). The settings
// live under the page's key prefix ("/FRC/", "/TBFC/"): "pats/" and "lens/" for the
// history and the box's text, "collRes/" and "collPrmt/" for the panes, "registerBox"
// for the case radio.
//
// A page follows the current file, tag mode and view encoding through the
// application's signals and shows nothing of a file while none is current; Apply is
// then off, although the notebook's apply command may still run it.
class PatternPanel : public wxEvtHandler
{
public:
    ~PatternPanel() override;
    PatternPanel(const PatternPanel&) = delete;
    PatternPanel& operator=(const PatternPanel&) = delete;

    // The page window.
    wxPanel* panel() const { return m_panel; }
    // The page's width without a horizontal scroll bar.
    int naturalWidth() const;
    // The case mode of the checked radio (CaseMode, StringUtils.h).
    int caseMode() const;
    // Builds the page's task and runs it over the selected files, or over all files
    // when none is selected; false when nothing ran (during a long operation the
    // history does not change either).
    virtual bool apply() = 0;

    wxComboBox* patternBox() const { return m_patternBox; }
    // The box's whole text (a long one is held beside the box, LongTextEntry.h).
    wxString pattern() const;
    wxButton* applyButton() const { return m_applyButton; }
    CollapsiblePane* resultPane() const { return m_resultPane; }
    CollapsiblePane* promptPane() const { return m_promptPane; }
    PromptCtrl& prompt() const { return *m_prompt; }
    // The pattern list, top first.
    std::vector<wxString> history() const;

protected:
    struct Setup
    {
        const wchar_t* keyPrefix;  // "/FRC/"
        const wchar_t* promptName; // "FR_PP"
        bool forFilenames;         // the prompt's file-name mode
        const wchar_t* applyLabel; // "&Apply"
    };

    // Builds the page down to the pattern box; the derived page then adds its options
    // to options() and calls finishPage.
    PatternPanel(wxWindow* notebook, SelFnumsFactory& files, const Setup& setup);

    wxWindow* optionsParent() const;
    wxBoxSizer* options() const { return m_options; }
    // Where the preview's controls go.
    wxWindow* previewParent() const;
    // Adds the case group, the panes (the preview's block into the result pane) and
    // the button, and binds the shared events.
    void finishPage(wxSizer* previewBlock);
    // The five slots: tag mode, current file (changed, refreshed, field changed), view
    // encoding (as refreshed); then the current file is taken. Called last by the
    // derived constructor.
    void connectSlots();
    // Cut in the derived destructor, before the page saves its settings.
    void disconnectSlots();

    // The pattern as the preview should show it.
    virtual void onPatternChanged(const wxString& pattern) = 0;
    virtual void onCaseChanged() = 0;
    // The current file changed: m_fnum holds it already (-1 for none).
    virtual void onFileChanged() = 0;
    virtual void onFileRefreshed() = 0;
    virtual void onFieldChanged(MP3FieldCode code) = 0;
    // m_tagMode and the prompt follow already.
    virtual void onTagModeChanged() = 0;

    void addPatternToHistory();
    // The shared part of the settings (history, panes, case radio).
    void loadState();
    void saveState();
    wxString key(const wchar_t* name) const { return m_prefix + name; }
    bool hasFile() const { return m_fnum >= 0; }

    wxPanel* m_panel = nullptr;
    wxScrolledWindow* m_scrolled = nullptr;
    wxComboBox* m_patternBox = nullptr;
    std::unique_ptr<PromptCtrl> m_prompt;
    CollapsiblePane* m_resultPane = nullptr;
    CollapsiblePane* m_promptPane = nullptr;
    wxRadioButton* m_caseNo = nullptr;
    wxRadioButton* m_caseUpper = nullptr;
    wxRadioButton* m_caseLower = nullptr;
    wxRadioButton* m_caseWords = nullptr;
    wxRadioButton* m_caseFirst = nullptr;
    wxButton* m_applyButton = nullptr;
    // The current file, null while none is current; its number in m_fnum.
    MP3File* m_curFile = nullptr;
    int m_fnum = -1;
    TagMode m_tagMode;
    SelFnumsFactory& m_files;

private:
    void onPatternEvent(wxCommandEvent& event);
    void onPatternFocusLost(wxFocusEvent& event);
    void onCaseEvent(wxCommandEvent& event);
    void onApplyButton(wxCommandEvent& event);
    void onPromptInsert(const wxString& text);
    void fileChanged(MP3File* file);
    void tagModeChanged(TagMode mode);
    void loadPatterns();
    void savePatterns();
    // The radios with their settings words, in case-mode order.
    std::vector<std::pair<wxRadioButton*, const wchar_t*>> caseRadios() const;

    wxString m_prefix;
    wxBoxSizer* m_options = nullptr;
    boost::signals2::scoped_connection m_insertConn;
    std::vector<boost::signals2::scoped_connection> m_slots;
};

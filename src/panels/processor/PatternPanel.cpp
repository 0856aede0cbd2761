/*
 * Builds the shared pattern page in two stages. The constructor makes the panel, the scroll area,
 * the pattern box, both panes and a disabled Apply button. finishPage then lays out the derived
 * page's options, the case radios and the panes, and binds the events. Events and application
 * signals become the pure virtual hooks the derived page implements, called after the shared
 * members (m_curFile, m_fnum, m_tagMode) are updated. Settings go through ConfigEx under the
 * page's prefix, with the history stored through PatternHistory.
 */
#include "panels/processor/PatternPanel.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/panel.h>
#include <wx/radiobut.h>
#include <wx/scrolwin.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "core/ConfigEx.h"
#include "core/CurrentFile.h"
#include "core/FolderHistory.h"
#include "core/StringUtils.h"
#include "panels/processor/PatternHistory.h"
#include "panels/processor/PromptCtrl.h"
#include "panels/processor/ResultExampleWindow.h"
#include "shell/CollapsiblePane.h"
#include "shell/LongTextEntry.h"
#include "tag/CurrentEncoding.h"
#include "tag/CurrentTagMode.h"
#include "Singleton.h"

namespace
{
const int kPatternMinWidth = 40;

// The page's colours: its panels get the light background (a control would lose
// its theme's look), and under a dark theme the texts that have no colour of their
// own get a dark one, so that they stay readable on it.
void PaintPage(wxWindow* window, bool darkTheme)
{
    // The walk covers every descendant, and the scrolled window counts as a panel too.
    // UseForegroundColour is true once a colour was set explicitly, so such texts keep their own
    // colour.
    if (dynamic_cast<wxPanel*>(window))
        window->SetBackgroundColour(ResultExampleWindow::PageColour());
    else if (darkTheme && !window->UseForegroundColour() &&
             (dynamic_cast<wxStaticText*>(window) || dynamic_cast<wxCheckBox*>(window) ||
              dynamic_cast<wxRadioButton*>(window) || dynamic_cast<wxStaticBox*>(window)))
        window->SetForegroundColour(ResultExampleWindow::PageTextColour());
    for (wxWindow* child : window->GetChildren())
        PaintPage(child, darkTheme);
}
} // namespace

// m_tagMode starts as the current mode; later changes arrive through tagModeChanged once
// connectSlots has run.
PatternPanel::PatternPanel(wxWindow* notebook, SelFnumsFactory& files, const Setup& setup)
    : m_tagMode(CurrentTagMode::Instance()->mode()), m_files(files), m_prefix(setup.keyPrefix)
{
    m_panel = new wxPanel(notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, wxS("panel"));
    // Everything except the Apply button goes into the scrolled window; the button sits on the
    // outer panel, below the scrolling area.
    m_scrolled = new wxScrolledWindow(m_panel, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                      wxHSCROLL | wxVSCROLL | wxTAB_TRAVERSAL, wxS("panel"));
    m_scrolled->SetScrollRate(10, 10);

    m_options = new wxBoxSizer(wxVERTICAL);
    m_options->Add(new wxStaticText(m_scrolled, wxID_ANY, wxS("Pattern:")), 0, wxEXPAND | wxALL, 1);
    const wxString choices[] = {wxS("%A - %T"), wxS("%T - %A"), wxS("%A - %T - %Y")};
    m_patternBox = new wxComboBox(m_scrolled, wxID_ANY, choices[0], wxDefaultPosition, wxDefaultSize,
                                  WXSIZEOF(choices), choices, wxCB_DROPDOWN);
    m_patternBox->SetMinSize(wxSize(kPatternMinWidth, -1));
    TakeLongTexts(m_patternBox, m_patternBox);
    m_options->Add(m_patternBox, 0, wxEXPAND | wxALL, 1);

    m_resultPane = new CollapsiblePane(m_scrolled, wxS("Result for current file"));
    m_promptPane = new CollapsiblePane(m_scrolled, wxS("Prompt"));
    // The prompt gets the mode at once, and tagModeChanged keeps it in step afterwards.
    m_prompt = std::make_unique<PromptCtrl>(m_promptPane->GetPane(), setup.promptName, setup.forFilenames, false);
    m_prompt->setMode(m_tagMode);
    m_applyButton = new wxButton(m_panel, wxID_ANY, setup.applyLabel, wxDefaultPosition, wxDefaultSize, 0,
                                 wxDefaultValidator, wxS("button"));
    // It stays off until fileChanged sees a current file.
    m_applyButton->Disable();
}

PatternPanel::~PatternPanel() = default;

wxWindow* PatternPanel::optionsParent() const
{
    return m_scrolled;
}

wxWindow* PatternPanel::previewParent() const
{
    return m_resultPane->GetPane();
}

void PatternPanel::finishPage(wxSizer* previewBlock)
{
    // The case group.
    auto* caseBox = new wxStaticBoxSizer(wxVERTICAL, m_scrolled, wxS("Change case:"));
    // The radios are children of the static box, as wxStaticBoxSizer expects.
    wxWindow* box = caseBox->GetStaticBox();
    m_caseNo = new wxRadioButton(box, wxID_ANY, wxS("&No"), wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_caseUpper = new wxRadioButton(box, wxID_ANY, wxS("&UPPER"));
    m_caseFirst = new wxRadioButton(box, wxID_ANY, wxS("&Capitalize first letter"));
    m_caseLower = new wxRadioButton(box, wxID_ANY, wxS("lo&wer"));
    m_caseWords = new wxRadioButton(box, wxID_ANY, wxS("Capitalize First Letter In &All Words"));
    m_caseNo->SetValue(true);
    // Three rows of two. The empty label beside No puts UPPER and the first-letter radio in the
    // second row, and lower and all-words in the third.
    auto* caseGrid = new wxFlexGridSizer(3, 2, 0, 0);
    caseGrid->Add(m_caseNo, 0, wxALL, 1);
    caseGrid->Add(new wxStaticText(box, wxID_ANY, wxString()), 0, wxALL, 1);
    caseGrid->Add(m_caseUpper, 0, wxALL, 1);
    caseGrid->Add(m_caseFirst, 0, wxALL, 1);
    caseGrid->Add(m_caseLower, 0, wxALL, 1);
    caseGrid->Add(m_caseWords, 0, wxALL, 1);
    caseBox->Add(caseGrid, 0, wxEXPAND);
    m_options->Add(caseBox, 0, wxEXPAND | wxALL, 1);

    // The panes' contents.
    auto* resultSizer = new wxBoxSizer(wxVERTICAL);
    resultSizer->Add(previewBlock, 1, wxEXPAND | wxALL, 2);
    resultSizer->Add(new wxStaticLine(m_resultPane->GetPane()), 0, wxEXPAND | wxALL, 1);
    m_resultPane->GetPane()->SetSizer(resultSizer);
    auto* promptSizer = new wxBoxSizer(wxVERTICAL);
    promptSizer->Add(m_prompt->sizer(), 1, wxEXPAND | wxALL, 2);
    promptSizer->Add(new wxStaticLine(m_promptPane->GetPane()), 0, wxEXPAND | wxALL, 1);
    m_promptPane->GetPane()->SetSizer(promptSizer);

    auto* scrolledSizer = new wxBoxSizer(wxVERTICAL);
    scrolledSizer->Add(m_options, 0, wxEXPAND | wxALL, 3);
    scrolledSizer->AddSpacer(4);
    scrolledSizer->Add(m_resultPane, 0, wxEXPAND | wxALL, 3);
    scrolledSizer->Add(m_promptPane, 1, wxEXPAND | wxALL, 3);
    m_scrolled->SetSizer(scrolledSizer);

    auto* buttonRow = new wxBoxSizer(wxHORIZONTAL);
    buttonRow->Add(m_applyButton, 0, wxLEFT | wxRIGHT, 10);
    auto* panelSizer = new wxBoxSizer(wxVERTICAL);
    panelSizer->Add(m_scrolled, 1, wxEXPAND);
    panelSizer->Add(buttonRow, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 1);
    m_panel->SetSizer(panelSizer);
    // Painting walks the children that exist now, so it runs only after every window of the page
    // has been created.
    PaintPage(m_panel, wxSystemSettings::GetAppearance().IsUsingDarkBackground());

    // Enter, a list choice and losing the focus each reach onPatternChanged; plain typing is left
    // to the derived page.
    m_patternBox->Bind(wxEVT_TEXT_ENTER, &PatternPanel::onPatternEvent, this);
    m_patternBox->Bind(wxEVT_COMBOBOX, &PatternPanel::onPatternEvent, this);
    m_patternBox->Bind(wxEVT_KILL_FOCUS, &PatternPanel::onPatternFocusLost, this);
    for (const auto& radio : caseRadios())
        radio.first->Bind(wxEVT_RADIOBUTTON, &PatternPanel::onCaseEvent, this);
    m_applyButton->Bind(wxEVT_BUTTON, &PatternPanel::onApplyButton, this);
    // The scoped connection ends the prompt's link when the panel is destroyed.
    m_insertConn = m_prompt->m_inserted.connect([this](const wxString& text) { onPromptInsert(text); });
}

void PatternPanel::connectSlots()
{
    // Each connection is scoped, so clearing m_slots or destroying the panel cuts it.
    m_slots.emplace_back(
        CurrentTagMode::Instance()->changed.connect([this](TagMode mode) { tagModeChanged(mode); }));
    CurrentFile* current = CurrentFile::Instance();
    m_slots.emplace_back(current->fileChanged.connect([this](MP3File* file) { fileChanged(file); }));
    m_slots.emplace_back(current->fileRefreshed.connect([this] { onFileRefreshed(); }));
    m_slots.emplace_back(current->fieldChanged.connect([this](MP3FieldCode code) { onFieldChanged(code); }));
    // An encoding change is handled as a refresh of the file, because the text shown is decoded
    // with the view encoding.
    m_slots.emplace_back(Singleton<CurrentEncoding>::Instance().changed.connect([this] { onFileRefreshed(); }));
    // A page made while a file is current shows it at once.
    fileChanged(current->file());
}

void PatternPanel::disconnectSlots()
{
    m_slots.clear();
}

int PatternPanel::naturalWidth() const
{
    // The sizer's minimum width plus the width of a vertical scroll bar, so that width still fits
    // when the bar shows.
    return m_scrolled->GetSizer()->GetMinSize().x + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, m_scrolled);
}

int PatternPanel::caseMode() const
{
    // The radios are tested in a fixed order, with CaseNone as the fallback when none of the four
    // is checked.
    if (m_caseUpper->GetValue())
        return CaseUpper;
    if (m_caseLower->GetValue())
        return CaseLower;
    if (m_caseWords->GetValue())
        return CaseWords;
    if (m_caseFirst->GetValue())
        return CaseFirst;
    return CaseNone;
}

std::vector<std::pair<wxRadioButton*, const wchar_t*>> PatternPanel::caseRadios() const
{
    // These words are what the settings hold, so changing one means a saved choice no longer
    // matches on load.
    return {{m_caseNo, L"no"}, {m_caseUpper, L"upper"}, {m_caseLower, L"lower"}, {m_caseWords, L"all"},
            {m_caseFirst, L"first"}};
}

std::vector<wxString> PatternPanel::history() const
{
    std::vector<wxString> entries;
    for (unsigned i = 0; i < m_patternBox->GetCount(); ++i)
        entries.push_back(m_patternBox->GetString(i));
    return entries;
}

void PatternPanel::onPatternEvent(wxCommandEvent& event)
{
    // A list entry chosen is the event's text; the box's own text may be held whole.
    onPatternChanged(event.GetEventType() == wxEVT_COMBOBOX ? event.GetString() : pattern());
}

void PatternPanel::onCaseEvent(wxCommandEvent&)
{
    onCaseChanged();
}

wxString PatternPanel::pattern() const
{
    return EntryText(m_patternBox);
}

void PatternPanel::onApplyButton(wxCommandEvent&)
{
    apply();
}

void PatternPanel::onPatternFocusLost(wxFocusEvent& event)
{
    // Leaving the box counts as Enter: the pattern changes to its text.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, m_patternBox->GetId());
    enter.SetEventObject(m_patternBox);
    enter.SetString(m_patternBox->GetValue());
    // ProcessEvent runs the event through the box's own handler, so onPatternEvent and any other
    // Enter handler see the current text.
    m_patternBox->GetEventHandler()->ProcessEvent(enter);
    // Skip keeps the default focus handling.
    event.Skip();
}

void PatternPanel::onPromptInsert(const wxString& text)
{
    // A change of the text as typing makes it: a page whose preview follows the typing
    // follows this too.
    SetEntryText(m_patternBox, pattern() + text, true);
    // The caret moves to the end, so typing continues after the inserted placeholder.
    m_patternBox->SetInsertionPointEnd();
}

void PatternPanel::addPatternToHistory()
{
    std::vector<wxString> entries = history();
    const wxString text = pattern();
    // A pattern longer than the box edits is used, not listed.
    if (text.length() > kEntryEditLimit || !AddToPatternHistory(entries, text))
        return;
    // Setting the list anew can empty the box, so ChangeValue restores the text without sending a
    // text event.
    m_patternBox->Set(entries);
    m_patternBox->ChangeValue(text);
}

void PatternPanel::fileChanged(MP3File* file)
{
    // The same pointer again does nothing, so a repeated signal recomputes nothing.
    if (file == m_curFile)
        return;
    m_curFile = file;
    // The number is read only while a file is current; -1 marks none, which hasFile checks.
    m_fnum = file ? CurrentFile::Instance()->fnum() : -1;
    m_applyButton->Enable(file != nullptr);
    onFileChanged();
}

void PatternPanel::tagModeChanged(TagMode mode)
{
    m_tagMode = mode;
    m_prompt->setMode(mode);
    onTagModeChanged();
}

void PatternPanel::loadPatterns()
{
    // The last stored piece is the box's text and the rest form the list. For example, pieces "%A
    // - %T", "%T", "%A" give a two-entry list and the text "%A".
    const std::optional<std::vector<wxString>> pieces = ReadPatternHistory(ConfigEx::Get(), m_prefix);
    // When nothing is read or nothing is stored, the constructor's three default patterns stay.
    if (!pieces || pieces->empty())
        return;
    m_patternBox->Set(std::vector<wxString>(pieces->begin(), pieces->end() - 1));
    m_patternBox->ChangeValue(pieces->back());
}

void PatternPanel::savePatterns()
{
    const wxString text = pattern();
    // A text longer than the box edits is stored as empty, just as addPatternToHistory leaves it
    // out of the list.
    WritePatternHistory(ConfigEx::Get(), m_prefix, history(), text.length() > kEntryEditLimit ? wxString() : text);
}

void PatternPanel::loadState()
{
    loadPatterns();
    const ConfigEx& cfg = ConfigEx::Get();
    bool collapsed = false;
    // A pane is collapsed only when its key exists and holds true; a missing key leaves it open.
    m_resultPane->Collapse(cfg.readBool(key(L"collRes/"), collapsed) && collapsed);
    collapsed = false;
    m_promptPane->Collapse(cfg.readBool(key(L"collPrmt/"), collapsed) && collapsed);
    wxString word;
    // A stored word that matches none of the five leaves No checked.
    if (cfg.readString(key(L"registerBox"), word))
        for (const auto& radio : caseRadios())
            if (word == radio.second)
                radio.first->SetValue(true);
}

void PatternPanel::saveState()
{
    savePatterns();
    ConfigEx& cfg = ConfigEx::Get();
    cfg.writeBool(key(L"collRes/"), m_resultPane->IsCollapsed());
    cfg.writeBool(key(L"collPrmt/"), m_promptPane->IsCollapsed());
    // Only the checked radio's word is written.
    for (const auto& radio : caseRadios())
        if (radio.first->GetValue())
            cfg.writeString(key(L"registerBox"), radio.second);
}

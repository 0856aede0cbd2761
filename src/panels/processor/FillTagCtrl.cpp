/*
 * Builds the fill page on top of PatternPanel and keeps its preview in step with the controls.
 * Every path that can change what the preview shows first copies the options into it
 * (giveOptions), then asks it to recompute. Text events are merged through a flag and CallAfter,
 * so a burst of typing gives one preview update. Apply builds a fill task from the same pattern
 * and options and hands it to the undoable apply command. The two check boxes are stored under the
 * page's prefix, beside the shared settings.
 */
#include "panels/processor/FillTagCtrl.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>

#include "core/CommandTaskApply.h"
#include "core/ConfigEx.h"
#include "core/FilesChanger.h"
#include "core/Task.h"
#include "core/UndoHistory.h"
#include "panels/processor/FillTagResultExampleCtrl.h"
#include "shell/CommandGuard.h"

FillTagCtrl::FillTagCtrl(wxWindow* notebook, SelFnumsFactory& files)
    : PatternPanel(notebook, files, Setup{L"/TBFC/", L"TBF_PP", true, L"A&pply"})
{
    wxWindow* parent = optionsParent();
    m_onlyBlankCheck = new wxCheckBox(parent, wxID_ANY, wxS("O&verwrite only blank fields"));
    m_onlyBlankCheck->SetValue(true);
    options()->Add(m_onlyBlankCheck, 0, wxEXPAND | wxALL, 3);
    m_underscoresCheck = new wxCheckBox(parent, wxID_ANY, wxS("&Replace underscores with spaces"));
    m_underscoresCheck->SetValue(true);
    options()->Add(m_underscoresCheck, 0, wxEXPAND | wxALL, 3);

    // The preview takes the mode before its first update, because showRows builds its task with
    // that mode.
    m_preview = std::make_unique<FillTagResultExampleCtrl>(previewParent(), FilesChanger::Instance());
    m_preview->m_tagMode = m_tagMode;
    finishPage(m_preview->sizer());

    m_underscoresCheck->Bind(wxEVT_CHECKBOX, &FillTagCtrl::onUnderscoresChanged, this);
    patternBox()->Bind(wxEVT_TEXT, &FillTagCtrl::onPatternText, this);

    // No file is set yet, so this update only keeps the pattern and clears the preview.
    giveOptions();
    m_preview->update(pattern());

    // Loading comes before connectSlots, because connectSlots calls fileChanged for the current
    // file. That reaches onFileChanged, which reads the restored pattern into the preview.
    loadState();
    connectSlots();
}

FillTagCtrl::~FillTagCtrl()
{
    // The slots are cut first, so no signal reaches the page while it is being torn down.
    disconnectSlots();
    saveState();
}

FillOptions FillTagCtrl::fillOptions() const
{
    FillOptions options;
    options.caseMode = caseMode();
    options.underscoresToSpaces = m_underscoresCheck->GetValue();
    options.onlyBlank = m_onlyBlankCheck->GetValue();
    return options;
}

void FillTagCtrl::giveOptions()
{
    m_preview->m_options = fillOptions();
}

void FillTagCtrl::onPatternChanged(const wxString& pattern)
{
    // Without a file the preview keeps its old pattern; onFileChanged passes the current one when
    // a file arrives.
    if (!hasFile())
        return;
    giveOptions();
    m_preview->update(pattern);
}

void FillTagCtrl::onPatternText(wxCommandEvent& event)
{
    // Skip lets the combo box's own handling go on. The flag merges the text events that come
    // before the queued call runs. That call reads the box's final text, so three keystrokes in
    // one event-loop pass give one computation.
    event.Skip();
    if (m_previewDue)
        return;
    m_previewDue = true;
    CallAfter([this] {
        m_previewDue = false;
        onPatternChanged(pattern());
    });
}

void FillTagCtrl::onCaseChanged()
{
    showOptions();
}

void FillTagCtrl::onUnderscoresChanged(wxCommandEvent&)
{
    showOptions();
}

void FillTagCtrl::showOptions()
{
    if (!hasFile())
        return;
    giveOptions();
    m_preview->applyOptions();
}

void FillTagCtrl::onFileChanged()
{
    // The same number again leaves the preview alone. Otherwise setPattern followed by refresh
    // computes the rows once, after the name line is set.
    if (m_preview->file() == m_fnum)
        return;
    m_preview->setFile(m_fnum);
    giveOptions();
    m_preview->setPattern(pattern());
    m_preview->refresh();
}

void FillTagCtrl::onFileRefreshed()
{
    m_preview->refresh();
}

void FillTagCtrl::onFieldChanged(MP3FieldCode code)
{
    // Only the name feeds the preview: a tag field's new value does not change it.
    if (code == MP3FieldCode::Filename)
        m_preview->refresh();
}

void FillTagCtrl::onTagModeChanged()
{
    m_preview->m_tagMode = m_tagMode;
    m_preview->refresh();
}

bool FillTagCtrl::apply()
{
    return CommandGuard::Try([this] {
        addPatternToHistory();
        const wxString pattern = this->pattern();
        // Here the pattern is already in the history, yet the result is false.
        if (!pattern.Contains(wxS("%")))
            return false;
        return CommandTaskFillTagApply(FilesChanger::Instance(), UndoHistory::Instance(), m_files,
                                      MakeFillTask(m_tagMode, pattern, fillOptions()))
            .execute();
    });
}

void FillTagCtrl::loadState()
{
    PatternPanel::loadState();
    const ConfigEx& cfg = ConfigEx::Get();
    bool flag = false;
    // A missing key leaves the constructor's default, checked.
    if (cfg.readBool(key(L"repb/"), flag))
        m_underscoresCheck->SetValue(flag);
    if (cfg.readBool(key(L"change/"), flag))
        m_onlyBlankCheck->SetValue(flag);
    // The options read may differ from the defaults, so the preview is recomputed; without a file
    // this does nothing.
    onPatternChanged(pattern());
}

void FillTagCtrl::saveState()
{
    PatternPanel::saveState();
    ConfigEx& cfg = ConfigEx::Get();
    cfg.writeBool(key(L"repb/"), m_underscoresCheck->GetValue());
    cfg.writeBool(key(L"change/"), m_onlyBlankCheck->GetValue());
}

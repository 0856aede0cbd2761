/*
 * Adds the rename options below the pattern panel's, binds each option control to showOptions, and
 * keeps a RenameResultExampleCtrl preview fed with the RenameOptions read from the controls. Every
 * path that redraws the preview calls giveOptions first, so the preview uses the controls' current
 * options. Without a file, option and pattern changes stop after the required-fields text is
 * updated. apply builds a TaskRename from the same options and runs it through
 * CommandTaskRenameApply inside CommandGuard::Try. The constructor loads state, which calls
 * onPatternChanged, and connects slots last.
 */
#include "panels/processor/RenameCtrl.h"

#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "core/CommandTaskApply.h"
#include "core/ConfigEx.h"
#include "core/FilesChanger.h"
#include "core/Placeholders.h"
#include "core/Task.h"
#include "core/UndoHistory.h"
#include "panels/processor/RenameResultExampleCtrl.h"
#include "shell/CommandGuard.h"
#include "shell/LongTextEntry.h"

namespace
{
// kLengthMin and kLengthMax also bound the stored length that loadState accepts.
const int kLengthMin = 5;
const int kLengthMax = 512;
const int kLengthDefault = 64;
// The spin control's smallest width; the toolkit's own wins where it is larger.
const int kSpinMinWidth = 48;
} // namespace

RenameCtrl::RenameCtrl(wxWindow* notebook, SelFnumsFactory& files)
    : PatternPanel(notebook, files, Setup{L"/FRC/", L"FR_PP", false, L"&Apply"})
{
    wxWindow* parent = optionsParent();
    auto* required = new wxBoxSizer(wxVERTICAL);
    required->Add(new wxStaticText(parent, wxID_ANY, wxS("Fields that must not be blank to rename:")), 0);
    m_requiredText = new wxTextCtrl(parent, wxID_ANY, wxString());
    TakeLongTexts(m_requiredText, m_requiredText);
    required->Add(m_requiredText, 0, wxEXPAND);
    options()->Add(required, 0, wxEXPAND | wxALL, 1);

    m_spacesCheck = new wxCheckBox(parent, wxID_ANY, wxS("&Replace spaces with underscores"));
    // On by default; loadState may override it with the stored flag.
    m_spacesCheck->SetValue(true);
    options()->Add(m_spacesCheck, 0, wxEXPAND | wxALL, 1);

    auto* lengthRow = new wxBoxSizer(wxHORIZONTAL);
    m_lengthCheck = new wxCheckBox(parent, wxID_ANY, wxS("&Limit maximum length:"));
    m_lengthSpin = new wxSpinCtrl(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS,
                                  kLengthMin, kLengthMax, kLengthDefault);
    const wxSize spinBest = m_lengthSpin->GetBestSize();
    // A best width of 40 gives 48; a wider best width is kept.
    m_lengthSpin->SetMinSize(wxSize(std::max(kSpinMinWidth, spinBest.x), -1));
    lengthRow->Add(m_lengthCheck, 0, wxALIGN_CENTER_VERTICAL | wxALL, 1);
    // The stretch spacer pushes the spin control to the right edge of the row.
    lengthRow->AddStretchSpacer(2);
    lengthRow->Add(m_lengthSpin, 0, wxALIGN_CENTER_VERTICAL | wxALL, 1);
    options()->Add(lengthRow, 0, wxEXPAND | wxALL, 1);

    m_preview = std::make_unique<RenameResultExampleCtrl>(previewParent(), FilesChanger::Instance());
    // The preview takes the tag mode now; onTagModeChanged keeps it in step later.
    m_preview->m_tagMode = m_tagMode;
    finishPage(m_preview->sizer());

    m_spacesCheck->Bind(wxEVT_CHECKBOX, &RenameCtrl::onOptionChanged, this);
    m_lengthCheck->Bind(wxEVT_CHECKBOX, &RenameCtrl::onOptionChanged, this);
    m_lengthSpin->Bind(wxEVT_SPINCTRL, &RenameCtrl::onOptionChanged, this);
    // Binding the text event as well as the spin event lets typed lengths refresh the preview, not
    // only arrow steps.
    m_lengthSpin->Bind(wxEVT_TEXT, &RenameCtrl::onOptionChanged, this);
    // Typed required fields decide whether the file keeps its name.
    m_requiredText->Bind(wxEVT_TEXT, &RenameCtrl::onOptionChanged, this);

    giveOptions();
    m_preview->update(pattern());
    updateRequiredFields(pattern());

    loadState();
    connectSlots();
}

RenameCtrl::~RenameCtrl()
{
    // The slots are disconnected before the state is written, the reverse of the constructor's
    // order.
    disconnectSlots();
    saveState();
}

RenameOptions RenameCtrl::renameOptions() const
{
    RenameOptions options;
    options.caseMode = caseMode();
    options.spacesToUnderscores = m_spacesCheck->GetValue();
    // 0 means no limit. An unchecked box with the spin at 64 gives 0; a checked one gives 64.
    options.maxLength = m_lengthCheck->GetValue() ? m_lengthSpin->GetValue() : 0;
    // The typed text is parsed into fields, each taken once.
    options.required = GetUniquePatternFields(EntryText(m_requiredText));
    return options;
}

void RenameCtrl::giveOptions()
{
    m_preview->m_options = renameOptions();
}

void RenameCtrl::updateRequiredFields(const wxString& pattern)
{
    const wxArrayString placeholders = GetUniquePlaceholders(pattern);
    // ChangeValue sends no text event, so rewriting the field does not run onOptionChanged. Any
    // text typed into the field is replaced whenever the pattern changes. The zero escape
    // character joins the placeholders without escaping.
    m_requiredText->ChangeValue(wxJoin(placeholders, wxUniChar(' '), wxUniChar(0)));
}

void RenameCtrl::onPatternChanged(const wxString& pattern)
{
    // The required fields follow the pattern also without a file (at the start).
    updateRequiredFields(pattern);
    // Without a file the preview is left as it is.
    if (!hasFile())
        return;
    giveOptions();
    m_preview->update(pattern);
}

void RenameCtrl::onCaseChanged()
{
    showOptions();
}

void RenameCtrl::onOptionChanged(wxCommandEvent&)
{
    showOptions();
}

void RenameCtrl::showOptions()
{
    if (!hasFile())
        return;
    giveOptions();
    m_preview->applyOptions();
}

void RenameCtrl::onFileChanged()
{
    // A change that keeps the same file number does not rebuild the preview.
    if (m_preview->file() == m_fnum)
        return;
    m_preview->setFile(m_fnum);
    giveOptions();
    m_preview->update(pattern());
}

void RenameCtrl::onFileRefreshed()
{
    // refresh reads the values again and keeps the options the preview already has.
    m_preview->refresh();
}

void RenameCtrl::onFieldChanged(MP3FieldCode)
{
    m_preview->refresh();
}

void RenameCtrl::onTagModeChanged()
{
    m_preview->m_tagMode = m_tagMode;
    m_preview->refresh();
}

bool RenameCtrl::apply()
{
    return CommandGuard::Try([this] {
        addPatternToHistory();
        const wxString pattern = this->pattern();
        // An empty pattern renames nothing and returns false, although it still goes through
        // addPatternToHistory first.
        if (pattern.empty())
            return false;
        // The task takes renameOptions at the moment of the click, the same options the preview
        // last received.
        return CommandTaskRenameApply(FilesChanger::Instance(), UndoHistory::Instance(), m_files,
                                      MakeRenameTask(m_tagMode, pattern, renameOptions()))
            .execute();
    });
}

void RenameCtrl::loadState()
{
    PatternPanel::loadState();
    const ConfigEx& cfg = ConfigEx::Get();
    bool flag = false;
    if (cfg.readBool(key(L"repb/"), flag))
        m_spacesCheck->SetValue(flag);
    long length = 0;
    // A stored length outside 5..512 is ignored, so 1000 leaves the spin at its current value (64
    // on a first run).
    if (cfg.readLong(key(L"maxs/"), length) && length >= kLengthMin && length <= kLengthMax)
        m_lengthSpin->SetValue(static_cast<int>(length));
    if (cfg.readBool(key(L"maxc/"), flag))
        m_lengthCheck->SetValue(flag);
    // The required text and the preview are rebuilt from the loaded pattern and options.
    onPatternChanged(pattern());
}

void RenameCtrl::saveState()
{
    PatternPanel::saveState();
    ConfigEx& cfg = ConfigEx::Get();
    cfg.writeBool(key(L"repb/"), m_spacesCheck->GetValue());
    // The length is saved even when its box is unchecked, so it comes back when the limit is
    // turned on again.
    cfg.writeLong(key(L"maxs/"), m_lengthSpin->GetValue());
    cfg.writeBool(key(L"maxc/"), m_lengthCheck->GetValue());
}

#pragma once

#include <memory>

#include "panels/processor/FillPreview.h"
#include "panels/processor/PatternPanel.h"

class FillTagResultExampleCtrl;
class wxCheckBox;

// The "Tags by filenames" page: a pattern that says how the file names are built
// ("%A - %T", "%_" for a part to skip). Apply reads each selected file's name (every
// file's when none is selected) with it and writes the parts into the tag fields as
// one undoable step: only into blank fields while "O&verwrite only blank fields" is
// checked, with underscores as spaces while "&Replace underscores with spaces" is,
// with the chosen case. A pattern without "%" does nothing. The preview shows what
// the current file's name gives, following every change of the box's text as it is
// typed. Settings under "/TBFC/".
class FillTagCtrl final : public PatternPanel
{
public:
    FillTagCtrl(wxWindow* notebook, SelFnumsFactory& files);
    ~FillTagCtrl() override;

    bool apply() override;

    wxCheckBox* onlyBlankCheck() const { return m_onlyBlankCheck; }
    wxCheckBox* underscoresCheck() const { return m_underscoresCheck; }
    FillTagResultExampleCtrl& preview() const { return *m_preview; }

private:
    void onPatternChanged(const wxString& pattern) override;
    void onCaseChanged() override;
    void onFileChanged() override;
    void onFileRefreshed() override;
    void onFieldChanged(MP3FieldCode code) override;
    void onTagModeChanged() override;
    void onUnderscoresChanged(wxCommandEvent& event);
    // A change of the box's text: the preview follows once the change is complete (a
    // list set anew passes through an empty text).
    void onPatternText(wxCommandEvent& event);
    // The options to the preview, which shows the fields again (nothing without a file).
    void showOptions();
    // The options as the controls set them.
    FillOptions fillOptions() const;
    // The options to the preview.
    void giveOptions();
    void loadState();
    void saveState();

    wxCheckBox* m_onlyBlankCheck = nullptr;
    wxCheckBox* m_underscoresCheck = nullptr;
    std::unique_ptr<FillTagResultExampleCtrl> m_preview;
    bool m_previewDue = false;
};

#pragma once

#include <memory>

#include "panels/processor/PatternPanel.h"
#include "panels/processor/RenamePreview.h"

class RenameResultExampleCtrl;
class wxCheckBox;
class wxSpinCtrl;
class wxTextCtrl;

// The "Rename files" page: a file-name pattern ("%A - %T") with the options spaces to
// underscores, a maximum length, a case change and fields that must not be blank;
// Apply renames the selected files (all files when none is selected) as one undoable
// step, and the files get their new names on disk when they are saved. The preview
// shows the current file's new name as the options change. Settings under "/FRC/".
class RenameCtrl final : public PatternPanel
{
public:
    RenameCtrl(wxWindow* notebook, SelFnumsFactory& files);
    ~RenameCtrl() override;

    bool apply() override;

    wxTextCtrl* requiredText() const { return m_requiredText; }
    wxCheckBox* spacesCheck() const { return m_spacesCheck; }
    wxCheckBox* lengthCheck() const { return m_lengthCheck; }
    wxSpinCtrl* lengthSpin() const { return m_lengthSpin; }
    RenameResultExampleCtrl& preview() const { return *m_preview; }

private:
    void onPatternChanged(const wxString& pattern) override;
    void onCaseChanged() override;
    void onFileChanged() override;
    void onFileRefreshed() override;
    void onFieldChanged(MP3FieldCode code) override;
    void onTagModeChanged() override;
    // A check box, the length or the required fields changed.
    void onOptionChanged(wxCommandEvent& event);
    // The options to the preview, which shows the name again (nothing without a file).
    void showOptions();
    // The required-fields text: the pattern's placeholders, each once, blank-separated.
    void updateRequiredFields(const wxString& pattern);
    // The options as the controls set them.
    RenameOptions renameOptions() const;
    // The options to the preview.
    void giveOptions();
    void loadState();
    void saveState();

    wxTextCtrl* m_requiredText = nullptr;
    wxCheckBox* m_spacesCheck = nullptr;
    wxSpinCtrl* m_lengthSpin = nullptr;
    wxCheckBox* m_lengthCheck = nullptr;
    std::unique_ptr<RenameResultExampleCtrl> m_preview;
};

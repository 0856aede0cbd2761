#pragma once

#include <wx/string.h>

#include "panels/processor/RenamePreview.h"
#include "panels/processor/ResultExampleWindow.h"
#include "tag/MP3FieldCode.h"

class FilesChanger;

// The rename panel's preview: the name the pattern and the options give the current
// file, exactly as Apply would write it (the present name when the file would keep
// it), and the values of the first three fields the pattern uses. It only reads.
// The panel sets the file, the mode and the options, then asks for an update.
class RenameResultExampleCtrl : public ResultExampleWindow
{
public:
    RenameResultExampleCtrl(wxWindow* parent, const FilesChanger& changer);

    // The file previewed (its number), -1 for none: nothing is shown then.
    void setFile(int fnum) { m_fnum = fnum; }
    int file() const { return m_fnum; }

    // Keeps the pattern, then shows the name and the rows (empty without a file).
    void update(const wxString& pattern);
    // Shows the name again for the options (nothing without a file).
    void applyOptions();
    // update with the pattern kept.
    void refresh() { update(m_pattern); }

    const wxString& pattern() const { return m_pattern; }
    // How often the name was computed (the benchmark counts it).
    long recomputations() const { return m_recomputations; }

    TagMode m_tagMode = CommonTag;
    RenameOptions m_options;

private:
    void showName();

    const FilesChanger& m_changer;
    int m_fnum = -1;
    wxString m_pattern;
    long m_recomputations = 0;
};

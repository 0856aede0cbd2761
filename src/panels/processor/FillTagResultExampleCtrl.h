#pragma once

#include <wx/string.h>

#include "panels/processor/FillPreview.h"
#include "panels/processor/ResultExampleWindow.h"
#include "tag/MP3FieldCode.h"

class FilesChanger;

// The fill panel's preview: the current file's name on the result line and the first
// three fields the pattern reads out of it, with the values Apply writes into blank
// fields under the options. It only reads. The panel sets the file, the mode and the
// options, then asks for an update; without a file it stays empty.
class FillTagResultExampleCtrl : public ResultExampleWindow
{
public:
    FillTagResultExampleCtrl(wxWindow* parent, const FilesChanger& changer);

    // The file previewed (its number), -1 for none.
    void setFile(int fnum) { m_fnum = fnum; }
    int file() const { return m_fnum; }

    // Keeps the pattern for the next refresh, showing nothing yet.
    void setPattern(const wxString& pattern) { m_pattern = pattern; }
    // Keeps the pattern, then shows the fields (empty without a file).
    void update(const wxString& pattern);
    // Shows the fields again for the options (nothing without a file).
    void applyOptions();
    // The file's name, then the fields for the pattern kept; empty without a file.
    void refresh();

    const wxString& pattern() const { return m_pattern; }
    // How often the fields were computed (the benchmark counts it).
    long recomputations() const { return m_recomputations; }

    TagMode m_tagMode = CommonTag;
    FillOptions m_options;

private:
    void showRows();

    const FilesChanger& m_changer;
    int m_fnum = -1;
    wxString m_pattern;
    long m_recomputations = 0;
};

#pragma once

#include <wx/string.h>

class wxGrid;
class ColumnsManager;

// The widths of one column set's records and the autosize mode. Reads
// "/FT/autosize/<name>" and "/FT/header/<name>" when built and writes both when
// destroyed. The grid is only touched by the sizing operations (it may be null for
// a set that only keeps its settings).
class WidthManager
{
public:
    WidthManager(wxGrid* grid, ColumnsManager& colMgr, const wxString& name);
    ~WidthManager();
    WidthManager(const WidthManager&) = delete;
    WidthManager& operator=(const WidthManager&) = delete;

    // Applies the recorded widths, or sizes the columns to their contents.
    void fitSize();
    void setAutosize(bool on);
    bool isAutosize() const { return m_autosize; }
    // Every visible column back to its default width.
    void sizeByDefault();
    // Sizes a column just shown.
    void applyWidth(int visIndex);
    // Records the grid's width of a visible column (the user dragged its border).
    void takeWidth(int visIndex);

private:
    void readWidths();

    wxGrid* m_grid;
    ColumnsManager& m_colMgr;
    bool m_autosize = true;
    wxString m_name;
};

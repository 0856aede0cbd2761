#pragma once

#include <wx/grid.h>

#include "grid/FTColHeaderAgregator.h"
#include "grid/FTRowHeader.h"
#include "shell/ShownTextRenderer.h"

class FilesChanger;

// The table the files grid reads: one row per row of the row header, one column
// per visible column of the active column set, cell texts from the file changer
// (ID3v1 text decoded in the view encoding). It holds no data of its own and
// does not own the headers.
//
// The Insert/Delete operations change nothing: callers change the row header or
// the column set first, then ask the grid to insert or delete one line, which the
// table passes on to the grid as one line.
//
// A cell's renderer and the column sizing take only the start of its text
// (ShownCellTexts), so that a value of a megabyte is never copied to be shown.
class FTGridTable : public wxGridTableBase,
                    public FTRowHeaderAgregator,
                    public FTColHeaderAgregator,
                    public ShownCellTexts
{
public:
    FTGridTable(FTColHeaderAgregator columns, FTRowHeader* rowHeader);
    FTGridTable(FTColHeaderAgregator columns, FTRowHeader* rowHeader, FilesChanger& changer);

    int GetNumberRows() override;
    int GetNumberCols() override;
    bool IsEmptyCell(int row, int col) override;
    wxString GetValue(int row, int col) override;
    wxString shownValue(int row, int col, size_t limit, bool* cut) override;
    // The raw write; user edits go through commands instead.
    void SetValue(int row, int col, const wxString& value) override;
    bool InsertRows(size_t pos, size_t count) override;
    bool DeleteRows(size_t pos, size_t count) override;
    bool InsertCols(size_t pos, size_t count) override;
    bool DeleteCols(size_t pos, size_t count) override;
    // "3 *" for a modified file, else "3  ".
    wxString GetRowLabelValue(int row) override;
    // Empty past the last column.
    wxString GetColLabelValue(int col) override;

private:
    bool isCell(int row, int col);
    bool notify(int message, size_t pos);

    FilesChanger& m_changer;
};

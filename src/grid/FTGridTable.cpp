/*
 * Adapts the row header, the column set and the file changer to wxGridTableBase: a row maps to a
 * file number through the row header, a column to a field code, and each cell reads or writes
 * through the changer. Each cell access checks the bounds first and answers with empty text
 * (IsEmptyCell with true) outside the table.
 */
#include "grid/FTGridTable.h"

#include "core/DisplayText.h"
#include "core/FilesChanger.h"

// Delegates with the FilesChanger singleton; the other constructor lets another changer be
// supplied.
FTGridTable::FTGridTable(FTColHeaderAgregator columns, FTRowHeader* rowHeader)
    : FTGridTable(columns, rowHeader, FilesChanger::Instance())
{
}

FTGridTable::FTGridTable(FTColHeaderAgregator columns, FTRowHeader* rowHeader, FilesChanger& changer)
    : FTRowHeaderAgregator(rowHeader), FTColHeaderAgregator(columns), m_changer(changer)
{
}

int FTGridTable::GetNumberRows()
{
    return m_rowHeader->rowCount();
}

int FTGridTable::GetNumberCols()
{
    return visColCount();
}

bool FTGridTable::isCell(int row, int col)
{
    return row >= 0 && row < GetNumberRows() && col >= 0 && col < GetNumberCols();
}

wxString FTGridTable::GetValue(int row, int col)
{
    if (!isCell(row, col))
        return wxString();
    // The whole value, with no length limit, unlike shownValue.
    return DisplayText(m_changer, m_rowHeader->fnumAt(row), fieldCode(col));
}

wxString FTGridTable::shownValue(int row, int col, size_t limit, bool* cut)
{
    // Outside the table *cut is set to false, so a caller can read it whatever the result.
    if (!isCell(row, col))
    {
        if (cut)
            *cut = false;
        return wxString();
    }
    // limit caps how much text is taken and cut reports whether it was shortened.
    return OneLineDisplayText(m_changer, m_rowHeader->fnumAt(row), fieldCode(col), CurrentTag, limit, cut);
}

void FTGridTable::SetValue(int row, int col, const wxString& value)
{
    // The write goes straight to the changer; a position outside the table is ignored.
    if (isCell(row, col))
        m_changer.set(m_rowHeader->fnumAt(row), fieldCode(col), value);
}

bool FTGridTable::IsEmptyCell(int row, int col)
{
    wxASSERT_MSG(row < GetNumberRows(), wxS("row < GetNumberRows()"));
    if (!isCell(row, col))
        return true;
    // The first character tells; the whole value is not copied.
    return DisplayText(m_changer, m_rowHeader->fnumAt(row), fieldCode(col), CurrentTag, 1).empty();
}

wxString FTGridTable::GetRowLabelValue(int row)
{
    wxASSERT_MSG(row < GetNumberRows(), wxS("row < GetNumberRows()"));
    if (row < 0 || row >= GetNumberRows())
        return wxString();
    const bool modified = m_changer.isModified(m_rowHeader->fnumAt(row));
    // The label is 1-based: row 2 gives "3 *" when modified and "3  " otherwise, both the same
    // length.
    return wxString::Format(modified ? wxS("%d *") : wxS("%d  "), row + 1);
}

wxString FTGridTable::GetColLabelValue(int col)
{
    if (col < 0 || col >= GetNumberCols())
        return wxString();
    return colTitle(col);
}

bool FTGridTable::notify(int message, size_t pos)
{
    // Without a view, nothing is sent; the result is true either way.
    if (wxGridTableBase::GetView())
    {
        // Every caller changes one line per call.
        wxGridTableMessage msg(this, message, static_cast<int>(pos), 1);
        GetView()->ProcessTableMessage(msg);
    }
    return true;
}

bool FTGridTable::InsertRows(size_t pos, size_t)
{
    // The count argument is not used; the grid is told of one row at pos.
    return notify(wxGRIDTABLE_NOTIFY_ROWS_INSERTED, pos);
}

bool FTGridTable::DeleteRows(size_t pos, size_t)
{
    return notify(wxGRIDTABLE_NOTIFY_ROWS_DELETED, pos);
}

bool FTGridTable::InsertCols(size_t pos, size_t)
{
    return notify(wxGRIDTABLE_NOTIFY_COLS_INSERTED, pos);
}

bool FTGridTable::DeleteCols(size_t pos, size_t)
{
    return notify(wxGRIDTABLE_NOTIFY_COLS_DELETED, pos);
}

/*
 * Sets up and repaints the files grid. initLook installs the default editor and renderer, sizes
 * rows and column labels from the cell font, and takes the system's selection colours again on
 * each colour change. The Refresh methods repaint a single cell, row or row label, ignoring the -1
 * "no cell" value, skipping anything outside the table and repainting nothing while a batch update
 * is open. DrawCellHighlight draws the cursor frame, its colour chosen by selection and focus.
 */
#include "grid/FTGrid.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include "grid/FTGridCellEditors.h"
#include "grid/FTGridCellRenderers.h"

// The files grid's look: colours, fonts, sizes, the cursor's frame, and the repaint of
// single cells, rows and row labels as the files change.

void FTGrid::initLook()
{
    SetDefaultEditor(new FTGridCellTextEditor);
    SetDefaultRenderer(new FTGridCellRenderer);
    // Text never spills into a neighbouring empty cell.
    SetDefaultCellOverflow(false);
    DisableDragRowSize();
    DisableDragGridSize();
    EnableDragColSize(true);
    takeSelectionColours();
    // Skip lets other handlers still see the colour change.
    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        takeSelectionColours();
        Refresh();
        event.Skip();
    });
    SetGridLineColour(*wxLIGHT_GREY);
    SetRowLabelAlignment(wxALIGN_RIGHT, wxALIGN_CENTRE);
    SetColLabelAlignment(wxALIGN_LEFT, wxALIGN_CENTRE);
    wxFont labelFont = GetLabelFont();
    labelFont.SetWeight(wxFONTWEIGHT_NORMAL);
    SetLabelFont(labelFont);
    const int h = GetCharHeight();
    wxClientDC dc(this);
    dc.SetFont(GetDefaultCellFont());
    const int cellHeight = dc.GetCharHeight();
    // Rows and the column-label row are the cell font's character height plus 8 pixels; if the
    // client DC reports 0, the window's own character height is used. The true argument resizes
    // existing rows too.
    SetDefaultRowSize((cellHeight > 0 ? cellHeight : h) + 8, true);
    SetColLabelSize((cellHeight > 0 ? cellHeight : h) + 8);
    SetUseNativeColLabels(true);
}

void FTGrid::takeSelectionColours()
{
    SetSelectionBackground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT));
    SetSelectionForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
}

void FTGrid::fitRowLabels()
{
    // The widest label is the last row's number with the modified mark.
    wxClientDC dc(GetGridRowLabelWindow());
    dc.SetFont(GetLabelFont());
    // With 250 rows the measured text is "250 *", the widest label GetRowLabelValue can give; 12
    // pixels are added as padding.
    const wxSize extent = dc.GetTextExtent(wxString::Format(wxS("%d *"), GetNumberRows()));
    SetRowLabelSize(extent.x + 12);
}

void FTGrid::RefreshCell(int row, int col)
{
    // -1 is the grid's "no cell" value (for example no cursor) and is ignored before the asserts.
    if (row == -1 || col == -1)
        return;
    wxASSERT_MSG(row >= 0 && row < GetNumberRows(), wxS("row >= 0 && row < GetNumberRows()"));
    wxASSERT_MSG(col >= 0 && col < GetNumberCols(), wxS("col >= 0 && col < GetNumberCols()"));
    // The same bounds are checked again so a release build returns instead of asserting.
    if (!GetTable() || row < 0 || row >= GetNumberRows() || col < 0 || col >= GetNumberCols())
        return;
    // With false, a cell only partly scrolled into view still counts as visible and is repainted.
    if (!IsVisible(row, col, false))
        return;
    if (!GetBatchCount())
    {
        // During a batch update the cell is left for the grid to repaint when the batch ends.
        RefreshBlock(row, col, row, col);
        if (row == GetGridCursorRow() && col == GetGridCursorCol() && IsCellEditControlShown())
        {
            // The open editor over the repainted cell is hidden and shown again so it is drawn
            // over the new paint.
            HideCellEditControl();
            ShowCellEditControl();
        }
    }
    // The row label may change with the value, since it shows the file's modified mark.
    RefreshRowLabel(row);
}

void FTGrid::RefreshRow(int row)
{
    if (row == -1)
        return;
    if (GetNumberCols() > 0)
    {
        wxASSERT_MSG(row >= 0 && row < GetNumberRows(), wxS("row >= 0 && row < GetNumberRows()"));
        if (GetTable() && !GetBatchCount() && row >= 0 && row < GetNumberRows())
        {
            RefreshBlock(row, 0, row, GetNumberCols() - 1);
            if (row == GetGridCursorRow() && IsCellEditControlShown())
            {
                HideCellEditControl();
                ShowCellEditControl();
            }
        }
    }
    RefreshRowLabel(row);
}

void FTGrid::RefreshRowLabel(int row)
{
    if (row == -1)
        return;
    wxASSERT_MSG(row >= 0 && row < GetNumberRows(), wxS("row >= 0 && row < GetNumberRows()"));
    // A hidden row (height 0) has no label to repaint.
    if (!GetTable() || GetBatchCount() || row < 0 || row >= GetNumberRows() || GetRowHeight(row) < 1)
        return;
    int x = 0;
    int y = GetRowTop(row);
    // Only y is converted; the label window scrolls vertically with the grid, and its x always
    // starts at 0.
    CalcScrolledPosition(0, y, &x, &y);
    GetGridRowLabelWindow()->RefreshRect(wxRect(0, y, GetRowLabelSize(), GetRowHeight(row)));
}

void FTGrid::DrawCellHighlight(wxDC& dc, const wxGridCellAttr* attr)
{
    const int row = GetGridCursorRow();
    const int col = GetGridCursorCol();
    if (row < 0 || col < 0 || GetColSize(col) < 1 || GetRowSize(row) < 1)
        return;
    const int penWidth = attr->IsReadOnly() ? GetCellHighlightROPenWidth() : GetCellHighlightPenWidth();
    if (penWidth < 1)
        return;
    wxRect rect = CellToRect(row, col);
    // The pen is centred on the line, so the rectangle is moved in by half its width: a 3-pixel
    // pen moves it 1 in and makes it 2 narrower, keeping the stroke inside the cell.
    rect.x += penWidth / 2;
    rect.y += penWidth / 2;
    rect.width -= penWidth - 1;
    rect.height -= penWidth - 1;

    wxColour colour = GetCellHighlightColour();
    // On a selected cell the frame takes the selection foreground so it shows against the
    // selection background.
    if (IsInSelection(row, col))
        colour = GetSelectionForeground();
    else
    {
        // The frame stays visible, in grey, while another window has the focus.
        const wxWindow* focus = FindFocus();
        // The focus may be a child of the grid, such as an open cell editor; that still counts as
        // the grid having the focus.
        if (!focus || (focus != this && !IsDescendant(const_cast<wxWindow*>(focus))))
            colour = wxColour(140, 140, 140);
    }
    dc.SetPen(wxPen(colour, penWidth, wxPENSTYLE_SOLID));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(rect);
}

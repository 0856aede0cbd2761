#pragma once

class wxGrid;

// Sizes a column to its contents without reading every row: the label, the rows in
// view and at most about 1,000 other rows spread over the table. The toolkit's own
// autosize measures every cell, which takes seconds on tens of thousands of rows.
// One long value does not push the other columns out of view: the width is capped
// as CappedAutoWidth says (the user may still drag the column wider).
void AutoSizeColumnSampled(wxGrid& grid, int col);

// The width autosizing gives a column that needs `contentWidth`: at most 40% of the
// grid's visible width, but never narrower than its label needs. No cap while the
// grid has no visible width yet.
int CappedAutoWidth(int contentWidth, int labelWidth, int visibleWidth);

#pragma once

class wxGrid;

// Sizes a column to its contents without reading every row: the label, the rows in
// view and at most about 1,000 other rows spread over the table. The toolkit's own
// autosize measures every cell, which takes seconds on tens of thousands of rows.
void AutoSizeColumnSampled(wxGrid& grid, int col);

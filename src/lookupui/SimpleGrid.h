#pragma once

#include <vector>
#include <wx/grid.h>

#include "lookupui/ColHeader.h"

// The base of the lookup's grids: a read-only grid with the lookup's look (selected
// cells in the system's selection colours whether or not the grid has the focus,
// native column labels, rows as high as the cell font needs, row labels as wide as
// the largest row number) and its keys: Tab and Shift+Tab move the cursor within the
// shown columns and hand the focus on to the next or previous control at either end;
// Ctrl+C copies the cursor cell's text to the clipboard. A click on a label gives the
// grid the keyboard focus.
class SimpleGrid : public wxGrid
{
public:
    // `cols` columns, no rows, in the selection mode given.
    SimpleGrid(wxWindow* parent, const wxSize& size, const wxString& name, int cols, wxGridSelectionModes mode);

    // Removes every row (and what a grid keeps with its rows).
    virtual void clearRows();

protected:
    // Sizes every column to its contents, reading a sample of the rows on long tables.
    void autoSizeColumns();
    // Sizes the row labels to the largest row number (never narrower than at start);
    // called whenever the rows change.
    void fitRowLabels();
    // The first and last column in display order that is shown (width above 0); -1
    // when none is.
    int firstShownCol() const;
    int lastShownCol() const;

private:
    int m_minRowLabelWidth = 0;
    // Moves the focus to the next (previous) control of the window, around the end.
    void handFocusOn(bool backward);
    void onKeyDown(wxKeyEvent& event);
};

// A lookup grid whose columns show tag fields: one column per row of its table,
// labelled and sized to the captions.
class SimpleGridEx : public SimpleGrid
{
public:
    SimpleGridEx(wxWindow* parent, const wxSize& size, const wxString& name, const std::vector<ColHeader::Item>& table,
                 wxGridSelectionModes mode);

    ColHeader& colHeader() { return m_colHeader; }
    const ColHeader& colHeader() const { return m_colHeader; }

protected:
    ColHeader m_colHeader;
};

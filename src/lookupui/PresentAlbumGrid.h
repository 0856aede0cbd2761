#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "core/Selection.h"
#include "lookupui/FieldsMapper.h"
#include "lookupui/SimpleGrid.h"

class CDTocCreator;
class FilesChanger;
class wxMenu;

// The present grid ("Present tracks:"): the files the lookup works on, one row each,
// in the order they are matched to the found tracks (row i gets track i). The user
// moves rows (Ctrl+J, Ctrl+K, the row label's menu), sorts them by a column (the
// column label's menu), moves columns (a label dragged with Alt held) and selects
// cells; a selected cell keeps that field of that file as it is when the found
// fields are applied, and so does a whole selected row or column. A click selects
// the cell alone (a click on the one selected cell releases it), Ctrl+click adds a
// cell or takes it out, Shift+click and a drag select a block.
//
// The columns at positions 8 to 11 are hidden (width 0), whichever fields a column
// move has put there. The file name and the duration are shown grey; the duration
// and the unique identifier are never applied from here (the identifier is never
// shown), and in the ID3v1 view only the fields below code 17 are shown.
//
// Files are read through the program's file changer.
class PresentAlbumGrid : public SimpleGridEx, public FnumFunctor, public FieldsMapper
{
public:
    static constexpr int kFirstHiddenCol = 8;

    explicit PresentAlbumGrid(wxWindow* parent, const wxString& name = wxS("grid"));

    // Replaces the rows by the selection's files, in the order the selection walks
    // them, and sizes the columns; the selection is not kept.
    void setFiles(SelFnums& files);
    // Appends a row for the file.
    void addFile(int fnum);
    void operator()(int fnum) override { addFile(fnum); }
    // Removes every row and its file.
    void clearRows() override;
    const std::vector<int>& rowFnums() const { return m_fnums; }

    int fnum(int row) const override;
    // True for the duration, for a selected cell (a selected row or column included)
    // and for a row or code the grid does not have.
    bool readonly(int row, MP3FieldCode code) const override;

    // Makes the durations exact, then the table of contents of the files in row order:
    // from a CD identifier one of them carries, else from their durations.
    std::shared_ptr<CDTocCreator> createToc();
    // Scans every file whose duration is not exact yet and shows the exact one.
    void calcDurations();
    // Every cell from its row's file again.
    void updateTableContent();

    // Swap a row with the one above or below; the first (last) row and rows outside
    // the grid stay.
    void moveRowUp(int row);
    void moveRowDown(int row);
    // The rows Ctrl+J and Ctrl+K move: the whole selected rows, else the cursor row;
    // ascending, each once.
    std::vector<int> selectedRows() const;
    // Stable sort of the rows by a column's field; equal values keep their order in
    // either direction. A column without an order (the unique identifier) sorts nothing.
    void sortByColumn(int col, bool ascending);

    // The label menus are shown through this (tests look at them instead).
    using MenuPopper = std::function<void(wxMenu& menu, const wxPoint& pos)>;
    void setMenuPopper(MenuPopper popper) { m_popper = std::move(popper); }

private:
    bool isShown(MP3FieldCode code) const;
    // Whether the column's field has an order (codes up to 42).
    bool sortable(int col) const;
    void setCell(int row, int col);
    void swapRows(int a, int b);
    // The file name's and the duration's columns in these colours; the columns at
    // positions 8 to 11 hidden.
    void colourReadOnlyColumns(const wxColour& background, const wxColour& text);
    void markReadOnlyColumns();
    void unmarkReadOnlyColumns();
    void hideExtraColumns();
    void popup(wxMenu& menu, const wxPoint& pos);

    // Whether the selection is this one cell alone.
    bool isOnlySelected(int row, int col) const;

    void onKeyDown(wxKeyEvent& event);
    void onCellLeftClick(wxGridEvent& event);
    void onLabelLeftClick(wxGridEvent& event);
    void onLabelRightClick(wxGridEvent& event);
    void onMoveRowsUp(wxCommandEvent& event);
    void onMoveRowsDown(wxCommandEvent& event);
    void onSort(wxCommandEvent& event);
    void onColMove(wxGridEvent& event);
    void moveRows(bool up);

    FilesChanger& changer() const;

    std::vector<int> m_fnums;
    int m_sortMenuCol = -1;
    MenuPopper m_popper;
};

#pragma once

#include <cstddef> // before RowOrder.h, which uses size_t
#include <utility>
#include <vector>

#include <wx/string.h>

#include "core/RowOrder.h"
#include "tag/MP3FieldCode.h"

class FilesChanger;

// The order of the grid's rows: the file number shown in each row, and the
// inverse map from file number to row (-1 for a file without a row).
//
// The row list can be sorted stably by any field, rows can be moved, removed
// (hidden) and inserted again. A sort is remembered, so that an inserted file
// goes where the sort puts it. The inverse map is rebuilt lazily after removals
// and insertions, and kept valid by moves.
class FTRowHeader : public RowOrder
{
public:
    // Over the file changer's instance.
    FTRowHeader();
    explicit FTRowHeader(FilesChanger& changer);
    FTRowHeader(const FTRowHeader&) = delete;
    FTRowHeader& operator=(const FTRowHeader&) = delete;
    virtual ~FTRowHeader();

    // One row per file of the collection, in file-number order; not sorted.
    void reset();
    // No rows, not sorted.
    void clear();

    // The row of a loaded file, -1 when it has none.
    int rowOf(int fnum) const override;
    // The file shown in a row (0 .. rowCount()-1).
    int fnumAt(int row) const { return m_fnums[static_cast<size_t>(row)]; }
    int rowCount() const { return static_cast<int>(m_fnums.size()); }
    // The file numbers by row.
    const std::vector<int>& fnums() const { return m_fnums; }

    // Stable sort by a field (code 0 to 42); files with equal values keep their
    // order in both directions. The sort is kept for later insertions.
    void sort(bool ascending, MP3FieldCode code);
    bool isSorted() const { return m_sorted; }
    MP3FieldCode sortCode() const { return m_sortCode; }
    bool isAscending() const { return m_ascending; }

    void rebuildRowMap() const;

    // Swap a row with its neighbour; false at the first (last) row. Clears the sort.
    bool moveRowUp(int row);
    bool moveRowDown(int row);
    // Takes the row out; the sort is kept.
    void removeRow(int row);
    // Takes these rows (ascending, each once) out in one pass; the sort is kept.
    void removeRows(const std::vector<int>& rows);
    // Puts a file back (a file that has no row): where the sort puts it (before
    // equal values ascending, after them descending), else at `row`, appending
    // when `row` lies beyond the end. Returns the row the file now stands at.
    int insertFnum(int fnum, int row);
    // Puts files back, given as (former row, file) with the former rows ascending,
    // in one pass: the rows are exactly those of insertFnum called for each pair
    // in turn. Returns the rows the files now stand at, ascending.
    std::vector<int> insertFnums(const std::vector<std::pair<int, int>>& rowFnums);

private:
    bool swapRows(int row, int other);
    // insertFnum for each pair in turn; the rows the files then stand at.
    std::vector<int> insertOneByOne(const std::vector<std::pair<int, int>>& rowFnums);
    // The one-pass forms; false (nothing changed) when the list does not allow them.
    bool mergeAtRows(const std::vector<std::pair<int, int>>& rowFnums, std::vector<int>& at);
    bool mergeSorted(const std::vector<std::pair<int, int>>& rowFnums, std::vector<int>& at);

    FilesChanger& m_changer;
    std::vector<int> m_fnums;
    mutable std::vector<int> m_rows;
    mutable bool m_rowsDirty = false;
    bool m_sorted = false;
    MP3FieldCode m_sortCode = MP3FieldCode::Marker;
    bool m_ascending = true;
};

// Mix-in of the grid classes that read the row order.
class FTRowHeaderAgregator
{
public:
    explicit FTRowHeaderAgregator(FTRowHeader* rowHeader) : m_rowHeader(rowHeader) {}
    FTRowHeader* rowHeader() const { return m_rowHeader; }

protected:
    FTRowHeader* m_rowHeader;
};

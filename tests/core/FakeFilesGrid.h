#pragma once

#include <climits>
#include <numeric>
#include <vector>

#include "core/FilesCollection.h"
#include "core/FilesGridAccess.h"
#include "core/RowOrder.h"

// The files grid as vectors: the file of each row, the selected files, the cursor
// row; it counts the calls the commands make.
class FakeFilesGrid : public FilesGridAccess
{
public:
    FakeFilesGrid(ProgressUi& ui, FilesCollection* fc = nullptr) : m_ui(ui), m_fc(fc) {}

    // The caller's threshold and step go to the selection object with the selected file numbers.
    std::unique_ptr<SelFnums> selectedFnums(int threshold, int step) override
    {
        return std::make_unique<ProgressSelFnums>(m_ui, m_selected, threshold, step);
    }
    std::unique_ptr<SelFnums> allFnums(int threshold, int step) override
    {
        return std::make_unique<ProgressSelFnums>(m_ui, m_order.fnums(), threshold, step);
    }
    std::unique_ptr<SelFnums> selectedFnumsWithoutWait() override
    {
        // The same selection, but with `INT_MAX` as the threshold and a step of 1 instead of the
        // caller's values.
        return std::make_unique<ProgressSelFnums>(m_ui, m_selected, INT_MAX, 1);
    }
    std::unique_ptr<SelFnums> cursorFnum() override
    {
        std::vector<int> one;
        // A cursor outside the rows yields an empty selection rather than an index into `m_order`.
        if (m_cursorRow >= 0 && m_cursorRow < rowCount())
            one.push_back(fnumAt(m_cursorRow));
        return std::make_unique<VectorSelFnums>(one);
    }
    int rowCount() const override { return static_cast<int>(m_order.fnums().size()); }
    // `row` must lie in [0, `rowCount()`); there is no check here.
    int fnumAt(int row) const override { return m_order.fnums()[static_cast<size_t>(row)]; }
    const RowOrder& rowOrder() const override { return m_order; }

    void stopEditing() override { ++m_stopEditing; }
    void refreshAll() override { ++m_refreshAll; }
    bool emptyGrid() override
    {
        // Reports whether there were rows before clearing the rows, the selection and the cursor.
        const bool had = rowCount() > 0;
        m_order.setOrder({});
        m_selected.clear();
        m_cursorRow = -1;
        return had;
    }
    void showAllFiles() override
    {
        // Without a collection there are no rows. Otherwise row n shows file n, and the cursor
        // goes to row 0, or -1 when there are no files.
        std::vector<int> rows(static_cast<size_t>(m_fc ? m_fc->count() : 0));
        std::iota(rows.begin(), rows.end(), 0);
        m_order.setOrder(rows);
        m_cursorRow = rows.empty() ? -1 : 0;
    }
    void resetSort() override { ++m_resetSort; }
    void rememberFocus() override { ++m_remembered; }
    void restoreFocus() override { ++m_restored; }

    void setRows(std::vector<int> fnums)
    {
        m_order.setOrder(std::move(fnums));
        // The cursor moves to the first row, or to -1 when the new order is empty; the selection
        // is left as it was.
        m_cursorRow = rowCount() > 0 ? 0 : -1;
    }

    ProgressUi& m_ui;
    FilesCollection* m_fc;
    VectorRowOrder m_order;
    std::vector<int> m_selected;
    int m_cursorRow = -1;
    int m_stopEditing = 0;
    int m_refreshAll = 0;
    int m_resetSort = 0;
    int m_remembered = 0;
    int m_restored = 0;
};

#pragma once

#include <climits>
#include <numeric>
#include <vector>

#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/FilesGridAccess.h"
#include "core/RowOrder.h"

// The files grid as vectors: the file of each row, the selected files, the cursor
// row; it counts the calls the commands make.
class FakeFilesGrid : public FilesGridAccess
{
public:
    FakeFilesGrid(ProgressUi& ui, FilesCollection* fc = nullptr) : m_ui(ui), m_fc(fc) {}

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
        return std::make_unique<ProgressSelFnums>(m_ui, m_selected, INT_MAX, 1);
    }
    std::unique_ptr<SelFnums> cursorFnum() override
    {
        std::vector<int> one;
        if (m_cursorRow >= 0 && m_cursorRow < rowCount())
            one.push_back(fnumAt(m_cursorRow));
        return std::make_unique<VectorSelFnums>(one);
    }
    int rowCount() const override { return static_cast<int>(m_order.fnums().size()); }
    int fnumAt(int row) const override { return m_order.fnums()[static_cast<size_t>(row)]; }
    const RowOrder& rowOrder() const override { return m_order; }

    void stopEditing() override { ++m_stopEditing; }
    void refreshAll() override { ++m_refreshAll; }
    bool emptyGrid() override
    {
        const bool had = rowCount() > 0;
        m_order.setOrder({});
        m_selected.clear();
        m_cursorRow = -1;
        return had;
    }
    void showAllFiles() override
    {
        std::vector<int> rows(static_cast<size_t>(m_fc ? m_fc->count() : 0));
        std::iota(rows.begin(), rows.end(), 0);
        m_order.setOrder(rows);
        m_cursorRow = rows.empty() ? -1 : 0;
    }
    void resetSort() override { ++m_resetSort; }
    void rememberFocus() override { ++m_remembered; }
    void restoreFocus() override { ++m_restored; }

    int colCount() const override { return static_cast<int>(m_cols.size()); }
    MP3FieldCode colCode(int col) const override { return m_cols[size_t(col)].first; }
    bool colReadOnly(int col) const override { return m_cols[size_t(col)].second; }
    wxString cellText(int row, int col) const override
    {
        return m_fc ? FilesChanger::Instance().get(fnumAt(row), colCode(col)) : wxString();
    }
    int cursorRow() const override { return m_cursorRow; }
    int cursorCol() const override { return m_cursorCol; }
    void goToCell(int row, int col) override
    {
        m_cursorRow = row;
        m_cursorCol = col;
        m_selectedRows.clear();
        m_selectedCell = {row, col};
        m_goTos.push_back({row, col});
    }
    std::vector<int> selectedRows() override { return m_selectedRows; }
    bool moveRow(int row, bool up) override
    {
        std::vector<int> f = m_order.fnums();
        const int other = up ? row - 1 : row + 1;
        if (row < 0 || other < 0 || row >= rowCount() || other >= rowCount())
            return false;
        std::swap(f[size_t(row)], f[size_t(other)]);
        m_order.setOrder(f);
        return true;
    }
    void selectRows(const std::vector<int>& rows) override { m_selectedRows = rows; }
    void rowsMoved() override { ++m_rowsMoved; }
    void removeRows(const std::vector<int>& rows) override
    {
        std::vector<int> f;
        size_t k = 0;
        for (int row = 0; row < rowCount(); ++row)
        {
            if (k < rows.size() && rows[k] == row)
                ++k;
            else
                f.push_back(fnumAt(row));
        }
        const bool had = rowCount() > 0;
        m_order.setOrder(f);
        m_selectedRows.clear();
        if (had && f.empty())
            m_noRows.push_back(true);
    }
    void insertFiles(const std::vector<std::pair<int, int>>& rowFnums) override
    {
        std::vector<int> f = m_order.fnums();
        const bool none = f.empty();
        for (const auto& [row, fnum] : rowFnums)
            f.insert(row < static_cast<int>(f.size()) ? f.begin() + row : f.end(), fnum);
        m_order.setOrder(f);
        if (none && !f.empty())
            m_noRows.push_back(false);
    }
    void updateCurrentFile() override { ++m_currentUpdates; }

    std::vector<std::pair<MP3FieldCode, bool>> m_cols;
    int m_cursorCol = -1;
    std::vector<int> m_selectedRows;
    std::pair<int, int> m_selectedCell{-1, -1};
    std::vector<std::pair<int, int>> m_goTos;
    std::vector<bool> m_noRows;
    int m_rowsMoved = 0;
    int m_currentUpdates = 0;

    void setRows(std::vector<int> fnums)
    {
        m_order.setOrder(std::move(fnums));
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

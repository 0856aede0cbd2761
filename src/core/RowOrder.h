#pragma once

#include <unordered_map>
#include <utility>
#include <vector>

// The grid's order of rows over file numbers, as the commands that number rows
// see it. The grid's row header implements it; every call reads the current order.
class RowOrder
{
public:
    // The row that shows the file; -1 for a file without a row (hidden, or not
    // in the grid).
    virtual int rowOf(int fnum) const = 0;

protected:
    ~RowOrder() = default;
};

// A row order over a vector of file numbers (row i shows fnums[i]), for headless
// use and tests.
class VectorRowOrder final : public RowOrder
{
public:
    VectorRowOrder() = default;
    explicit VectorRowOrder(std::vector<int> fnums) { setOrder(std::move(fnums)); }

    // A new order, as after sorting or hiding rows.
    void setOrder(std::vector<int> fnums)
    {
        m_fnums = std::move(fnums);
        m_rows.clear();
        for (size_t row = 0; row < m_fnums.size(); ++row)
            m_rows.emplace(m_fnums[row], static_cast<int>(row));
    }
    const std::vector<int>& fnums() const { return m_fnums; }

    int rowOf(int fnum) const override
    {
        const auto found = m_rows.find(fnum);
        return found == m_rows.end() ? -1 : found->second;
    }

private:
    std::vector<int> m_fnums;
    std::unordered_map<int, int> m_rows;
};

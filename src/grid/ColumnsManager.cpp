/*
 * Keeps, for one column set, the shown record indexes in grid order, plus a map from field code to
 * visible index that is rebuilt after every change. When built, the order is loaded from the
 * settings, or else taken from the records' default visible flags in record order. When destroyed,
 * it is saved under the same key, but only while ConfigEx exists.
 */
#include "grid/ColumnsManager.h"

#include <algorithm>

#include "core/ConfigEx.h"

namespace
{
wxString IndexesKey(const wxString& name)
{
    return wxS("/FT/idxs/") + name;
}
} // namespace

ColumnsManager::ColumnsManager(const FTColHeaderStaticArray& columns, std::vector<CellEditorFactory> factories,
                               const wxString& name)
    : m_columns(columns), m_factories(std::move(factories)), m_name(name)
{
    // Missing factories are padded with nulls, so every record index has an entry.
    m_factories.resize(m_columns.size(), nullptr);
    m_visIndexes.reserve(m_columns.size());
    if (!readVisible())
    {
        for (int i = 0; i < colCount(); ++i)
            if (m_columns[i].visible)
                m_visIndexes.push_back(i);
    }
    rebuildCodeMap();
}

ColumnsManager::~ColumnsManager()
{
    if (ConfigEx::Exists())
        ConfigEx::Get().writeIntList(m_visIndexes, IndexesKey(m_name));
}

bool ColumnsManager::readVisible()
{
    if (!ConfigEx::Exists())
        return false;
    std::vector<int> stored;
    if (!ConfigEx::Get().readIntList(static_cast<unsigned>(colCount()), IndexesKey(m_name), stored))
        return false;
    // Every entry a real column (a separator row is no field), each at most once.
    std::vector<bool> seen(m_columns.size(), false);
    for (int i : stored)
    {
        // Any bad entry rejects the whole list and leaves m_visIndexes empty for the constructor's
        // default; an empty stored list passes, and then no column is shown.
        if (i < 0 || i >= colCount() || seen[i] || m_columns[i].code == MP3FieldCode::Marker)
            return false;
        seen[i] = true;
    }
    m_visIndexes = stored;
    // Records not in the list are hidden, so the flags agree with the stored order.
    for (int i = 0; i < colCount(); ++i)
        m_columns[i].visible = seen[i];
    return true;
}

void ColumnsManager::rebuildCodeMap()
{
    m_codeToVis.clear();
    // Maps each shown field code to its grid column, rebuilt from scratch each time.
    for (size_t v = 0; v < m_visIndexes.size(); ++v)
        m_codeToVis[visCol(v).first.code] = static_cast<int>(v);
}

ColumnsManager::Column ColumnsManager::col(size_t index) const
{
    wxASSERT_MSG(index < m_columns.size(), wxS("index< m_columns.size()"));
    return Column(m_columns[index], index < m_factories.size() ? m_factories[index] : nullptr);
}

ColumnsManager::Column ColumnsManager::visCol(size_t visIndex) const
{
    return col(static_cast<size_t>(recordAt(visIndex)));
}

int ColumnsManager::recordAt(size_t visIndex) const
{
    wxASSERT_MSG(visIndex < m_visIndexes.size(), wxS("visIndex < m_visIndexes.size()"));
    wxASSERT_MSG(m_visIndexes[visIndex] < (int)m_columns.size(), wxS("m_visIndexes[visIndex]< (int)m_columns.size()"));
    return m_visIndexes[visIndex];
}

int ColumnsManager::visIndexByCode(int code) const
{
    const auto it = m_codeToVis.find(code);
    return it == m_codeToVis.end() ? -1 : it->second;
}

int ColumnsManager::setVisible(int index, bool shown)
{
    m_columns[index].visible = shown;
    int pos;
    if (shown)
    {
        const auto present = std::find(m_visIndexes.begin(), m_visIndexes.end(), index);
        // Already shown: only the flag is set, and the order stays.
        if (present != m_visIndexes.end())
            return static_cast<int>(present - m_visIndexes.begin());
        // Before the shown record with the smallest index above this one.
        auto before = m_visIndexes.end();
        for (auto it = m_visIndexes.begin(); it != m_visIndexes.end(); ++it)
            if (*it > index && (before == m_visIndexes.end() || *it < *before))
                before = it;
        // Example: order [7, 0, 3] and record 5. Here 7 is the smallest index above 5, so 5 goes
        // to position 0, giving [5, 7, 0, 3]; with no index above, it is appended.
        pos = static_cast<int>(before - m_visIndexes.begin());
        m_visIndexes.insert(before, index);
    }
    else
        pos = removeVisIndex(index);
    rebuildCodeMap();
    return pos;
}

int ColumnsManager::removeVisIndex(int index)
{
    const auto fnd = std::find(m_visIndexes.begin(), m_visIndexes.end(), index);
    wxASSERT_MSG(fnd != m_visIndexes.end(), wxS("fnd != m_visIndexes.end()"));
    // A record that is not shown gives -1 in release builds, which applyColumnShown takes as no
    // change.
    if (fnd == m_visIndexes.end())
        return -1;
    const int pos = static_cast<int>(fnd - m_visIndexes.begin());
    m_visIndexes.erase(fnd);
    rebuildCodeMap();
    return pos;
}

bool ColumnsManager::moveCol(int visIndex, int pos)
{
    const int size = visCount();
    wxASSERT_MSG(visIndex < size, wxS("visIndex < (int)m_visIndexes.size()"));
    wxASSERT_MSG(pos < size, wxS("pos < (int)m_visIndexes.size()"));
    if (pos == -1)
        pos = size;
    // Moving onto itself or out of range changes nothing and returns false.
    if (visIndex == pos || visIndex < 0 || visIndex >= size || pos < 0 || pos > size)
        return false;
    const int record = m_visIndexes[visIndex];
    m_visIndexes.erase(m_visIndexes.begin() + visIndex);
    // Erasing first shifts later positions down by one. Example: order [0, 2, 5] and moveCol(0,
    // 2): removing 0 gives [2, 5], and inserting at 1 gives [2, 0, 5], before record 5 that stood
    // at position 2.
    m_visIndexes.insert(m_visIndexes.begin() + (visIndex < pos ? pos - 1 : pos), record);
    rebuildCodeMap();
    return true;
}

#include "grid/FTRowHeader.h"

#include <algorithm>
#include <utility>
#include <wx/debug.h>

#include "core/FieldOrder.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "tag/MP3File.h"

FTRowHeader::FTRowHeader() : FTRowHeader(FilesChanger::Instance())
{
}

FTRowHeader::FTRowHeader(FilesChanger& changer) : m_changer(changer)
{
}

FTRowHeader::~FTRowHeader() = default;

void FTRowHeader::reset()
{
    clear();
    const int n = m_changer.collection().count();
    m_fnums.reserve(static_cast<size_t>(n));
    m_rows.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        m_fnums.push_back(i);
        m_rows.push_back(i);
    }
}

void FTRowHeader::clear()
{
    m_fnums.clear();
    m_rows.clear();
    m_sorted = false;
    m_rowsDirty = false;
}

int FTRowHeader::rowOf(int fnum) const
{
    rebuildRowMap();
    if (fnum < 0 || fnum >= static_cast<int>(m_rows.size()))
        return -1;
    return m_rows[static_cast<size_t>(fnum)];
}

void FTRowHeader::rebuildRowMap() const
{
    if (!m_rowsDirty)
        return;
    m_rowsDirty = false;
    std::fill(m_rows.begin(), m_rows.end(), -1);
    for (size_t r = 0; r < m_fnums.size(); ++r)
    {
        const size_t fnum = static_cast<size_t>(m_fnums[r]);
        if (fnum < m_rows.size())
            m_rows[fnum] = static_cast<int>(r);
    }
}

void FTRowHeader::sort(bool ascending, MP3FieldCode code)
{
    const FieldLess fieldLess = GetLessFieldFunc(m_changer, code);
    m_sorted = true;
    m_sortCode = code;
    m_ascending = ascending;

    // One key per file: a comparison then reads two stored strings instead of
    // asking two files for their fields.
    std::vector<wxString> keys(static_cast<size_t>(m_changer.collection().count()));
    for (int fnum : m_fnums)
        keys[static_cast<size_t>(fnum)] = m_changer.file(fnum)->getField(code);
    const LessFieldFunc less = fieldLess.less;
    auto byKey = [&keys, less](int a, int b) { return less(keys[static_cast<size_t>(a)], keys[static_cast<size_t>(b)]); };
    // Descending sorts the list read from its end, so equal values keep their
    // order in both directions.
    if (ascending)
        std::stable_sort(m_fnums.begin(), m_fnums.end(), byKey);
    else
        std::stable_sort(m_fnums.rbegin(), m_fnums.rend(), byKey);

    m_rowsDirty = true;
    rebuildRowMap();
}

bool FTRowHeader::swapRows(int row, int other)
{
    m_sorted = false;
    rebuildRowMap();
    const size_t a = static_cast<size_t>(row);
    const size_t b = static_cast<size_t>(other);
    std::swap(m_fnums[a], m_fnums[b]);
    const size_t fa = static_cast<size_t>(m_fnums[a]);
    const size_t fb = static_cast<size_t>(m_fnums[b]);
    if (fa < m_rows.size())
        m_rows[fa] = row;
    if (fb < m_rows.size())
        m_rows[fb] = other;
    return true;
}

bool FTRowHeader::moveRowUp(int row)
{
    wxASSERT_MSG(row < (int)m_fnums.size() && row >= 0, wxS("row < (int)m_fnums.size() && row >= 0"));
    if (row <= 0 || row >= rowCount())
        return false;
    return swapRows(row, row - 1);
}

bool FTRowHeader::moveRowDown(int row)
{
    wxASSERT_MSG(row < (int)m_fnums.size() && row >= 0, wxS("row < (int)m_fnums.size() && row >= 0"));
    if (row < 0 || row >= rowCount() - 1)
        return false;
    return swapRows(row, row + 1);
}

void FTRowHeader::removeRow(int row)
{
    wxASSERT_MSG(row >= 0 && row < (int)m_fnums.size(), wxS("row >= 0 && row < (int)m_fnums.size()"));
    if (row < 0 || row >= rowCount())
        return;
    m_fnums.erase(m_fnums.begin() + row);
    m_rowsDirty = true;
}

int FTRowHeader::insertFnum(int fnum, int row)
{
    wxASSERT_MSG(row >= 0, wxS("row >= 0"));
    std::vector<int>::iterator at;
    if (m_sorted)
    {
        const FieldLess less = GetLessFieldFunc(m_changer, m_sortCode);
        if (m_ascending)
        {
            // Before the files of equal value.
            at = std::lower_bound(m_fnums.begin(), m_fnums.end(), fnum, less);
        }
        else
        {
            // The list read from its end is ascending: before the equal values
            // there is after them here.
            at = std::lower_bound(m_fnums.rbegin(), m_fnums.rend(), fnum, less).base();
        }
    }
    else
    {
        at = row >= 0 && row < rowCount() ? m_fnums.begin() + row : m_fnums.end();
    }
    const int pos = static_cast<int>(at - m_fnums.begin());
    m_fnums.insert(at, fnum);
    m_rowsDirty = true;
    return pos;
}

void FTRowHeader::removeRows(const std::vector<int>& rows)
{
    size_t k = 0;
    size_t out = 0;
    for (size_t row = 0; row < m_fnums.size(); ++row)
    {
        if (k < rows.size() && rows[k] == static_cast<int>(row))
        {
            ++k;
            continue;
        }
        m_fnums[out++] = m_fnums[row];
    }
    m_fnums.resize(out);
    m_rowsDirty = true;
}

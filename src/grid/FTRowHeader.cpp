#include "grid/FTRowHeader.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <wx/debug.h>

#include "core/FieldOrder.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "tag/MP3File.h"

namespace
{
// One field's value of the shown files and of the files in `more`, copied side
// by side and indexed by file number: a comparison reads two spans of one
// compact block instead of two strings spread over the files' memory, and each
// file is asked for its field once.
class SortKeys
{
public:
    SortKeys(const FilesChanger& changer, MP3FieldCode code, const std::vector<int>& fnums,
             const std::vector<std::pair<int, int>>& more = {})
        : m_spans(static_cast<size_t>(changer.collection().count()), Span{0, 0})
    {
        std::vector<char> wanted(m_spans.size(), 0);
        for (int fnum : fnums)
            wanted[static_cast<size_t>(fnum)] = 1;
        for (const auto& rowFnum : more)
            wanted[static_cast<size_t>(rowFnum.second)] = 1;
        // In file order: the files lie in memory as they were loaded, and a
        // sorted row order would visit them at random.
        for (size_t fnum = 0; fnum < m_spans.size(); ++fnum)
        {
            if (!wanted[fnum])
                continue;
            const wxString& value = changer.file(static_cast<int>(fnum))->getField(code);
            m_spans[fnum] = Span{m_chars.size(), value.length()};
            m_chars.insert(m_chars.end(), value.wc_str(), value.wc_str() + value.length());
        }
    }

    std::wstring_view operator[](int fnum) const
    {
        const Span& span = m_spans[static_cast<size_t>(fnum)];
        return std::wstring_view(m_chars.data() + span.start, span.length);
    }

private:
    struct Span
    {
        size_t start, length;
    };
    std::vector<wchar_t> m_chars;
    std::vector<Span> m_spans;
};
} // namespace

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
    m_sorted = true;
    m_sortCode = code;
    m_ascending = ascending;

    const SortKeys keys(m_changer, code, m_fnums);
    const LessViewFunc less = GetLessViewFunc(code);
    auto byKey = [&keys, less](int a, int b) { return less(keys[a], keys[b]); };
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

std::vector<int> FTRowHeader::insertFnums(const std::vector<std::pair<int, int>>& rowFnums)
{
    std::vector<int> at;
    if (rowFnums.empty())
        return at;
    if (m_sorted ? mergeSorted(rowFnums, at) : mergeAtRows(rowFnums, at))
    {
        m_rowsDirty = true;
        return at;
    }
    return insertOneByOne(rowFnums);
}

std::vector<int> FTRowHeader::insertOneByOne(const std::vector<std::pair<int, int>>& rowFnums)
{
    for (const auto& [row, fnum] : rowFnums)
        insertFnum(fnum, row);
    std::vector<int> at;
    at.reserve(rowFnums.size());
    for (const auto& rowFnum : rowFnums)
        at.push_back(rowOf(rowFnum.second));
    std::sort(at.begin(), at.end());
    return at;
}

bool FTRowHeader::mergeAtRows(const std::vector<std::pair<int, int>>& rowFnums, std::vector<int>& at)
{
    // One by one, the i-th file lands at min(row, n + i); with rows strictly
    // ascending these places ascend too, so no later file moves an earlier one.
    for (size_t i = 0; i < rowFnums.size(); ++i)
        if (rowFnums[i].first < 0 || (i > 0 && rowFnums[i].first <= rowFnums[i - 1].first))
            return false;
    const size_t n = m_fnums.size();
    std::vector<int> merged;
    merged.reserve(n + rowFnums.size());
    at.reserve(rowFnums.size());
    size_t src = 0;
    for (size_t i = 0; i < rowFnums.size(); ++i)
    {
        const size_t pos = std::min(static_cast<size_t>(rowFnums[i].first), n + i);
        while (merged.size() < pos)
            merged.push_back(m_fnums[src++]);
        at.push_back(static_cast<int>(pos));
        merged.push_back(rowFnums[i].second);
    }
    merged.insert(merged.end(), m_fnums.begin() + static_cast<std::ptrdiff_t>(src), m_fnums.end());
    m_fnums.swap(merged);
    return true;
}

bool FTRowHeader::mergeSorted(const std::vector<std::pair<int, int>>& rowFnums, std::vector<int>& at)
{
    const SortKeys keys(m_changer, m_sortCode, m_fnums, rowFnums);
    const LessViewFunc less = GetLessViewFunc(m_sortCode);
    auto byKey = [&keys, less](int a, int b) { return less(keys[a], keys[b]); };

    // Work on the list as the sort reads it: descending is the list read from its end.
    std::vector<int> view(m_fnums);
    if (!m_ascending)
        std::reverse(view.begin(), view.end());
    // A value edited since the sort leaves the list unsorted: the binary searches
    // of the one-by-one form then give places no merge reproduces.
    for (size_t j = 1; j < view.size(); ++j)
        if (byKey(view[j], view[j - 1]))
            return false;

    // One by one, each file goes before every equal value in the view, the files
    // put back earlier included: equal files end in reverse order of insertion.
    std::vector<int> incoming;
    incoming.reserve(rowFnums.size());
    for (auto it = rowFnums.rbegin(); it != rowFnums.rend(); ++it)
        incoming.push_back(it->second);
    // Files hidden from this sort come back in its order: mostly no sort is needed.
    if (std::is_sorted(incoming.rbegin(), incoming.rend(), byKey))
    {
        // Descending in the view: reversed, each run of equal values turned back.
        std::reverse(incoming.begin(), incoming.end());
        for (auto run = incoming.begin(); run != incoming.end();)
        {
            auto end = run + 1;
            while (end != incoming.end() && !byKey(*run, *end))
                ++end;
            std::reverse(run, end);
            run = end;
        }
    }
    else if (!std::is_sorted(incoming.begin(), incoming.end(), byKey))
        std::stable_sort(incoming.begin(), incoming.end(), byKey);

    std::vector<int> merged;
    merged.reserve(view.size() + incoming.size());
    at.reserve(incoming.size());
    size_t i = 0;
    size_t j = 0;
    while (i < incoming.size() || j < view.size())
    {
        if (i < incoming.size() && (j == view.size() || !byKey(view[j], incoming[i])))
        {
            at.push_back(static_cast<int>(merged.size()));
            merged.push_back(incoming[i++]);
        }
        else
            merged.push_back(view[j++]);
    }
    if (!m_ascending)
    {
        std::reverse(merged.begin(), merged.end());
        const int last = static_cast<int>(merged.size()) - 1;
        for (int& row : at)
            row = last - row;
        std::reverse(at.begin(), at.end());
    }
    m_fnums.swap(merged);
    return true;
}

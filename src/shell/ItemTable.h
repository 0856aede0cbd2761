#pragma once

#include <cstddef>
#include <map>
#include <vector>
#include <wx/debug.h>
#include <wx/string.h>

// A read-only table of item records in a fixed order, found by command id. The
// records are made once; the index from id to record is filled on the first lookup.
// An id the table does not hold is a caller's error: it is reported as `condition`
// and answered with the first record.
template <class Record>
class ItemTable
{
public:
    explicit ItemTable(const wchar_t* condition) : m_condition(condition) {}

    void add(int id, Record record)
    {
        m_ids.push_back(id);
        m_records.push_back(std::move(record));
    }

    const Record& get(int id) const
    {
        const std::map<int, std::size_t>& idx = index();
        const auto found = idx.find(id);
        if (found == idx.end())
        {
            wxFAIL_MSG(wxString(m_condition));
            return m_records.front();
        }
        return m_records[found->second];
    }

    bool has(int id) const { return index().count(id) != 0; }
    // The ids in table order.
    const std::vector<int>& ids() const { return m_ids; }

private:
    const std::map<int, std::size_t>& index() const
    {
        if (m_index.empty())
            for (std::size_t i = 0; i < m_ids.size(); ++i)
                m_index.emplace(m_ids[i], i);
        return m_index;
    }

    const wchar_t* m_condition;
    std::vector<int> m_ids;
    std::vector<Record> m_records;
    mutable std::map<int, std::size_t> m_index;
};

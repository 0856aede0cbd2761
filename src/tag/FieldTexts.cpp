/*
 * Keeps only the fields that have been given room, as entries sorted by index: set and slot insert
 * where lower points, so get can stop at the first entry at or past the index.
 */
#include "tag/FieldTexts.h"

#include <algorithm>
#include <utility>
#include <wx/debug.h>

#include "MemorySize.h"
#include "tag/MP3FieldCode.h"

std::vector<FieldTexts::Entry>::iterator FieldTexts::lower(size_t index)
{
    return std::find_if(m_entries.begin(), m_entries.end(), [index](const Entry& e) { return e.index >= index; });
}

const wxString& FieldTexts::get(size_t index) const
{
    // A larger index there means the field has no entry and reads as the shared empty text.
    for (const Entry& e : m_entries)
        if (e.index >= index)
            return e.index == index ? e.text : EmptyFieldText();
    return EmptyFieldText();
}

void FieldTexts::set(size_t index, const wxString& text)
{
    wxCHECK_RET(index < m_count, wxS("index < count"));
    const auto it = lower(index);
    // An entry stays even when its text is emptied, so allEmpty checks the texts and not the entry
    // count.
    if (it != m_entries.end() && it->index == index)
        wxString(text).swap(it->text); // a shorter text gives back the room of a long one
    else if (!text.empty())
    {
        Entry e(index);
        e.text = text;
        m_entries.insert(it, std::move(e));
    }
}

wxString& FieldTexts::slot(size_t index)
{
    wxASSERT(index < m_count);
    const auto it = lower(index);
    if (it != m_entries.end() && it->index == index)
        return it->text;
    return m_entries.insert(it, Entry(index))->text;
}

void FieldTexts::reserve(size_t fields)
{
    // At most count entries can exist, so a larger request is capped.
    m_entries.reserve(std::min<size_t>(fields, m_count));
}

bool FieldTexts::allEmpty() const
{
    return std::all_of(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.text.empty(); });
}

int64_t FieldTexts::memSize() const
{
    // Every field costs an empty text, and each entry adds what its text takes beyond one.
    int64_t n = static_cast<int64_t>(m_count) * TextMemSize(wxString());
    for (const Entry& e : m_entries)
        n += TextMemSize(e.text) - TextMemSize(wxString());
    return n;
}

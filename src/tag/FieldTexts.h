#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>
#include <wx/string.h>

// The texts of a tag view's fields by index (0 to count - 1). A field takes room
// only once it is given a text: a tag fills a few of its many fields. A text
// returned stays valid until the next change of these texts; a field without
// room reads as empty.
class FieldTexts
{
public:
    explicit FieldTexts(size_t count) : m_count(static_cast<uint8_t>(count)) {}

    const wxString& get(size_t index) const;
    // Stores the text (copied before any room is made, so it may be one of these
    // texts). An empty text for a field without room takes none.
    void set(size_t index, const wxString& text);
    // The field's text to be filled in place, given room first when it has none.
    wxString& slot(size_t index);
    // Room for `fields` fields with texts, so that they are filled without moves.
    void reserve(size_t fields);
    // Every field empty again.
    void clear() { m_entries.clear(); }
    bool allEmpty() const;

    // The counting rule of texts over every field, as for an array of `count` texts.
    int64_t memSize() const;

private:
    // Moved by swapping its text: a wxString has no move of its own, and a copy
    // would allocate.
    struct Entry
    {
        uint8_t index;
        wxString text;

        explicit Entry(size_t i) : index(static_cast<uint8_t>(i)) {}
        Entry(const Entry&) = default;
        Entry& operator=(const Entry&) = default;
        Entry(Entry&& other) noexcept : index(other.index) { text.swap(other.text); }
        Entry& operator=(Entry&& other) noexcept
        {
            index = other.index;
            text.swap(other.text);
            return *this;
        }
    };
    // The first entry at or after the index; entries are in index order.
    std::vector<Entry>::iterator lower(size_t index);

    std::vector<Entry> m_entries;
    uint8_t m_count;
};

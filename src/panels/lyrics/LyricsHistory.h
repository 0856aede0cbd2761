#pragma once

#include <cstddef>
#include <deque>
#include <memory>
#include <wx/string.h>

// The undo and redo states of the lyrics text (the toolkit's text control keeps none on
// GTK). reset() starts over from a text set from the tag; push() adds the text after a
// change, dropping the states that could be redone; past the bound (a count of states
// and a count of characters over all states) the oldest states go. The current state
// always stays.
class LyricsHistory
{
public:
    static constexpr size_t DefaultMaxStates = 200;
    static constexpr size_t DefaultMaxChars = size_t(1) << 21;

    explicit LyricsHistory(size_t maxStates = DefaultMaxStates, size_t maxChars = DefaultMaxChars);

    void reset(const wxString& text);
    // The same with a text shared, not copied.
    void reset(std::shared_ptr<const wxString> text);
    // The text after a change; a text equal to the current state adds nothing.
    void push(const wxString& text);

    bool canUndo() const { return m_pos > 0; }
    bool canRedo() const { return m_pos + 1 < m_states.size(); }
    // The state before (after) the current one, which becomes current; the current
    // text when there is none.
    const wxString& undo();
    const wxString& redo();

    const wxString& current() const { return *m_states[m_pos]; }
    // The current text, shared: it is never changed.
    const std::shared_ptr<const wxString>& shared() const { return m_states[m_pos]; }
    size_t count() const { return m_states.size(); }
    size_t chars() const { return m_chars; }

private:
    void bound();

    size_t m_maxStates;
    size_t m_maxChars;
    std::deque<std::shared_ptr<const wxString>> m_states;
    size_t m_pos = 0;
    size_t m_chars = 0;
};

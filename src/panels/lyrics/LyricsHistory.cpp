/*
 * Holds the text states as shared strings in a deque, with an index to the current one and a
 * running sum of their lengths. Each step that adds or drops a state adjusts that sum, which
 * bound() checks against the character limit. undo() and redo() only move the index, so no text is
 * copied.
 */
#include "panels/lyrics/LyricsHistory.h"

LyricsHistory::LyricsHistory(size_t maxStates, size_t maxChars)
    : m_maxStates(maxStates < 1 ? 1 : maxStates), m_maxChars(maxChars)
{
    reset(wxString());
}

void LyricsHistory::reset(const wxString& text)
{
    reset(std::make_shared<const wxString>(text));
}

void LyricsHistory::reset(std::shared_ptr<const wxString> text)
{
    // A null text counts as empty, so m_states[m_pos] always points to a string.
    if (!text)
        text = std::make_shared<const wxString>();
    m_chars = text->length();
    m_states.assign(1, std::move(text));
    m_pos = 0;
}

void LyricsHistory::push(const wxString& text)
{
    if (text == *m_states[m_pos])
        return;
    while (m_states.size() > m_pos + 1)
    {
        m_chars -= m_states.back()->length();
        m_states.pop_back();
    }
    m_states.push_back(std::make_shared<const wxString>(text));
    m_chars += text.length();
    m_pos = m_states.size() - 1;
    bound();
}

void LyricsHistory::bound()
{
    // Only states before the current one are dropped, so the current one always stays.
    while (m_pos > 0 && (m_states.size() > m_maxStates || m_chars > m_maxChars))
    {
        m_chars -= m_states.front()->length();
        m_states.pop_front();
        --m_pos;
    }
}

const wxString& LyricsHistory::undo()
{
    if (canUndo())
        --m_pos;
    return *m_states[m_pos];
}

const wxString& LyricsHistory::redo()
{
    if (canRedo())
        ++m_pos;
    return *m_states[m_pos];
}

/*
 * Keeps the selection state of a list known only by its count: the selected indices in the order
 * they were picked, plus the anchor, last selected and focus indices. It turns mouse and key
 * gestures into ordered ThumbnailNote lists. Every change to how an item looks goes through
 * repaint, which calls refresh only when a callback is set and the index is not negative. The
 * control must call inserted, removed and clear as its list changes so that the stored indices
 * keep matching. selectWithModifiers is the common path for clicks and navigation keys, and key
 * asks ThumbnailLayout where a key leads.
 */
#include "panels/covers/ThumbnailSelection.h"

#include <algorithm>
#include <wx/defs.h>

#include "panels/covers/ThumbnailLayout.h"

bool ThumbnailSelection::isSelected(int n) const
{
    // This is a linear search, because the selections are kept in selection order and not sorted.
    return std::find(m_selections.begin(), m_selections.end(), n) != m_selections.end();
}

void ThumbnailSelection::inserted(int pos)
{
    ++m_count;
    // The anchor, last selected and focus indices are reset, not shifted. Only selected indices at
    // or after pos move up, so {2,5} with an insert at 3 becomes {2,6}.
    resetIndices();
    for (int& s : m_selections)
        if (s >= pos)
            ++s;
}

void ThumbnailSelection::removed(int n)
{
    if (n < 0 || n >= m_count)
        return;
    // Only the indices that pointed at the item go; the others keep their values,
    // so a focus item after it may now lie beyond the list (the keys then start at 0).
    for (int* index : {&m_anchor, &m_lastSelected, &m_focusItem})
        if (*index == n)
            *index = -1;
    // The removed index goes first, then later indices close the gap, so {1,4,6} after removing 4
    // becomes {1,5}.
    m_selections.erase(std::remove(m_selections.begin(), m_selections.end(), n), m_selections.end());
    for (int& s : m_selections)
        if (s > n)
            --s;
    --m_count;
}

void ThumbnailSelection::clear()
{
    m_count = 0;
    m_selections.clear();
    resetIndices();
}

void ThumbnailSelection::select(int n, bool on)
{
    if (n < 0 || n >= m_count)
        return;
    // The membership test keeps the vector free of duplicates, so the single erase removes the
    // only copy.
    const bool was = isSelected(n);
    if (on && !was)
        m_selections.push_back(n);
    else if (!on && was)
        m_selections.erase(std::find(m_selections.begin(), m_selections.end(), n));
    const int oldFocus = m_focusItem;
    // A deselection also moves the anchor, last selected and focus indices to n, so the next Shift
    // gesture ranges from here.
    m_anchor = m_lastSelected = m_focusItem = n;
    repaint(n);
    // The previous focus item is drawn again so its focus mark goes away; repaint ignores -1.
    if (oldFocus != n)
        repaint(oldFocus);
}

void ThumbnailSelection::setFocusItem(int n)
{
    if (n < 0 || n >= m_count)
        return;
    const int oldFocus = m_focusItem;
    m_focusItem = n;
    repaint(oldFocus);
    repaint(n);
}

std::vector<ThumbnailNote> ThumbnailSelection::selectWithModifiers(int n, int flags)
{
    std::vector<int> changed;
    if (n < 0 || n >= m_count)
        return {};
    const bool wasSelected = isSelected(n);
    // note keeps each index once, in the order it was first touched, and that order becomes the
    // order of the notes.
    const auto note = [&changed](int i) {
        if (std::find(changed.begin(), changed.end(), i) == changed.end())
            changed.push_back(i);
    };
    // Modifiers count only in multi-select mode; otherwise every gesture takes the plain branch.
    // Control is tested before Shift.
    if (m_multi && (flags & THUMBNAIL_CONTROL_KEY))
    {
        select(n, !wasSelected);
        note(n);
    }
    else if (m_multi && (flags & THUMBNAIL_SHIFT_KEY))
    {
        // The old selection and the anchor are saved first, because the range replaces the
        // selection and select overwrites the anchor.
        const std::vector<int> old = m_selections;
        const int anchor = m_anchor;
        m_selections.clear();
        const bool range = anchor >= 0 && anchor < m_count && anchor != n;
        if (range)
        {
            // The range runs from the anchor toward n without n itself, which select adds last.
            // Anchor 2 and n 5 give 2, 3, 4, then 5.
            const int step = n > anchor ? 1 : -1;
            for (int i = anchor; i != n; i += step)
            {
                m_selections.push_back(i);
                note(i);
                repaint(i);
            }
        }
        // Items the range dropped are drawn again but not reported.
        for (int i : old)
            if (!isSelected(i))
                repaint(i);
        select(n, true);
        note(n);
        // select moved the anchor to n, so it is restored and repeated Shift gestures keep the
        // same start. Without a valid anchor, n becomes the anchor.
        if (range)
            m_anchor = anchor;
    }
    else
    {
        // Every previous selection is noted. Because note kinds are read from the final state, n
        // is reported as Selected even if it was already selected.
        for (int i : m_selections)
        {
            repaint(i);
            note(i);
        }
        m_selections.clear();
        select(n, true);
        note(n);
    }
    std::vector<ThumbnailNote> notes;
    // Each touched item yields one note, whose kind comes from the state after the gesture.
    for (int i : changed)
        notes.push_back({isSelected(i) ? ThumbnailNote::Selected : ThumbnailNote::Deselected, i, 0});
    return notes;
}

void ThumbnailSelection::deselectAll()
{
    m_selections.clear();
    resetIndices();
    // A single whole-window refresh replaces the per-item repaints.
    if (m_count > 0 && refresh)
        refresh(-1);
}

void ThumbnailSelection::selectAll()
{
    // select repaints each item and moves all three indices along. The line after the loop leaves
    // the focus at -1 when the list is empty.
    for (int i = 0; i < m_count; ++i)
        select(i, true);
    m_focusItem = m_count - 1;
}

std::vector<ThumbnailNote> ThumbnailSelection::leftDown(int hit, int flags)
{
    // A click between boxes or beyond the list clears the selection and reports nothing.
    if (hit < 0 || hit >= m_count)
    {
        deselectAll();
        return {};
    }
    std::vector<ThumbnailNote> notes = selectWithModifiers(hit, flags);
    // The click note follows the selection notes, so the new selection is already in place when
    // the click is reported.
    notes.push_back({ThumbnailNote::LeftClick, hit, flags});
    return notes;
}

std::vector<ThumbnailNote> ThumbnailSelection::rightDown(int hit, int flags)
{
    if (hit < 0 || hit >= m_count)
        return {};
    // A right click moves only the focus and leaves the selection untouched.
    if (hit != m_focusItem)
        setFocusItem(hit);
    return {{ThumbnailNote::RightClick, hit, flags}};
}

std::vector<ThumbnailNote> ThumbnailSelection::middleDown(int hit, int flags)
{
    if (hit < 0 || hit >= m_count)
        return {};
    return {{ThumbnailNote::MiddleClick, hit, flags}};
}

std::vector<ThumbnailNote> ThumbnailSelection::leftDClick(int hit, int flags)
{
    if (hit < 0 || hit >= m_count)
        return {};
    return {{ThumbnailNote::LeftDClick, hit, flags}};
}

std::vector<ThumbnailNote> ThumbnailSelection::key(int keyCode, int flags, const ThumbnailLayout& layout,
                                                   const wxSize& clientSize, int* target, bool* handled)
{
    *target = -1;
    *handled = true;
    // Return is reported even for an empty list and moves nothing.
    if (keyCode == WXK_RETURN)
        return {{ThumbnailNote::Return, -1, flags}};
    if (!ThumbnailLayout::IsNavigationKey(keyCode))
    {
        *handled = false;
        return {};
    }
    if (m_count == 0)
        return {};
    // The focus item is preferred. When it is -1, for example after removed cleared it, the last
    // selected item is used.
    const int from = m_focusItem >= 0 ? m_focusItem : m_lastSelected;
    int to;
    if (from < 0 || from >= m_count)
        to = 0;   // no focus and no selection (or an index left beyond the list): start at the first
    else
        to = layout.keyTarget(keyCode, from, m_count, clientSize);
    // A key that hits an edge reports nothing and leaves target at -1.
    if (to < 0)
        return {};
    *target = to;
    // The key's modifier flags pass through, so Shift with an arrow extends from the anchor just
    // as a Shift click does.
    return selectWithModifiers(to, flags);
}

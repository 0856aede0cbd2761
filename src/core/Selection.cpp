/*
 * Allocates VisitOnce pages zeroed on demand and keeps elements outside the bitmap in a set, which
 * adds to the same count.
 */
#include "core/Selection.h"

#include <climits>

VisitOnce::VisitOnce() = default;
VisitOnce::~VisitOnce() = default;

void VisitOnce::clear()
{
    m_pages.clear();
    m_elsewhere.clear();
    m_count = 0;
}

uint64_t* VisitOnce::addPage(size_t page)
{
    if (page >= m_pages.size())
        m_pages.resize(page + 1);
    // A page has 2^15 bits in 512 words. The () zeroes them, so no element starts marked.
    m_pages[page].reset(new uint64_t[(size_t(1) << kPageShift) / 64]());
    return m_pages[page].get();
}

bool VisitOnce::firstElsewhere(uint64_t key)
{
    if (!m_elsewhere.insert(key).second)
        return false;
    ++m_count;
    return true;
}

template <class Sel, class Element>
int VectorSelection<Sel, Element>::distinctCount() const
{
    VisitOnce once;
    for (const Element& item : m_items)
        once.first(item);
    // Clamped to INT_MAX, because size() returns an int.
    return once.count() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(once.count());
}

template class VectorSelection<SelFnums, int>;
template class VectorSelection<SelRows, int>;

void FixedSelCursor::foreachField(FieldFunctor& functor)
{
    if (!m_readOnly && m_fnum >= 0 && static_cast<int>(m_code) >= 0)
        functor(m_fnum, m_code);
}

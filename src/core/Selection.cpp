#include "core/Selection.h"

#include <climits>

template <class Sel, class Element>
int VectorSelection<Sel, Element>::distinctCount() const
{
    VisitOnce once;
    for (const Element& item : m_items)
        once.first(item);
    return once.count() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(once.count());
}

template class VectorSelection<SelFnums, int>;
template class VectorSelection<SelRows, int>;

void FixedSelCursor::foreachField(FieldFunctor& functor)
{
    if (!m_readOnly && m_fnum >= 0 && static_cast<int>(m_code) >= 0)
        functor(m_fnum, m_code);
}

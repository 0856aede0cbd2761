#include "core/Selection.h"

#include <climits>

namespace
{
int DistinctCount(const std::vector<int>& items)
{
    VisitOnce once;
    for (int item : items)
        once.first(item);
    return once.count() > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(once.count());
}
} // namespace

void VectorSelFnums::foreachFnum(FnumFunctor& functor)
{
    OnceFnumFunctor once(functor);
    for (size_t i = 0; i < m_fnums.size(); ++i) // by index: the functor may change the vector
        once(m_fnums[i]);
}

int VectorSelFnums::size() const
{
    return DistinctCount(m_fnums);
}

void VectorSelRows::foreachRow(RowFunctor& functor)
{
    OnceRowFunctor once(functor);
    for (size_t i = 0; i < m_rows.size(); ++i)
        once(m_rows[i]);
}

int VectorSelRows::size() const
{
    return DistinctCount(m_rows);
}

void VectorSelFields::foreachField(FieldFunctor& functor)
{
    OnceFieldFunctor once(functor);
    for (size_t i = 0; i < m_cells.size(); ++i)
    {
        const SelCell cell = m_cells[i];
        once(cell.fnum, cell.code);
    }
}

void FixedSelCursor::foreachField(FieldFunctor& functor)
{
    if (!m_readOnly && m_fnum >= 0 && static_cast<int>(m_code) >= 0)
        functor(m_fnum, m_code);
}

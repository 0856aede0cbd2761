/*
 * Walks a vector of file numbers for commands under a progress dialog, handing each distinct file
 * over once in the order of its first occurrence. The vector factory builds such walks from its
 * selection and row vectors. size() counts the distinct files with its own VisitOnce, and
 * foreachFnum uses that count to decide whether the dialog shows at once.
 */
#include "core/SelFnumsFactory.h"

#include <utility>

#include "core/WaitDialogUsing.h"

ProgressSelFnums::ProgressSelFnums(ProgressUi& ui, std::vector<int> fnums, int threshold, int step)
    : m_ui(ui), m_fnums(std::move(fnums)), m_threshold(threshold), m_step(step)
{
}

int ProgressSelFnums::size() const
{
    VisitOnce once;
    for (int fnum : m_fnums)
        once.first(fnum);
    return static_cast<int>(once.count());
}

void ProgressSelFnums::foreachFnum(FnumFunctor& functor)
{
    const int count = size();
    // With 600 distinct files and a threshold of 500, the dialog shows at once. A step of 0 or
    // less is used as 1.
    WaitDialogUsing wait(m_ui, WaitDialogUsing::Processing, count >= m_threshold, static_cast<uint32_t>(count),
                         static_cast<uint32_t>(m_step > 0 ? m_step : 1), true);
    wait.start();
    VisitOnce seen;
    uint32_t handed = 0;
    for (size_t i = 0; i < m_fnums.size(); ++i)
    {
        const int fnum = m_fnums[i];
        if (!seen.first(fnum))
            continue;
        functor(fnum);
        // When step returns false, the walk ends before the next file.
        if (!wait.step(handed++))
            break;
    }
    wait.finish();
}

std::unique_ptr<SelFnums> VectorSelFnumsFactory::selectedFnums(int threshold, int step)
{
    return std::make_unique<ProgressSelFnums>(m_ui, m_selected, threshold, step);
}

std::unique_ptr<SelFnums> VectorSelFnumsFactory::allFnums(int threshold, int step)
{
    return std::make_unique<ProgressSelFnums>(m_ui, m_rows, threshold, step);
}

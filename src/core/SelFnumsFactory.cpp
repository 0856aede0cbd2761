#include "core/SelFnumsFactory.h"

#include <utility>

#include "core/WaitDialogUsing.h"

ProgressSelFnums::ProgressSelFnums(ProgressUi& ui, std::vector<int> fnums, int threshold, int step)
    : VectorSelFnums(std::move(fnums)), m_ui(ui), m_threshold(threshold), m_step(step)
{
}

void ProgressSelFnums::foreachFnum(FnumFunctor& functor)
{
    const int count = size();
    WaitDialogUsing wait(m_ui, WaitDialogUsing::Processing, count >= m_threshold, static_cast<uint32_t>(count),
                         static_cast<uint32_t>(m_step > 0 ? m_step : 1), true);
    wait.start();
    uint32_t handed = 0;
    bool stopped = false;
    FnumFn walk([&](int fnum) {
        if (stopped)
            return;
        functor(fnum);
        stopped = !wait.step(handed++);
    });
    VectorSelFnums::foreachFnum(walk);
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

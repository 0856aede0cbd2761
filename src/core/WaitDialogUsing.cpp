/*
 * Drives a ProgressUi through one loop. The call order is start, then step or keepAlive, then
 * finish or the destructor. The dialog is shown at start, or once late: a one-shot timer's Notify
 * and the clock check in step both lead to showLate. m_lateDecided makes sure that choice is made
 * once. finish hides the dialog, gives the main window back its input, and stops the timer.
 */
#include "core/WaitDialogUsing.h"

#include <chrono>
#include <wx/debug.h>

// The steady clock is not moved by changes to the wall clock, so the two-second point holds.
int64_t SteadyClockMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

WaitDialogUsing::WaitDialogUsing(int mode, bool showNow, uint32_t total, uint32_t step, bool startTimer)
    : WaitDialogUsing(ProgressUi::Instance(), mode, showNow, total, step, startTimer)
{
}

WaitDialogUsing::WaitDialogUsing(ProgressUi& ui, int mode, bool showNow, uint32_t total, uint32_t step,
                                 bool startTimer, ProgressClock clock)
    : m_dialog(ui),
      m_shown(showNow),
      m_startTimer(startTimer),
      m_total(total),
      m_step(step == 0 ? 1 : step),
      m_clock(clock ? std::move(clock) : ProgressClock(SteadyClockMs))
{
    // The mode picks the ProgressUi member that show() calls with the total. Waiting sets only a
    // flag. Any other value asserts and leaves show() without a stage call.
    switch (mode)
    {
    case Processing:
        m_stage = &ProgressUi::setProcessingStage;
        break;
    case Saving:
        m_stage = &ProgressUi::setSavingStage;
        break;
    case Reading:
        m_stage = &ProgressUi::setReadingStage;
        break;
    case Waiting:
        m_waitingStage = true;
        break;
    default:
        wxFAIL_MSG(wxS("0"));
        break;
    }
}

WaitDialogUsing::~WaitDialogUsing()
{
    if (m_started && !m_finished)
        finish();
}

void WaitDialogUsing::start()
{
    m_started = true;
    m_finished = false;
    // A stop left over from an earlier loop must not end this one.
    m_dialog.clearStop();
    m_dialog.setStopEnabled(m_stoppable);
    if (m_startTimer)
    {
        m_startedAt = m_clock();
        StartOnce(kLateShowMs);
    }
    if (m_shown)
        show();
}

void WaitDialogUsing::show()
{
    m_shown = true;
    m_dialog.enableMainUi(false);
    // The member-function pointer is called on the dialog with the total.
    if (m_stage)
        (m_dialog.*m_stage)(m_total);
    else if (m_waitingStage)
        m_dialog.setWaitingStage(m_title);
    m_waitingFor.clear();
    m_dialog.showProgress(true);
}

bool WaitDialogUsing::showLate()
{
    m_lateDecided = true;
    // The decision is being made now, so the timer must not fire it again.
    if (IsRunning())
        Stop();
    // Multiplying in 64 bits keeps done × 100 from overflowing. Example: with a total of 100, done
    // 51 gives 51 > 50, so the dialog stays hidden, and done 50 shows it. A total of 0 never shows
    // it late.
    if (m_total == 0 || static_cast<uint64_t>(m_done) * 100 / m_total > 50)
        return false;
    show();
    return true;
}

void WaitDialogUsing::Notify()
{
    if (m_shown || m_lateDecided || !m_started || m_finished)
        return;
    showLate();
}

bool WaitDialogUsing::step(uint32_t k)
{
    // The item is recorded even while hidden, so a later keepAlive can show the right count.
    m_done = k;
    if (!m_waitingFor.empty())
    {
        m_waitingFor.clear();
        m_dialog.setWaiting(m_waitingFor);
    }
    if (!m_shown)
    {
        // Example: started at 1000 ms, the clock at 2500 gives 1500 < 2000, so step returns true
        // without looking at Stop.
        if (!m_started || !m_startTimer || m_lateDecided || m_clock() - m_startedAt < kLateShowMs)
            return true;
        if (!showLate())
            return true;
        // Shown late: show where the loop is at once, whatever the step.
        m_dialog.setProgress(k);
        m_dialog.processEvents();
    }
    else if (k % m_step == 0)
    {
        m_dialog.setProgress(k);
        m_dialog.processEvents();
    }
    return !m_stoppable || !m_dialog.isStopped();
}

bool WaitDialogUsing::keepAlive(const wxString& waitingFor)
{
    if (!m_started || m_finished)
        return true;
    if (!m_shown)
    {
        // A wait inside an item shows the dialog whatever share is done, and settles the late
        // decision.
        m_lateDecided = true;
        if (IsRunning())
            Stop();
        show();
        m_dialog.setProgress(m_done);
    }
    // The same line is not sent to the dialog twice.
    if (!waitingFor.empty() && waitingFor != m_waitingFor)
    {
        m_waitingFor = waitingFor;
        m_dialog.setWaiting(m_waitingFor);
    }
    m_dialog.processEvents();
    return !m_stoppable || !m_dialog.isStopped();
}

void WaitDialogUsing::finish()
{
    if (IsRunning())
        Stop();
    m_finished = true;
    if (m_shown)
    {
        m_dialog.showProgress(false);
        m_dialog.enableMainUi(true);
        m_shown = false;
    }
    // start disabled Stop for a non-stoppable loop, so Stop is turned back on and cleared for the
    // next user.
    if (!m_stoppable)
    {
        m_dialog.setStopEnabled(true);
        m_dialog.clearStop();
    }
}

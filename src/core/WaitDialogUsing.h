#pragma once

#include "core/ProgressUi.h"

#include <cstdint>
#include <functional>
#include <wx/string.h>
#include <wx/timer.h>

// Monotonic milliseconds; tests pass their own clock.
using ProgressClock = std::function<int64_t()>;
int64_t SteadyClockMs();

// The progress protocol of one long loop:
//
//     WaitDialogUsing wait(WaitDialogUsing::Saving, n > 15, n, 1, true);
//     wait.start();
//     for (uint32_t k = 0; k < n; ++k) {
//         if (!wait.step(k))
//             break;          // Stop was pressed
//         ...item k...
//     }
//     wait.finish();
//
// The dialog is shown at once (showNow) or, with startTimer, from two seconds after
// start() on when at most half of the items are done; the loop's own steps check the
// time (a busy loop delivers no timer events), and the timer covers items that
// process events themselves (a message box). While the dialog is shown, every
// step-th item updates the count and lets the toolkit process pending events.
class WaitDialogUsing : public wxTimer
{
public:
    // Waiting: a wait without a count (setWaitingStage), shown by keepAlive.
    enum Mode { Processing = 0, Saving = 1, Reading = 2, Waiting = 3 };
    static constexpr int kLateShowMs = 2000;

    // Drives the installed progress target (the progress dialog).
    WaitDialogUsing(int mode, bool showNow, uint32_t total, uint32_t step, bool startTimer);
    WaitDialogUsing(ProgressUi& ui, int mode, bool showNow, uint32_t total, uint32_t step, bool startTimer,
                    ProgressClock clock = SteadyClockMs);
    // Finishes an operation that was not finished (early return, exception).
    ~WaitDialogUsing() override;

    // A loop that must not end early: Stop is not offered and step() always
    // answers true. Set before start().
    void setStoppable(bool stoppable) { m_stoppable = stoppable; }
    // The dialog's title in the Waiting mode. Set before start().
    void setTitle(const wxString& title) { m_title = title; }

    void start();
    // Item k (0 for the first) is about to be processed. False when the loop must
    // end: Stop was pressed. While the dialog is hidden it always answers true.
    bool step(uint32_t k);
    // Inside an item that waits (for a save of another window): the dialog is
    // shown unless it is, says what is waited for (`waitingFor`, unless empty) and
    // the toolkit processes events. False once Stop was pressed. The next step()
    // takes the line away.
    bool keepAlive(const wxString& waitingFor = wxString());
    void finish();

    void Notify() override;

private:
    // The two-second point passed: show the dialog unless more than half is done.
    bool showLate();
    void show();

    ProgressUi& m_dialog;
    bool m_shown;
    bool m_startTimer;
    uint32_t m_total;
    uint32_t m_step;
    void (ProgressUi::*m_stage)(uint32_t) = nullptr;
    bool m_waitingStage = false;
    wxString m_title;
    wxString m_waitingFor;    // the line shown, empty for none

    ProgressClock m_clock;
    int64_t m_startedAt = 0;
    uint32_t m_done = 0;       // the last item stepped
    bool m_started = false;
    bool m_lateDecided = false; // the two-second point was handled (one-shot)
    bool m_finished = false;
    bool m_stoppable = true;
    LongOperation m_busy;
};

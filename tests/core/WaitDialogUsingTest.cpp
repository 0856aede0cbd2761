/*
 * Tests WaitDialogUsing, which runs a counted loop of items against a progress target. The order
 * of calls is start, then step before each item, then finish. The dialog is shown either at once
 * or only when a timer or a two-second check finds the work slow. HeadlessProgress records what
 * would be shown: the stage, total, counts, event rounds, UI enable switches and stop presses.
 * FakeClock supplies the time, so the two-second rule is tested without waiting.
 */
#include <gtest/gtest.h>

#include "core/WaitDialogUsing.h"

#include <numeric>

namespace
{
using Stage = HeadlessProgress::Stage;

// Half-open range from from up to but not including to, in steps of by; Range(0, 500, 100) is 0,
// 100, 200, 300, 400.
std::vector<uint32_t> Range(uint32_t from, uint32_t to, uint32_t by = 1)
{
    std::vector<uint32_t> v;
    for (uint32_t k = from; k < to; k += by)
        v.push_back(k);
    return v;
}

// Runs the usual loop; answers the number of items processed.
uint32_t RunLoop(WaitDialogUsing& wait, uint32_t total, const std::function<void(uint32_t)>& item = {})
{
    uint32_t done = 0;
    wait.start();
    for (uint32_t k = 0; k < total; ++k)
    {
        // step returns false once a stop has been seen, and the loop then ends before item k. So
        // done counts only items that ran, and finish runs in every case.
        if (!wait.step(k))
            break;
        if (item)
            item(k);
        ++done;
    }
    wait.finish();
    return done;
}

struct FakeClock
{
    int64_t now = 1000;
    // The lambda captures this, so the FakeClock must outlive any WaitDialogUsing given its fn().
    ProgressClock fn()
    {
        return [this] { return now; };
    }
};

TEST(WaitDialogUsing, ShownAtOnceTheSaveCountsTheFilesDoneBeforeEachItem)
{
    HeadlessProgress ui;
    ui.requestStop(); // left over from an earlier run; start clears it
    FakeClock clock;
    WaitDialogUsing wait(ui, WaitDialogUsing::Saving, true, 16, 1, true, clock.fn());
    wait.start();
    EXPECT_TRUE(ui.isProgressShown());
    EXPECT_EQ(Stage::Saving, ui.stage());
    EXPECT_EQ(16u, ui.total());
    EXPECT_EQ(0u, ui.current());
    EXPECT_FALSE(ui.uiEnabled());
    EXPECT_FALSE(ui.isStopped());

    // With step 1, each step shows its index, which is the number of files already saved, and runs
    // one event round. So 16 items give counts 0 to 15 and 16 rounds.
    for (uint32_t k = 0; k < 16; ++k)
        ASSERT_TRUE(wait.step(k));
    EXPECT_EQ(Range(0, 16), ui.shownCounts());
    EXPECT_EQ(16, ui.eventRounds());

    wait.finish();
    EXPECT_FALSE(ui.isProgressShown());
    EXPECT_TRUE(ui.uiEnabled());
    // The UI is switched twice: off at start and on again at finish.
    EXPECT_EQ(2, ui.uiSwitches());
}

TEST(WaitDialogUsing, ProgressAndEventsEveryStepthItem)
{
    HeadlessProgress ui;
    WaitDialogUsing wait(ui, WaitDialogUsing::Processing, true, 500, 100, false);
    EXPECT_EQ(500u, RunLoop(wait, 500));
    EXPECT_EQ(Stage::Processing, ui.stage());
    // Counts and event rounds happen only at multiples of the step: items 0, 100, 200, 300 and 400
    // of 500, so five rounds.
    EXPECT_EQ(Range(0, 500, 100), ui.shownCounts());
    EXPECT_EQ(5, ui.eventRounds());

    HeadlessProgress ui0; // a step of 0 counts as 1
    WaitDialogUsing wait0(ui0, WaitDialogUsing::Processing, true, 3, 0, false);
    EXPECT_EQ(3u, RunLoop(wait0, 3));
    EXPECT_EQ(Range(0, 3), ui0.shownCounts());
}

TEST(WaitDialogUsing, HiddenLoopRunsWithoutProgressEventsOrStopChecks)
{
    HeadlessProgress ui;
    FakeClock clock;
    WaitDialogUsing wait(ui, WaitDialogUsing::Processing, false, 1000, 1, false, clock.fn());
    // Stop requests are looked at only during event rounds, which a hidden loop without a timer
    // never runs, so all 1000 items are processed.
    const uint32_t done = RunLoop(wait, 1000, [&](uint32_t) {
        ui.requestStop();
        clock.now += 100; // long past two seconds, but no timer was asked for
    });
    EXPECT_EQ(1000u, done);
    EXPECT_FALSE(ui.isProgressShown());
    EXPECT_EQ(Stage::None, ui.stage());
    EXPECT_TRUE(ui.shownCounts().empty());
    EXPECT_EQ(0, ui.eventRounds());
    EXPECT_EQ(0, ui.uiSwitches());
}

TEST(WaitDialogUsing, StopEndsTheLoopBetweenItems)
{
    struct Case
    {
        uint32_t step, stopAt, processed;
    };
    // Stop is seen at the first event round at or after the pressed count.
    const Case cases[] = {{1, 3, 3}, {2, 3, 4}, {5, 0, 0}, {4, 9, 10}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "step " << c.step << " stop at " << c.stopAt);
        HeadlessProgress ui;
        ui.pressStopAt(c.stopAt);
        WaitDialogUsing wait(ui, WaitDialogUsing::Saving, true, 10, c.step, false);
        EXPECT_EQ(c.processed, RunLoop(wait, 10));
        // Stopped or not, every run must end with the dialog hidden and the UI enabled.
        EXPECT_TRUE(ui.isStopped() || c.processed == 10);
        EXPECT_FALSE(ui.isProgressShown());
        EXPECT_TRUE(ui.uiEnabled());
    }
}

TEST(WaitDialogUsing, ShownAfterTwoSecondsWhenAtMostHalfIsDone)
{
    struct Case
    {
        int64_t msPerItem;
        bool shown;
        std::vector<uint32_t> counts;
    };
    // The clock is checked at every step, not only at multiples of the step of 10. At 40 ms per
    // item, two seconds pass at step 50, when 50 of 100 items are done, so the dialog appears and
    // shows counts every tenth item. At 39 ms that point falls at step 52, past half, so the
    // dialog is declined. At 1000 ms it appears at step 2, which shows count 2 before the regular
    // counts.
    const Case cases[] = {
        {40, true, {50, 60, 70, 80, 90}},   // two seconds at item 50: half done
        {39, false, {}},                    // two seconds at item 52: more than half
        {1000, true, {2, 10, 20, 30, 40, 50, 60, 70, 80, 90}},
        {10, false, {}},                    // done before two seconds
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.msPerItem);
        HeadlessProgress ui;
        FakeClock clock;
        bool everShown = false;
        WaitDialogUsing wait(ui, WaitDialogUsing::Processing, false, 100, 10, true, clock.fn());
        EXPECT_EQ(100u, RunLoop(wait, 100, [&](uint32_t) {
                      everShown = everShown || ui.isProgressShown();
                      clock.now += c.msPerItem;
                  }));
        EXPECT_EQ(c.shown, everShown);
        EXPECT_EQ(c.counts, ui.shownCounts());
        if (c.shown)
        {
            EXPECT_EQ(Stage::Processing, ui.stage());
            EXPECT_EQ(100u, ui.total());
            EXPECT_EQ(2, ui.uiSwitches()); // disabled when shown, enabled at the end
        }
        EXPECT_FALSE(ui.isProgressShown());
        EXPECT_TRUE(ui.uiEnabled());
    }
}

TEST(WaitDialogUsing, TwoSecondPointIsDecidedOnce)
{
    HeadlessProgress ui;
    FakeClock clock;
    WaitDialogUsing wait(ui, WaitDialogUsing::Processing, false, 10, 1, true, clock.fn());
    wait.start();
    for (uint32_t k = 0; k < 6; ++k)
        wait.step(k);
    clock.now += 2000;
    EXPECT_TRUE(wait.step(6)); // 60 % done: declined
    // Once the dialog is declined the timer is stopped, and a later Notify leaves it hidden.
    EXPECT_FALSE(wait.IsRunning());
    wait.Notify();
    EXPECT_TRUE(wait.step(7));
    EXPECT_FALSE(ui.isProgressShown());
    wait.finish();

    HeadlessProgress empty; // a total of 0 never reaches the half-way division
    WaitDialogUsing none(empty, WaitDialogUsing::Processing, false, 0, 1, true, clock.fn());
    none.start();
    clock.now += 5000;
    EXPECT_TRUE(none.step(0));
    none.Notify();
    EXPECT_FALSE(empty.isProgressShown());
    none.finish();
}

TEST(WaitDialogUsing, TimerNotificationShowsTheDialogDuringASlowItem)
{
    HeadlessProgress ui;
    // No clock is passed; the test calls Notify itself instead of waiting for the timer.
    WaitDialogUsing wait(ui, WaitDialogUsing::Saving, false, 10, 1, true);
    wait.start();
    EXPECT_TRUE(wait.IsRunning());
    for (uint32_t k = 0; k < 3; ++k)
        wait.step(k);
    wait.Notify(); // delivered while item 2 showed a message box
    // Notify shows the dialog at once, between steps, with the UI disabled; the next step then
    // shows its own count.
    EXPECT_TRUE(ui.isProgressShown());
    EXPECT_EQ(Stage::Saving, ui.stage());
    EXPECT_FALSE(ui.uiEnabled());
    EXPECT_TRUE(wait.step(3));
    EXPECT_EQ(std::vector<uint32_t>{3}, ui.shownCounts());
    wait.finish();
    EXPECT_FALSE(wait.IsRunning());
    EXPECT_FALSE(ui.isProgressShown());
    EXPECT_TRUE(ui.uiEnabled());

    wait.Notify(); // too late: nothing happens after finish
    EXPECT_FALSE(ui.isProgressShown());

    HeadlessProgress ui2;
    WaitDialogUsing noTimer(ui2, WaitDialogUsing::Saving, false, 10, 1, false);
    noTimer.start();
    // Without the timer flag, start does not run the timer.
    EXPECT_FALSE(noTimer.IsRunning());
    noTimer.finish();
}

TEST(WaitDialogUsing, UnfinishedOperationIsFinishedOnDestruction)
{
    HeadlessProgress ui;
    EXPECT_FALSE(LongOperation::IsRunning());
    {
        // LongOperation::IsRunning holds from construction, before start, until destruction.
        WaitDialogUsing wait(ui, WaitDialogUsing::Processing, true, 5, 1, true);
        EXPECT_TRUE(LongOperation::IsRunning());
        wait.start();
        wait.step(0);
        EXPECT_FALSE(ui.uiEnabled());
    }
    // The destructor finished the started operation: the dialog is hidden, the UI is enabled again
    // and the running flag is cleared.
    EXPECT_FALSE(LongOperation::IsRunning());
    EXPECT_FALSE(ui.isProgressShown());
    EXPECT_TRUE(ui.uiEnabled());
}

TEST(WaitDialogUsing, DrivesTheInstalledProgressTarget)
{
    HeadlessProgress ui;
    ProgressUi::Install(&ui);
    {
        // Without a target argument, the instance installed through ProgressUi is used; with total
        // 4 and step 2 it shows counts 0 and 2.
        WaitDialogUsing wait(WaitDialogUsing::Processing, true, 4, 2, false);
        EXPECT_EQ(4u, RunLoop(wait, 4));
    }
    // The inner block destroys the wait object before Uninstall, so the target is never removed
    // while the loop object is alive.
    ProgressUi::Uninstall(&ui);
    EXPECT_FALSE(ProgressUi::Exists());
    EXPECT_EQ(Stage::Processing, ui.stage());
    EXPECT_EQ((std::vector<uint32_t>{0, 2}), ui.shownCounts());
}

// The handler is a plain function, so it reaches the test's vector through this pointer, which is
// set only while the handler is installed.
std::vector<wxString>* g_asserts = nullptr;
void CollectAssert(const wxString&, int, const wxString&, const wxString&, const wxString& msg)
{
    g_asserts->push_back(msg);
}

TEST(WaitDialogUsing, UnknownModeIsAProgrammingErrorWithoutAStage)
{
    std::vector<wxString> asserts;
    g_asserts = &asserts;
    wxAssertHandler_t old = wxSetAssertHandler(CollectAssert);
    HeadlessProgress ui;
    {
        // An unknown mode raises one assertion and sets no stage; the loop still runs all five
        // items, and the UI is enabled again at the end.
        WaitDialogUsing wait(ui, 9, true, 5, 1, false);
        EXPECT_EQ(5u, RunLoop(wait, 5));
    }
    wxSetAssertHandler(old);
    g_asserts = nullptr;
    ASSERT_EQ(1u, asserts.size());
    EXPECT_EQ(wxS("0"), asserts[0]);
    EXPECT_EQ(Stage::None, ui.stage());
    EXPECT_TRUE(ui.uiEnabled());
}
} // namespace

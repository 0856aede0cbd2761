#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>
#include <wx/string.h>

// What long loops drive: the progress dialog (WaitDialog), or HeadlessProgress where
// there is no display.
class ProgressUi
{
public:
    virtual ~ProgressUi() = default;

    // Prepare a stage; they do not show anything.
    virtual void setSearchingStage() = 0;
    virtual void setReadingStage(uint32_t total) = 0;
    virtual void setSavingStage(uint32_t total) = 0;
    virtual void setProcessingStage(uint32_t total) = 0;
    // A stage without a count: the title, and a line that says what is waited for
    // (setWaiting), the gauge moving to and fro.
    virtual void setWaitingStage(const wxString& title) = 0;
    // What the loop waits for, on a line of its own that shows while there is one
    // (a save of another window, the clipboard's owner); empty once it waits no more.
    virtual void setWaiting(const wxString& text) = 0;
    // Shows a new count; does nothing (records nothing) while hidden.
    virtual void setProgress(uint32_t count) = 0;
    // The detail line (a folder or file being read).
    virtual void setDetail(const wxString& text) = 0;
    // Enables or disables the main window's controls; a repeated state does nothing.
    virtual void enableMainUi(bool enable) = 0;

    virtual void showProgress(bool show) = 0;
    virtual bool isProgressShown() const = 0;
    // The count last shown.
    virtual uint32_t current() const = 0;

    // The stop flag: set by Stop (or closing the dialog), read between items.
    virtual bool isStopped() const = 0;
    virtual void clearStop() = 0;
    virtual void requestStop() = 0;

    // Lets the toolkit deliver pending events (repaint, Stop, timers).
    virtual void processEvents() = 0;

    // Whether Stop is offered: a loop that must run to the end (the replay of a
    // batch) shows its count without it.
    virtual void setStopEnabled(bool enable) { (void)enable; }

    // The installed target: the progress dialog once created (assertion "m_instance").
    static ProgressUi& Instance();
    static bool Exists();
    static void Install(ProgressUi* ui);
    // Uninstalls `ui` when it is the installed target.
    static void Uninstall(ProgressUi* ui);

private:
    static inline ProgressUi* s_instance = nullptr;
};

// A progress target without widgets: records what the dialog would show. Used where
// no dialog exists and by tests, which can press Stop at a chosen count.
class HeadlessProgress : public ProgressUi
{
public:
    enum class Stage { None, Searching, Reading, Saving, Processing, Waiting };

    void setSearchingStage() override;
    void setReadingStage(uint32_t total) override;
    void setSavingStage(uint32_t total) override;
    void setProcessingStage(uint32_t total) override;
    void setWaitingStage(const wxString& title) override;
    void setWaiting(const wxString& text) override { m_waiting = text; }
    void setProgress(uint32_t count) override;
    void setDetail(const wxString& text) override { m_detail = text; }
    void enableMainUi(bool enable) override;
    void showProgress(bool show) override { m_shown = show; }
    bool isProgressShown() const override { return m_shown; }
    uint32_t current() const override { return m_current; }
    bool isStopped() const override { return m_stop; }
    void clearStop() override { m_stop = false; }
    void requestStop() override { m_stop = true; }
    void processEvents() override;
    void setStopEnabled(bool enable) override { m_stopEnabled = enable; }

    Stage stage() const { return m_stage; }
    bool stopEnabled() const { return m_stopEnabled; }
    uint32_t total() const { return m_total; }
    const wxString& detail() const { return m_detail; }
    const wxString& title() const { return m_title; }
    const wxString& waiting() const { return m_waiting; }
    bool uiEnabled() const { return m_uiEnabled; }
    int uiSwitches() const { return m_uiSwitches; }
    int eventRounds() const { return m_eventRounds; }
    // Every count shown, in order.
    const std::vector<uint32_t>& shownCounts() const { return m_shownCounts; }

    // Stop is "pressed" during the event round that follows showing `count`.
    void pressStopAt(uint32_t count) { m_stopAt = count; }
    // Runs during every event round (a click, a timer, ...).
    std::function<void()> onEvents;

private:
    void setStage(Stage stage, uint32_t total);

    Stage m_stage = Stage::None;
    uint32_t m_total = 0;
    uint32_t m_current = 0;
    wxString m_detail;
    wxString m_title;
    wxString m_waiting;
    bool m_shown = false;
    bool m_stop = false;
    bool m_uiEnabled = true;
    bool m_stopEnabled = true;
    int m_uiSwitches = 0;
    int m_eventRounds = 0;
    std::vector<uint32_t> m_shownCounts;
    std::optional<uint32_t> m_stopAt;
};

// Marks a long operation that lets the toolkit process events. While one runs, the
// toolkit can deliver a menu command or a close request that would re-enter the
// program's data mid-loop: command entry points and the main frame's close handler
// check IsRunning() and refuse.
class LongOperation
{
public:
    LongOperation() { ++s_depth; }
    ~LongOperation() { --s_depth; }
    LongOperation(const LongOperation&) = delete;
    LongOperation& operator=(const LongOperation&) = delete;

    static bool IsRunning() { return s_depth > 0; }

private:
    static inline int s_depth = 0;
};

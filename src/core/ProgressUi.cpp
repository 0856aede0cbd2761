/*
 * Keeps one process-wide progress target, plus a headless implementation that only records what a
 * dialog would show. Install and Uninstall set the target that Instance returns.
 */
#include "core/ProgressUi.h"

#include <wx/debug.h>

ProgressUi& ProgressUi::Instance()
{
    // Without a target, it asserts and returns one shared HeadlessProgress, so callers still get a
    // working object.
    if (!s_instance)
    {
        wxFAIL_MSG(wxS("m_instance"));
        static HeadlessProgress fallback;
        return fallback;
    }
    return *s_instance;
}

bool ProgressUi::Exists()
{
    return s_instance != nullptr;
}

void ProgressUi::Install(ProgressUi* ui)
{
    s_instance = ui;
}

void ProgressUi::Uninstall(ProgressUi* ui)
{
    // Clears only its own entry, so a target removed late cannot uninstall a newer one.
    if (s_instance == ui)
        s_instance = nullptr;
}

void HeadlessProgress::setStage(Stage stage, uint32_t total)
{
    m_stage = stage;
    m_total = total;
    m_current = 0;
    // Only the searching and reading stages clear the detail line.
    if (stage == Stage::Searching || stage == Stage::Reading)
        m_detail.clear();
}

void HeadlessProgress::setSearchingStage()
{
    setStage(Stage::Searching, 0);
}

void HeadlessProgress::setReadingStage(uint32_t total)
{
    setStage(Stage::Reading, total);
}

void HeadlessProgress::setSavingStage(uint32_t total)
{
    setStage(Stage::Saving, total);
}

void HeadlessProgress::setProcessingStage(uint32_t total)
{
    setStage(Stage::Processing, total);
}

void HeadlessProgress::setWaitingStage(const wxString& title)
{
    setStage(Stage::Waiting, 0);
    m_title = title;
    m_waiting.clear();
}

void HeadlessProgress::setProgress(uint32_t count)
{
    // Counts sent while hidden are neither kept as current nor recorded.
    if (!m_shown)
        return;
    m_current = count;
    m_shownCounts.push_back(count);
}

void HeadlessProgress::enableMainUi(bool enable)
{
    if (enable == m_uiEnabled)
        return;
    m_uiEnabled = enable;
    ++m_uiSwitches;
}

void HeadlessProgress::processEvents()
{
    ++m_eventRounds;
    // Stop is set only while progress is shown, once the current count reaches the chosen one.
    if (m_stopAt && m_shown && m_current >= *m_stopAt)
        m_stop = true;
    if (onEvents)
        onEvents();
}

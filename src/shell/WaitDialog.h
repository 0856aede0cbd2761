#pragma once

#include "core/ProgressUi.h"

#include <cstdint>
#include <memory>
#include <wx/dialog.h>

class wxBoxSizer;
class wxEventFilter;
class wxGauge;
class wxStaticText;

// The single modeless progress dialog: a stage title, a row of seven labels
// ("Read  ", N, " files from  ", M, "  [", P, "%]"), a detail line, a line that says
// what a wait waits for (its room kept, empty, while nothing is waited for, so that
// the window keeps the size of its stage's layout), a gauge and Stop.
// While it is shown, the main window's folder tree, files grid, menus and toolbar
// are disabled, and the tool notebook takes no input: it keeps its look, because
// switching a shown pane off and on makes the toolkit restyle and redraw each of
// its controls twice. Created by the main frame with itself as parent; destroyed
// with it.
class WaitDialog : public wxDialog, public ProgressUi
{
public:
    enum { ID_Stop = 5101 };
    static constexpr int kLabels = 7;
    // The width of the detail line, and the room of the waiting line: enough for the
    // sentence of a save that waits with a short file name.
    static constexpr int kLineWidth = 400;
    static constexpr int kWaitingWidth = 500;

    // Creates the dialog unless it exists, and installs it as the progress target.
    static void Create(wxWindow* parent);
    // The dialog (assertion "m_instance"; it must have been created).
    static WaitDialog& Instance();
    static bool Exists();
    ~WaitDialog() override;

    void setSearchingStage() override;
    void setReadingStage(uint32_t total) override;
    void setSavingStage(uint32_t total) override;
    void setProcessingStage(uint32_t total) override;
    void setWaitingStage(const wxString& title) override;
    void setWaiting(const wxString& text) override;
    void setProgress(uint32_t count) override;
    void setDetail(const wxString& text) override;
    void enableMainUi(bool enable) override;
    void showProgress(bool show) override;
    bool isProgressShown() const override { return IsShown(); }
    // Shown as Show() last asked: a late notice of an earlier show (which the
    // toolkit takes for a show) neither shows the dialog again nor lets the dialog
    // placement raise it.
    bool Show(bool show = true) override;
    bool IsShown() const override;
    uint32_t current() const override { return m_current; }
    bool isStopped() const override { return m_stop; }
    void clearStop() override { m_stop = false; }
    void requestStop() override { m_stop = true; }
    void processEvents() override;
    void setStopEnabled(bool enable) override;

    uint32_t total() const { return m_total; }
    bool uiEnabled() const { return m_uiEnabled; }
    wxGauge* gauge() const { return m_gauge; }
    wxStaticText* detail() const { return m_detail; }
    wxStaticText* waitingLine() const { return m_waiting; }
    wxStaticText* label(int i) const { return m_labels[i]; }

    void OnStop(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void onShown(wxShowEvent& event);
    void onSize(wxSizeEvent& event);

private:
    explicit WaitDialog(wxWindow* parent);
    void setStage(const wxString& title, uint32_t total, const wxString& verb, const wxString& middle,
                  bool reading);
    void fitLayout(bool showDetail);
    // Puts the count last set into the labels and the gauge, unless they show it.
    // setProgress only records it: the widgets change before an event round that
    // may paint them (a label change per file would cost as much as the file).
    void showCount();

    // The main window's child of that name, else of that label; null for none.
    wxWindow* findPane(const wxChar* name) const;

    wxWindow* m_mainFrame;
    wxBoxSizer* m_sizer = nullptr;
    wxBoxSizer* m_row = nullptr;
    wxGauge* m_gauge = nullptr;
    wxStaticText* m_detail = nullptr;
    wxStaticText* m_waiting = nullptr;   // what the loop waits for; empty while it waits for nothing
    bool m_detailShown = false;          // the stage has the detail line
    bool m_refitPending = false;         // a layout asked for after a size event
    bool m_pulsing = false;              // a stage without a count: the gauge moves to and fro
    wxStaticText* m_labels[kLabels] = {};
    uint32_t m_total = 0;
    uint32_t m_current = 0;
    bool m_countShown = true;   // the widgets show m_current
    bool m_stop = false;
    bool m_uiEnabled = true;
    bool m_wanted = false;   // what Show() asked for last
    // Drops the user's input to the tool notebook while the main window is off.
    std::unique_ptr<wxEventFilter> m_toolInputBlock;
    // The last event round that ran idle processing too (steady milliseconds).
    int64_t m_lastFullRound = INT64_MIN / 2;
    static constexpr int64_t kFullRoundMs = 100;

    static inline WaitDialog* m_instance = nullptr;

    wxDECLARE_EVENT_TABLE();
};

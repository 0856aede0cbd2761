#include "shell/WaitDialog.h"

#include "core/WaitDialogUsing.h"
#include "shell/Pane.h"
#include "shell/PaneNames.h"
#include "shell/PendingEvents.h"
#include "tag/Text8bit.h"

#include <algorithm>
#include <climits>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toolbar.h>

namespace
{
enum Label { Verb, Count, Middle, Total, Open, Percent, Close };

int GaugeRange(uint32_t total)
{
    return static_cast<int>(std::min<uint32_t>(total, INT_MAX));
}

wxString Num(uint64_t v)
{
    return FormatInt(static_cast<long long>(v));
}

// Drops the user's input (clicks, the wheel, keys, context menus) to `pane` and the
// windows inside it for as long as it lives; every other event passes.
class InputBlock : public wxEventFilter
{
public:
    explicit InputBlock(wxWindow* pane) : m_pane(pane) { wxEvtHandler::AddFilter(this); }
    ~InputBlock() override { wxEvtHandler::RemoveFilter(this); }
    InputBlock(const InputBlock&) = delete;
    InputBlock& operator=(const InputBlock&) = delete;

    int FilterEvent(wxEvent& event) override
    {
        if (!IsInput(event))
            return Event_Skip;
        return IsWithin(dynamic_cast<wxWindow*>(event.GetEventObject()), m_pane) ? Event_Processed : Event_Skip;
    }

private:
    static bool IsInput(const wxEvent& event)
    {
        const wxEventType type = event.GetEventType();
        if (type == wxEVT_KEY_DOWN || type == wxEVT_KEY_UP || type == wxEVT_CHAR || type == wxEVT_CHAR_HOOK ||
            type == wxEVT_CONTEXT_MENU)
            return true;
        if (const auto* mouse = dynamic_cast<const wxMouseEvent*>(&event))
            return mouse->IsButton() || type == wxEVT_MOUSEWHEEL;
        return false;
    }

    wxWindow* m_pane;
};

// A label keeps the width of its present text while the numbers change.
void FixWidth(wxStaticText* label)
{
    label->SetMinSize(wxDefaultSize);
    label->InvalidateBestSize();
    label->SetMinSize(label->GetBestSize());
}
} // namespace

wxBEGIN_EVENT_TABLE(WaitDialog, wxDialog)
    EVT_BUTTON(WaitDialog::ID_Stop, WaitDialog::OnStop)
    EVT_CLOSE(WaitDialog::OnClose)
wxEND_EVENT_TABLE()

void WaitDialog::Create(wxWindow* parent)
{
    if (m_instance)
        return;
    m_instance = new WaitDialog(parent);
    ProgressUi::Install(m_instance);
}

WaitDialog& WaitDialog::Instance()
{
    wxASSERT_MSG(m_instance, wxS("m_instance"));
    return *m_instance;
}

bool WaitDialog::Exists()
{
    return m_instance != nullptr;
}

WaitDialog::WaitDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_mainFrame(parent)
{
    m_sizer = new wxBoxSizer(wxVERTICAL);
    m_row = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < kLabels; ++i)
    {
        const bool number = i == Count || i == Total || i == Percent;
        m_labels[i] = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                       number ? (wxALIGN_RIGHT | wxST_NO_AUTORESIZE) : 0);
        m_row->Add(m_labels[i], 0, wxALIGN_CENTER_VERTICAL);
    }
    m_detail = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(kLineWidth, -1),
                                wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
    m_waiting = new wxStaticText(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(kWaitingWidth, -1),
                                 wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
    // The line's room is kept, empty, in every layout: the window does not grow (nor
    // Stop move) when a loop starts to wait.
    m_waiting->SetMinSize(wxSize(kWaitingWidth, m_waiting->GetCharHeight()));
    m_gauge = new wxGauge(this, wxID_ANY, 100, wxDefaultPosition, wxSize(-1, 16), wxGA_HORIZONTAL);
    m_gauge->SetValue(0);
    wxButton* stop = new wxButton(this, ID_Stop, wxS("&Stop"));

    m_sizer->Add(m_row, 0, wxEXPAND | wxALL, 10);
    m_sizer->Add(m_detail, 0, wxEXPAND | wxALL, 5);
    m_sizer->Add(m_waiting, 0, wxEXPAND | wxALL, 5);
    m_sizer->Add(m_gauge, 0, wxEXPAND | wxALL, 5);
    m_sizer->Add(stop, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizer(m_sizer);
    // Escape presses Stop instead of hiding a dialog whose loop is still running.
    SetEscapeId(ID_Stop);
    m_waiting->SetLabel(wxString());
    fitLayout(true);
    CentreOnParent();
    Bind(wxEVT_SHOW, &WaitDialog::onShown, this);
    Bind(wxEVT_SIZE, &WaitDialog::onSize, this);
}

WaitDialog::~WaitDialog()
{
    ProgressUi::Uninstall(this);
    if (m_instance == this)
        m_instance = nullptr;
}

void WaitDialog::fitLayout(bool showDetail)
{
    m_detailShown = showDetail;
    m_sizer->Show(m_detail, showDetail);
    m_row->Layout();
    // The height follows the lines shown and may not be dragged beyond them; the
    // limit is set anew with each layout.
    SetMaxSize(wxDefaultSize);
    Layout();
    Fit();
    SetMaxSize(wxSize(-1, GetSize().GetHeight()));
}

void WaitDialog::onSize(wxSizeEvent& event)
{
    event.Skip();
    // The frame of a window manager, known only once it has managed the dialog, took
    // its height from the content under the limit: the layout is made again.
    if (!m_refitPending && GetClientSize().y < m_sizer->GetMinSize().y)
    {
        m_refitPending = true;
        CallAfter([this] {
            m_refitPending = false;
            fitLayout(m_detailShown);
        });
    }
}

void WaitDialog::setStage(const wxString& title, uint32_t total, const wxString& verb, const wxString& middle,
                          bool reading)
{
    SetTitle(title);
    m_pulsing = false;
    m_sizer->Show(m_row, true);
    setWaiting(wxString());
    m_current = 0;
    m_total = total;
    m_gauge->SetValue(0);
    m_gauge->SetRange(GaugeRange(total));
    if (reading)
        m_detail->SetLabel(wxString());

    const wxString m = Num(total);
    const wxString texts[kLabels] = {verb, m, middle, m, wxS("  ["), wxS("100"), wxS("%]")};
    for (int i = 0; i < kLabels; ++i)
        m_labels[i]->SetLabel(texts[i]);
    FixWidth(m_labels[Count]);
    FixWidth(m_labels[Total]);
    FixWidth(m_labels[Percent]);

    fitLayout(reading);
    m_labels[Count]->SetLabel(wxS("0"));
    m_labels[Percent]->SetLabel(wxS("0"));
    m_countShown = true;
}

void WaitDialog::setSearchingStage()
{
    SetTitle(wxS("Searching files"));
    m_pulsing = false;
    m_sizer->Show(m_row, true);
    setWaiting(wxString());
    m_current = 0;
    m_total = 0;
    m_gauge->SetValue(0);
    m_gauge->SetRange(0);
    m_detail->SetLabel(wxString());

    const wxString texts[kLabels] = {wxS("Found  "), wxS("99999"), wxS(" files")};
    for (int i = 0; i < kLabels; ++i)
        m_labels[i]->SetLabel(texts[i]);
    FixWidth(m_labels[Count]);
    m_labels[Total]->SetMinSize(wxDefaultSize);
    m_labels[Percent]->SetMinSize(wxDefaultSize);

    fitLayout(true);
    m_labels[Count]->SetLabel(wxS("0"));
    m_countShown = true;
}

void WaitDialog::setReadingStage(uint32_t total)
{
    setStage(wxS("Reading tag data"), total, wxS("Read  "), wxS(" files from  "), true);
}

void WaitDialog::setSavingStage(uint32_t total)
{
    setStage(wxS("Saving files"), total, wxS("Saved  "), wxS(" files from  "), false);
}

void WaitDialog::setProcessingStage(uint32_t total)
{
    setStage(wxS("Processing files"), total, wxS("Processed  "), wxS(" files from  "), false);
}

void WaitDialog::setWaitingStage(const wxString& title)
{
    SetTitle(title);
    m_pulsing = true;
    m_current = 0;
    m_total = 0;
    m_gauge->SetRange(100);
    m_gauge->SetValue(0);
    setWaiting(wxString());
    for (wxStaticText* label : m_labels)
        label->SetLabel(wxString());
    m_sizer->Show(m_row, false);
    fitLayout(false);
    m_countShown = true;
}

void WaitDialog::setWaiting(const wxString& text)
{
    if (m_waiting->GetLabel() == text)
        return;
    // In the room kept for it: a text longer than the line is cut in the middle, and
    // its tooltip holds it whole.
    m_waiting->SetLabel(text);
    m_waiting->SetToolTip(text);
}

void WaitDialog::setProgress(uint32_t count)
{
    if (!IsShown())
        return;
    m_current = count;
    m_countShown = false;
}

void WaitDialog::showCount()
{
    if (m_countShown)
        return;
    m_countShown = true;
    const uint32_t count = m_current;
    if (m_total != 0)
    {
        // Each change of a label or the gauge costs about as much as a small file's
        // save: the gauge moves by thousandths, the percentage when it changes.
        const int range = m_gauge->GetRange();
        const int value = std::min(GaugeRange(count), range);
        const auto permille = [range](int v) { return range > 0 ? static_cast<int64_t>(v) * 1000 / range : 0; };
        if (permille(value) != permille(m_gauge->GetValue()) || value == range)
            m_gauge->SetValue(value);
        const wxString percent = Num(static_cast<uint64_t>(count) * 100 / m_total);
        if (m_labels[Percent]->GetLabel() != percent)
            m_labels[Percent]->SetLabel(percent);
    }
    else
        m_gauge->Pulse();
    m_labels[Count]->SetLabel(Num(count));
}

void WaitDialog::setDetail(const wxString& text)
{
    m_detail->SetLabel(text);
}

void WaitDialog::enableMainUi(bool enable)
{
    if (enable == m_uiEnabled)
        return;
    m_uiEnabled = enable;
    // The first round after the switch is a full one.
    m_lastFullRound = INT64_MIN / 2;
    if (!m_mainFrame)
        return;

    for (const wxChar* name : {PaneName::Folders, PaneName::FilesTable})
        if (wxWindow* w = findPane(name))
            w->Enable(enable);
    m_toolInputBlock.reset();
    if (wxWindow* tools = findPane(PaneName::Processor); tools && !enable)
        m_toolInputBlock = std::make_unique<InputBlock>(tools);
    if (wxFrame* frame = dynamic_cast<wxFrame*>(m_mainFrame))
    {
        if (wxMenuBar* bar = frame->GetMenuBar())
            for (size_t i = 0; i < bar->GetMenuCount(); ++i)
                bar->EnableTop(i, enable);
        if (wxToolBar* tools = frame->GetToolBar())
            tools->Enable(enable);
    }
}

wxWindow* WaitDialog::findPane(const wxChar* name) const
{
    wxWindow* w = wxWindow::FindWindowByName(name, m_mainFrame);
    if (!w)
        w = wxWindow::FindWindowByLabel(name, m_mainFrame);
    return w != m_mainFrame ? w : nullptr;
}

void WaitDialog::showProgress(bool show)
{
    Show(show);
    if (show)
    {
        showCount();
        Update();
    }
}

bool WaitDialog::Show(bool show)
{
    m_wanted = show;
    return wxDialog::Show(show);
}

bool WaitDialog::IsShown() const
{
    return m_wanted && wxDialog::IsShown();
}

void WaitDialog::onShown(wxShowEvent& event)
{
    event.Skip();
    // The toolkit tells of a show that came after the dialog was hidden again (the
    // loop ended before the window was on the screen) and takes the dialog for shown:
    // it stays hidden, and the toolkit's state follows.
    if (event.IsShown() && !m_wanted && wxDialog::IsShown())
        wxDialog::Show(false);
}

void WaitDialog::processEvents()
{
    // While the main window is enabled a click on it (the folder tree, a menu) would
    // start a command in the middle of the loop: only repaint and deliver timers then.
    if (m_uiEnabled)
    {
        showCount();
        DispatchPendingEvents(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_TIMER);
        return;
    }
    // A full round also sends idle events to every window (the update-UI of each
    // menu item and tool) and costs more than saving a small file: it comes at
    // most every kFullRoundMs (ten times a second), and events already queued are
    // delivered in between.
    const int64_t now = SteadyClockMs();
    if (now - m_lastFullRound >= kFullRoundMs || now < m_lastFullRound)
    {
        m_lastFullRound = now;
        showCount();
        if (m_pulsing)
            m_gauge->Pulse();
        DispatchPendingEvents(wxEVT_CATEGORY_ALL);
    }
    else if (wxTheApp && !DispatchingEvents())
        wxTheApp->ProcessPendingEvents();
}

void WaitDialog::OnStop(wxCommandEvent&)
{
    m_stop = true;
}

void WaitDialog::OnClose(wxCloseEvent& event)
{
    // The close box acts as Stop; the dialog stays until the operation hides it.
    m_stop = true;
    if (event.CanVeto())
        event.Veto();
}

void WaitDialog::setStopEnabled(bool enable)
{
    if (wxWindow* stop = FindWindow(ID_Stop))
        stop->Enable(enable);
    if (!enable)
        m_stop = false;
}

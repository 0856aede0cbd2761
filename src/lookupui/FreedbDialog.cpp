#include "lookupui/FreedbDialog.h"

#include <wx/app.h>
#include "core/SettingsStore.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <cstdlib>
#include <utility>
#include <vector>
#include <wx/animate.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/statusbr.h>
#include <wx/display.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

#include "core/ConfigEx.h"
#include "core/SettingsStore.h"
#include "lookup/LookupSettings.h"
#include "lookupui/DiskIdGrid.h"
#include "lookupui/FoundAlbumGrid.h"
#include "lookupui/PresentAlbumGrid.h"
#include "picture/PictureDecoder.h"
#include "picture/PictureImage.h"
#include "shell/PictureFailure.h"
#include "shell/Resources.h"
#include "shell/ThemeColours.h"
#include "shell/WindowManager.h"
#include "tag/Cover.h"

namespace
{
const wxString kGet = wxS("Get");
const wxString kStop = wxS("Stop");

const wxString kServerKey = wxS("/Main/fdbDlg/sel");
const wxString kSizeKey = wxS("/Main/fdbDlg/size");
const wxString kUpperSashKey = wxS("/Main/fdbDlg/upSh");
const wxString kLowerSashKey = wxS("/Main/fdbDlg/dnSh");

// A server entry as the server choice shows it: a name of more than 32 characters, or
// wider than `width` pixels, cut in the middle ("…") to fit both. Only the entry's
// index picks the server.
constexpr size_t kServerChars = 32;

wxString ShownServerName(const wxString& name, const wxDC& dc, int width)
{
    if (name.length() <= kServerChars && dc.GetTextExtent(name).x <= width)
        return name;
    const wxString ellipsis = wxString::FromUTF8("\u2026");
    for (size_t keep = std::min(name.length(), kServerChars) - 1; keep > 0; --keep)
    {
        const wxString cut = name.Left(keep / 2) + ellipsis + name.Right(keep - keep / 2);
        if (dc.GetTextExtent(cut).x <= width)
            return cut;
    }
    return ellipsis;
}

// The names of the program's own servers, which set the server choice's width.
std::vector<wxString> DefaultServerNames()
{
    const LookupSettings defaults;
    return {ServerAddress::Parse(defaults.freedbServer).name(), ServerAddress::Parse(defaults.freedbAltServer).name(),
            ServerAddress::Parse(defaults.musicBrainzServer).name()};
}

// A panel of the splitters: a group box around one grid, as small as its contents.
wxPanel* GridPanel(wxWindow* parent, const wxString& caption, wxStaticBox*& box)
{
    auto* panel = new wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, wxS("panel"));
    box = new wxStaticBox(panel, wxID_ANY, caption, wxDefaultPosition, wxDefaultSize, 0, wxS("groupBox"));
    return panel;
}

void FinishGridPanel(wxPanel* panel, wxStaticBox* box, wxWindow* grid)
{
    auto* sizer = new wxStaticBoxSizer(box, wxVERTICAL);
    sizer->Add(grid, 1, wxEXPAND | wxALL, 2);
    panel->SetSizer(sizer);
    sizer->SetSizeHints(panel);
}

// Whether the keyboard focus is in the window or one inside it.
bool FocusIsIn(const wxWindow* window)
{
    for (const wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
        if (w == window)
            return true;
    return false;
}

// A stored integer within 0 .. INT_MAX.
bool ReadCount(const ConfigEx& config, const wxString& key, int& out)
{
    long value = 0;
    if (!config.readLong(key, value) || value < 0 || value > INT_MAX)
        return false;
    out = static_cast<int>(value);
    return true;
}
} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(FreedbDialog, wxDialog)
    EVT_UPDATE_UI(wxID_OK, FreedbDialog::onUpdateApply)
wxEND_EVENT_TABLE()
// clang-format on

void FreedbDialog::createInstance(wxWindow* parent)
{
    if (!m_instance)
        m_instance = new FreedbDialog(parent, LookupServices::Program());
}

FreedbDialog* FreedbDialog::Instance()
{
    wxASSERT_MSG(m_instance, wxS("m_instance"));
    return m_instance;
}

FreedbDialogController& FreedbDialog::Controller()
{
    return Instance()->controller();
}

FreedbDialog::FreedbDialog(wxWindow* parent, LookupServices services)
    : m_controller(std::make_unique<FreedbDialogController>(*this, std::move(services)))
{
    if (!Create(parent, wxID_ANY, wxS("Get album tags from CDDB"), wxDefaultPosition, wxDefaultSize,
                wxCAPTION | wxCLOSE_BOX | wxMAXIMIZE_BOX | wxRESIZE_BORDER | wxTAB_TRAVERSAL, wxS("dialog")))
        return;
    const wxBitmap icon = LoadPngResource(wxS("web_16.png"));
    if (icon.IsOk())
    {
        wxIcon i;
        i.CopyFromBitmap(icon);
        SetIcon(i);
    }
    build();

    SetSize(750, 550);
    Layout();
    m_outer->SetSashPosition(m_top->GetMinSize().GetHeight(), true);
    m_open.size = defaultSize();

    m_diskIdConn = m_albums->diskIdChanged.connect(
        [this](int row, const wxString& discId, const wxString& genre) { onDiskIdSelected(row, discId, genre); });
    Bind(wxEVT_SHOW, &FreedbDialog::onShow, this);
    Bind(wxEVT_SIZE, &FreedbDialog::onSize, this);
    Bind(wxEVT_MOVE, &FreedbDialog::onMove, this);
    // A sash the user drags is no longer the one the run opened with.
    for (wxSplitterWindow* splitter : {m_outer, m_inner})
        splitter->Bind(wxEVT_SPLITTER_SASH_POS_CHANGING, [this](wxSplitterEvent& event) {
            m_opening = Opening::No;
            event.Skip();
        });
    loadLayout();
    applyOpenLayout();
}

bool FreedbDialog::Show(bool show)
{
    const bool opening = show && !IsShown() && !IsMaximized();
    if (opening)
    {
        applyOpenLayout();
        m_opening = Opening::Showing;
        m_placeTries = WindowManagerRunning() ? kPlaceTries : 0;
    }
    const bool changed = wxDialog::Show(show);
    // A dialog shown again is mapped where it was left, whatever place it was given
    // while hidden. Without a window manager the place given now is where it goes;
    // under one it is given once the frame is there (placeOnceFramed).
    if (opening && changed && m_placeTries == 0)
        moveTo(centredPlace());
    return changed;
}

FreedbDialog::~FreedbDialog()
{
    m_diskIdConn.disconnect();
    if (m_server)
        saveLayout();
    m_controller.reset();
    if (m_instance == this)
        m_instance = nullptr;
}

void FreedbDialog::build()
{
    m_outer = new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3DSASH | wxTAB_TRAVERSAL,
                                   wxS("splitter"));
    m_top = new wxPanel(m_outer, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, wxS("panel"));
    auto* bottom = new wxPanel(m_outer, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, wxS("panel"));

    // Created in the keyboard order: the albums, Get, Apply, Cancel, the throbber, the
    // server, the cover.
    auto* albumsBox = new wxStaticBox(m_top, wxID_ANY, wxS("Found albums:"), wxDefaultPosition, wxDefaultSize, 0,
                                      wxS("groupBox"));
    m_albums = new DiskIdGrid(albumsBox);
    const auto button = [this](wxWindowID id, const wxString& label) {
        return new wxButton(m_top, id, label, wxDefaultPosition, wxDefaultSize, 0, wxDefaultValidator,
                            wxS("button"));
    };
    m_get = button(wxID_ANY, kGet);
    m_apply = button(wxID_OK, wxS("Apply"));
    m_cancel = button(wxID_CANCEL, wxS("Cancel"));
    wxAnimation animation;
    LoadAnimationResource(wxS("throbber_32.gif"), animation);
    m_throbber = new wxAnimationCtrl(m_top, wxID_ANY, animation, wxDefaultPosition, wxDefaultSize,
                                     wxAC_DEFAULT_STYLE, wxS("animationctrl"));
    // As large as the animation (the native control would take 100 x 100).
    if (animation.IsOk())
        m_throbber->SetInitialSize(animation.GetSize());
    m_throbber->Hide();
    auto* serverLabel = new wxStaticText(m_top, wxID_ANY, wxS("Server:"), wxDefaultPosition, wxDefaultSize, 0,
                                         wxS("staticText"));
    m_server = new wxChoice(m_top, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, nullptr, 0, wxDefaultValidator,
                            wxS("choice"));
    fillServerChoice();
    if (m_server->GetCount() > 0)
        m_server->SetSelection(0);
    showServerTip();
    m_server->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        showServerTip();
        event.Skip();
    });
    auto* coverBox =
        new wxStaticBox(m_top, wxID_ANY, wxS("Cover art:"), wxDefaultPosition, wxDefaultSize, 0, wxS("groupBox"));
    m_cover = new wxStaticBitmap(coverBox, wxID_ANY, wxNullBitmap, wxDefaultPosition,
                                 wxSize(kCoverSide, kCoverSide), wxSUNKEN_BORDER, wxS("staticBitmap"));
    clearCover();

    auto* albumsSizer = new wxStaticBoxSizer(albumsBox, wxVERTICAL);
    albumsSizer->Add(m_albums, 1, wxEXPAND | wxALL, 1);
    auto* coverSizer = new wxStaticBoxSizer(coverBox, wxVERTICAL);
    coverSizer->Add(m_cover, 0, wxALL, 5);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    for (wxWindow* b : {static_cast<wxWindow*>(m_get), static_cast<wxWindow*>(m_apply),
                        static_cast<wxWindow*>(m_cancel)})
        buttons->Add(b, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    buttons->Add(m_throbber, 0, wxALIGN_CENTER_HORIZONTAL | wxALL | wxRESERVE_SPACE_EVEN_IF_HIDDEN, 5);
    auto* server = new wxBoxSizer(wxVERTICAL);
    server->Add(serverLabel, 0, wxLEFT | wxRIGHT | wxTOP, 5);
    server->Add(m_server, 0, wxEXPAND | wxALL, 5);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(buttons, 0, wxEXPAND | wxALL, 5);
    column->Add(server, 0, wxEXPAND | wxALL, 10);
    auto* topSizer = new wxBoxSizer(wxHORIZONTAL);
    topSizer->Add(albumsSizer, 1, wxEXPAND | wxALL, 5);
    topSizer->Add(coverSizer, 0, wxALL, 5);
    topSizer->Add(column, 0, wxEXPAND | wxALL, 5);
    m_top->SetSizer(topSizer);
    topSizer->SetSizeHints(m_top);

    m_inner = new wxSplitterWindow(bottom, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D | wxTAB_TRAVERSAL,
                                   wxS("splitter"));
    wxStaticBox* foundBox = nullptr;
    wxStaticBox* presentBox = nullptr;
    wxPanel* left = GridPanel(m_inner, wxS("Found tracks:"), foundBox);
    wxPanel* right = GridPanel(m_inner, wxS("Present tracks:"), presentBox);
    m_found = new FoundAlbumGrid(foundBox);
    m_present = new PresentAlbumGrid(presentBox);
    FinishGridPanel(left, foundBox, m_found);
    FinishGridPanel(right, presentBox, m_present);
    m_inner->SetSashGravity(0.5);
    m_inner->SetMinimumPaneSize(25);
    m_inner->SplitVertically(left, right);
    auto* bottomSizer = new wxBoxSizer(wxHORIZONTAL);
    bottomSizer->Add(m_inner, 1, wxEXPAND | wxALL, 2);
    bottom->SetSizer(bottomSizer);

    m_outer->SetSashGravity(0.25);
    m_outer->SetMinimumPaneSize(25);
    m_outer->SplitHorizontally(m_top, bottom);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_outer, 1, wxEXPAND | wxALL, 2);
    SetSizer(sizer);
    sizer->Fit(this);
    sizer->SetSizeHints(this);

    m_get->Bind(wxEVT_BUTTON, &FreedbDialog::onGet, this);
    m_apply->Bind(wxEVT_BUTTON, &FreedbDialog::onApply, this);
    m_cancel->Bind(wxEVT_BUTTON, &FreedbDialog::onCancel, this);
}

void FreedbDialog::fillServerChoice()
{
    // As wide as the program's own servers need, whatever names the settings give, so
    // that no name changes the dialog's width: a wider one is cut to fit.
    int width = 0;
    {
        wxClientDC dc(m_server);
        dc.SetFont(m_server->GetFont());
        for (const wxString& name : DefaultServerNames())
        {
            m_server->Append(name);
            width = std::max(width, dc.GetTextExtent(name).x);
        }
        m_server->SetMinSize(wxSize(m_server->GetBestSize().x, -1));
        m_server->Clear();
        for (const wxString& name : m_controller->serverNames())
            m_server->Append(ShownServerName(name, dc, width));
    }
    m_server->InvalidateBestSize();
}

// The album lookup command

void FreedbDialog::setFiles(SelFnums& files)
{
    m_present->setFiles(files);
}

void FreedbDialog::showModal()
{
    ShowModal();
    // A run ended otherwise than by Apply, Cancel or the close box leaves nothing either.
    if (m_present->GetNumberRows() > 0 || m_albums->GetNumberRows() > 0 || m_found->GetNumberRows() > 0)
        m_controller->close();
}

// States

wxString FreedbDialog::serverText() const
{
    const int index = serverIndex();
    const std::vector<wxString> names = m_controller->serverNames();
    return index >= 0 && static_cast<size_t>(index) < names.size() ? names[static_cast<size_t>(index)] : wxString();
}

// The server chosen, and where a first-day user sets the servers.
void FreedbDialog::showServerTip()
{
    m_server->SetToolTip(serverText() + wxS("\n") + ServersNote() + wxS(" (") +
                         SettingsFilePath(wxTheApp ? wxTheApp->GetAppName() : wxString()) + wxS(")"));
}

int FreedbDialog::serverIndex() const
{
    return m_server->GetSelection();
}

bool FreedbDialog::isBusy() const
{
    return m_get->GetLabel() == kStop;
}

void FreedbDialog::setBusy()
{
    m_get->SetLabel(kStop);
    m_throbber->Show();
    m_throbber->Play();
    updateGetButton();
}

void FreedbDialog::setIdle()
{
    m_get->SetLabel(kGet);
    m_throbber->Stop();
    m_throbber->Hide();
    updateGetButton();
}

void FreedbDialog::setRequestRunning(bool running)
{
    // A disabled grid keeps the keyboard focus from every control, and the dialog's
    // keys (Escape) with it: while a request runs, the focus of the albums grid waits
    // on Get (Stop), or Cancel, and comes back when the request is over.
    const bool albumsFocused = running && FocusIsIn(m_albums);
    m_albums->Enable(!running);
    updateGetButton();
    if (albumsFocused)
    {
        m_focusBackToAlbums = true;
        (m_get->IsEnabled() ? m_get : m_cancel)->SetFocus();
    }
    else if (!running && std::exchange(m_focusBackToAlbums, false) && IsShown())
    {
        // Unless the user has put it elsewhere meanwhile.
        wxWindow* focus = FindFocus();
        if (!focus || focus == m_get || focus == m_cancel)
            m_albums->SetFocus();
    }
}

void FreedbDialog::updateGetButton()
{
    // After Stop, Get waits for the stopped request to return.
    m_get->Enable(isBusy() || !m_controller->requestRunning());
}

// Events

void FreedbDialog::onGet(wxCommandEvent&)
{
    if (isBusy())
    {
        setIdle();
        m_controller->stop();
        // A cover still coming is wanted no more.
        if (m_coverJob)
            clearCover();
        return;
    }
    if (m_controller->requestRunning())
        return;
    setBusy();
    m_controller->get();
}

void FreedbDialog::onApply(wxCommandEvent& event)
{
    setIdle();
    m_controller->apply();
    // The dialog's own handling of OK ends the run.
    event.Skip();
}

void FreedbDialog::onCancel(wxCommandEvent& event)
{
    // The close box and Escape come here as a click on Cancel.
    setIdle();
    m_controller->close();
    event.Skip();
}

void FreedbDialog::onUpdateApply(wxUpdateUIEvent&)
{
    // While covers come, Apply takes those that came.
    const bool enable = m_found->GetNumberRows() > 0 && (!isBusy() || m_controller->coversRunning());
    if (m_apply->IsEnabled() != enable)
        m_apply->Enable(enable);
}

void FreedbDialog::onDiskIdSelected(int row, const wxString& discId, const wxString& genre)
{
    m_controller->onDiskIdChanged(row, discId, genre);
}

// The cover preview

namespace
{
// The square of the preview in the list's background, with `draw` drawing on it.
wxBitmap CoverSquare(int side, const std::function<void(wxDC&)>& draw)
{
    wxBitmap square(side, side);
    wxMemoryDC dc(square);
    dc.SetBackground(wxBrush(ListBackgroundColour()));
    dc.Clear();
    if (draw)
        draw(dc);
    return square;
}
} // namespace

void FreedbDialog::clearCover()
{
    m_coverJob.reset();
    m_cover->SetBitmap(CoverSquare(kCoverSide, nullptr));
    m_cover->Refresh();
}

void FreedbDialog::showCover(const Cover& cover)
{
    clearCover();
    m_coverJob = ShowPicture(cover, wxSize(kCoverSide, kCoverSide), [this](const PictureResult& result) {
        m_coverJob.reset();
        const wxImage image = result.image;
        m_cover->SetBitmap(CoverSquare(kCoverSide, [&](wxDC& dc) {
            if (image.IsOk())
            {
                dc.DrawBitmap(wxBitmap(image), 0, 0, false);
                return;
            }
            dc.SetFont(m_cover->GetFont());
            DrawPictureFailure(dc, wxRect(0, 0, kCoverSide, kCoverSide), result.failure, HintTextColour());
        }));
        m_cover->Refresh();
    });
}

// Layout

wxSize FreedbDialog::defaultSize() const
{
    // Laid out at 750 x 550 with the upper sash at the top panel's height: the track
    // grids grow by what five rows, their labels, a scroll bar and the border need.
    constexpr int kRows = 5;
    const int scrollBar = std::max(0, wxSystemSettings::GetMetric(wxSYS_HSCROLL_Y, m_found));
    const int border = m_found->GetSize().y - m_found->GetClientSize().y;
    const int wanted = m_found->GetColLabelSize() + kRows * m_found->GetDefaultRowSize() + scrollBar + border;
    return wxSize(750, 550 + std::max(0, wanted - m_found->GetSize().y));
}

void FreedbDialog::applyOpenLayout()
{
    const wxRect screen = wxDisplay(GetParent() ? GetParent() : this).GetClientArea();
    m_applying = true;
    m_openedSize = wxSize(std::min(m_open.size.x, screen.width), std::min(m_open.size.y, screen.height));
    // The size is given as the inside the window manager's frame leaves. While the
    // dialog is hidden the toolkit counts no frame, and adds it to the size once the
    // window manager frames the dialog again: the frame last seen stands in for it.
    const wxSize counted = frameCounted();
    const wxSize frame = counted == wxSize() ? m_frame : counted;
    SetSize(m_openedSize - frame + counted);
    // The splitters take the new size now, so the sashes set after it stay.
    Layout();
    applySashes();
    moveTo(centredPlace());
    m_applying = false;
}

namespace
{
// A window's frame on the screen, measured from where its client area is: once the user
// has resized a window through the window manager, the toolkit gives the place of its
// inside as the window's. Between the frame's edge and the client area lie the window
// manager's frame and, in a frame, the bars above the client area (menu bar, tool bar)
// and the status bar below it.
wxRect FrameOnScreen(const wxWindow* window)
{
    const auto* top = dynamic_cast<const wxTopLevelWindow*>(window);
    if (!top || !top->IsShown())
        return window->GetScreenRect();
    const auto& decor = top->m_decorSize;
    const wxSize size = top->GetSize();
    int below = 0;
    if (const auto* frame = dynamic_cast<const wxFrame*>(top))
        if (const wxStatusBar* status = frame->GetStatusBar(); status && status->IsShown())
            below = status->GetSize().y;
    const int above = size.y - top->GetClientSize().y - decor.top - decor.bottom - below;
    const wxPoint client = top->ClientToScreen(wxPoint());
    return wxRect(client.x - decor.left, client.y - above - decor.top, size.x, size.y);
}
} // namespace

wxPoint FreedbDialog::centredPlace() const
{
    // The frame of the size the run opens with, centred on the parent's frame and
    // moved within the screen.
    const wxWindow* parent = GetParent() ? GetParent() : this;
    const wxRect screen = wxDisplay(parent).GetClientArea();
    wxRect rect = wxRect(m_openedSize).CentreIn(FrameOnScreen(parent));
    rect.x = std::max(screen.x, std::min(rect.x, screen.GetRight() + 1 - rect.width));
    rect.y = std::max(screen.y, std::min(rect.y, screen.GetBottom() + 1 - rect.height));
    return rect.GetPosition();
}

void FreedbDialog::moveTo(const wxPoint& at)
{
    // The toolkit asks for a place only when it differs from the one it gave last,
    // which the dialog may not have taken.
    m_x = at.x + 1;
    const bool applying = std::exchange(m_applying, true);
    Move(at);
    m_applying = applying;
}

void FreedbDialog::placeOnceFramed()
{
    // Until the window manager has framed the dialog, a place asked for is taken for
    // its inside, not its frame: it is asked for once the frame is counted and the size
    // has settled, and again while the frame measured on the screen is elsewhere (a
    // few times at most).
    if (m_placeTries <= 0 || m_applying || m_opening != Opening::No || !IsShown() || IsMaximized() ||
        frameCounted() == wxSize())
        return;
    const wxPoint at = ClientToScreen(wxPoint()) - wxPoint(m_decorSize.left, m_decorSize.top);
    const wxPoint centre = centredPlace();
    if (std::abs(at.x - centre.x) <= 1 && std::abs(at.y - centre.y) <= 1)
    {
        m_placeTries = 0;
        return;
    }
    --m_placeTries;
    moveTo(centre);
}

void FreedbDialog::applySashes()
{
    m_outer->SetSashPosition(m_open.upperSash >= 0 ? m_open.upperSash : m_top->GetMinSize().GetHeight(), true);
    if (m_open.lowerSash >= 0)
        m_inner->SetSashPosition(m_open.lowerSash, true);
}

wxSize FreedbDialog::frameCounted() const
{
    const wxSize frame = GetSize() - GetClientSize();
    return frame.x > 0 || frame.y > 0 ? frame : wxSize();
}

void FreedbDialog::noteFrame()
{
    if (const wxSize frame = frameCounted(); frame != wxSize())
        m_frame = frame;
}

void FreedbDialog::keepOpenLayout()
{
    if (IsMaximized())
        return;
    noteFrame();
    m_open.size = GetClientSize() + m_frame;
    m_open.upperSash = m_outer->GetSashPosition();
    m_open.lowerSash = m_inner->GetSashPosition();
}

void FreedbDialog::onShow(wxShowEvent& event)
{
    event.Skip();
    if (!event.IsShown())
    {
        // Closed before the window manager gave it the size: that size stays.
        if (m_opening != Opening::Settling)
            keepOpenLayout();
        m_opening = Opening::No;
        m_placeTries = 0;
        return;
    }
    if (m_opening != Opening::Showing)
        return;
    m_opening = Opening::No;
    // Under a window manager GTK may map a dialog that was never shown at its
    // minimum size, and centre that: the size and the place are given again. Shown
    // before the toolkit knew its frame, it gets the frame added to the size given
    // once the window manager has framed it: the size waits for that frame.
    m_awaitFrame = frameCounted() == wxSize() && m_placeTries > 0;
    if (GetSize() != m_openedSize)
    {
        applyOpenLayout();
        m_opening = Opening::Settling;
        m_settleTries = 1;
    }
    else if (m_awaitFrame)
    {
        m_opening = Opening::Settling;
        m_settleTries = 0;
    }
    else
        placeOnceFramed();
}

void FreedbDialog::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    const bool other = (width > 0 && width != m_openedSize.x) || (height > 0 && height != m_openedSize.y);
    if (!m_applying && m_opening == Opening::Settling && other)
        m_opening = Opening::No;
    wxDialog::DoSetSize(x, y, width, height, sizeFlags);
}

void FreedbDialog::onSize(wxSizeEvent& event)
{
    event.Skip();
    if (IsShown())
        noteFrame();
    placeOnceFramed();
    if (m_opening != Opening::Settling || m_applying)
        return;
    if (m_awaitFrame)
    {
        if (frameCounted() == wxSize())
            return;
        m_awaitFrame = false;
        // Given again at once, the size would meet the toolkit still answering the
        // mapping, which keeps the first one.
        if (GetSize() != m_openedSize)
        {
            CallAfter([this] {
                if (m_opening == Opening::Settling && IsShown())
                    settle();
            });
            return;
        }
    }
    settle();
}

void FreedbDialog::settle()
{
    // The window manager's answer to the size given again: the splitters have moved
    // their sashes with every size on the way, so they are set again. Sizes of the
    // mapping that come after the size was given again are answered with it again,
    // a few times at most.
    if (GetSize() == m_openedSize)
    {
        m_opening = Opening::No;
        Layout();
        applySashes();
    }
    else if (m_settleTries < kSettleTries)
    {
        ++m_settleTries;
        applyOpenLayout();
    }
    else
        m_opening = Opening::No;
    placeOnceFramed();
}

void FreedbDialog::onMove(wxMoveEvent& event)
{
    event.Skip();
    placeOnceFramed();
}

void FreedbDialog::loadLayout()
{
    if (!ConfigEx::Exists())
        return;
    const ConfigEx& config = ConfigEx::Get();
    int value = 0;
    if (ReadCount(config, kServerKey, value) && value < static_cast<int>(m_server->GetCount()))
    {
        m_server->SetSelection(value);
        showServerTip();
    }
    wxPoint size;
    if (config.readPoint(kSizeKey, size) && size.x > 0 && size.y > 0)
        m_open.size = wxSize(size.x, size.y);
    if (ReadCount(config, kUpperSashKey, value))
        m_open.upperSash = value;
    if (ReadCount(config, kLowerSashKey, value))
        m_open.lowerSash = value;
}

void FreedbDialog::saveLayout()
{
    if (!ConfigEx::Exists())
        return;
    if (IsShown())
        keepOpenLayout();
    SavedLayout layout;
    layout.server = serverIndex();
    layout.maximized = IsMaximized();
    layout.upperSash = m_open.upperSash >= 0 ? m_open.upperSash : m_outer->GetSashPosition();
    layout.lowerSash = m_open.lowerSash >= 0 ? m_open.lowerSash : m_inner->GetSashPosition();
    layout.size = m_open.size;
    WriteLayout(ConfigEx::Get(), layout);
}

void FreedbDialog::WriteLayout(ConfigEx& config, const SavedLayout& layout)
{
    config.writeLong(kServerKey, layout.server);
    if (layout.maximized)
        return;
    config.writeLong(kUpperSashKey, layout.upperSash);
    config.writeLong(kLowerSashKey, layout.lowerSash);
    config.writePoint(kSizeKey, wxPoint(layout.size.GetWidth(), layout.size.GetHeight()));
}

#pragma once

#include <boost/signals2/connection.hpp>
#include <memory>
#include <wx/dialog.h>

#include "core/CommandTagFreedb.h"
#include "lookupui/FreedbDialogController.h"

class ConfigEx;
class Cover;
class DiskIdGrid;
class FoundAlbumGrid;
class PictureJob;
class PresentAlbumGrid;
struct PictureResult;
class wxAnimationCtrl;
class wxButton;
class wxChoice;
class wxStaticText;
class wxSplitterWindow;
class wxStaticBitmap;
class wxShowEvent;
class wxSizeEvent;
class wxMoveEvent;
class wxUpdateUIEvent;

// The modal "Get album tags from CDDB" dialog: the files to be tagged ("Present
// tracks:"), the matches of a lookup ("Found albums:"), the tracks of the chosen match
// ("Found tracks:") with its first cover, the server choice, and Get (Stop while a
// lookup runs), Apply and Cancel. The lookup itself is FreedbDialogController's.
//
// One instance lives as long as the main frame (which deletes it); the album lookup
// command fills it with the selected files and shows it. Every way out of a run
// (Apply, Cancel, the close box, Escape) empties it. Each run opens centred on the
// parent and within its screen, at the size and with the sashes the last run ended
// with (at first: 750 wide and high enough for five rows in each track grid). The
// server choice, the size and the two sashes are kept in the settings
// ("/Main/fdbDlg/"), written when the dialog is destroyed.
class FreedbDialog : public wxDialog, public AlbumLookup
{
public:
    static constexpr int kCoverSide = 150;

    // Creates the instance with the program's services and the main frame as parent;
    // later calls do nothing.
    static void createInstance(wxWindow* parent);
    // The instance and its controller (assertion "m_instance" before createInstance).
    static FreedbDialog* Instance();
    static FreedbDialogController& Controller();
    static bool Exists() { return m_instance != nullptr; }

    // A dialog of its own with these services (tests); not the instance.
    FreedbDialog(wxWindow* parent, LookupServices services);
    ~FreedbDialog() override;

    // Showing it places it first (see above).
    bool Show(bool show = true) override;

    // The album lookup command's view of the dialog.
    void setFiles(SelFnums& files) override;
    void showModal() override;

    FreedbDialogController& controller() { return *m_controller; }
    DiskIdGrid& albumsGrid() const { return *m_albums; }
    FoundAlbumGrid& foundGrid() const { return *m_found; }
    PresentAlbumGrid& presentGrid() const { return *m_present; }
    wxButton* getButton() const { return m_get; }
    wxButton* applyButton() const { return m_apply; }
    wxButton* cancelButton() const { return m_cancel; }
    wxChoice* serverChoice() const { return m_server; }
    // Says where the servers are set.
    // Where the servers are set, as the server choice's tip says it.
    static wxString ServersNote() { return wxS("Servers are set in the settings file, under [Lookup]."); }
    wxAnimationCtrl* throbber() const { return m_throbber; }
    wxStaticBitmap* coverPreview() const { return m_cover; }
    wxSplitterWindow* outerSplitter() const { return m_outer; }
    wxSplitterWindow* innerSplitter() const { return m_inner; }

    // The selected server entry: its whole name (the choice shows a long one cut in
    // the middle, the whole name as its tooltip) and index (-1 when none).
    wxString serverText() const;
    int serverIndex() const;

    // Busy: Get reads "Stop" and the throbber runs; idle: "Get", the throbber hidden.
    void setBusy();
    void setIdle();
    bool isBusy() const;
    // While a request runs the albums grid is off, and Get too unless it reads "Stop";
    // the albums grid's keyboard focus waits on Get or Cancel meanwhile.
    void setRequestRunning(bool running);

    // The cover in the top-left corner of a square in the list background (white on
    // a light theme), scaled down to fit by the picture decoder: the square stays empty
    // until the pixels come, and says why for a cover that cannot be shown. clearCover,
    // another cover and Stop abandon a cover still coming.
    void showCover(const Cover& cover);
    void clearCover();
    // Whether a cover is still coming from the decoder (tests).
    bool coverComing() const { return m_coverJob != nullptr; }

    // What the settings keep of the dialog.
    struct SavedLayout
    {
        int server = 0;
        bool maximized = false;
        int upperSash = 0;
        int lowerSash = 0;
        wxSize size;
    };
    // Takes what the settings hold for the next run, each key only when present and
    // usable.
    void loadLayout();
    void saveLayout();
    // The size a first run opens with: 750 wide, five rows in each track grid.
    wxSize defaultSize() const;
    // The server index always; the sashes and the size unless the dialog is maximised.
    static void WriteLayout(ConfigEx& config, const SavedLayout& layout);

protected:
    // A size the program sets while the window manager still answers the opening
    // one is the size that stays.
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;

private:
    // The size and the sashes a run opens with; a sash of -1 stays where the layout
    // puts it.
    struct OpenLayout
    {
        wxSize size;
        int upperSash = -1;
        int lowerSash = -1;
    };

    void build();
    // The server entries, in a choice as wide as the program's own servers need.
    void fillServerChoice();
    // Sizes (within the parent's screen), lays out and centres the dialog as m_open says.
    void applyOpenLayout();
    // Where the frame of the size the run opens with is centred on the parent, within
    // the screen; a move there that reaches the window manager; and that move once the
    // window manager has framed a dialog just shown, until it is there.
    wxPoint centredPlace() const;
    void moveTo(const wxPoint& at);
    void placeOnceFramed();
    void applySashes();
    // What the run ends with becomes what the next one opens with (unless maximised).
    void keepOpenLayout();
    // The window manager's frame as the toolkit counts it in the size now (none while
    // hidden or without a window manager), and the last one it counted.
    wxSize frameCounted() const;
    void noteFrame();
    void onShow(wxShowEvent& event);
    void onSize(wxSizeEvent& event);
    // The size after the window manager's answer: kept when it is the one given, else
    // given again (a few times at most); then the place.
    void settle();
    void onMove(wxMoveEvent& event);

    void onGet(wxCommandEvent& event);
    void onApply(wxCommandEvent& event);
    void onCancel(wxCommandEvent& event);
    void onUpdateApply(wxUpdateUIEvent& event);
    void onDiskIdSelected(int row, const wxString& discId, const wxString& genre);
    void updateGetButton();
    void showServerTip();

    std::unique_ptr<FreedbDialogController> m_controller;
    DiskIdGrid* m_albums = nullptr;
    FoundAlbumGrid* m_found = nullptr;
    PresentAlbumGrid* m_present = nullptr;
    wxButton* m_get = nullptr;
    wxButton* m_apply = nullptr;
    wxButton* m_cancel = nullptr;
    wxChoice* m_server = nullptr;
    wxAnimationCtrl* m_throbber = nullptr;
    wxWindow* m_top = nullptr;
    wxSplitterWindow* m_outer = nullptr;
    wxSplitterWindow* m_inner = nullptr;
    wxStaticBitmap* m_cover = nullptr;
    std::shared_ptr<PictureJob> m_coverJob;
    boost::signals2::scoped_connection m_diskIdConn;
    OpenLayout m_open;
    // The frame last counted around the inside.
    wxSize m_frame;
    // The size applyOpenLayout gave, and how far a run's opening has come: shown (the
    // toolkit reports it), then, when the window was mapped at another size and was
    // given it again, settling until the window manager answers with that size.
    wxSize m_openedSize;
    enum class Opening
    {
        No,
        Showing,
        Settling
    };
    Opening m_opening = Opening::No;
    static constexpr int kSettleTries = 4;
    int m_settleTries = 0;
    // Shown under a window manager before the toolkit counted its frame: settling
    // waits for the frame.
    bool m_awaitFrame = false;
    // A run just shown under a window manager and not yet found centred: how many more
    // times it is moved to the centre.
    static constexpr int kPlaceTries = 8;
    int m_placeTries = 0;
    bool m_applying = false;
    // The albums grid had the focus when the running request began.
    bool m_focusBackToAlbums = false;

    static inline FreedbDialog* m_instance = nullptr;

    wxDECLARE_EVENT_TABLE();
};

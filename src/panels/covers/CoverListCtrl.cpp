/*
 * Builds the cover pane: a tool bar whose tools run cover commands on the current file, above a
 * ThumbnailCtrl with one ArtThumbnailItem per picture of the tag the mode chooses. The constructor
 * connects CurrentFile, CurrentTagMode and ThumbnailCache signals to the slots below, and nearly
 * all of them end in rebuild. rebuild lists the covers, trims the shared cache to them and refills
 * the control. A pane that is off screen only sets m_behind and empties its items; onIdle or
 * catchUp rebuilds it once it shows. s_panes counts the live panes so that the last one destroyed
 * clears the cache.
 */
#include "panels/covers/CoverListCtrl.h"

#include <wx/aui/auibar.h>
#include <wx/sizer.h>

#include "CommandIds.h"
#include "core/CommandCoverAdd.h"
#include "core/CommandCoverEmbed.h"
#include "core/CommandCoverRemove.h"
#include "core/CommandCoverSave.h"
#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "panels/covers/ArtThumbnailItem.h"
#include "panels/covers/ThumbnailCtrl.h"
#include "shell/ToolItemInfo.h"
#include "tag/CurrentTagMode.h"
#include "tag/MP3File.h"
#include "tag/MP3Tag.h"

namespace
{
// Live panes: raised in the constructor and lowered in the destructor, which clears the shared
// cache when it reaches zero.
int s_panes = 0;

// A cover command on the pane's file; none without a file.
template <class CoverCommand, class... Thumbs>
std::unique_ptr<Command> OnFile(MP3File* file, int fnum, Thumbs&&... thumbs)
{
    // Every tool builds its command here, so a pane with no file yields no command rather than
    // handing a null file to a command.
    if (!file)
        return nullptr;
    // Extra arguments follow the fixed ones: save, remove-selected and edit pass the pane by
    // reference, while embed and link pass a pointer to it.
    return std::make_unique<CoverCommand>(FilesChanger::Instance(), fnum, file, std::forward<Thumbs>(thumbs)...);
}
} // namespace

// The tools, each on when it has something to work on. The save command is never
// recorded (it has no undo).
const PaneCommand<CoverListCtrl> CoverListCtrl::kCommands[] = {
    {ID_Tool_ArtAdd, ID_Tool_ArtAdd,
     [](CoverListCtrl& p, int) { return OnFile<CommandCoverAdd>(p.m_file, p.m_fnum); },
     [](const CoverListCtrl& p) { return p.m_file != nullptr; }},
    {ID_Tool_ArtSave, ID_Tool_ArtSave,
     [](CoverListCtrl& p, int) { return OnFile<CommandCoverSave>(p.m_file, p.m_fnum, p); },
     [](const CoverListCtrl& p) { return p.hasSelection(); }},
    {ID_Tool_ArtDelete, ID_Tool_ArtDelete,
     [](CoverListCtrl& p, int) { return OnFile<CommandCoverRemoveSelected>(p.m_file, p.m_fnum, p); },
     [](const CoverListCtrl& p) { return p.hasSelection(); }},
    {ID_Tool_ArtDeleteAll, ID_Tool_ArtDeleteAll,
     [](CoverListCtrl& p, int) { return OnFile<CommandCoverRemoveAll>(p.m_file, p.m_fnum); },
     [](const CoverListCtrl& p) { return p.m_file != nullptr; }},
    {ID_Tool_ArtEdit, ID_Tool_ArtEdit,
     [](CoverListCtrl& p, int) { return OnFile<CommandCoverEditProperties>(p.m_file, p.m_fnum, p); },
     [](const CoverListCtrl& p) { return p.hasSelection(); }},
    {ID_Tool_ArtEmbed, ID_Tool_ArtEmbed,
     [](CoverListCtrl& p, int) { return OnFile<CommandCoverEmbed>(p.m_file, p.m_fnum, &p); },
     [](const CoverListCtrl& p) { return p.canEmbed(); }},
    {ID_Tool_ArtLink, ID_Tool_ArtLink,
     [](CoverListCtrl& p, int) { return OnFile<CommandCoverLink>(p.m_file, p.m_fnum, &p); },
     [](const CoverListCtrl& p) { return p.canLink(); }},
};

CoverListCtrl::CoverListCtrl(wxWindow* parent, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(300, 400), wxTAB_TRAVERSAL, wxS("panel")), m_name(name)
{
    ++s_panes;
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    m_toolBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_NO_AUTORESIZE);
    for (int id : {ID_Tool_ArtAdd, ID_Tool_ArtSave, ID_Tool_ArtDelete, ID_Tool_ArtDeleteAll})
        AddSmallTool(m_toolBar, id);
    m_toolBar->AddSeparator();
    for (int id : {ID_Tool_ArtEdit, ID_Tool_ArtEmbed, ID_Tool_ArtLink})
        AddSmallTool(m_toolBar, id);
    m_toolBar->Realize();

    m_thumbs = new ThumbnailCtrl(this);
    m_thumbs->SetThumbnailImageSize(wxSize(200, 200));
    // Only measures the text height in the control's font; with no items yet there is nothing to
    // lay out or repaint.
    m_thumbs->ComputeThumbnailSize();
    m_thumbs->SetSpacing(10);
    // The double click goes through the same command table as the edit tool button.
    m_thumbs->Bind(EVT_THUMBNAIL_LEFT_DCLICK,
                   [this](ThumbnailEvent&) { RunPaneCommand(kCommands, *this, ID_Tool_ArtEdit); });
    // Esc without modifiers stops the pending pictures of the shared cache, so it affects every
    // pane. Other keys are skipped so that wx still generates the char events the control
    // navigates with.
    m_thumbs->Bind(wxEVT_KEY_DOWN, [](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && event.GetModifiers() == wxMOD_NONE)
            ThumbnailCache::stop();
        else
            event.Skip();
    });

    sizer->Add(m_toolBar, 0, wxEXPAND | wxALL, 0);
    sizer->Add(m_thumbs, 1, wxEXPAND | wxALL, 0);
    SetSizer(sizer);
    sizer->Fit(this);
    sizer->SetSizeHints(this);

    // One handler serves the whole id range and looks each id up in kCommands.
    m_toolBar->Bind(wxEVT_TOOL, &CoverListCtrl::onTool, this, ID_Tool_ArtAdd, ID_Tool_ArtEmbed);
    // Each tool's enabled state follows its predicate in kCommands every time wx asks for
    // update-UI.
    Bind(wxEVT_UPDATE_UI, &CoverListCtrl::onUpdateTool, this, ID_Tool_ArtAdd, ID_Tool_ArtEmbed);
    // Idle time is how a hidden pane notices that it has become visible, or a shown one that it
    // has been hidden.
    Bind(wxEVT_IDLE, &CoverListCtrl::onIdle, this);

    CurrentFile* current = CurrentFile::Instance();
    m_fileChanged = current->fileChanged.connect([this](MP3File* f) { onFileChanged(f); });
    m_fileRefreshed = current->fileRefreshed.connect([this] { rebuild(); });
    m_fieldChanged = current->fieldChanged.connect([this](MP3FieldCode code) { onFieldChanged(code); });
    m_modeChanged = CurrentTagMode::Instance()->changed.connect([this](TagMode mode) { onTagModeChanged(mode); });
    m_arrived = ThumbnailCache::arrived().connect([this](const Cover& cover) { onPictureArrived(cover); });
    // A pane made while a file is current shows it at once.
    onFileChanged(current->file());
}

CoverListCtrl::~CoverListCtrl()
{
    // Disconnected first, so no signal reaches this pane while it is being torn down.
    m_fileChanged.disconnect();
    m_fileRefreshed.disconnect();
    m_fieldChanged.disconnect();
    m_modeChanged.disconnect();
    m_arrived.disconnect();
    // The last pane empties the cache, because no picture is wanted any more.
    if (--s_panes == 0)
        ThumbnailCache::clear();
}

std::vector<int> CoverListCtrl::selectedItems() const
{
    return m_thumbs->GetSelections();
}

void CoverListCtrl::select(int idx)
{
    m_thumbs->Select(idx, true);
}

int CoverListCtrl::count() const
{
    return m_thumbs->GetItemCount();
}

int CoverListCtrl::shownFnum() const
{
    return m_file ? m_fnum : -1;
}

void CoverListCtrl::onFileChanged(MP3File* file)
{
    // Same file: nothing to do. A refresh of that file arrives through fileRefreshed instead.
    if (file == m_file)
        return;
    m_file = file;
    // The file number is taken from CurrentFile at the moment of the change, and is -1 without a
    // file.
    m_fnum = file ? CurrentFile::Instance()->fnum() : -1;
    // Needed for a null file: rebuild returns at once then, and without this the old file's
    // thumbnails would stay.
    m_thumbs->RemoveAllItems();
    rebuild();
}

void CoverListCtrl::rebuild()
{
    if (!m_file)
        return;
    if (!IsShownOnScreen())
    {
        // Hidden: items are dropped so their pictures are no longer wanted, and the pane rebuilds
        // when shown.
        m_behind = true;
        if (m_thumbs->GetItemCount() > 0)
            m_thumbs->RemoveAllItems();
        return;
    }
    m_behind = false;
    // Counts only real builds, not the skipped hidden ones.
    ++m_rebuilds;
    const TagMode mode = CoverCommandMode();
    const MP3Tag* tag = m_file->chooseTag(mode);
    const wxString path = FilesChanger::Instance().filePath(m_file);
    std::vector<Cover> covers;
    // A null tag (none for this mode) leaves covers empty, so the cache keeps nothing and the list
    // ends up empty.
    for (int i = 0; tag && i < tag->coversCount(); ++i)
        covers.push_back(m_file->getCover(i, mode));
    // Trimmed before the new items are made, so only this file's pictures stay cached.
    ThumbnailCache::keepOnly(covers);
    // Suspended so that the removal and each AddItem do not each lay out and repaint; the resume
    // does both once.
    m_thumbs->SuspendUpdates();
    m_thumbs->RemoveAllItems();
    for (const Cover& cover : covers)
        m_thumbs->AddItem(new ArtThumbnailItem(cover, path));
    m_thumbs->ResumeUpdates();
}

void CoverListCtrl::catchUp()
{
    if (m_behind)
        rebuild();
}

void CoverListCtrl::onIdle(wxIdleEvent& event)
{
    event.Skip();
    const bool shown = IsShownOnScreen();
    // Behind and now shown: build. Shown with items, or hidden and already empty: nothing.
    if (m_behind && shown)
        rebuild();
    else if (!shown && m_file && m_thumbs->GetItemCount() > 0)
    {
        // Gone from the screen: its pictures are wanted no more.
        m_behind = true;
        m_thumbs->RemoveAllItems();
    }
}

void CoverListCtrl::onPictureArrived(const Cover& cover)
{
    // Every matching item is repainted, since one picture may appear more than once.
    // GetItemRectImage defaults to scrolled coordinates, which RefreshRect needs.
    for (int i = 0; i < m_thumbs->GetItemCount(); ++i)
    {
        const auto* item = dynamic_cast<const ArtThumbnailItem*>(m_thumbs->GetItem(i));
        wxRect rect;
        if (item && item->cover().isSame(cover) && m_thumbs->GetItemRectImage(rect, i))
            m_thumbs->RefreshRect(rect);
    }
}

void CoverListCtrl::onFieldChanged(MP3FieldCode code)
{
    // Only changes to the Art field alter the list.
    if (m_file && code == MP3FieldCode::Art)
        rebuild();
}

void CoverListCtrl::onTagModeChanged(TagMode)
{
    rebuild();
}

bool CoverListCtrl::hasSelection() const
{
    return m_file && m_thumbs->GetFirstSelection() >= 0;
}

bool CoverListCtrl::canChange(bool embed) const
{
    // False without a file, without a selection, or in ID3v1 mode.
    if (!m_file || m_thumbs->GetFirstSelection() < 0 || CurrentTagMode::Instance()->mode() == Id3v1Tag)
        return false;
    const TagMode mode = CoverCommandMode();
    const int v2Count = m_file->id3v2().coversCount();
    // Only indexes below the ID3v2 cover count are checked. For example, with 3 ID3v2 covers and
    // selections {1, 4}, only item 1 counts: embed is on if it is a link, link is on if it is not.
    for (int idx : m_thumbs->GetSelections())
        if (idx < v2Count && m_file->getCover(idx, mode).isLink() == embed)
            return true;
    return false;
}

bool CoverListCtrl::canEmbed() const
{
    return canChange(true);
}

bool CoverListCtrl::canLink() const
{
    return canChange(false);
}

void CoverListCtrl::onTool(wxCommandEvent& event)
{
    RunPaneCommand(kCommands, *this, event.GetId());
}

void CoverListCtrl::onUpdateTool(wxUpdateUIEvent& event)
{
    event.Enable(PaneCommandOn(kCommands, *this, event.GetId()));
}

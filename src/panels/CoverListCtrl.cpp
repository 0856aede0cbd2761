/*
 * Shows the current file's covers as thumbnails under a toolbar and turns the toolbar's clicks
 * into cover commands. Signals from CurrentFile and CurrentTagMode call onFileChanged, rebuild and
 * the field and mode handlers, and all of them end in rebuild. rebuild reads the covers of the tag
 * CoverCommandMode picks, hands them to ThumbnailCache::keepOnly and refills the ThumbnailCtrl.
 * While the pane is not on screen, rebuild only empties it and sets m_behind, and onIdle or
 * catchUp builds it later. Commands whose execute() returns true go to UndoHistory, and the
 * update-UI handler enables each tool by the file, the selection and the covers' link state.
 */
#include "panels/CoverListCtrl.h"

#include <wx/aui/auibar.h>
#include <wx/sizer.h>

#include "CommandIds.h"
#include "core/CommandCoverAdd.h"
#include "core/CommandCoverEmbed.h"
#include "core/CommandCoverRemove.h"
#include "core/CommandCoverSave.h"
#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "core/ProgressUi.h"
#include "core/UndoHistory.h"
#include "panels/ArtThumbnailItem.h"
#include "panels/ThumbnailCtrl.h"
#include "shell/ToolItemInfo.h"
#include "tag/CurrentTagMode.h"
#include "tag/MP3File.h"
#include "tag/MP3Tag.h"

namespace
{
// The number of live panes; the destructor clears ThumbnailCache only when the last one goes, so
// the cache is shared by every pane while any exists.
int s_panes = 0;
} // namespace

CoverListCtrl::CoverListCtrl(wxWindow* parent, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(300, 400), wxTAB_TRAVERSAL, wxS("panel")), m_name(name)
{
    // Counted first, so that each pane's decrement in the destructor pairs with exactly one
    // increment.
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
    m_thumbs->ComputeThumbnailSize();
    m_thumbs->SetSpacing(10);
    // A double click on a thumbnail does what the Edit tool does.
    m_thumbs->Bind(EVT_THUMBNAIL_LEFT_DCLICK, [this](ThumbnailEvent&) { editProperties(); });

    sizer->Add(m_toolBar, 0, wxEXPAND | wxALL, 0);
    sizer->Add(m_thumbs, 1, wxEXPAND | wxALL, 0);
    SetSizer(sizer);
    sizer->Fit(this);
    sizer->SetSizeHints(this);

    m_toolBar->Bind(wxEVT_TOOL, &CoverListCtrl::onTool, this, ID_Tool_ArtAdd, ID_Tool_ArtEmbed);
    Bind(wxEVT_UPDATE_UI, &CoverListCtrl::onUpdateTool, this, ID_Tool_ArtAdd, ID_Tool_ArtEmbed);
    Bind(wxEVT_IDLE, &CoverListCtrl::onIdle, this);

    CurrentFile* current = CurrentFile::Instance();
    // The connections are kept so that the destructor can cut them; each lambda captures `this`.
    m_fileChanged = current->fileChanged.connect([this](MP3File* f) { onFileChanged(f); });
    m_fileRefreshed = current->fileRefreshed.connect([this] { rebuild(); });
    m_fieldChanged = current->fieldChanged.connect([this](MP3FieldCode code) { onFieldChanged(code); });
    m_modeChanged = CurrentTagMode::Instance()->changed.connect([this](TagMode mode) { onTagModeChanged(mode); });
    // A pane made while a file is current shows it at once.
    onFileChanged(current->file());
}

CoverListCtrl::~CoverListCtrl()
{
    // Cut before anything else: a signal fired after the pane is gone would otherwise call into a
    // freed object through the captured `this`.
    m_fileChanged.disconnect();
    m_fileRefreshed.disconnect();
    m_fieldChanged.disconnect();
    m_modeChanged.disconnect();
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
    // -1 when no file is shown; onFileChanged also sets m_fnum to -1 in that case.
    return m_file ? m_fnum : -1;
}

void CoverListCtrl::onFileChanged(MP3File* file)
{
    // The same file again keeps the thumbnails and the selection as they are.
    if (file == m_file)
        return;
    m_file = file;
    // The number is read from CurrentFile at the change, and each command built later is given it
    // with m_file.
    m_fnum = file ? CurrentFile::Instance()->fnum() : -1;
    // Emptied here because rebuild returns at once without a file, so this is what clears the pane
    // when the file goes.
    m_thumbs->RemoveAllItems();
    rebuild();
}

void CoverListCtrl::rebuild()
{
    if (!m_file)
        return;
    if (!IsShownOnScreen())
    {
        // Marked, so that onIdle or catchUp builds the pane once it is on screen; the old
        // thumbnails are dropped so they never show for another file.
        m_behind = true;
        if (m_thumbs->GetItemCount() > 0)
            m_thumbs->RemoveAllItems();
        return;
    }
    m_behind = false;
    // Counts only the builds that ran, not the deferred ones.
    ++m_rebuilds;
    // The covers are read in the same mode the cover commands use; with no tag in that mode the
    // loop adds nothing and the pane ends up empty.
    const TagMode mode = CoverCommandMode();
    const MP3Tag* tag = m_file->chooseTag(mode);
    const wxString path = FilesChanger::Instance().filePath(m_file);
    std::vector<Cover> covers;
    for (int i = 0; tag && i < tag->coversCount(); ++i)
        covers.push_back(m_file->getCover(i, mode));
    ThumbnailCache::keepOnly(covers);
    // SuspendUpdates and ResumeUpdates must stay paired; a return between them would leave the
    // control suspended.
    m_thumbs->SuspendUpdates();
    m_thumbs->RemoveAllItems();
    for (const Cover& cover : covers)
        m_thumbs->AddItem(new ArtThumbnailItem(cover, path));
    m_thumbs->ResumeUpdates();
}

void CoverListCtrl::catchUp()
{
    // For an owner that needs the thumbnails now rather than at the next idle time.
    if (m_behind)
        rebuild();
}

void CoverListCtrl::onIdle(wxIdleEvent& event)
{
    // Skipped first so that other idle handlers still run.
    event.Skip();
    if (m_behind && IsShownOnScreen())
        rebuild();
}

void CoverListCtrl::onFieldChanged(MP3FieldCode code)
{
    // Only the Art field changes what this pane shows.
    if (m_file && code == MP3FieldCode::Art)
        rebuild();
}

void CoverListCtrl::onTagModeChanged(TagMode)
{
    // The covers come from the tag of the current mode, so a mode change reloads them; without a
    // file rebuild does nothing.
    rebuild();
}

bool CoverListCtrl::canChange(bool embed) const
{
    // The selection decides: a cover is counted only when its index is below the ID3v2 tag's cover
    // count, and the answer is true when at least one counted cover has isLink() equal to `embed`.
    // Example: selection {0, 3}, two ID3v2 covers, cover 0 a link: canEmbed is true and index 3 is
    // not looked at.
    if (!m_file || m_thumbs->GetFirstSelection() < 0 || CurrentTagMode::Instance()->mode() == Id3v1Tag)
        return false;
    const TagMode mode = CoverCommandMode();
    const int v2Count = m_file->id3v2().coversCount();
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

void CoverListCtrl::run(std::unique_ptr<Command> command)
{
    // A command whose execute() returns false is not recorded and is destroyed with the
    // unique_ptr.
    if (command->execute())
        UndoHistory::Instance().add(std::move(command));
}

void CoverListCtrl::editProperties()
{
    if (!m_file || LongOperation::IsRunning())
        return;
    run(std::make_unique<CommandCoverEditProperties>(FilesChanger::Instance(), m_fnum, m_file, *this));
}

void CoverListCtrl::onTool(wxCommandEvent& event)
{
    // Nothing runs while a long operation is going on, nor without a file.
    if (!m_file || LongOperation::IsRunning())
        return;
    FilesChanger& changer = FilesChanger::Instance();
    switch (event.GetId())
    {
    case ID_Tool_ArtAdd: run(std::make_unique<CommandCoverAdd>(changer, m_fnum, m_file)); break;
    case ID_Tool_ArtSave:
        // Never recorded.
        CommandCoverSave(changer, m_fnum, m_file, *this).execute();
        break;
    // The pane itself is passed so that the command can read which thumbnails are selected.
    case ID_Tool_ArtDelete: run(std::make_unique<CommandCoverRemoveSelected>(changer, m_fnum, m_file, *this)); break;
    case ID_Tool_ArtDeleteAll: run(std::make_unique<CommandCoverRemoveAll>(changer, m_fnum, m_file)); break;
    case ID_Tool_ArtEdit: editProperties(); break;
    case ID_Tool_ArtEmbed: run(std::make_unique<CommandCoverEmbed>(changer, m_fnum, m_file, this)); break;
    case ID_Tool_ArtLink: run(std::make_unique<CommandCoverLink>(changer, m_fnum, m_file, this)); break;
    default: break;
    }
}

void CoverListCtrl::onUpdateTool(wxUpdateUIEvent& event)
{
    // Every tool needs a file; Delete, Edit and Save also need a selection, and Embed and Link are
    // decided by canChange, which checks the file itself.
    bool wanted = m_file != nullptr;
    switch (event.GetId())
    {
    case ID_Tool_ArtDelete:
    case ID_Tool_ArtEdit:
    case ID_Tool_ArtSave: wanted = wanted && m_thumbs->GetFirstSelection() >= 0; break;
    case ID_Tool_ArtEmbed: wanted = canEmbed(); break;
    case ID_Tool_ArtLink: wanted = canLink(); break;
    default: break;
    }
    event.Enable(wanted);
}

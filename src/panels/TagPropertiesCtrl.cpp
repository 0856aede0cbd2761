/*
 * Shows the current file's tag fields in one of two property grids, one for ID3v1 and one for
 * every other mode. Edits, the context menu and double clicks on its rows become undoable
 * commands. It listens for file changes, refreshes, single-field changes, encoding changes and, in
 * the CurrentTag view, tag mode changes. Each of these marks the view as behind. showCurrent
 * redraws at once only when the window is on screen and no long operation runs; otherwise the
 * redraw waits for idle time or catchUp. m_updating is set while this view's own assignment runs,
 * so the refresh and field notifications it causes are ignored.
 */
#include "panels/TagPropertiesCtrl.h"

#include "CommandIds.h"
#include "Singleton.h"
#include "core/CommandGrid.h"
#include "core/CommandTag.h"
#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "core/GoUrlCommand.h"
#include "core/ProgressUi.h"
#include "core/Selection.h"
#include "core/TextClipboard.h"
#include "core/UndoHistory.h"
#include "shell/Encodings.h"
#include "shell/MenuItemInfo.h"
#include "tag/CurrentEncoding.h"
#include "tag/CurrentTagMode.h"
#include "tag/Id3Genres.h"

#include <wx/menu.h>
#include <wx/sizer.h>

namespace
{
// Relies on the URL field codes lying in one contiguous range from AudioFileUrl to PaymentUrl.
bool IsWebRow(int code)
{
    return code >= MP3FieldCode::AudioFileUrl && code <= MP3FieldCode::PaymentUrl;
}

// A row that offers the menu, the double click and the row commands.
bool IsFieldRow(const wxPGProperty* row)
{
    return row && row->IsEnabled() && !row->IsCategory();
}

template <class C>
std::unique_ptr<Command> MakeCell(SelFields* sel, TagMode mode)
{
    return std::make_unique<C>(FilesChanger::Instance(), sel, mode);
}
} // namespace

// Looks up the genre list without regard to case and returns the list's own spelling; for example,
// a typed genre that differs only in letter case comes back spelled as in the list. Text not in
// the list is returned unchanged.
wxString GenreListSpelling(const wxString& text)
{
    for (unsigned i = 0; i < Id3Genres::Count; ++i)
    {
        const wxString name = Id3Genres::SortedName(i);
        if (name.CmpNoCase(text) == 0)
            return name;
    }
    return text;
}

// ---- TagPropertiesWindow

const wxSize TagPropertiesWindow::kStartSize(200, 450);

TagPropertiesWindow::TagPropertiesWindow(wxWindow* parent, TagMode mode)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, kStartSize, wxTAB_TRAVERSAL, wxS("panel")), m_mode(mode)
{
    // Both grids always exist. setMode shows exactly one of them, so the visible grid takes the
    // whole panel.
    m_v1pg = new TagPropertyGrid(this, mode);
    m_v2pg = new TagPropertyGrid(this, mode);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_v1pg, 1, wxEXPAND);
    sizer->Add(m_v2pg, 1, wxEXPAND);
    SetSizer(sizer);
}

void TagPropertiesWindow::setMode(TagMode mode)
{
    wxASSERT_MSG(m_v1pg && m_v2pg, wxS("m_v1pg && m_v2pg"));
    // Freeze and Thaw keep the show, show and layout steps from painting separately.
    Freeze();
    m_v1pg->Show(mode == Id3v1Tag);
    m_v2pg->Show(mode != Id3v1Tag);
    Layout();
    Thaw();
}

// ---- TagPropertiesCtrl

TagPropertiesCtrl::TagPropertiesCtrl(wxWindow* parent, TagMode mode, const wxString& name)
    : m_name(name), m_mode(mode)
{
    // The grids are children of the window; this object keeps only pointers to them for binding
    // and redrawing.
    m_window = new TagPropertiesWindow(parent, mode);
    m_v1pg = m_window->m_v1pg;
    m_v2pg = m_window->m_v2pg;
    m_v1pg->build(PropertiesId3v1Table());
    m_v2pg->build(PropertiesId3v2Table());
    // A CurrentTag view starts on the grid of the global tag mode; fixed views use their own mode.
    const TagMode grid = effectiveMode();
    m_activeGrid = grid == Id3v1Tag ? m_v1pg : m_v2pg;
    m_window->setMode(grid);

    for (TagPropertyGrid* g : {m_v1pg, m_v2pg})
    {
        g->Bind(wxEVT_PG_CHANGING, &TagPropertiesCtrl::onPropertyChanging, this);
        g->Bind(wxEVT_PG_CHANGED, &TagPropertiesCtrl::onPropertyChanged, this);
        g->Bind(wxEVT_PG_RIGHT_CLICK, &TagPropertiesCtrl::onRightClick, this);
        g->Bind(wxEVT_PG_DOUBLE_CLICK, &TagPropertiesCtrl::onDoubleClick, this);
        // Rows stay disabled until showCurrent finds a file to show.
        g->disableAll(true);
    }
    m_window->Bind(wxEVT_IDLE, &TagPropertiesCtrl::onIdle, this);

    // Menu commands are bound on this handler. buildMenu makes it the menu's event handler, and
    // processEditEvent feeds the same handlers, so popup and edit-menu commands both reach
    // onCommand.
    for (int id : {ID_Menu_Play, ID_Menu_Cut, ID_Menu_Copy, ID_Menu_Paste, ID_Menu_Delete, ID_Menu_CutTag,
                   ID_Menu_CopyTag, ID_Menu_PasteTag, ID_Menu_GoByUrl})
        Bind(wxEVT_MENU, &TagPropertiesCtrl::onCommand, this, id);
    // Both ranges assume contiguous command ids.
    Bind(wxEVT_MENU, &TagPropertiesCtrl::onCommand, this, ID_Menu_Upper, ID_Menu_DeleteId3v2Tag);
    Bind(wxEVT_MENU, &TagPropertiesCtrl::onCommand, this, ID_Menu_ChangeEnc_Min, ID_Menu_ChangeEnc_Max);

    // Only the CurrentTag view follows the global mode; the others keep the mode they were built
    // with.
    if (m_mode == CurrentTag)
        m_modeConn = CurrentTagMode::Instance()->changed.connect([this](TagMode m) { setMode(m); });
    CurrentFile* current = CurrentFile::Instance();
    m_fileConn = current->fileChanged.connect([this](MP3File* file) { onFileChanged(file); });
    m_refreshConn = current->fileRefreshed.connect([this] { onFileRefreshed(); });
    m_fieldConn = current->fieldChanged.connect([this](MP3FieldCode code) { onFieldChanged(code); });
    // An encoding change redraws the whole view, just as a refresh does.
    m_encodingConn = Singleton<CurrentEncoding>::Instance().changed.connect([this] { onFileRefreshed(); });
    // A file already current when the view is created is shown at once.
    if (current->file())
        onFileChanged(current->file());
}

TagPropertiesCtrl::~TagPropertiesCtrl()
{
    // Every connection is dropped first, so no signal reaches this object after destruction
    // begins.
    m_modeConn.disconnect();
    m_fileConn.disconnect();
    m_refreshConn.disconnect();
    m_fieldConn.disconnect();
    m_encodingConn.disconnect();
    m_window->Unbind(wxEVT_IDLE, &TagPropertiesCtrl::onIdle, this);
    for (TagPropertyGrid* g : {m_v1pg, m_v2pg})
    {
        g->Unbind(wxEVT_PG_CHANGING, &TagPropertiesCtrl::onPropertyChanging, this);
        g->Unbind(wxEVT_PG_CHANGED, &TagPropertiesCtrl::onPropertyChanged, this);
        g->Unbind(wxEVT_PG_RIGHT_CLICK, &TagPropertiesCtrl::onRightClick, this);
        g->Unbind(wxEVT_PG_DOUBLE_CLICK, &TagPropertiesCtrl::onDoubleClick, this);
    }
    // These keys match restoreState's, so each grid's state is saved and restored under this
    // view's name.
    m_v1pg->saveState(wxString::Format(wxS("/TP/%s/st/v1"), m_name));
    m_v2pg->saveState(wxString::Format(wxS("/TP/%s/st/v2"), m_name));
    if (m_menu)
    {
        // Removes any inserted go-by-URL item and detaches the handler before deleting the menu.
        finishMenu();
        m_menu->SetEventHandler(nullptr);
        delete m_menu;
    }
}

void TagPropertiesCtrl::restoreState()
{
    m_v1pg->restoreState(wxString::Format(wxS("/TP/%s/st/v1"), m_name));
    m_v2pg->restoreState(wxString::Format(wxS("/TP/%s/st/v2"), m_name));
}

TagMode TagPropertiesCtrl::effectiveMode() const
{
    return m_mode == CurrentTag ? CurrentTagMode::Instance()->mode() : m_mode;
}

void TagPropertiesCtrl::buildMenu()
{
    // Built once, on first use; until then m_encodingItem is null and updateEncodingItem does
    // nothing.
    if (m_menu)
        return;
    m_menu = new wxMenu;
    AppendMenuItem(m_menu, ID_Menu_Play);
    m_menu->AppendSeparator();
    auto* caseMenu = new wxMenu;
    for (int id : {ID_Menu_Upper, ID_Menu_Lower, ID_Menu_CapitalizeFirst, ID_Menu_CapitalizeWords})
        AppendMenuItem(caseMenu, id);
    m_menu->AppendSubMenu(caseMenu, wxS("C&hange case"));
    auto* modifyMenu = new wxMenu;
    for (int id : {ID_Menu_TrimEnd, ID_Menu_TrimStart, ID_Menu_UnderscoresToSpaces, ID_Menu_SpacesToUnderscores})
        AppendMenuItem(modifyMenu, id);
    m_menu->AppendSubMenu(modifyMenu, wxS("Modi&fy"));
    m_encodingItem = m_menu->AppendSubMenu(AppendChangeEncodingMenu(), wxS("Change &Encoding"));
    m_menu->AppendSeparator();
    for (int id : {ID_Menu_Cut, ID_Menu_Copy, ID_Menu_Paste, ID_Menu_Delete})
        AppendMenuItem(m_menu, id);
    m_menu->AppendSeparator();
    for (int id : {ID_Menu_CutTag, ID_Menu_CopyTag, ID_Menu_PasteTag})
        AppendMenuItem(m_menu, id);
    m_menu->AppendSeparator();
    auto* deleteMenu = new wxMenu;
    for (int id : {ID_Menu_DeleteAllTags, ID_Menu_DeleteId3v1Tag, ID_Menu_DeleteId3v2Tag})
        AppendMenuItem(deleteMenu, id);
    m_menu->AppendSubMenu(deleteMenu, wxS("Delete ta&g"));
    updateEncodingItem();
    m_menu->SetEventHandler(this);
}

wxMenu* TagPropertiesCtrl::menu()
{
    buildMenu();
    return m_menu;
}

wxMenuItem* TagPropertiesCtrl::encodingItem()
{
    buildMenu();
    return m_encodingItem;
}

void TagPropertiesCtrl::updateEncodingItem()
{
    if (!m_encodingItem)
        return;
    const TagMode mode = effectiveMode();
    // ID3v2 rows are labelled as a charset change. The common view disables the item, matching
    // onCommand, which skips encoding commands for CommonTag.
    m_encodingItem->SetItemLabel(mode == Id3v2Tag ? wxS("Change &Charset") : wxS("Change &Encoding"));
    m_encodingItem->Enable(mode != CommonTag);
}

bool TagPropertiesCtrl::onScreen() const
{
    return m_window->IsShownOnScreen();
}

bool TagPropertiesCtrl::showsNow() const
{
    // A long operation changes the current file many times: the rows follow once
    // it has ended, at the next idle time.
    return !LongOperation::IsRunning() && onScreen();
}

void TagPropertiesCtrl::showCurrent()
{
    // Cleared before drawing, so later notifications can mark the view behind again.
    m_behind = false;
    CurrentFile* current = CurrentFile::Instance();
    // -1 stands for no file and disables every row.
    m_shownFnum = current->file() ? current->fnum() : -1;
    // Enabling a row draws the grid at once: only when the state changes.
    const std::vector<wxPGProperty*> rows = m_activeGrid->propertyRows();
    // The first row stands for all rows, since disableAll switches them together.
    if (!rows.empty() && rows.front()->IsEnabled() != (m_shownFnum >= 0))
    {
        m_activeGrid->Freeze();
        m_activeGrid->disableAll(m_shownFnum < 0);
        m_activeGrid->Thaw();
    }
    m_activeGrid->showFile(FilesChanger::Instance(), m_shownFnum);
}

void TagPropertiesCtrl::catchUp()
{
    if (m_behind)
        showCurrent();
}

void TagPropertiesCtrl::onIdle(wxIdleEvent& event)
{
    // Skip lets other idle handlers run.
    event.Skip();
    if (m_behind && showsNow())
        showCurrent();
}

void TagPropertiesCtrl::setMode(TagMode mode)
{
    // Fixed-mode views never switch grids.
    if (m_mode != CurrentTag)
        return;
    TagPropertyGrid* grid = mode == Id3v1Tag ? m_v1pg : m_v2pg;
    if (grid != m_activeGrid)
    {
        // The rows of the grid left behind wait, disabled, for the next time.
        m_activeGrid->disableAll(true);
        m_activeGrid->clearValues();
        m_activeGrid = grid;
        m_window->setMode(mode);
    }
    updateEncodingItem();
    // A mode change made while this view's own assignment runs does not mark the view behind.
    if (!m_updating)
        m_behind = true;
    if (m_behind && showsNow())
        showCurrent();
}

void TagPropertiesCtrl::onFileChanged(MP3File* file)
{
    // Text typed into a row of the file shown goes into that file, also when a click
    // on another row of the files grid took the focus from the editor first.
    if (file && m_shownFnum >= 0 && m_activeGrid->GetSelection() && m_activeGrid->GetEditorControl() &&
        m_activeGrid->IsEditorsValueModified())
        m_activeGrid->CommitChangesFromEditor();
    // Always behind after a file change; the redraw happens now, at idle time, or on catchUp.
    m_behind = true;
    if (showsNow())
        showCurrent();
}

void TagPropertiesCtrl::onFileRefreshed()
{
    // Ignores the refresh caused by this view's own assignment.
    if (m_updating)
        return;
    m_behind = true;
    if (showsNow())
        showCurrent();
}

void TagPropertiesCtrl::onFieldChanged(MP3FieldCode code)
{
    // When the view is already behind, a full redraw is pending anyway, so a single-field update
    // is skipped.
    if (m_updating || m_behind)
        return;
    if (!showsNow())
    {
        m_behind = true;
        return;
    }
    // Only the changed row is redrawn, not the whole grid.
    m_activeGrid->showField(FilesChanger::Instance(), m_shownFnum, code);
}

// ---- edits

// A change refused quietly: the row keeps the file's value.
static void Refuse(wxPropertyGridEvent& event)
{
    // Zero asks the grid for none of its failure reactions; the veto keeps the old value in the
    // row.
    event.SetValidationFailureBehavior(0);
    event.Veto();
}

void TagPropertiesCtrl::onPropertyChanging(wxPropertyGridEvent& event)
{
    // Events from the hidden grid, or during a long operation, are refused.
    auto* grid = dynamic_cast<TagPropertyGrid*>(event.GetEventObject());
    wxPGProperty* row = event.GetProperty();
    if (LongOperation::IsRunning() || !row || grid != m_activeGrid)
    {
        Refuse(event);
        return;
    }
    // The file may have been removed from the list since it was shown.
    if (m_shownFnum < 0 || !FilesChanger::Instance().file(m_shownFnum))
    {
        Refuse(event);
        return;
    }
    // A genre value arrives either as a list index or as typed text; every other field's value is
    // read as a string.
    const int code = PropertyGridMor::getMP3Code(row);
    const wxVariant pending = event.GetValue();
    wxString text;
    if (code == MP3FieldCode::Genre)
    {
        // A list position or a typed text; a list genre keeps the list's spelling.
        if (pending.GetType() == wxS("long"))
            text = Id3Genres::SortedName(static_cast<unsigned>(pending.GetLong()));
        else
            text = GenreListSpelling(pending.GetString());
    }
    else
        text = pending.GetString();
    // Only typed text expands placeholders; a key command's (paste) is taken as it is.
    assign(row, text, true, !grid->changingValue());
}

void TagPropertiesCtrl::assign(wxPGProperty* row, const wxString& text, bool validate, bool expand)
{
    // Builds a one-cell selection for the shown file and this row's field. m_updating is held
    // while the command executes, so the notifications it raises do not redraw this view. The
    // command then goes to the undo history.
    VectorSelFields sel({{m_shownFnum, MP3FieldCode(PropertyGridMor::getMP3Code(row))}});
    auto command = std::make_unique<CommandPropertyAssignValue>(
        FilesChanger::Instance(), &sel, text, m_mode, validate,
        expand ? FilesChanger::Expand::Placeholders : FilesChanger::Expand::None);
    m_updating = true;
    command->execute();
    UndoHistory::Instance().add(std::move(command));
    m_updating = false;
}

void TagPropertiesCtrl::onPropertyChanged(wxPropertyGridEvent& event)
{
    // Runs after a change the grid accepted; the row is redrawn from the file.
    if (m_shownFnum < 0 || !event.GetProperty())
        return;
    // The row shows what validation made of the input.
    m_activeGrid->showField(FilesChanger::Instance(), m_shownFnum,
                            MP3FieldCode(PropertyGridMor::getMP3Code(event.GetProperty())));
}

// ---- menu and mouse

bool TagPropertiesCtrl::prepareMenu(wxPGProperty* row)
{
    buildMenu();
    // Removes an item left from a previous popup before deciding on this row.
    finishMenu();
    if (!IsFieldRow(row) || LongOperation::IsRunning())
        return false;
    // Kept for the GoByUrl command, which runs after the popup has closed.
    m_url = row->GetValueAsString();
    if (IsWebRow(PropertyGridMor::getMP3Code(row)))
    {
        // The URL item is added only for web rows, and enabled only when the row has text.
        m_goUrlItem = InsertGoByUrlItem(m_menu);
        m_goUrlItem->Enable(!m_url.empty());
    }
    return true;
}

void TagPropertiesCtrl::finishMenu()
{
    if (!m_menu || !m_goUrlItem)
        return;
    m_menu->Destroy(m_goUrlItem);
    m_goUrlItem = nullptr;
}

void TagPropertiesCtrl::onRightClick(wxPropertyGridEvent& event)
{
    // Clicks on the hidden grid, on categories or disabled rows, or during a long operation, show
    // no menu.
    if (event.GetEventObject() != m_activeGrid || !prepareMenu(event.GetProperty()))
        return;
    // The row right-clicked is the row the commands work on.
    if (m_activeGrid->GetSelection() != event.GetProperty())
        m_activeGrid->SelectProperty(event.GetProperty(), false);
    // PopupMenu returns once the menu closes, so the URL item can be removed right after.
    m_activeGrid->PopupMenu(m_menu);
    finishMenu();
}

void TagPropertiesCtrl::onDoubleClick(wxPropertyGridEvent& event)
{
    wxPGProperty* row = event.GetProperty();
    // Skip lets the grid's own double-click handling continue.
    event.Skip();
    if (!IsFieldRow(row) || !IsWebRow(PropertyGridMor::getMP3Code(row)) || LongOperation::IsRunning())
        return;
    GoUrlCommand(row->GetValueAsString()).execute();
}

bool TagPropertiesCtrl::editorHasFocus() const
{
    // On GTK a combo box's focused window is its text field, a grandchild.
    const wxWindow* focus = wxWindow::FindFocus();
    // Focus on the grid itself does not count; only one of its editor windows does.
    if (!focus || focus == m_activeGrid || !m_activeGrid->IsShownOnScreen())
        return false;
    // Walks up from the focused window's parent, because the editor can sit more than one level
    // below the grid.
    for (const wxWindow* w = focus->GetParent(); w; w = w->GetParent())
        if (w == m_activeGrid)
            return true;
    return false;
}

bool TagPropertiesCtrl::processEditEvent(wxCommandEvent& event)
{
    // Runs only the handlers bound on this object, such as onCommand, without passing the event
    // further up.
    return ProcessEventLocally(event);
}

wxPGProperty* TagPropertiesCtrl::commandRow() const
{
    wxPGProperty* row = m_activeGrid->GetSelection();
    // No row is returned for categories, during a long operation, or when no file is shown or the
    // shown file is gone.
    if (!row || row->IsCategory() || LongOperation::IsRunning() || m_shownFnum < 0 ||
        !FilesChanger::Instance().file(m_shownFnum))
        return nullptr;
    return row;
}

void TagPropertiesCtrl::runOnRow(std::unique_ptr<Command> command)
{
    // Unlike assign, m_updating is not set, so the command's notifications redraw the view as
    // usual.
    command->execute();
    UndoHistory::Instance().add(std::move(command));
}

void TagPropertiesCtrl::assignAndShow(wxPGProperty* row, const wxString& text)
{
    const MP3FieldCode code(PropertyGridMor::getMP3Code(row));
    // Validated but not expanded: text from the clipboard or a clear is taken as it is. The row is
    // redrawn here because m_updating hid this assignment's field notification.
    assign(row, text, true, false);
    m_activeGrid->showField(FilesChanger::Instance(), m_shownFnum, code);
}

void TagPropertiesCtrl::onCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    // Every command is ignored while a long operation runs.
    if (LongOperation::IsRunning())
        return;
    switch (id)
    {
    case ID_Menu_Play:
        CurrentFile::Instance()->openWithPlayer();
        return;
    case ID_Menu_GoByUrl:
        GoUrlCommand(m_url).execute();
        return;
    case ID_Menu_CutTag:
    case ID_Menu_CopyTag:
    case ID_Menu_PasteTag:
    case ID_Menu_DeleteAllTags:
    case ID_Menu_DeleteId3v1Tag:
    case ID_Menu_DeleteId3v2Tag:
        runTagCommand(id);
        return;
    default:
        break;
    }

    wxPGProperty* row = commandRow();
    if (!row)
        return;
    // A locked row can still be copied, but no command changes it.
    const bool locked = PropertyGridEx::IsLockedRow(row);
    if (id == ID_Menu_Copy)
    {
        PropertyGridEx::CopyRow(row);
        return;
    }
    if (locked)
        return;
    const MP3FieldCode code(PropertyGridMor::getMP3Code(row));
    VectorSelFields sel({{m_shownFnum, code}});
    const TagMode mode = effectiveMode();
    std::unique_ptr<Command> command;
    switch (id)
    {
    case ID_Menu_Cut:
        // The row is cleared only when the copy succeeded.
        if (PropertyGridEx::CopyRow(row))
            assignAndShow(row, wxString());
        break;
    case ID_Menu_Paste:
        // An empty clipboard leaves the row untouched.
        if (const wxString text = TextClipboard::Get(); !text.empty())
            assignAndShow(row, text);
        break;
    case ID_Menu_Delete:
        assignAndShow(row, wxString());
        break;
    case ID_Menu_Upper:
        command = MakeCell<CommandUpper>(&sel, mode);
        break;
    case ID_Menu_Lower:
        command = MakeCell<CommandLower>(&sel, mode);
        break;
    case ID_Menu_CapitalizeFirst:
        command = MakeCell<CommandCapitalized>(&sel, mode);
        break;
    case ID_Menu_CapitalizeWords:
        command = MakeCell<CommandAllCapitalized>(&sel, mode);
        break;
    case ID_Menu_TrimStart:
        command = MakeCell<CommandRemoveLeftSpaces>(&sel, mode);
        break;
    case ID_Menu_TrimEnd:
        command = MakeCell<CommandRemoveRightSpaces>(&sel, mode);
        break;
    case ID_Menu_SpacesToUnderscores:
        command = MakeCell<CommandReplaceSpaces>(&sel, mode);
        break;
    case ID_Menu_UnderscoresToSpaces:
        command = MakeCell<CommandReplaceUnderscores>(&sel, mode);
        break;
    default:
        // The command id picks the target encoding within the encoding id range.
        if (id >= ID_Menu_ChangeEnc_Min && id <= ID_Menu_ChangeEnc_Max)
        {
            // Nothing to read again in the general view or in the file name.
            if (mode == CommonTag || code == MP3FieldCode::Filename)
                break;
            auto encoding = std::make_unique<CommandEncoding>(FilesChanger::Instance(), &sel, GetChangeEncoding(id), mode);
            // A command that is not ok is dropped and not recorded.
            if (encoding->isOk())
                command = std::move(encoding);
            break;
        }
        // Reached only by an id bound to onCommand but not handled above.
        wxFAIL_MSG(wxS("0"));
        break;
    }
    // Cut, Paste and Delete have already run through assignAndShow and leave command empty.
    if (command)
        runOnRow(std::move(command));
}

void TagPropertiesCtrl::runTagCommand(int id)
{
    CurrentFile* current = CurrentFile::Instance();
    // Tag commands run only when the shown file is still the current file.
    if (m_shownFnum < 0 || !current->file() || current->fnum() != m_shownFnum)
        return;
    if (id == ID_Menu_CopyTag)
    {
        CopyTagToClipboard(*current->file());
        return;
    }
    VectorSelFnums sel({m_shownFnum});
    FilesChanger& changer = FilesChanger::Instance();
    std::unique_ptr<Command> command;
    switch (id)
    {
    case ID_Menu_CutTag:
        command = std::make_unique<CommandTagCut>(changer, &sel);
        break;
    case ID_Menu_PasteTag:
        command = std::make_unique<CommandTagPaste>(changer, &sel);
        break;
    case ID_Menu_DeleteAllTags:
        command = std::make_unique<CommandTagDelete>(changer, &sel, CommonTag);
        break;
    case ID_Menu_DeleteId3v1Tag:
        command = std::make_unique<CommandTagDelete>(changer, &sel, Id3v1Tag);
        break;
    case ID_Menu_DeleteId3v2Tag:
        command = std::make_unique<CommandTagDelete>(changer, &sel, Id3v2Tag);
        break;
    default:
        wxFAIL_MSG(wxS("0"));
        return;
    }
    // Only a command that reports success goes into the undo history.
    if (command->execute())
        UndoHistory::Instance().add(std::move(command));
}

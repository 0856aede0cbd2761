#include "panels/tags/TagPropertiesCtrl.h"

#include "CommandIds.h"
#include "Singleton.h"
#include "core/CommandGrid.h"
#include "core/CurrentFile.h"
#include "core/FieldCommands.h"
#include "core/FilesChanger.h"
#include "core/GoUrlCommand.h"
#include "core/PastedValue.h"
#include "core/Selection.h"
#include "core/UndoHistory.h"
#include "shell/CommandTable.h"
#include "shell/Encodings.h"
#include "shell/MenuItemInfo.h"
#include "shell/MenuItems.h"
#include "shell/PaneCommands.h"
#include "tag/CurrentEncoding.h"
#include "tag/CurrentTagMode.h"
#include "tag/Id3Genres.h"

#include <wx/menu.h>
#include <wx/sizer.h>

namespace
{
bool IsWebRow(int code)
{
    return code >= MP3FieldCode::AudioFileUrl && code <= MP3FieldCode::PaymentUrl;
}

// A row that offers the menu, the double click and the row commands.
bool IsFieldRow(const wxPGProperty* row)
{
    return row && row->IsEnabled() && !row->IsCategory();
}

// The pane's own commands; the others of its menu are the shared ones (FieldCommands.h).
const PaneCommand<TagPropertiesCtrl> kCommands[] = {
    {ID_Menu_Play, ID_Menu_Play,
     [](TagPropertiesCtrl&, int) -> std::unique_ptr<Command> {
         CurrentFile::Instance()->openWithPlayer();
         return nullptr;
     }},
};
} // namespace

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
    m_v1pg = new TagPropertyGrid(this, mode);
    m_v2pg = new TagPropertyGrid(this, mode);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_v1pg, 1, wxEXPAND);
    sizer->Add(m_v2pg, 1, wxEXPAND);
    SetSizer(sizer);
}

void TagPropertiesWindow::setMode(TagMode mode)
{
    ShowGridOfMode(this, m_v1pg, m_v2pg, mode);
}

// ---- TagPropertiesCtrl

TagPropertiesCtrl::TagPropertiesCtrl(wxWindow* parent, TagMode mode, const wxString& name)
    : m_name(name), m_mode(mode)
{
    m_window = new TagPropertiesWindow(parent, mode);
    m_v1pg = m_window->m_v1pg;
    m_v2pg = m_window->m_v2pg;
    m_v1pg->build(PropertiesId3v1Table());
    m_v2pg->build(PropertiesId3v2Table());
    const TagMode grid = effectiveMode();
    m_activeGrid = grid == Id3v1Tag ? m_v1pg : m_v2pg;
    m_window->setMode(grid);

    for (TagPropertyGrid* g : {m_v1pg, m_v2pg})
    {
        g->Bind(wxEVT_PG_CHANGING, &TagPropertiesCtrl::onPropertyChanging, this);
        g->Bind(wxEVT_PG_CHANGED, &TagPropertiesCtrl::onPropertyChanged, this);
        g->Bind(wxEVT_PG_RIGHT_CLICK, &TagPropertiesCtrl::onRightClick, this);
        g->Bind(wxEVT_PG_DOUBLE_CLICK, &TagPropertiesCtrl::onDoubleClick, this);
        g->disableAll(true);
    }
    m_window->Bind(wxEVT_IDLE, &TagPropertiesCtrl::onIdle, this);

    Bind(wxEVT_MENU, &TagPropertiesCtrl::onCommand, this);

    if (m_mode == CurrentTag)
        m_modeConn = CurrentTagMode::Instance()->changed.connect([this](TagMode m) { setMode(m); });
    CurrentFile* current = CurrentFile::Instance();
    m_fileConn = current->fileChanged.connect([this](MP3File* file) { onFileChanged(file); });
    m_refreshConn = current->fileRefreshed.connect([this] { onFileRefreshed(); });
    m_fieldConn = current->fieldChanged.connect([this](MP3FieldCode code) { onFieldChanged(code); });
    m_encodingConn = Singleton<CurrentEncoding>::Instance().changed.connect([this] { onFileRefreshed(); });
    if (current->file())
        onFileChanged(current->file());
}

TagPropertiesCtrl::~TagPropertiesCtrl()
{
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
    m_v1pg->saveState(wxString::Format(wxS("/TP/%s/st/v1"), m_name));
    m_v2pg->saveState(wxString::Format(wxS("/TP/%s/st/v2"), m_name));
    if (m_menu)
    {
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
    if (m_menu)
        return;
    BuiltMenuParts parts;
    m_menu = BuildMenu(TagPaneMenuLayout(), effectiveMode(), parts);
    m_encodingItem = parts.changeEncodingsItem;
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

bool TagPropertiesCtrl::showNow(const std::function<void()>& show)
{
    // A long operation changes the current file many times: the rows follow once
    // it has ended, at the next idle time.
    return m_window->IsShownOnScreen() && CommandGuard::Run(show);
}

void TagPropertiesCtrl::showCurrent()
{
    m_behind = false;
    CurrentFile* current = CurrentFile::Instance();
    m_shownFnum = current->file() ? current->fnum() : -1;
    // Enabling a row draws the grid at once: only when the state changes.
    const std::vector<wxPGProperty*> rows = m_activeGrid->propertyRows();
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
    event.Skip();
    if (m_behind)
        showNow([this] { showCurrent(); });
}

void TagPropertiesCtrl::setMode(TagMode mode)
{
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
    FollowTagModeInEncodingItem(m_encodingItem, mode);
    if (!m_updating)
        m_behind = true;
    if (m_behind)
        showNow([this] { showCurrent(); });
}

void TagPropertiesCtrl::onFileChanged(MP3File* file)
{
    // Text typed into a row of the file shown goes into that file, also when a click
    // on another row of the files grid took the focus from the editor first.
    if (file && m_shownFnum >= 0 && m_activeGrid->GetSelection() && m_activeGrid->GetEditorControl() &&
        m_activeGrid->IsEditorsValueModified())
        m_activeGrid->CommitChangesFromEditor();
    m_behind = true;
    showNow([this] { showCurrent(); });
}

void TagPropertiesCtrl::onFileRefreshed()
{
    if (m_updating)
        return;
    m_behind = true;
    showNow([this] { showCurrent(); });
}

void TagPropertiesCtrl::onFieldChanged(MP3FieldCode code)
{
    if (m_updating || m_behind)
        return;
    if (!showNow([&] { m_activeGrid->showField(FilesChanger::Instance(), m_shownFnum, code); }))
        m_behind = true;
}

// ---- edits

// A change refused quietly: the row keeps the file's value.
static void Refuse(wxPropertyGridEvent& event)
{
    event.SetValidationFailureBehavior(0);
    event.Veto();
}

void TagPropertiesCtrl::onPropertyChanging(wxPropertyGridEvent& event)
{
    if (!CommandGuard::Try([&] { return assignTyped(event); }))
        Refuse(event);
}

bool TagPropertiesCtrl::assignTyped(wxPropertyGridEvent& event)
{
    auto* grid = dynamic_cast<TagPropertyGrid*>(event.GetEventObject());
    wxPGProperty* row = event.GetProperty();
    if (!row || grid != m_activeGrid || m_shownFnum < 0 || !FilesChanger::Instance().file(m_shownFnum))
        return false;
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
    // A key command's text (a paste, or the empty text) is taken as it is; only typed
    // text expands placeholders.
    if (grid->changingValue() && !AdmitPastedValue(MP3FieldCode(code), text))
        return false;
    VectorSelFields sel({{m_shownFnum, MP3FieldCode(code)}});
    auto command = std::make_unique<CommandPropertyAssignValue>(
        FilesChanger::Instance(), &sel, text, m_mode, true,
        grid->changingValue() ? FilesChanger::Expand::None : FilesChanger::Expand::Placeholders);
    // The row shows the file's value once the change is done (onPropertyChanged).
    m_updating = true;
    // The command reports success also when the value stays: each edit is one step.
    UndoHistory::Instance().run(std::move(command));
    m_updating = false;
    return true;
}

void TagPropertiesCtrl::onPropertyChanged(wxPropertyGridEvent& event)
{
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
    finishMenu();
    return IsFieldRow(row) && CommandGuard::Run([&] {
               m_url = row->GetValueAsString(wxPG_FULL_VALUE);
               if (IsWebRow(PropertyGridMor::getMP3Code(row)))
               {
                   m_goUrlItem = InsertGoByUrlItem(m_menu);
                   m_goUrlItem->Enable(!m_url.empty());
               }
           });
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
    if (event.GetEventObject() != m_activeGrid || !prepareMenu(event.GetProperty()))
        return;
    // The row right-clicked is the row the commands work on.
    if (m_activeGrid->GetSelection() != event.GetProperty())
        m_activeGrid->SelectProperty(event.GetProperty(), false);
    m_activeGrid->PopupMenu(m_menu);
    finishMenu();
}

void TagPropertiesCtrl::onDoubleClick(wxPropertyGridEvent& event)
{
    wxPGProperty* row = event.GetProperty();
    event.Skip();
    if (IsFieldRow(row) && IsWebRow(PropertyGridMor::getMP3Code(row)))
        RunPaneCommand([row] { return std::make_unique<GoUrlCommand>(row->GetValueAsString(wxPG_FULL_VALUE)); });
}

bool TagPropertiesCtrl::editorHasFocus() const
{
    return m_activeGrid->IsShownOnScreen() && m_activeGrid->focusInside();
}

bool TagPropertiesCtrl::processEditEvent(wxCommandEvent& event)
{
    return ProcessEventLocally(event);
}

void TagPropertiesCtrl::onCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (const FieldCommand* field = FindFieldCommand(id))
        runFieldCommand(*field, id);
    else if (FindPaneCommand(kCommands, id))
        RunPaneCommand(kCommands, *this, id);
    else
        event.Skip();
}

void TagPropertiesCtrl::runFieldCommand(const FieldCommand& command, int id)
{
    FilesChanger& changer = FilesChanger::Instance();
    FieldCommandArgs args(id, changer, effectiveMode());
    const auto run = [&] { RunPaneCommand([&] { return command.make(args); }); };
    // Go by URL opens the address of the row the menu was offered for.
    if (command.target == FieldTarget::Address)
    {
        args.text = m_url;
        run();
        return;
    }
    if (m_shownFnum < 0 || !changer.file(m_shownFnum))
        return;
    // The tag commands work on the file shown while it is the current file.
    if (command.target == FieldTarget::FocusedFile || command.target == FieldTarget::Files)
    {
        if (CurrentFile::Instance()->fnum() != m_shownFnum)
            return;
        VectorSelFnums file({m_shownFnum});
        args.files = &file;
        run();
        return;
    }
    // The row commands work on the row selected; nothing to read again in a file name.
    wxPGProperty* row = m_activeGrid->GetSelection();
    if (!row || row->IsCategory())
        return;
    const MP3FieldCode code(PropertyGridMor::getMP3Code(row));
    if (command.rereadsText && code == MP3FieldCode::Filename)
        return;
    VectorSelFields cell({{m_shownFnum, code}});
    args.cells = &cell;
    args.text = row->GetValueAsString(wxPG_FULL_VALUE);
    args.readOnly = PropertyGridEx::IsLockedRow(row);
    if (command.rereadsText)
        args.charset = GetChangeEncoding(id);
    // A row command reports success also when the value stays: the history keeps it,
    // as the pane hands every command to it.
    run();
}

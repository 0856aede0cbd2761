/*
 * Implements a batch tag editor pane: two EditorPropertyGrid instances, one per tag version, sit
 * in a TagEditorWindow with Apply, Fill and Clear buttons, and TagEditorCtrl connects them to the
 * current tag mode, the current file, the rows' menu and the settings. Each field row starts in a
 * "don't change" state. A row flagged modified is one to be written, and apply collects just those
 * rows of the current mode's grid into a TaskEditor run as a command. Each grid restores its edit
 * marks and layout after it is built and saves them in the destructor, after the signal
 * connections are dropped.
 */
#include "panels/fields/TagEditorCtrl.h"

#include "core/CommandTaskApply.h"
#include "core/ConfigEx.h"
#include "core/CurrentFile.h"
#include "core/DisplayText.h"
#include "core/FieldCommands.h"
#include "core/FilesChanger.h"
#include "core/PastedValue.h"
#include "core/StringUtils.h"
#include "core/Task.h"
#include "core/UndoHistory.h"
#include "shell/CommandGuard.h"
#include "shell/CommandTable.h"
#include "shell/MenuItems.h"
#include "shell/PaneCommands.h"
#include "shell/ThemeColours.h"
#include "tag/CurrentTagMode.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>

namespace
{
// Suffixes on a grid's settings key: edit marks go under key + kMarksKey and the grid layout under
// key + kLayoutKey.
const wxChar kMarksKey[] = wxS("/ed/");
const wxChar kLayoutKey[] = wxS("/st/");
const wxChar kV1Key[] = wxS("/TE/v1");
const wxChar kV2Key[] = wxS("/TE/v2");

// The tool notebook's size: the labels are fitted before the grid is laid out.
const wxSize kStartSize(300, 400);

// The tool pages' light background, with a dark text.
const wxColour kPageColour(244, 243, 238);
} // namespace

// ---- EditorPropertyGrid

EditorPropertyGrid::EditorPropertyGrid(wxWindow* parent)
    : PropertyGridMor(parent, wxID_ANY, wxDefaultPosition, kStartSize, wxTAB_TRAVERSAL | wxPG_BOLD_MODIFIED),
      m_textEditor(std::make_unique<TextButtonEditor>()),
      m_genreEditor(std::make_unique<ComboBoxButtonEditor>()),
      m_ratingEditor(std::make_unique<RatingButtonEditor>())
{
    SetExtraStyle(GetExtraStyle() | wxPG_EX_HELP_AS_TOOLTIPS);
    // The toolkit's Insert actions press the editor button. setInsertPressesButton makes handleKey
    // do the same for keys the filter reaches first.
    AddActionTrigger(wxPG_ACTION_PRESS_BUTTON, WXK_INSERT);
    AddActionTrigger(wxPG_ACTION_PRESS_BUTTON, WXK_NUMPAD_INSERT);
    setInsertPressesButton(true);
    Bind(wxEVT_PG_CHANGING, &EditorPropertyGrid::onChanging, this);
    // "<don't change>" in the theme's grey; the toolkit's own turns white on a dark theme.
    SetCellDisabledTextColour(HintTextColour());
    Bind(wxEVT_SYS_COLOUR_CHANGED, [this](wxSysColourChangedEvent& event) {
        SetCellDisabledTextColour(HintTextColour());
        event.Skip();
    });
    Bind(wxEVT_PG_CHANGED, &EditorPropertyGrid::onChanged, this);
    Bind(wxEVT_PG_DOUBLE_CLICK, &EditorPropertyGrid::onDoubleClick, this);
}

EditorPropertyGrid::~EditorPropertyGrid()
{
    // The rows and the open editor go before the editors they use.
    Clear();
    // The toolkit's editor destructors reset its pointers to the built-in text,
    // choice and combo box editors, which every other grid still uses.
    wxPGEditor* const text = wxPGEditor_TextCtrl;
    wxPGEditor* const choice = wxPGEditor_Choice;
    wxPGEditor* const combo = wxPGEditor_ComboBox;
    // The three pointers were saved first so they can be put back after the resets clear them.
    m_textEditor.reset();
    m_genreEditor.reset();
    m_ratingEditor.reset();
    wxPGEditor_TextCtrl = text;
    wxPGEditor_Choice = choice;
    wxPGEditor_ComboBox = combo;
}

// Every field row is a LongStringProperty. The Rating row gets the rating editor and every other
// row the text editor.
void EditorPropertyGrid::addFieldProperty(const FieldTableRow& row)
{
    wxPGProperty* property = Append(new LongStringProperty(row.caption, row.caption, wxString()));
    setRowAttributes(property, row);
    if (row.code == MP3FieldCode::Rating)
        SetPropertyEditor(property, m_ratingEditor.get());
    else
        SetPropertyEditor(property, m_textEditor.get());
}

void EditorPropertyGrid::addGenreProperty(const FieldTableRow& row)
{
    wxPGProperty* property = Append(MakeGenreProperty(row));
    setRowAttributes(property, row);
    SetPropertyEditor(property, m_genreEditor.get());
}

// Chooses the editor that drives the row's button by field code. Any code other than Genre and
// Rating, including 0 for a null row, gives the text editor.
const RowButton* EditorPropertyGrid::buttonOf(const wxPGProperty* row) const
{
    switch (getMP3Code(row))
    {
    case MP3FieldCode::Genre:
        return m_genreEditor.get();
    case MP3FieldCode::Rating:
        return m_ratingEditor.get();
    default:
        return m_textEditor.get();
    }
}

// Skips the redraw for a grid that is not shown, such as the other tag mode's grid.
void EditorPropertyGrid::refreshRow(wxPGProperty* row)
{
    if (IsShownOnScreen())
        RefreshProperty(row);
}

// The don't-change state: the row is not modified, so apply skips it, and a hint shows in place of
// the empty value.
void EditorPropertyGrid::setDontChange(wxPGProperty* row)
{
    row->SetModifiedStatus(false);
    row->SetAttribute(wxPG_ATTR_HINT, DontChangeHint());
}

// Every row gets an empty value and the don't-change state. Then the open editor and the selected
// row's button are brought into line, with the button told that the row is empty.
void EditorPropertyGrid::clearValues()
{
    for (wxPGProperty* row : propertyRows())
    {
        row->SetValue(wxVariant(wxString()));
        setDontChange(row);
        refreshRow(row);
    }
    if (GetSelection())
    {
        RefreshEditor();
        buttonOf(GetSelection())->updateButton(this, true);
    }
}

// A negative fnum leaves every row cleared. A field whose shown value is empty stays in the
// don't-change state; any other field becomes modified, so Apply would write it back.
void EditorPropertyGrid::fillFromFile(const FilesChanger& changer, int fnum)
{
    clearValues();
    if (fnum < 0)
        return;
    for (wxPGProperty* row : propertyRows())
    {
        const wxString value = ShownValue(changer, fnum, MP3FieldCode(getMP3Code(row)), CurrentTag);
        if (value.empty())
            continue;
        row->SetValue(wxVariant(value));
        row->SetModifiedStatus(true);
        refreshRow(row);
    }
    if (wxPGProperty* selected = GetSelection())
    {
        RefreshEditor();
        buttonOf(selected)->updateButton(this, selected->GetValueAsString().empty());
    }
}

// The name and full value text of each modified row, in row order. A modified row may hold an
// empty value.
std::vector<std::pair<wxString, wxString>> EditorPropertyGrid::marks() const
{
    std::vector<std::pair<wxString, wxString>> marked;
    for (wxPGProperty* row : propertyRows())
        if (row->HasFlag(wxPG_PROP_MODIFIED))
            marked.emplace_back(row->GetName(), row->GetValueAsString(wxPG_FULL_VALUE));
    return marked;
}

void EditorPropertyGrid::saveState(const wxString& key)
{
    ConfigEx::Get().writeString(key + kMarksKey, EncodeEditMarks(marks()));
    PropertyGridMor::saveState(key + kLayoutKey);
}

// A mark with empty text gives a modified, empty row shown with the empty hint, which Apply would
// write as empty. Any other mark restores the value. Names that are not found, or that name a
// category, are skipped.
void EditorPropertyGrid::restoreState(const wxString& key)
{
    wxString text;
    if (ConfigEx::Get().readString(key + kMarksKey, text))
    {
        for (const auto& mark : DecodeEditMarks(text))
        {
            wxPGProperty* row = GetPropertyByName(mark.first);
            if (!row || row->IsCategory())
                continue;
            row->SetModifiedStatus(true);
            if (mark.second.empty())
                row->SetAttribute(wxPG_ATTR_HINT, EmptyHint());
            else
                row->SetValue(wxVariant(mark.second));
            refreshRow(row);
        }
    }
    PropertyGridMor::restoreState(key + kLayoutKey);
}

// The check holds the field code by value, not the row.
PasteCheck EditorPropertyGrid::editorPasteCheck(const wxPGProperty* row) const
{
    const MP3FieldCode code(getMP3Code(row));
    return [code](const wxString& text) { return AdmitPastedPattern(code, text); };
}

// Only the Track row's changes made through changeValue are checked here; text typed into the
// editor is not.
void EditorPropertyGrid::onChanging(wxPropertyGridEvent& event)
{
    // A key or menu command's text (a paste) is refused quietly here: the check told
    // the user why.
    wxPGProperty* row = event.GetProperty();
    if (!row || !changingValue() || getMP3Code(row) != MP3FieldCode::Track)
        return;
    if (!AdmitPastedPattern(MP3FieldCode::Track, event.GetValue().GetString()))
    {
        // A behaviour of 0 turns off the toolkit's own reaction to the failure, so the veto stays
        // silent.
        event.SetValidationFailureBehavior(0);
        event.Veto();
    }
}

// An emptied row returns to the don't-change state, so Apply skips it instead of writing an empty
// field.
void EditorPropertyGrid::onChanged(wxPropertyGridEvent& event)
{
    wxPGProperty* row = event.GetProperty();
    if (!row)
        return;
    const bool empty = row->GetValueAsString().empty();
    // An emptied field is left alone again, not written empty.
    if (empty)
        setDontChange(row);
    if (row == GetSelection())
        buttonOf(row)->updateButton(this, empty);
    refreshRow(row);
}

// A double click on an enabled field row selects it quietly and presses its button.
void EditorPropertyGrid::onDoubleClick(wxPropertyGridEvent& event)
{
    wxPGProperty* row = event.GetProperty();
    if (!row || !row->IsEnabled() || row->IsCategory())
        return;
    if (GetSelection() != row)
        SelectProperty(row, false);
    pressButton();
}

// ---- TagEditorWindow

TagEditorWindow::TagEditorWindow(wxWindow* parent)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL, wxS("panel"))
{
    SetBackgroundColour(kPageColour);
    SetForegroundColour(*wxBLACK);
    m_v1pg = new EditorPropertyGrid(this);
    m_v2pg = new EditorPropertyGrid(this);
    m_apply = new wxButton(this, wxID_ANY, wxS("&Apply"));
    m_fill = new wxButton(this, wxID_ANY, wxS("&Fill"));
    m_fill->SetToolTip(wxS("Fill from the current file"));
    m_clear = new wxButton(this, wxID_ANY, wxS("&Clear"));
    // Apply and Fill start disabled; onCurrentFile enables them while there is a current file.
    m_apply->Disable();
    m_fill->Disable();

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_apply, 0, wxLEFT | wxRIGHT, 5);
    buttons->AddStretchSpacer();
    buttons->Add(m_fill, 0, wxLEFT | wxRIGHT, 5);
    buttons->AddStretchSpacer();
    buttons->Add(m_clear, 0, wxLEFT | wxRIGHT, 5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_v1pg, 1, wxEXPAND);
    sizer->Add(m_v2pg, 1, wxEXPAND);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 1);
    SetSizer(sizer);

    // The buttons only emit the window's signals; TagEditorCtrl connects those signals to apply,
    // onClear and onFill.
    m_apply->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { applied(); });
    m_clear->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { cleared(); });
    m_fill->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { filled(); });
}

void TagEditorWindow::setMode(TagMode mode)
{
    ShowGridOfMode(this, m_v1pg, m_v2pg, mode);
}

// ---- TagEditorCtrl

TagEditorCtrl::TagEditorCtrl(wxWindow* notebook, SelFnumsFactory& files) : m_files(files)
{
    BuiltMenuParts parts;
    m_menu = BuildMenu(BatchEditorMenuLayout(), CurrentTagMode::Instance()->mode(), parts);
    m_window = new TagEditorWindow(notebook);
    m_v1pg = m_window->m_v1pg;
    m_v2pg = m_window->m_v2pg;
    // The rows must exist before restoreState, because the stored marks name rows by their names.
    m_v1pg->build(EditorId3v1Table());
    m_v2pg->build(EditorId3v2Table());
    m_v1pg->Bind(wxEVT_PG_RIGHT_CLICK, &TagEditorCtrl::onRightClick, this);
    m_v2pg->Bind(wxEVT_PG_RIGHT_CLICK, &TagEditorCtrl::onRightClick, this);
    // setMode also sets m_activeGrid, which apply, onClear, onFill and the menu commands all use.
    setMode(CurrentTagMode::Instance()->mode());
    m_v1pg->restoreState(kV1Key);
    m_v2pg->restoreState(kV2Key);

    // Commands picked in the popup menu come to this object, where onEditCommand takes them.
    m_menu->SetEventHandler(this);
    Bind(wxEVT_MENU, &TagEditorCtrl::onEditCommand, this);

    m_appliedConn = m_window->applied.connect([this] { apply(); });
    m_clearedConn = m_window->cleared.connect([this] { onClear(); });
    m_filledConn = m_window->filled.connect([this] { onFill(); });
    m_modeConn = CurrentTagMode::Instance()->changed.connect([this](TagMode mode) { setMode(mode); });
    m_fileConn = CurrentFile::Instance()->fileChanged.connect([this](MP3File* file) { onCurrentFile(file); });
    // Sets the buttons for the file that is current at construction; the connection only reports
    // later changes.
    onCurrentFile(CurrentFile::Instance()->file());
}

// Connections are dropped first so no signal reaches a half-destroyed object. The grids then save
// their state while their rows still exist, and the menu's handler is cleared before the menu is
// deleted.
TagEditorCtrl::~TagEditorCtrl()
{
    m_appliedConn.disconnect();
    m_clearedConn.disconnect();
    m_filledConn.disconnect();
    m_modeConn.disconnect();
    m_fileConn.disconnect();
    m_v1pg->saveState(kV1Key);
    m_v2pg->saveState(kV2Key);
    m_menu->SetEventHandler(nullptr);
    delete m_menu;
}

void TagEditorCtrl::setMode(TagMode mode)
{
    wxASSERT_MSG(m_v1pg && m_v2pg, wxS("m_v1pg && m_v2pg"));
    ++m_updates;
    m_window->setMode(mode);
    m_activeGrid = mode == Id3v1Tag ? m_v1pg : m_v2pg;
}

void TagEditorCtrl::onCurrentFile(MP3File* file)
{
    ++m_updates;
    m_window->m_apply->Enable(file != nullptr);
    m_window->m_fill->Enable(file != nullptr);
}

// Only the current mode's grid is read. With no modified row, false is returned and no command is
// made.
bool TagEditorCtrl::apply()
{
    return CommandGuard::Try([this] {
        // Text typed into a row counts as entered.
        m_activeGrid->CommitChangesFromEditor();
        // Each modified row adds its field code and full value text, an empty value included.
        auto task = std::make_unique<TaskEditor>(CurrentTagMode::Instance()->mode());
        for (wxPGProperty* row : m_activeGrid->propertyRows())
            if (row->HasFlag(wxPG_PROP_MODIFIED))
                task->add(MP3FieldCode(PropertyGridMor::getMP3Code(row)), row->GetValueAsString(wxPG_FULL_VALUE));
        if (task->count() == 0)
            return false;
        return CommandTaskEditorApply(FilesChanger::Instance(), UndoHistory::Instance(), m_files, std::move(task))
            .execute();
    });
}

void TagEditorCtrl::onClear()
{
    m_activeGrid->clearValues();
    m_activeGrid->SetFocus();
}

void TagEditorCtrl::onFill()
{
    CommandGuard::Run([this] {
        m_activeGrid->fillFromFile(FilesChanger::Instance(), CurrentFile::Instance()->fnum());
        m_activeGrid->SetFocus();
    });
}

bool TagEditorCtrl::offersMenuFor(const wxPGProperty* row)
{
    return row && row->IsEnabled() && !row->IsCategory();
}

// The menu opens over the active grid, whichever grid sent the click.
void TagEditorCtrl::onRightClick(wxPropertyGridEvent& event)
{
    if (offersMenuFor(event.GetProperty()))
        m_activeGrid->PopupMenu(m_menu);
}

bool TagEditorCtrl::editorHasFocus() const
{
    return m_activeGrid->focusInside();
}

bool TagEditorCtrl::processEditEvent(wxCommandEvent& event)
{
    return ProcessEventLocally(event);
}

// Ids that are not field commands, that have no edit function, or that are not in the batch editor
// layout are skipped for other handlers.
void TagEditorCtrl::onEditCommand(wxCommandEvent& event)
{
    // The commands of the rows' menu, on the row selected: its text changes as an edit
    // of the user's would (no command; Apply writes the rows).
    const int id = event.GetId();
    const FieldCommand* command = FindFieldCommand(id);
    if (!command || !command->edit || !LayoutHolds(BatchEditorMenuLayout(), id))
    {
        event.Skip();
        return;
    }
    // A null command is returned: the change stays in the grid until Apply writes it.
    RunPaneCommand([&] {
        editRow(*command);
        return std::unique_ptr<Command>();
    });
}

// The selected row's full text and whether it is locked go to the command's edit function. A
// returned text becomes the value through changeValue, so onChanging sees it as a key or menu
// change. No returned text leaves the row as it is.
void TagEditorCtrl::editRow(const FieldCommand& command)
{
    EditorPropertyGrid* grid = m_activeGrid;
    // Text typed into the row counts as entered.
    grid->CommitChangesFromEditor();
    wxPGProperty* row = grid->GetSelection();
    if (!row)
        return;
    if (const std::optional<wxString> text =
            command.edit(row->GetValueAsString(wxPG_FULL_VALUE), PropertyGridEx::IsLockedRow(row)))
        grid->changeValue(row, *text);
}

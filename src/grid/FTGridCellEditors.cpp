#include "grid/FTGridCellEditors.h"

#include <memory>
#include <optional>
#include <wx/accel.h>
#include <wx/combobox.h>
#include <wx/generic/grideditors.h>
#include <wx/textctrl.h>

#include "CommandIds.h"
#include "core/FieldCommands.h"
#include "core/PastedValue.h"
#include "grid/CellKeyRules.h"
#include "shell/CommandTable.h"
#include "shell/RatingCtrl.h"
#include "tag/Id3Genres.h"

namespace
{
// The command whose menu key the event is, among the case and space commands; 0 for
// none.
int TextCommandOfKey(const wxKeyEvent& event)
{
    for (int id = ID_Menu_Upper; id <= ID_Menu_UnderscoresToSpaces; ++id)
        if (const CommandRecord* record = FindCommand(id))
        {
            const std::unique_ptr<wxAcceleratorEntry> key(wxAcceleratorEntry::Create(record->menu.label));
            if (key && key->GetKeyCode() == event.GetKeyCode() && key->GetFlags() == event.GetModifiers())
                return id;
        }
    return 0;
}

// The case and space commands (Edit menu, keys) on an open editor: they change its
// selected text, or all of it when none is selected. Their keys are taken before the
// text box and the toolkit's input method see them: Ctrl+U would delete, and
// Shift+Ctrl+U start the Unicode entry.
void BindTextCommands(wxWindow* control, wxTextEntry* entry)
{
    control->Bind(
        wxEVT_MENU,
        [entry](wxCommandEvent& event) {
            const FieldCommand* command = FindFieldCommand(event.GetId());
            long from = 0;
            long to = 0;
            entry->GetSelection(&from, &to);
            if (from == to)
            {
                from = 0;
                to = entry->GetLastPosition();
            }
            if (const std::optional<wxString> text = command->edit(entry->GetRange(from, to), !entry->IsEditable()))
            {
                entry->Replace(from, to, *text);
                entry->SetSelection(from, from + long(text->length()));
            }
        },
        ID_Menu_Upper, ID_Menu_UnderscoresToSpaces);
    control->Bind(wxEVT_CHAR_HOOK, [control](wxKeyEvent& event) {
        const int id = TextCommandOfKey(event);
        if (id == 0)
        {
            event.Skip();
            return;
        }
        wxCommandEvent command(wxEVT_MENU, id);
        command.SetEventObject(control);
        control->ProcessWindowEventLocally(command);
    });
}

// A paste may tell the user something (a paste refused, a NUL taken as a space): the
// message takes the focus from the box, and the grid would end the edit with the text
// as it was. While the paste runs, that focus loss is not the end of the edit.
void KeepEditOpenWhilePasting(wxTextCtrl* box, wxEvtHandler* evtHandler)
{
    if (!evtHandler || evtHandler->GetClassInfo()->GetClassName() != wxString(wxS("wxGridCellEditorEvtHandler")))
        return;
    auto* keeper = static_cast<wxGridCellEditorEvtHandler*>(evtHandler);
    // The handler pushed on the box sees the event first; the box's own (the paste
    // itself, LongTextEntry.h) runs within.
    keeper->Bind(wxEVT_TEXT_PASTE, [keeper, box](wxClipboardTextEvent& event) {
        keeper->SetInSetFocus(true);
        const bool done = static_cast<wxEvtHandler*>(box)->ProcessEventLocally(event);
        keeper->SetInSetFocus(false);
        // Back to the box from the message.
        if (wxWindow::FindFocus() != box)
            box->SetFocus();
        if (!done)
            event.Skip();
    });
}

wxArrayString SortedGenres()
{
    wxArrayString names;
    for (const wxChar* name : Id3Genres::GenresSorted)
        names.Add(name);
    return names;
}
} // namespace

void LongTextCellEditor::createBox(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler, PasteCheck check)
{
    DoCreate(parent, id, evtHandler, wxTE_RICH);
    TakeLongTexts(Text(), Text(), kEntryEditLimit, std::move(check));
    BindTextCommands(Text(), Text());
    KeepEditOpenWhilePasting(Text(), evtHandler);
}

void LongTextCellEditor::BeginEdit(int row, int col, wxGrid* grid)
{
    m_start = grid->GetTable()->GetValue(row, col);
    Reset();
    Text()->SelectAll();
    Text()->SetFocus();
}

void LongTextCellEditor::StartingKey(wxKeyEvent& event)
{
    // A key that starts the edit replaces the whole text, also a held one.
    if (EntryHoldsLongText(Text()))
        SetEntryText(Text(), wxString());
    wxGridCellTextEditor::StartingKey(event);
}

bool LongTextCellEditor::EndEdit(int, int, const wxGrid*, const wxString&, wxString* newval)
{
    const wxString text = EntryText(Text());
    if (text == m_start)
        return false;
    m_start = text;
    if (newval)
        *newval = text;
    return true;
}

void LongTextCellEditor::ApplyEdit(int row, int col, wxGrid* grid)
{
    grid->GetTable()->SetValue(row, col, m_start);
    m_start.clear();
}

void LongTextCellEditor::Reset()
{
    SetEntryText(Text(), m_start);
    Text()->SetInsertionPointEnd();
}

wxString LongTextCellEditor::GetValue() const
{
    return EntryText(Text());
}

void FTGridCellTextEditor::Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler)
{
    const MP3FieldCode code = m_code;
    createBox(parent, id, evtHandler,
              code == MP3FieldCode::Marker ? PasteCheck()
                                           : [code](const wxString& text) { return AdmitPastedValue(code, text); });
}

bool FTGridCellTextEditor::IsAcceptedKey(wxKeyEvent& event)
{
    return TextKeyAccepted(event.GetUnicodeKey(), event.GetKeyCode(), event.ControlDown(), event.AltDown());
}

void FTGridCellFilenameEditor::Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler)
{
    createBox(parent, id, evtHandler);
}

bool FTGridCellFilenameEditor::IsAcceptedKey(wxKeyEvent& event)
{
    return FilenameKeyAccepted(event.GetUnicodeKey(), event.GetKeyCode(), event.ControlDown(), event.AltDown());
}

FTGridCellGenreEditor::FTGridCellGenreEditor() : wxGridCellChoiceEditor(SortedGenres(), true) {}

void FTGridCellGenreEditor::Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler)
{
    wxGridCellChoiceEditor::Create(parent, id, evtHandler);
    BindTextCommands(Combo(), Combo());
}

void FTGridCellGenreEditor::Reset()
{
    wxGridCellChoiceEditor::Reset(); // the cell's text, insertion point at the end
    Combo()->SelectAll();
    Combo()->SetFocus();
}

bool FTGridCellGenreEditor::IsAcceptedKey(wxKeyEvent& event)
{
    return TextKeyAccepted(event.GetUnicodeKey(), event.GetKeyCode(), event.ControlDown(), event.AltDown());
}

void FTGridCellRatingEditor::Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler)
{
    m_control = new RatingCtrl(parent, id, wxDefaultPosition);
    wxGridCellEditor::Create(parent, id, evtHandler);
}

RatingCtrl* FTGridCellRatingEditor::ratingCtrl() const
{
    return static_cast<RatingCtrl*>(m_control);
}

void FTGridCellRatingEditor::BeginEdit(int row, int col, wxGrid* grid)
{
    m_value = grid->GetTable()->GetValue(row, col);
    Reset();
    m_control->SetFocus();
}

bool FTGridCellRatingEditor::EndEdit(int, int, const wxGrid*, const wxString&, wxString* newval)
{
    const wxString text = ratingCtrl()->getValue();
    if (text == m_value)
        return false;
    m_value = text;
    if (newval)
        *newval = text;
    return true;
}

void FTGridCellRatingEditor::ApplyEdit(int row, int col, wxGrid* grid)
{
    grid->GetTable()->SetValue(row, col, m_value);
}

void FTGridCellRatingEditor::Reset()
{
    ratingCtrl()->setValue(m_value);
    ratingCtrl()->Refresh();
}

wxString FTGridCellRatingEditor::GetValue() const
{
    return ratingCtrl()->getValue();
}

wxGridCellEditor* createTextEditor()
{
    return new FTGridCellTextEditor;
}

wxGridCellEditor* createTrackEditor()
{
    return new FTGridCellTextEditor(MP3FieldCode::Track);
}

wxGridCellEditor* createFilenameEditor()
{
    return new FTGridCellFilenameEditor;
}

wxGridCellEditor* createGenreEditor()
{
    return new FTGridCellGenreEditor;
}

wxGridCellEditor* createRatingEditor()
{
    return new FTGridCellRatingEditor;
}

CellEditorFactory EditorFactoryFor(MP3FieldCode code)
{
    switch (code)
    {
    case MP3FieldCode::Filename:
    case MP3FieldCode::OriginalFilename:
        return createFilenameEditor;
    case MP3FieldCode::Genre:
        return createGenreEditor;
    case MP3FieldCode::Rating:
        return createRatingEditor;
    case MP3FieldCode::Track:
        return createTrackEditor;
    case MP3FieldCode::Marker:
        return nullptr;
    default:
        return createTextEditor;
    }
}

std::vector<CellEditorFactory> EditorFactories(const FTColHeaderStaticArray& columns)
{
    std::vector<CellEditorFactory> out;
    for (size_t i = 0; i < columns.size(); ++i)
        out.push_back(EditorFactoryFor(columns[i].code));
    return out;
}

/*
 * Shows the first lyrics of the current file's tag in an editable text under a toolbar, with its
 * own text-level undo and a left or centre alignment kept in the configuration. Signals from
 * CurrentFile and CurrentTagMode call reload, which sets the text, m_loaded (the tag's text) and
 * m_history together. Every user edit pushes the whole text onto m_history; the Undo and Redo
 * tools walk it, and Apply sends the text to the tag through a command recorded in the shared
 * UndoHistory. m_loaded is what decides whether the shown text counts as modified after an undo or
 * redo.
 */
#include "panels/LyricsCtrl.h"

#include <wx/accel.h>
#include <wx/aui/auibar.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "CommandIds.h"
#include "core/CommandLyrics.h"
#include "core/ConfigEx.h"
#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "core/ProgressUi.h"
#include "core/UndoHistory.h"
#include "shell/ToolItemInfo.h"
#include "tag/CurrentTagMode.h"
#include "tag/MP3File.h"
#include "tag/MP3Tag.h"

LyricsCtrl::LyricsCtrl(wxWindow* parent, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(300, 400), wxTAB_TRAVERSAL, wxS("panel")), m_name(name)
{
    // Read before the controls are made: createControls toggles the radio tool and sets the text
    // style from m_alignment.
    loadAlignment();
    createControls();

    // The handlers cover the range of tool ids from Load to AlignCenter.
    Bind(wxEVT_TOOL, &LyricsCtrl::onTool, this, ID_Tool_LyricsLoad, ID_Tool_LyricsAlignCenter);
    Bind(wxEVT_UPDATE_UI, &LyricsCtrl::onUpdateTool, this, ID_Tool_LyricsLoad, ID_Tool_LyricsAlignCenter);
    m_text->Bind(wxEVT_TEXT, &LyricsCtrl::onText, this);
    // The shortcuts the Undo and Redo tools name.
    wxAcceleratorEntry keys[] = {
        {wxACCEL_CTRL | wxACCEL_SHIFT, 'Z', ID_Tool_LyricsUndo},
        {wxACCEL_CTRL | wxACCEL_SHIFT, 'Y', ID_Tool_LyricsRedo},
    };
    SetAcceleratorTable(wxAcceleratorTable(2, keys));

    CurrentFile* current = CurrentFile::Instance();
    m_fileChanged = current->fileChanged.connect([this](MP3File* f) { onFileChanged(f); });
    m_fileRefreshed = current->fileRefreshed.connect([this] { reload(); });
    m_fieldChanged = current->fieldChanged.connect([this](MP3FieldCode code) { onFieldChanged(code); });
    m_modeChanged = CurrentTagMode::Instance()->changed.connect([this](TagMode mode) { onTagModeChanged(mode); });
    // A pane made while a file is current shows it at once.
    onFileChanged(current->file());
}

LyricsCtrl::~LyricsCtrl()
{
    m_fileChanged.disconnect();
    m_fileRefreshed.disconnect();
    m_fieldChanged.disconnect();
    m_modeChanged.disconnect();
    // The alignment is written when the pane goes, not when it changes.
    saveAlignment();
}

void LyricsCtrl::loadAlignment()
{
    // Only 1 and 2 are accepted, which as wxTextAttrAlignment are left and centre; any other
    // stored value keeps the default.
    long value = m_alignment;
    if (ConfigEx::Exists() && ConfigEx::Get().readLong(AlignKey, value) && (value == 1 || value == 2))
        m_alignment = static_cast<int>(value);
}

void LyricsCtrl::saveAlignment()
{
    if (ConfigEx::Exists())
        ConfigEx::Get().writeLong(AlignKey, m_alignment);
}

void LyricsCtrl::createControls()
{
    m_sizer = new wxBoxSizer(wxVERTICAL);
    m_toolBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_NO_AUTORESIZE);
    // Eight tools: packed a little closer, they fit the width a tag pane opens with.
    m_toolBar->SetToolBorderPadding(2);
    m_toolBar->SetToolPacking(1);
    for (int id : {ID_Tool_LyricsLoad, ID_Tool_LyricsSave, ID_Tool_LyricsDelete})
        AddSmallTool(m_toolBar, id);
    m_toolBar->AddSeparator();
    for (int id : {ID_Tool_LyricsApply, ID_Tool_LyricsUndo, ID_Tool_LyricsRedo})
        AddSmallTool(m_toolBar, id);
    m_toolBar->AddSeparator();
    AddSmallRadioTool(m_toolBar, ID_Tool_LyricsAlignLeft);
    AddSmallRadioTool(m_toolBar, ID_Tool_LyricsAlignCenter);
    // The radio tool shown pressed matches the alignment read from the configuration.
    m_toolBar->ToggleTool(m_alignment == 1 ? ID_Tool_LyricsAlignLeft : ID_Tool_LyricsAlignCenter, true);
    m_toolBar->Realize();

    // Lines are not wrapped; the rich-text style only matters on other toolkits.
    m_text = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_PROCESS_TAB | wxTE_RICH2 | wxHSCROLL, wxDefaultValidator,
                            wxS("text"));
    // The default style is set before any text is shown.
    applyAlignment();

    m_sizer->Add(m_toolBar, 0, wxEXPAND | wxALL, 0);
    m_sizer->Add(m_text, 1, wxEXPAND | wxALL, 0);
    SetSizer(m_sizer);
    m_sizer->Fit(this);
    m_sizer->SetSizeHints(this);
}

void LyricsCtrl::applyAlignment()
{
    wxTextAttr attr;
    attr.SetAlignment(static_cast<wxTextAttrAlignment>(m_alignment));
    m_text->SetDefaultStyle(attr);
    // Clears the modified flag, so the Apply tool stays off until the user edits.
    m_text->DiscardEdits();
}

void LyricsCtrl::alignText()
{
    wxTextAttr attr;
    attr.SetAlignment(static_cast<wxTextAttrAlignment>(m_alignment));
    // The default style only reaches text typed later; this restyles all the text already there.
    m_text->SetStyle(0, m_text->GetLastPosition(), attr);
}

void LyricsCtrl::showText(const wxString& text)
{
    // ChangeValue sends no text event, so showing a text never pushes onto m_history; undo and
    // redo rely on this.
    m_text->ChangeValue(text);
    alignText();
}

bool LyricsCtrl::hasLyrics(TagMode mode) const
{
    // False with no file or no tag in that mode.
    const MP3Tag* tag = m_file ? m_file->chooseTag(mode) : nullptr;
    return tag && tag->lyricsCount() > 0;
}

void LyricsCtrl::onFileChanged(MP3File* file)
{
    // The same file again keeps the text and the undo history.
    if (file == m_file)
        return;
    m_file = file;
    if (!m_file)
    {
        // Without a file the text, the loaded copy and the history all become empty.
        applyAlignment();
        m_loaded.clear();
        showText(m_loaded);
        m_text->DiscardEdits();
        m_history.reset(m_loaded);
        return;
    }
    reload();
}

void LyricsCtrl::reload()
{
    if (!m_file)
        return;
    // Freeze and Thaw must stay paired; a return between them would leave the text frozen.
    m_text->Freeze();
    applyAlignment();
    // Only the first lyrics of the tag are shown; none gives an empty text.
    m_loaded = hasLyrics(CurrentTag) ? m_file->getLyric(0, CurrentTag).text() : wxString();
    showText(m_loaded);
    m_text->DiscardEdits();
    // The history restarts at the tag's text, so Undo can never go back past it.
    m_history.reset(m_loaded);
    m_text->Thaw();
}

void LyricsCtrl::onFieldChanged(MP3FieldCode code)
{
    // Also reached after this pane's own Apply, which announces the Lyrics field and so reloads
    // the text.
    if (m_file && code == MP3FieldCode::Lyrics)
        reload();
}

void LyricsCtrl::onTagModeChanged(TagMode)
{
    reload();
}

void LyricsCtrl::onText(wxCommandEvent& event)
{
    event.Skip();
    // Each change pushes the whole text; the text shown by undo or redo comes through ChangeValue
    // and is not pushed again.
    m_history.push(m_text->GetValue());
    // New lines take the alignment of the others.
    alignText();
}

bool LyricsCtrl::textHasFocus() const
{
    return wxWindow::FindFocus() == m_text;
}

void LyricsCtrl::processEditEvent(wxCommandEvent& event)
{
    // Only cut, copy and paste reach the text; other ids are ignored.
    switch (event.GetId())
    {
    case wxID_CUT: m_text->Cut(); break;
    case wxID_COPY: m_text->Copy(); break;
    case wxID_PASTE: m_text->Paste(); break;
    default: break;
    }
}

void LyricsCtrl::run(std::unique_ptr<Command> command)
{
    // A command whose execute() returns false is not recorded and is destroyed with the
    // unique_ptr.
    if (command->execute())
        UndoHistory::Instance().add(std::move(command));
}

void LyricsCtrl::onTool(wxCommandEvent& event)
{
    const int id = event.GetId();
    // During a long operation no tool acts; the click has already pressed the radio tool, so the
    // one for m_alignment is pressed again.
    if (LongOperation::IsRunning())
    {
        // A radio tool toggles itself when clicked: it shows the alignment in force.
        if (id == ID_Tool_LyricsAlignLeft || id == ID_Tool_LyricsAlignCenter)
            m_toolBar->ToggleTool(m_alignment == 1 ? ID_Tool_LyricsAlignLeft : ID_Tool_LyricsAlignCenter, true);
        m_toolBar->Refresh();
        return;
    }
    switch (id)
    {
    case ID_Tool_LyricsLoad: onLoadLyrics(); break;
    case ID_Tool_LyricsSave: onSaveLyrics(); break;
    case ID_Tool_LyricsDelete: onDeleteLyrics(); break;
    case ID_Tool_LyricsApply: onSaveChanges(); break;
    case ID_Tool_LyricsUndo: onUndo(); break;
    case ID_Tool_LyricsRedo: onRedo(); break;
    case ID_Tool_LyricsAlignLeft:
    case ID_Tool_LyricsAlignCenter: onAlign(id); break;
    // Ids without a case go on to other handlers.
    default: event.Skip(); break;
    }
}

void LyricsCtrl::onLoadLyrics()
{
    if (m_file)
        run(std::make_unique<CommandLyricsAdd>(FilesChanger::Instance(), m_file));
}

void LyricsCtrl::onSaveLyrics()
{
    // Never recorded.
    if (m_file)
        CommandLyricsSave(FilesChanger::Instance(), m_file).execute();
}

void LyricsCtrl::onDeleteLyrics()
{
    if (m_file)
        run(std::make_unique<CommandLyricsRemoveAll>(FilesChanger::Instance(), -1, m_file));
}

void LyricsCtrl::onSaveChanges()
{
    // The command announces the Lyrics field, which sets the text from the tag again.
    if (m_file && m_text->IsModified())
        run(std::make_unique<CommandLyricsEdit>(FilesChanger::Instance(), m_text->GetValue(), m_file));
}

void LyricsCtrl::onUndo()
{
    if (!m_file || !m_history.canUndo())
        return;
    showText(m_history.undo());
    // Back at the text of the tag there is nothing to store.
    if (m_history.current() == m_loaded)
        m_text->DiscardEdits();
    else
        m_text->MarkDirty();
}

void LyricsCtrl::onRedo()
{
    if (!m_file || !m_history.canRedo())
        return;
    showText(m_history.redo());
    if (m_history.current() == m_loaded)
        m_text->DiscardEdits();
    else
        m_text->MarkDirty();
}

void LyricsCtrl::onAlign(int id)
{
    // 1 is left and 2 is centre, the same values loadAlignment accepts and the configuration
    // stores.
    m_alignment = id == ID_Tool_LyricsAlignLeft ? 1 : 2;
    m_toolBar->ToggleTool(id, true);
    alignText();
}

void LyricsCtrl::onUpdateTool(wxUpdateUIEvent& event)
{
    // Every tool but the two alignment tools needs a file; the alignment tools stay enabled even
    // without one.
    bool wanted = m_file != nullptr;
    switch (event.GetId())
    {
    case ID_Tool_LyricsSave:
    case ID_Tool_LyricsDelete: wanted = wanted && hasLyrics(CurrentTagMode::Instance()->mode()); break;
    case ID_Tool_LyricsApply: wanted = wanted && m_text->IsModified(); break;
    case ID_Tool_LyricsUndo: wanted = wanted && m_history.canUndo(); break;
    case ID_Tool_LyricsRedo: wanted = wanted && m_history.canRedo(); break;
    case ID_Tool_LyricsAlignLeft:
    case ID_Tool_LyricsAlignCenter: wanted = true; break;
    case ID_Tool_LyricsLoad: break;
    // Ids not listed are left as they are, without enabling or disabling them.
    default: return;
    }
    event.Enable(wanted);
}

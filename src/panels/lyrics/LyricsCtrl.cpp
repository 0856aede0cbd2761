#include "panels/lyrics/LyricsCtrl.h"

#include <wx/accel.h>
#include <wx/aui/auibar.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include "CommandIds.h"
#include "core/CommandLyrics.h"
#include "core/ConfigEx.h"
#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "shell/LongTextEntry.h"
#include "shell/ToolItemInfo.h"
#include "tag/CurrentTagMode.h"
#include "tag/MP3File.h"
#include "tag/MP3Tag.h"

namespace
{
// A lyrics command on the pane's file; none without a file.
template <class LyricsCommand, class... Args>
std::unique_ptr<Command> OnFile(MP3File* file, Args&&... args)
{
    if (!file)
        return nullptr;
    return std::make_unique<LyricsCommand>(FilesChanger::Instance(), std::forward<Args>(args)..., file);
}
} // namespace

// The tools, each on when it has something to work on. The save command is never
// recorded (it has no undo); the text's own undo and redo and the alignment are no
// commands of the files.
const PaneCommand<LyricsCtrl> LyricsCtrl::kCommands[] = {
    {ID_Tool_LyricsLoad, ID_Tool_LyricsLoad,
     [](LyricsCtrl& p, int) { return OnFile<CommandLyricsAdd>(p.m_file); },
     [](const LyricsCtrl& p) { return p.m_file != nullptr; }},
    {ID_Tool_LyricsSave, ID_Tool_LyricsSave,
     [](LyricsCtrl& p, int) { return OnFile<CommandLyricsSave>(p.m_file); },
     [](const LyricsCtrl& p) { return p.hasLyrics(CurrentTagMode::Instance()->mode()); }},
    {ID_Tool_LyricsDelete, ID_Tool_LyricsDelete,
     [](LyricsCtrl& p, int) { return OnFile<CommandLyricsRemoveAll>(p.m_file, -1); },
     [](const LyricsCtrl& p) { return p.hasLyrics(CurrentTagMode::Instance()->mode()); }},
    // The command announces the Lyrics field, which sets the text from the tag again.
    {ID_Tool_LyricsApply, ID_Tool_LyricsApply,
     [](LyricsCtrl& p, int) {
         // The history holds the text after each change: sharing it saves reading
         // (and copying) millions of characters.
         return p.m_text->IsModified() ? OnFile<CommandLyricsEdit>(p.m_file, p.m_history.shared()) : nullptr;
     },
     [](const LyricsCtrl& p) { return p.m_file && p.m_text->IsModified(); }},
    {ID_Tool_LyricsUndo, ID_Tool_LyricsUndo,
     [](LyricsCtrl& p, int) -> std::unique_ptr<Command> {
         p.step(true);
         return nullptr;
     },
     [](const LyricsCtrl& p) { return p.m_file && p.m_history.canUndo(); }},
    {ID_Tool_LyricsRedo, ID_Tool_LyricsRedo,
     [](LyricsCtrl& p, int) -> std::unique_ptr<Command> {
         p.step(false);
         return nullptr;
     },
     [](const LyricsCtrl& p) { return p.m_file && p.m_history.canRedo(); }},
    {ID_Tool_LyricsAlignLeft, ID_Tool_LyricsAlignCenter, [](LyricsCtrl& p, int id) -> std::unique_ptr<Command> {
         p.onAlign(id);
         return nullptr;
     }},
};

LyricsCtrl::LyricsCtrl(wxWindow* parent, const wxString& name)
    : wxPanel(parent, wxID_ANY, wxDefaultPosition, wxSize(300, 400), wxTAB_TRAVERSAL, wxS("panel")), m_name(name)
{
    loadAlignment();
    createControls();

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
    saveAlignment();
}

void LyricsCtrl::loadAlignment()
{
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
    m_toolBar->ToggleTool(m_alignment == 1 ? ID_Tool_LyricsAlignLeft : ID_Tool_LyricsAlignCenter, true);
    m_toolBar->Realize();

    // Lines are not wrapped; the rich-text style only matters on other toolkits.
    m_text = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_PROCESS_TAB | wxTE_RICH2 | wxHSCROLL, wxDefaultValidator,
                            wxS("text"));
    TakeLongTexts(m_text, m_text, kLyricsEditLimit);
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
    m_text->DiscardEdits();
}

void LyricsCtrl::alignText()
{
    wxTextAttr attr;
    attr.SetAlignment(static_cast<wxTextAttrAlignment>(m_alignment));
    m_text->SetStyle(0, m_text->GetLastPosition(), attr);
}

void LyricsCtrl::showText(const wxString& text)
{
    SetEntryText(m_text, text);
    alignText();
}

bool LyricsCtrl::hasLyrics(TagMode mode) const
{
    const MP3Tag* tag = m_file ? m_file->chooseTag(mode) : nullptr;
    return tag && tag->lyricsCount() > 0;
}

void LyricsCtrl::onFileChanged(MP3File* file)
{
    if (file == m_file)
        return;
    m_file = file;
    if (!m_file)
    {
        applyAlignment();
        m_loaded = Lyric();
        showText(m_loaded.text());
        m_text->DiscardEdits();
        m_history.reset(m_loaded.text());
        return;
    }
    reload();
}

void LyricsCtrl::reload()
{
    if (!m_file)
        return;
    // The tag's text is shared, not copied.
    m_loaded = hasLyrics(CurrentTag) ? m_file->getLyric(0, CurrentTag).clone() : Lyric();
    // The text just stored from the pane is shown already: setting millions of
    // characters again would hold the window for seconds.
    if (m_history.current() != m_loaded.text())
    {
        m_text->Freeze();
        applyAlignment();
        showText(m_loaded.text());
        m_text->Thaw();
    }
    m_text->DiscardEdits();
    m_history.reset(m_loaded.sharedText());
}

void LyricsCtrl::onFieldChanged(MP3FieldCode code)
{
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
    // Every text event is the user's change (the pane shows its texts without one),
    // also a paste held whole, which the control gets as a value set.
    m_text->MarkDirty();
    m_history.push(EntryText(m_text));
    // New lines take the alignment of the others.
    alignText();
}

bool LyricsCtrl::textHasFocus() const
{
    return wxWindow::FindFocus() == m_text;
}

bool LyricsCtrl::processEditEvent(wxCommandEvent& event)
{
    switch (event.GetId())
    {
    case wxID_CUT: m_text->Cut(); return true;
    case wxID_COPY: m_text->Copy(); return true;
    case wxID_PASTE: m_text->Paste(); return true;
    default: return false;
    }
}

void LyricsCtrl::onTool(wxCommandEvent& event)
{
    if (!FindPaneCommand(kCommands, event.GetId()))
    {
        event.Skip();
        return;
    }
    RunPaneCommand(kCommands, *this, event.GetId());
    // A radio tool toggles itself when clicked, also when the click was refused.
    showAlignment();
}

void LyricsCtrl::step(bool back)
{
    if (!m_file || !(back ? m_history.canUndo() : m_history.canRedo()))
        return;
    showText(back ? m_history.undo() : m_history.redo());
    // Back at the text of the tag there is nothing to store.
    if (m_history.current() == m_loaded.text())
        m_text->DiscardEdits();
    else
        m_text->MarkDirty();
}

void LyricsCtrl::onAlign(int id)
{
    m_alignment = id == ID_Tool_LyricsAlignLeft ? 1 : 2;
    alignText();
}

void LyricsCtrl::showAlignment()
{
    m_toolBar->ToggleTool(m_alignment == 1 ? ID_Tool_LyricsAlignLeft : ID_Tool_LyricsAlignCenter, true);
    m_toolBar->Refresh();
}

void LyricsCtrl::onUpdateTool(wxUpdateUIEvent& event)
{
    if (FindPaneCommand(kCommands, event.GetId()))
        event.Enable(PaneCommandOn(kCommands, *this, event.GetId()));
}

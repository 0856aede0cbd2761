#pragma once

#include <boost/signals2/connection.hpp>
#include <memory>
#include <wx/panel.h>

#include "panels/lyrics/LyricsHistory.h"
#include "shell/PaneCommands.h"
#include "tag/Lyric.h"
#include "tag/MP3FieldCode.h"

class MP3File;
class wxAuiToolBar;
class wxBoxSizer;
class wxTextCtrl;

// The "Lyrics" view of a tag pane: a tool bar over a text control that shows the first
// lyrics text of the current file in the current tag mode. Edits stay in the control
// until "Save changes to tag" stores them as one undoable command; the text is set from
// the tag again (edits lost) when another file becomes current, the file is refreshed,
// its Lyrics field changes or the tag mode changes. The toolkit's text control has no
// undo on GTK: "Undo" and "Redo" step through the pane's own history of the text.
// The tools load, save and delete lyrics through the lyrics commands; every tool runs
// through the panes' one entry (PaneCommands.h), so none does anything while a long
// operation runs. The text keeps the one text budget (TextBudget.h): a paste above it
// is refused at once with the reason, and a text longer than kLyricsEditLimit is held
// beside the control, which shows its first lines only (LongTextEntry.h). The alignment (1 left, 2 centred) is one setting,
// "/LyricsCtrl/align/", read by every pane when it is built and written when it goes.
class LyricsCtrl : public wxPanel
{
public:
    LyricsCtrl(wxWindow* parent, const wxString& name);
    ~LyricsCtrl() override;

    static constexpr const wxChar* AlignKey = wxS("/LyricsCtrl/align/");
    // Lyrics up to this many characters are edited in the control itself.
    static constexpr size_t kLyricsEditLimit = size_t(1) << 16;

    wxAuiToolBar* toolBar() const { return m_toolBar; }
    wxTextCtrl* text() const { return m_text; }
    MP3File* file() const { return m_file; }
    int alignment() const { return m_alignment; }
    const LyricsHistory& history() const { return m_history; }

    bool textHasFocus() const;
    // Edit ▸ Cut, Copy and Paste in the text, as the text box does them; false for the
    // other commands.
    bool processEditEvent(wxCommandEvent& event);

    // Slots of CurrentFile and CurrentTagMode.
    void onFileChanged(MP3File* file);
    void reload();
    void onFieldChanged(MP3FieldCode code);
    void onTagModeChanged(TagMode mode);

private:
    void loadAlignment();
    void saveAlignment();
    void createControls();
    void applyAlignment();
    // The alignment over the whole text: typed text takes no style on GTK.
    void alignText();
    // The text shown, without an event for the history.
    void showText(const wxString& text);
    bool hasLyrics(TagMode mode) const;

    // The tools' commands.
    static const PaneCommand<LyricsCtrl> kCommands[];

    void onTool(wxCommandEvent& event);
    void onUpdateTool(wxUpdateUIEvent& event);
    void onText(wxCommandEvent& event);
    // The text's history one step back or on; shows whether it differs from the tag's.
    void step(bool back);
    void onAlign(int id);
    // The alignment tool of the alignment in force toggled.
    void showAlignment();

    wxString m_name;
    wxBoxSizer* m_sizer = nullptr;
    wxAuiToolBar* m_toolBar = nullptr;
    wxTextCtrl* m_text = nullptr;
    MP3File* m_file = nullptr;
    int m_alignment = 2;
    // The lyric last set from the tag, and the states of the text since.
    Lyric m_loaded;
    LyricsHistory m_history;
    boost::signals2::scoped_connection m_fileChanged, m_fileRefreshed, m_fieldChanged, m_modeChanged;
};

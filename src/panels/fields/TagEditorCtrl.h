#pragma once

#include <boost/signals2.hpp>
#include <memory>
#include <wx/event.h>
#include <wx/panel.h>

#include "panels/fields/PropertyEditors.h"
#include "panels/fields/PropertyGridMor.h"
#include "tag/MP3FieldCode.h"

class FilesChanger;
class MP3File;
class SelFnumsFactory;
struct FieldCommand;
class wxButton;
class wxMenu;
class wxPropertyGridEvent;

// The batch editor's field grid. Each row is left alone ("<don't change>", tick),
// written empty ("<empty>", cross) or written with its text (bold, cross); the
// state lives in the row's modified mark, value and hint. The grid owns its three
// button editors and sets them on its rows itself (they are not registered with
// the toolkit, which keeps one editor per name).
class EditorPropertyGrid : public PropertyGridMor
{
public:
    explicit EditorPropertyGrid(wxWindow* parent);
    ~EditorPropertyGrid() override;

    void clearValues() override;
    void addFieldProperty(const FieldTableRow& row) override;
    void addGenreProperty(const FieldTableRow& row) override;
    // The marks under key + "/ed/" (escaped "name=value;" per marked row), then the
    // layout under key + "/st/".
    void saveState(const wxString& key) override;
    void restoreState(const wxString& key) override;

    // Every row left alone, then the non-empty fields of file `fnum` (8-bit text
    // decoded in the view encoding, other fields as stored) to be written.
    // fnum -1: only cleared.
    void fillFromFile(const FilesChanger& changer, int fnum);

    // The marked rows as (name, value), in grid order.
    std::vector<std::pair<wxString, wxString>> marks() const;
    // The row's tick/cross button editor.
    const RowButton* buttonOf(const wxPGProperty* row) const;
    // A row's value is a pattern: a paste into the Track row must be a pattern or a
    // track number (AdmitPastedPattern), by the row's keys, its menu and in its editor.
    PasteCheck editorPasteCheck(const wxPGProperty* row) const override;

private:
    void onChanging(wxPropertyGridEvent& event);
    void onChanged(wxPropertyGridEvent& event);
    void onDoubleClick(wxPropertyGridEvent& event);
    void setDontChange(wxPGProperty* row);
    void refreshRow(wxPGProperty* row);

    std::unique_ptr<TextButtonEditor> m_textEditor;
    std::unique_ptr<ComboBoxButtonEditor> m_genreEditor;
    std::unique_ptr<RatingButtonEditor> m_ratingEditor;
};

// The "Editor" page: the ID3v1 and the ID3v2 grid (one shown, by tag mode) and
// the buttons "&Apply", "&Fill" and "&Clear", announced through three signals.
class TagEditorWindow : public wxPanel
{
public:
    explicit TagEditorWindow(wxWindow* parent);

    // Shows the ID3v1 grid for Id3v1Tag, the ID3v2 grid otherwise.
    void setMode(TagMode mode);

    EditorPropertyGrid* m_v1pg = nullptr;
    EditorPropertyGrid* m_v2pg = nullptr;
    wxButton* m_apply = nullptr;
    wxButton* m_fill = nullptr;
    wxButton* m_clear = nullptr;

    boost::signals2::signal<void()> applied;
    boost::signals2::signal<void()> cleared;
    boost::signals2::signal<void()> filled;
};

// The batch tag editor: owns the page's contents and its context menu (its layout in
// CommandTable.cpp; the commands are the shared ones' edits, FieldCommands.h), follows
// the tag mode and the current file, and writes the marked fields of the grid in
// use to the selected files (all files when none is selected) as one undoable
// step. Pending marks are kept under "/TE/v1" and "/TE/v2" between runs.
class TagEditorCtrl : public wxEvtHandler
{
public:
    // The page is made a child of `notebook`; `files` gives the files to write.
    TagEditorCtrl(wxWindow* notebook, SelFnumsFactory& files);
    ~TagEditorCtrl() override;

    // Writes the marked fields; false when nothing ran (no marked row, a long
    // operation running).
    bool apply();
    // The Edit commands (cut, copy, paste, delete, case) on the selected row of
    // the grid in use; false for another id.
    bool processEditEvent(wxCommandEvent& event);
    // Whether the keyboard focus is in an in-place editor of the grid in use.
    bool editorHasFocus() const;
    // Whether a right click on the row pops up the context menu: a field row that
    // is enabled.
    static bool offersMenuFor(const wxPGProperty* row);

    void setMode(TagMode mode);
    void onCurrentFile(MP3File* file);
    // How often the page followed a tag mode or a current file (the benchmark's count:
    // nothing else updates the grids).
    long updates() const { return m_updates; }

    TagEditorWindow* window() const { return m_window; }
    EditorPropertyGrid* activeGrid() const { return m_activeGrid; }
    wxMenu* menu() const { return m_menu; }

    EditorPropertyGrid* m_activeGrid = nullptr;
    EditorPropertyGrid* m_v1pg = nullptr;
    EditorPropertyGrid* m_v2pg = nullptr;

private:
    void onClear();
    void onFill();
    void onRightClick(wxPropertyGridEvent& event);
    void onEditCommand(wxCommandEvent& event);
    void editRow(const FieldCommand& command);

    SelFnumsFactory& m_files;
    long m_updates = 0;
    wxMenu* m_menu = nullptr;
    TagEditorWindow* m_window = nullptr;
    boost::signals2::scoped_connection m_appliedConn;
    boost::signals2::scoped_connection m_clearedConn;
    boost::signals2::scoped_connection m_filledConn;
    boost::signals2::scoped_connection m_modeConn;
    boost::signals2::scoped_connection m_fileConn;
};

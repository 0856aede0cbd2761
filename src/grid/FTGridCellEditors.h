#pragma once

#include <vector>
#include <wx/grid.h>

#include "grid/FTColHeaderItem.h"
#include "shell/LongTextEntry.h"

class RatingCtrl;

// The cell editors of the files grid. They only produce the new text; the grid turns
// it into a command and never lets an editor write into the table. The text editors
// (free text, file name, genre) take the case and space commands on their own text.

// A text box whose text may be longer than the box holds: a long cell value, or a
// long paste, is held whole beside it (LongTextEntry.h).
class LongTextCellEditor : public wxGridCellTextEditor
{
public:
    void BeginEdit(int row, int col, wxGrid* grid) override;
    bool EndEdit(int row, int col, const wxGrid* grid, const wxString& oldval, wxString* newval) override;
    void ApplyEdit(int row, int col, wxGrid* grid) override;
    void Reset() override;
    void StartingKey(wxKeyEvent& event) override;
    wxString GetValue() const override;

protected:
    // `check`: what a paste must pass besides the budget.
    void createBox(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler, PasteCheck check = nullptr);

private:
    wxString m_start;
};

// Free text; starts on printable keys (see TextKeyAccepted). A paste follows the rule
// of a paste into the cell of `code` (PastedValue.h): a Track editor takes only a track
// number pasted, as the cell does.
class FTGridCellTextEditor : public LongTextCellEditor
{
public:
    explicit FTGridCellTextEditor(MP3FieldCode code = MP3FieldCode::Marker) : m_code(code) {}
    void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) override;
    bool IsAcceptedKey(wxKeyEvent& event) override;
    wxGridCellEditor* Clone() const override { return new FTGridCellTextEditor(m_code); }

private:
    MP3FieldCode m_code;
};

// A file name. Every character is taken as typed; the characters a name cannot
// hold are replaced when the value is written (the grid tells the user).
class FTGridCellFilenameEditor : public LongTextCellEditor
{
public:
    void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) override;
    bool IsAcceptedKey(wxKeyEvent& event) override;
    wxGridCellEditor* Clone() const override { return new FTGridCellFilenameEditor; }
};

// The genre names in an editable combo box, which also takes other text.
class FTGridCellGenreEditor : public wxGridCellChoiceEditor
{
public:
    FTGridCellGenreEditor();
    void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) override;
    void Reset() override;
    bool IsAcceptedKey(wxKeyEvent& event) override;
    wxGridCellEditor* Clone() const override { return new FTGridCellGenreEditor; }
};

// The rating as stars (RatingCtrl). An edit that ends on the rating it started with
// reports no change.
class FTGridCellRatingEditor : public wxGridCellEditor
{
public:
    void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) override;
    void BeginEdit(int row, int col, wxGrid* grid) override;
    bool EndEdit(int row, int col, const wxGrid* grid, const wxString& oldval, wxString* newval) override;
    void ApplyEdit(int row, int col, wxGrid* grid) override;
    void Reset() override;
    wxGridCellEditor* Clone() const override { return new FTGridCellRatingEditor; }
    wxString GetValue() const override;

    RatingCtrl* ratingCtrl() const;

private:
    wxString m_value;
};

wxGridCellEditor* createTextEditor();
wxGridCellEditor* createTrackEditor();
wxGridCellEditor* createFilenameEditor();
wxGridCellEditor* createGenreEditor();
wxGridCellEditor* createRatingEditor();

// The editor factory of a field code: file name for Filename and OriginalFilename,
// genre for Genre, rating for Rating, track for Track, none for Marker, text for every
// other code.
CellEditorFactory EditorFactoryFor(MP3FieldCode code);
// One factory per record, in record order.
std::vector<CellEditorFactory> EditorFactories(const FTColHeaderStaticArray& columns);

#pragma once

#include <utility>
#include <vector>
#include <wx/colour.h>
#include <wx/string.h>

#include "tag/MP3FieldCode.h"

class wxBoxSizer;
class wxSizer;
class wxStaticText;
class wxTextCtrl;
class wxWindow;

// The display block of a pattern panel's preview: a result line under the caption
// "Filename:" and three rows of a field title and its value. The controls belong to
// the parent window; the owner adds sizer() to its layout.
class ResultExampleWindow
{
public:
    static constexpr int kRows = 3;

    explicit ResultExampleWindow(wxWindow* parent);
    ~ResultExampleWindow();
    ResultExampleWindow(const ResultExampleWindow&) = delete;
    ResultExampleWindow& operator=(const ResultExampleWindow&) = delete;

    wxSizer* sizer() const;
    // Row `index` (0 to 2).
    void setTitle(int index, const wxString& text);
    void setValue(int index, const wxString& text);
    wxString title(int index) const;
    wxString value(int index) const;
    // Rows in order (title, value); the rows after them are emptied.
    void showRows(const std::vector<std::pair<wxString, wxString>>& rows);
    void setResult(const wxString& text);
    wxString result() const;
    // Empties the result line and every row.
    void clear();

    wxTextCtrl* resultLine() const { return m_result; }

    // Captions and titles.
    static wxColour CaptionColour();
    // The tool pages and the result line.
    static wxColour PageColour();
    // Text on the page colour, whatever the desktop's theme.
    static wxColour PageTextColour();

private:
    wxWindow* m_parent;
    wxBoxSizer* m_block;
    wxStaticText* m_caption;
    wxTextCtrl* m_result;
    wxStaticText* m_titles[kRows];
    wxStaticText* m_values[kRows];
};

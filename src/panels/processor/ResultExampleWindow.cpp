/*
 * Builds and updates the preview block of a pattern panel: a read-only result line beside a
 * "Filename:" caption, then three rows of a title label and a value label. All controls are
 * children of the parent window, arranged in a two-column flex grid inside a horizontal box sizer
 * that the owner adds to its own layout. The owner fills the line through setResult and the rows
 * through showRows. Both write only text that differs from what is shown, and showRows lays out
 * the parent again only when a title changed. clear empties everything through these same paths.
 */
#include "panels/processor/ResultExampleWindow.h"

#include <algorithm>
#include <wx/debug.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{
// The result line's smallest height; the toolkit's own wins where it is larger.
const int kResultMinHeight = 17;
} // namespace

wxColour ResultExampleWindow::CaptionColour()
{
    return wxColour(196, 30, 51);
}

wxColour ResultExampleWindow::PageColour()
{
    return wxColour(244, 243, 238);
}

wxColour ResultExampleWindow::PageTextColour()
{
    return *wxBLACK;
}

ResultExampleWindow::ResultExampleWindow(wxWindow* parent) : m_parent(parent)
{
    m_block = new wxBoxSizer(wxHORIZONTAL);
    // The grid has two columns. Its first row holds the caption and the result line, and its
    // second holds the titles column and the values column. Only column 1 grows, so the result
    // line and the values take the extra width.
    auto* grid = new wxFlexGridSizer(2);
    grid->AddGrowableCol(1);
    m_block->Add(grid, 1, wxEXPAND);

    m_caption = new wxStaticText(m_parent, wxID_ANY, wxS("Filename:"));
    m_caption->SetForegroundColour(CaptionColour());
    m_result = new wxTextCtrl(m_parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    // -1 keeps the default width. The height is the larger of 17 and the control's best height, so
    // a best height of 23 gives 23.
    m_result->SetMinSize(wxSize(-1, std::max(kResultMinHeight, m_result->GetBestSize().y)));
    m_result->SetBackgroundColour(PageColour());
    m_result->SetForegroundColour(PageTextColour());
    // Back at the start when the focus leaves, so a long name shows its beginning.
    m_result->Bind(wxEVT_KILL_FOCUS, [result = m_result](wxFocusEvent& e) {
        result->SetInsertionPoint(0);
        // Skip lets the default kill-focus handling run as well.
        e.Skip();
    });
    grid->Add(m_caption, 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_result, 1, wxEXPAND);

    auto* titles = new wxBoxSizer(wxVERTICAL);
    auto* values = new wxBoxSizer(wxVERTICAL);
    for (int i = 0; i < kRows; ++i)
    {
        m_titles[i] = new wxStaticText(m_parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize, wxALIGN_RIGHT);
        m_titles[i]->SetForegroundColour(CaptionColour());
        // With wxST_NO_AUTORESIZE a value label keeps its width as its text changes, and a value
        // wider than its column is cut with a trailing ellipsis.
        m_values[i] = new wxStaticText(m_parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                       wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
        m_values[i]->SetForegroundColour(PageTextColour());
        // Rows keep one line's height while empty.
        const int line = m_parent->GetCharHeight();
        m_titles[i]->SetMinSize(wxSize(-1, line));
        m_values[i]->SetMinSize(wxSize(-1, line));
        // Both columns use the same 2-pixel border and the same one-line minimum height, so title
        // i stays level with value i.
        titles->Add(m_titles[i], 0, wxALL | wxEXPAND, 2);
        values->Add(m_values[i], 1, wxALL | wxEXPAND, 2);
    }
    grid->Add(titles, 1, wxEXPAND);
    grid->Add(values, 1, wxEXPAND);
}

ResultExampleWindow::~ResultExampleWindow() = default;

wxSizer* ResultExampleWindow::sizer() const
{
    return m_block;
}

void ResultExampleWindow::setTitle(int index, const wxString& text)
{
    wxCHECK_RET(index >= 0 && index <= 2, wxS("index >=0 && index <= 2"));
    m_titles[index]->SetLabelText(text);
}

void ResultExampleWindow::setValue(int index, const wxString& text)
{
    wxCHECK_RET(index >= 0 && index <= 2, wxS("index >=0 && index <= 2"));
    m_values[index]->SetLabelText(text);
}

wxString ResultExampleWindow::title(int index) const
{
    wxCHECK_MSG(index >= 0 && index <= 2, wxString(), wxS("index >=0 && index <= 2"));
    return m_titles[index]->GetLabelText();
}

wxString ResultExampleWindow::value(int index) const
{
    wxCHECK_MSG(index >= 0 && index <= 2, wxString(), wxS("index >=0 && index <= 2"));
    return m_values[index]->GetLabelText();
}

void ResultExampleWindow::setResult(const wxString& text)
{
    // ChangeValue sends no text-changed event. The comparison skips the write when the name is
    // unchanged, which is common because RenameResultExampleCtrl::showName calls this on every
    // update and options change.
    if (text != m_result->GetValue())
        m_result->ChangeValue(text);
}

wxString ResultExampleWindow::result() const
{
    return m_result->GetValue();
}

void ResultExampleWindow::showRows(const std::vector<std::pair<wxString, wxString>>& rows)
{
    // Only what changed is set: a shown page lays itself out again for each new text.
    bool titlesChanged = false;
    for (int i = 0; i < kRows; ++i)
    {
        // Rows past rows.size() get empty text; with one entry, rows 1 and 2 are emptied. Entries
        // past the third are ignored.
        const bool filled = static_cast<size_t>(i) < rows.size();
        const wxString title = filled ? rows[size_t(i)].first : wxString();
        const wxString value = filled ? rows[size_t(i)].second : wxString();
        if (title != m_titles[i]->GetLabelText())
        {
            setTitle(i, title);
            titlesChanged = true;
        }
        if (value != m_values[i]->GetLabelText())
            setValue(i, value);
    }
    // Titles take the width of their text.
    if (titlesChanged)
        m_parent->Layout();
}

void ResultExampleWindow::clear()
{
    // The result line is emptied without the change check. showRows({}) empties all three rows and
    // lays out again only if some title was not already empty.
    m_result->ChangeValue(wxString());
    showRows({});
}

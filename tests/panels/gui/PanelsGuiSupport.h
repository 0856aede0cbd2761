#pragma once

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "Screenshot.h"
#include "panels/fields/PropertyGridMor.h"

// A text put on the clipboard, as the user would have copied it.
inline void SetClipboardText(const wxString& text)
{
    WriteClipboard(text);
}

// A field grid of plain text rows, as the tag properties pane has them: read-only
// rows come from the table.
class PlainFieldGrid : public PropertyGridMor
{
public:
    explicit PlainFieldGrid(wxWindow* parent) : PropertyGridMor(parent, wxID_ANY, wxDefaultPosition, wxSize(300, 400)) {}

    void clearValues() override
    {
        for (wxPGProperty* row : propertyRows())
            row->SetValue(wxVariant(wxString()));
    }
    void addFieldProperty(const FieldTableRow& row) override
    {
        setRowAttributes(Append(new wxStringProperty(row.caption, row.caption, wxString())), row);
    }
    void addGenreProperty(const FieldTableRow& row) override { setRowAttributes(Append(MakeGenreProperty(row)), row); }
};

// A frame with a text box, a grid and a text box, so the grid has controls before
// and after it.
class GridFrame
{
public:
    template <class Grid>
    Grid* create(const FieldTable& table)
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("Grid"), wxPoint(30, 30), wxSize(460, 760));
        auto* panel = new wxPanel(m_frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL);
        m_before = new wxTextCtrl(panel, wxID_ANY, wxS("before"));
        auto* grid = new Grid(panel);
        m_grid = grid;
        m_after = new wxTextCtrl(panel, wxID_ANY, wxS("after"));
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(m_before, 0, wxEXPAND | wxALL, 4);
        sizer->Add(grid, 1, wxEXPAND);
        sizer->Add(m_after, 0, wxEXPAND | wxALL, 4);
        panel->SetSizer(sizer);
        grid->build(table);
        m_frame->Show();
        m_frame->Layout();
        WaitPainted(m_frame);
        PointInto(grid);
        return grid;
    }

    void destroy()
    {
        if (m_frame)
            m_frame->Destroy();
        m_frame = nullptr;
        Settle();
    }

    wxFrame* m_frame = nullptr;
    wxTextCtrl* m_before = nullptr;
    wxTextCtrl* m_after = nullptr;
    PropertyGridMor* m_grid = nullptr;
};

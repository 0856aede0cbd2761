#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>
#include <wx/app.h>
#include <wx/grid.h>
#include <wx/uiaction.h>

#include "CoreTestEnv.h"
#include "Screenshot.h"
#include "core/Selection.h"

// The core with a private folder of files, and the input helpers of the lookup's
// window tests (keys and clicks through the input simulator, each handled before the
// helper returns; points of grid cells and labels on the screen).
class LookupUiFixture : public CoreTestEnv
{
protected:
    void settle() { Settle(); }

    // Copies of fixtures under the names "01.mp3", ..., in turn from the list.
    void fillCopies(int count, const std::vector<const char*>& sources = {"id3v23.mp3", "v1v2.mp3", "cbr128.mp3"})
    {
        std::vector<std::pair<wxString, std::string>> files;
        for (int i = 0; i < count; ++i)
            files.emplace_back(wxString::Format(wxS("%02d.mp3"), i + 1),
                               ReadAll(FixturePath(wxString::FromAscii(sources[size_t(i) % sources.size()]))));
        fill(files);
    }

    static void key(int keycode, int modifiers = wxMOD_NONE)
    {
        wxUIActionSimulator().Char(keycode, modifiers);
        Settle();
    }
    void focus(wxGrid* grid)
    {
        grid->SetFocus();
        settle();
    }
    // Whether the keyboard focus is in the grid (or one of its windows).
    static bool hasFocus(wxGrid* grid)
    {
        for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent())
            if (w == grid)
                return true;
        return false;
    }

    // A click through the simulated mouse, with the keys held.
    static void clickAt(const wxPoint& screen, int modifiers = wxMOD_NONE, int button = wxMOUSE_BTN_LEFT)
    {
        Settle();
        wxUIActionSimulator sim;
        sim.MouseMove(screen);
        Settle();
        if (modifiers & wxMOD_CONTROL)
            sim.KeyDown(WXK_CONTROL);
        if (modifiers & wxMOD_SHIFT)
            sim.KeyDown(WXK_SHIFT);
        sim.MouseClick(button);
        if (modifiers & wxMOD_SHIFT)
            sim.KeyUp(WXK_SHIFT);
        if (modifiers & wxMOD_CONTROL)
            sim.KeyUp(WXK_CONTROL);
        Settle();
    }
    static wxPoint rowLabelPoint(wxGrid* grid, int row)
    {
        wxWindow* labels = grid->GetGridRowLabelWindow();
        const wxRect cell = grid->CellToRect(row, 0);
        int x = 0, y = 0;
        grid->CalcScrolledPosition(0, cell.y + cell.height / 2, &x, &y);
        return labels->ClientToScreen(wxPoint(labels->GetClientSize().x / 2, y));
    }
    static wxPoint colLabelPoint(wxGrid* grid, int col)
    {
        if (grid->GetNumberRows() > 0)
        {
            grid->MakeCellVisible(0, col);
            Settle();
        }
        wxWindow* labels = grid->GetGridColLabelWindow();
        const wxRect cell = grid->CellToRect(0, col);
        int x = 0, y = 0;
        grid->CalcScrolledPosition(cell.x + cell.width / 2, 0, &x, &y);
        return labels->ClientToScreen(wxPoint(x, labels->GetClientSize().y / 2));
    }
    static wxPoint cellPoint(wxGrid* grid, int row, int col)
    {
        grid->MakeCellVisible(row, col);
        Settle();
        const wxRect cell = grid->CellToRect(row, col);
        int x = 0, y = 0;
        grid->CalcScrolledPosition(cell.x + cell.width / 2, cell.y + cell.height / 2, &x, &y);
        return grid->GetGridWindow()->ClientToScreen(wxPoint(x, y));
    }

    // The texts of a column, top to bottom.
    static std::vector<wxString> column(wxGrid* grid, int col)
    {
        std::vector<wxString> out;
        for (int row = 0; row < grid->GetNumberRows(); ++row)
            out.push_back(grid->GetCellValue(row, col));
        return out;
    }
};

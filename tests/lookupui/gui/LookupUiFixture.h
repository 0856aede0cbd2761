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

    static void key(int keycode, int modifiers = wxMOD_NONE) { PressKey(keycode, modifiers); }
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
        ClickAtScreen(screen, modifiers, button);
    }
    static wxPoint rowLabelPoint(wxGrid* grid, int row) { return GridRowLabelOnScreen(grid, row); }
    static wxPoint colLabelPoint(wxGrid* grid, int col) { return GridColLabelOnScreen(grid, col); }
    static wxPoint cellPoint(wxGrid* grid, int row, int col) { return GridCellOnScreen(grid, row, col); }

    // The texts of a column, top to bottom.
    static std::vector<wxString> column(wxGrid* grid, int col)
    {
        std::vector<wxString> out;
        for (int row = 0; row < grid->GetNumberRows(); ++row)
            out.push_back(grid->GetCellValue(row, col));
        return out;
    }
};

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/grid.h>

#include "Screenshot.h"
#include "shell/GridAutosize.h"

namespace
{
// The width a text takes in the font, as the column sizing measures it, with the
// margin it adds.
int TextWidth(wxGrid& grid, const wxFont& font, const wxString& text)
{
    wxClientDC dc(grid.GetGridWindow());
    dc.SetFont(font);
    return dc.GetTextExtent(text).x + 10;
}
} // namespace

// A column of many equal texts is sized by the widest one: also when one of the
// equal texts is drawn in a larger font of its own, and when the widest text
// appears once among the repeats.
TEST(GridAutosize, EqualTextsInAnotherFontAreMeasuredAgain)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxS("Autosize"), wxPoint(20, 20), wxSize(1200, 500));
    auto* grid = new wxGrid(frame, wxID_ANY);
    grid->CreateGrid(300, 2);
    grid->SetColLabelValue(0, wxS("A"));
    grid->SetColLabelValue(1, wxS("B"));
    const wxString repeated = wxS("Some Artist");
    const wxString longest = wxS("Some Artist with a longer name");
    for (int row = 0; row < grid->GetNumberRows(); ++row)
    {
        grid->SetCellValue(row, 0, repeated);
        grid->SetCellValue(row, 1, row == 150 ? longest : repeated);
    }
    wxFont large = grid->GetDefaultCellFont();
    large.SetPointSize(large.GetPointSize() * 3);
    large.MakeBold();
    grid->SetCellFont(200, 0, large);
    frame->Show();
    ASSERT_TRUE(SettleUntil([&] { return grid->GetGridWindow()->GetClientSize().x > 0; }));

    AutoSizeColumnSampled(*grid, 0);
    AutoSizeColumnSampled(*grid, 1);
    EXPECT_GE(grid->GetColSize(0), TextWidth(*grid, large, repeated));
    EXPECT_GE(grid->GetColSize(1), TextWidth(*grid, grid->GetDefaultCellFont(), longest));
    EXPECT_LT(grid->GetColSize(1), TextWidth(*grid, large, repeated));

    frame->Destroy();
    Settle();
}

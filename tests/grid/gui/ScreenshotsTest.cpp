#include "GridGuiTestEnv.h"

#include <memory>
#include <wx/menu.h>

#include "CommandIds.h"
#include "Screenshot.h"
#include "grid/ColumnsDialog.h"
#include "grid/FTColumnHeader.h"
#include "grid/FTColumnHeaderBase.h"
#include "grid/FTGridCellRenderers.h"

// Pictures of the grid's columns and of the columns dialog as the user sees them.
TEST_F(GridGuiTestEnv, ScreenshotsOfColumnsAndDialog)
{
    auto header = std::make_unique<FTColumnHeader>(m_frame);
    FTColumnHeaderBase& v2 = *header->v2();
    m_grid->CreateGrid(7, v2.m_colMgr.visCount());
    m_grid->SetDefaultRenderer(new FTGridCellRenderer);
    for (FTColumnHeaderBase* set : {header->v1(), header->v2()})
        set->setGrid(m_grid);
    for (int record : {37, 38, 39}) // Rating, Art, Lyrics
    {
        wxMenu* owner = nullptr;
        v2.menu()->FindItem(ID_Menu_ColMin + record, &owner)->Check(true);
        owner->SendEvent(ID_Menu_ColMin + record, 1);
    }
    const wchar_t* titles[] = {L"Morning", L"Noon", L"Evening", L"Night", L"Dawn", L"Dusk", L"Midnight"};
    for (int r = 0; r < 7; ++r)
    {
        m_grid->SetCellValue(r, 0, wxString::Format(wxS("%02d - %s.mp3"), r + 1, titles[r]));
        m_grid->SetCellValue(r, 1, titles[r]);
        m_grid->SetCellValue(r, 2, wxS("The Example Band"));
        m_grid->SetCellValue(r, 3, wxS("Hours"));
        m_grid->SetCellValue(r, 4, wxS("2024"));
        m_grid->SetCellValue(r, 5, wxS("Rock"));
        m_grid->SetCellValue(r, 6, wxString::Format(wxS("%d"), r + 1));
        m_grid->SetCellValue(r, 8, wxString::Format(wxS("%d"), r * 42));
        m_grid->SetCellValue(r, 9, r % 2 ? wxS("1") : wxString());
        m_grid->SetCellValue(r, 10, r % 3 ? wxString() : wxS("1"));
    }
    v2.updateColAttrs();
    v2.fitSize();
    m_grid->SelectRow(4);
    EXPECT_FALSE(SaveScreenshot(m_frame, wxS("grid_columns")).empty());

    header->dialog()->Show();
    WaitPainted(header->dialog());
    EXPECT_FALSE(SaveScreenshot(header->dialog(), wxS("columns_dialog")).empty());
    header->dialog()->Hide();
}

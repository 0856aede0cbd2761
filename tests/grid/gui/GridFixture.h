#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/grid.h>

#include "CoreTestEnv.h"
#include "Mp3Maker.h"
#include "Screenshot.h"
#include "grid/ColumnsManager.h"
#include "grid/FTGridTable.h"
#include "grid/FTRowHeader.h"

// Files in a collection with a changer, and a plain wxGrid in a frame showing them
// through FTGridTable in cell-selection mode over the general column set (its
// default columns, with Duration and Bitrate shown after them).
class GridFixture : public CoreTestEnv
{
protected:
    // Columns: 0 Filename, 1 Title, 2 Artist, 3 Album, 4 Year, 5 Genre, 6 Track,
    // 7 Comment, 8 Duration (read-only), 9 Bitrate (read-only).
    static constexpr int kCols = 10;

    void fill(const std::vector<std::pair<wxString, std::string>>& files)
    {
        CoreTestEnv::fill(files);
        if (HasFatalFailure())
            return;
        m_rows = std::make_unique<FTRowHeader>(*m_changer);
        m_rows->reset();

        m_records = GeneralColumnTable();
        m_columns = std::make_unique<ColumnsManager>(ViewOf(m_records), std::vector<CellEditorFactory>(), wxS("v2"));
        m_columns->setVisible(10, true);
        m_columns->setVisible(11, true);
        ASSERT_EQ(m_columns->visCount(), kCols);

        m_table = std::make_unique<FTGridTable>(m_columns.get(), m_rows.get(), *m_changer);
        m_frame = new wxFrame(nullptr, wxID_ANY, wxS("Files"), wxDefaultPosition, wxSize(1000, 600));
        m_grid = new wxGrid(m_frame, wxID_ANY);
        m_grid->SetTable(m_table.get(), false, wxGrid::wxGridSelectCells);
        beforeShow();
        m_frame->Show();
        WaitPainted(m_frame);
    }

    // `count` small tagged files "f0000.mp3", ... in walk order.
    void fillTagged(int count)
    {
        std::vector<std::pair<wxString, std::string>> files;
        for (int i = 0; i < count; ++i)
            files.emplace_back(wxString::Format(wxS("f%04d.mp3"), i), mp3maker::TaggedFile(i, std::string(), 1));
        fill(files);
    }

    // What a test sets up in the grid before it is first shown and painted.
    virtual void beforeShow() {}

    void settle() { Settle(); }

    // What the user sees of the frame, as a PNG in the test's working folder.
    void saveShot(const wxString& name)
    {
        m_grid->ForceRefresh();
        CaptureScreenOf(m_frame).SaveFile(name, wxBITMAP_TYPE_PNG);
    }

    void TearDown() override
    {
        ProgressUi::Uninstall(&m_walk);
        if (m_frame)
            m_frame->Destroy();
        settle();
        m_table.reset();
        m_columns.reset();
        m_rows.reset();
        CoreTestEnv::TearDown();
    }

    HeadlessProgress m_walk; // what the walks drive, once installed
    std::unique_ptr<FTRowHeader> m_rows;
    std::vector<FTColHeaderItem> m_records;
    std::unique_ptr<ColumnsManager> m_columns;
    std::unique_ptr<FTGridTable> m_table;
    wxFrame* m_frame = nullptr;
    wxGrid* m_grid = nullptr;
};

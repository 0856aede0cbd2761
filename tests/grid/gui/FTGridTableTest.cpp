#include "GridFixture.h"

#include "grid/FTColumnHeader.h"
#include "grid/FTColumnHeaderBase.h"

namespace
{
// a: ID3v1 only, the title "Привет" in windows-1251; b: ID3v2 only, a Latin-1
// title; c: ID3v1 only, a title holding 0x98, which windows-1251 lacks.
class GridTableTest : public GridFixture
{
protected:
    void SetUp() override
    {
        const std::string audio = mp3maker::MpegFrames(2);
        fill({{wxS("a.mp3"), audio + mp3maker::Id3v1("\xCF\xF0\xE8\xE2\xE5\xF2", "Artist", "Album")},
              {wxS("b.mp3"), mp3maker::Id3v23({{"TIT2", "Caf\xE9"}}) + audio},
              {wxS("c.mp3"), audio + mp3maker::Id3v1("A\x98" "B", "Artist", "Album")}});
    }

    wxString title(int row) { return m_grid->GetCellValue(row, 1); }
};
} // namespace

TEST_F(GridTableTest, ShowsId3v1TextInTheViewEncoding)
{
    ASSERT_EQ(m_grid->GetNumberRows(), 3);
    ASSERT_EQ(m_grid->GetNumberCols(), kCols);
    EXPECT_EQ(m_grid->GetCellValue(0, 0), wxS("a.mp3"));

    // The fixed 8-bit conversion: one character per byte.
    EXPECT_EQ(title(0), wxString(L"\u00CF\u00F0\u00E8\u00E2\u00E5\u00F2"));

    Singleton<CurrentEncoding>::Instance().set(wxS("windows-1251"));
    ASSERT_EQ(Singleton<CurrentEncoding>::Instance().name(), wxS("windows-1251"));
    EXPECT_EQ(title(0), wxString(L"\u041F\u0440\u0438\u0432\u0435\u0442"));
    // ID3v2 text is shown as stored, not read again in the view encoding.
    EXPECT_EQ(title(1), wxString(L"Caf\u00E9"));
    // A byte without a character shows as "?", the rest of the text stays.
    EXPECT_EQ(title(2), wxS("A?B"));
    // ID3v1 artist too; the file fields are not decoded.
    EXPECT_EQ(m_grid->GetCellValue(0, 2), wxS("Artist"));
    EXPECT_FALSE(m_table->IsEmptyCell(0, 1));
    EXPECT_TRUE(m_table->IsEmptyCell(1, 2));
    saveShot(wxS("grid_table_cp1251.png"));
}

TEST_F(GridTableTest, LabelsAndRawWrite)
{
    EXPECT_EQ(m_grid->GetRowLabelValue(2), wxS("3  "));
    m_table->SetValue(2, 3, wxS("New album"));
    EXPECT_TRUE(m_changer->isModified(2));
    EXPECT_EQ(m_grid->GetRowLabelValue(2), wxS("3 *"));
    EXPECT_EQ(m_grid->GetRowLabelValue(1), wxS("2  "));
    EXPECT_EQ(m_grid->GetCellValue(2, 3), wxS("New album"));

    // Rows are numbered in grid order, whatever file they show.
    m_rows->moveRowUp(2);
    EXPECT_EQ(m_grid->GetRowLabelValue(1), wxS("2 *"));
    EXPECT_EQ(m_grid->GetRowLabelValue(2), wxS("3  "));

    EXPECT_EQ(m_grid->GetColLabelValue(1), wxS("Title"));
    EXPECT_EQ(m_grid->GetColLabelValue(9), wxS("Bitrate"));
    EXPECT_EQ(m_table->GetColLabelValue(kCols), wxString());
    EXPECT_EQ(m_table->GetColLabelValue(kCols + 5), wxString());
}

// The table changes nothing itself: the row header changes first, then the grid
// is told about one line, whatever count it was asked for.
TEST_F(GridTableTest, InsertAndDeleteTellTheGridAboutOneLine)
{
    m_rows->removeRow(1);
    EXPECT_TRUE(m_grid->DeleteRows(1, 1));
    EXPECT_EQ(m_grid->GetNumberRows(), 2);
    EXPECT_EQ(m_grid->GetCellValue(1, 0), wxS("c.mp3"));

    EXPECT_EQ(m_rows->insertFnum(1, 1), 1);
    EXPECT_TRUE(m_table->InsertRows(1, 3));
    EXPECT_EQ(m_grid->GetNumberRows(), 3);
    EXPECT_EQ(m_grid->GetCellValue(1, 0), wxS("b.mp3"));

    m_rows->removeRow(0);
    EXPECT_TRUE(m_table->DeleteRows(0, 2));
    EXPECT_EQ(m_grid->GetNumberRows(), 2);

    // Columns alike: the set changes first.
    const int pos = m_columns->setVisible(12, true); // Mode
    EXPECT_TRUE(m_grid->InsertCols(pos, 1));
    EXPECT_EQ(m_grid->GetNumberCols(), kCols + 1);
    EXPECT_EQ(m_grid->GetColLabelValue(pos), wxS("Mode"));
    m_columns->setVisible(12, false);
    EXPECT_TRUE(m_table->DeleteCols(pos, 4));
    EXPECT_EQ(m_grid->GetNumberCols(), kCols);

    // Without a grid there is no one to tell.
    FTGridTable detached(m_columns.get(), m_rows.get(), *m_changer);
    EXPECT_TRUE(detached.InsertRows(0, 1));
    EXPECT_TRUE(detached.DeleteCols(0, 1));
}

// Over the column header the table reads the set of the tag mode.
TEST_F(GridTableTest, ColumnsComeFromTheActiveSet)
{
    FTColumnHeader header(m_frame);
    FTGridTable table(&header, m_rows.get(), *m_changer);
    header.v2()->m_colMgr.setVisible(9, true); // Directory
    ASSERT_EQ(header.m_active, header.v2());
    EXPECT_EQ(table.GetNumberCols(), 9);
    EXPECT_EQ(table.GetColLabelValue(8), wxS("Directory"));
    EXPECT_EQ(table.GetColLabelValue(9), wxString());

    Singleton<CurrentEncoding>::Instance().set(wxS("windows-1251"));
    CurrentTagMode::Instance()->set(Id3v1Tag);
    ASSERT_EQ(header.m_active, header.v1());
    EXPECT_EQ(table.GetNumberCols(), 8);
    EXPECT_EQ(table.GetColLabelValue(8), wxString());
    EXPECT_EQ(table.GetValue(0, 1), wxString(L"\u041F\u0440\u0438\u0432\u0435\u0442"));
    // In the ID3v1 view the file without an ID3v1 tag has no title.
    EXPECT_EQ(table.GetValue(1, 1), wxString());
}

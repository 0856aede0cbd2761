#include "FilesTableFixture.h"

#include "Mp3Maker.h"
#include "grid/FilesGridLookupSelection.h"
#include "grid/GridSelection.h"

#include <algorithm>

namespace
{
// The album lookup as the command reaches it: the files it was handed, in order.
struct RecordedLookup final : AlbumLookup
{
    void setFiles(SelFnums& files) override
    {
        FnumFn collect([this](int fnum) { this->files.push_back(fnum); });
        files.foreachFnum(collect);
    }
    void showModal() override { ++shown; }
    std::vector<int> files;
    int shown = 0;
};

class LookupSelectionTest : public FilesTableFixture
{
protected:
    void loadTagged(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(WriteAll(m_dir.file(wxString::Format(wxS("%03d.mp3"), i)), mp3maker::TaggedFile(i + 1)));
        load({});
    }

    // The rows the grid shows selected as whole rows.
    std::vector<int> selectedRows() const
    {
        std::vector<int> rows;
        for (const auto& [top, bottom] : FullWidthRowSpans(*m_grid))
            for (int row = top; row <= bottom; ++row)
                rows.push_back(row);
        std::sort(rows.begin(), rows.end());
        rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
        return rows;
    }

    std::vector<int> fnumsOf(const std::vector<int>& rows) const
    {
        std::vector<int> out;
        for (int row : rows)
            out.push_back(fnumAt(row));
        return out;
    }

    // The lookup command over the files grid.
    RecordedLookup run()
    {
        RecordedLookup lookup;
        FilesGridLookupSelection selection(*m_ctrl);
        CommandTagFreedb(selection, lookup).execute();
        settle();
        return lookup;
    }
};

std::vector<int> Range(int from, int to)
{
    std::vector<int> out;
    for (int i = from; i <= to; ++i)
        out.push_back(i);
    return out;
}
} // namespace

// Whole rows are what the lookup takes: the selected ones, else the first 32; the
// user sees the rows taken selected.
TEST_F(LookupSelectionTest, TheLookupTakesTheSelectedRowsOrTheFirst32)
{
    loadTagged(40);
    ASSERT_EQ(40, m_grid->GetNumberRows());

    // Nothing selected (a single cell is no row): rows 0 to 31 in addition.
    m_grid->SelectBlock(5, 1, 5, 2);
    RecordedLookup first = run();
    EXPECT_EQ(1, first.shown);
    EXPECT_EQ(Range(0, 31), selectedRows());
    EXPECT_EQ(fnumsOf(Range(0, 31)), first.files);

    // A block and a row selected apart from it, in either order: ascending, each once.
    m_grid->ClearSelection();
    m_grid->SelectRow(30, false);
    m_grid->SelectBlock(2, 0, 4, m_grid->GetNumberCols() - 1, true);
    m_grid->SelectRow(3, true);
    RecordedLookup second = run();
    const std::vector<int> rows = {2, 3, 4, 30};
    EXPECT_EQ(rows, selectedRows());
    EXPECT_EQ(fnumsOf(rows), second.files);
}

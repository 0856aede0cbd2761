#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "CoreTestEnv.h"
#include "grid/FTRowHeader.h"

namespace
{
// Five untagged files in a collection, and a row header reset over them.
class RowHeaderFiles : public CoreTestEnv
{
protected:
    void SetUp() override
    {
        std::vector<std::pair<wxString, std::string>> files;
        for (int i = 0; i < m_count; ++i)
            files.emplace_back(wxString::Format(wxS("f%d.mp3"), i), ReadAll(FixturePath(wxS("cbr128.mp3"))));
        fill(files);
        m_rows = std::make_unique<FTRowHeader>(*m_changer);
        m_rows->reset();
    }

    void TearDown() override
    {
        m_rows.reset();
        CoreTestEnv::TearDown();
    }

    void setAll(MP3FieldCode code, const std::vector<const wchar_t*>& values)
    {
        for (size_t i = 0; i < values.size(); ++i)
            m_changer->set(int(i), code, values[i]);
    }

    // rowOf for every file number.
    std::vector<int> rowMap() const
    {
        std::vector<int> map;
        for (int fnum = 0; fnum < m_fc->count(); ++fnum)
            map.push_back(m_rows->rowOf(fnum));
        return map;
    }

    // The rows after hiding file `fnum` and showing it again at `row`.
    std::vector<int> reinserted(int fnum, int row, int& at)
    {
        m_rows->removeRow(m_rows->rowOf(fnum));
        at = m_rows->insertFnum(fnum, row);
        return m_rows->fnums();
    }

    using V = std::vector<int>;
    int m_count = 5;
    std::unique_ptr<FTRowHeader> m_rows;
};

class RowHeaderEightFiles : public RowHeaderFiles
{
protected:
    RowHeaderEightFiles() { m_count = 8; }
};
} // namespace

TEST_F(RowHeaderFiles, ResetAndClear)
{
    EXPECT_EQ(m_rows->fnums(), (V{0, 1, 2, 3, 4}));
    EXPECT_EQ(rowMap(), (V{0, 1, 2, 3, 4}));
    EXPECT_FALSE(m_rows->isSorted());

    m_rows->clear();
    EXPECT_EQ(m_rows->rowCount(), 0);
    EXPECT_EQ(m_rows->rowOf(2), -1);
    m_rows->reset();
    EXPECT_EQ(m_rows->rowCount(), 5);
}

TEST_F(RowHeaderFiles, MovingRowsKeepsTheMapWithoutARebuild)
{
    EXPECT_TRUE(m_rows->moveRowUp(2));
    EXPECT_EQ(m_rows->fnums(), (V{0, 2, 1, 3, 4}));
    EXPECT_EQ(rowMap(), (V{0, 2, 1, 3, 4}));

    EXPECT_FALSE(m_rows->moveRowUp(0));
    EXPECT_FALSE(m_rows->moveRowDown(4));
    EXPECT_EQ(m_rows->fnums(), (V{0, 2, 1, 3, 4}));

    EXPECT_TRUE(m_rows->moveRowDown(3));
    EXPECT_EQ(m_rows->fnums(), (V{0, 2, 1, 4, 3}));
    EXPECT_EQ(rowMap(), (V{0, 2, 1, 4, 3}));

    // A move right after a removal reads a map rebuilt first.
    m_rows->removeRow(0);
    EXPECT_TRUE(m_rows->moveRowUp(1));
    EXPECT_EQ(m_rows->fnums(), (V{1, 2, 4, 3}));
    EXPECT_EQ(rowMap(), (V{-1, 0, 1, 3, 2}));

    // A move ends a sort.
    m_rows->sort(true, MP3FieldCode::Title);
    EXPECT_TRUE(m_rows->isSorted());
    m_rows->moveRowDown(0);
    EXPECT_FALSE(m_rows->isSorted());
}

TEST_F(RowHeaderFiles, RemovingARowLeavesTheFileWithoutARow)
{
    m_rows->removeRow(1);
    EXPECT_EQ(m_rows->fnums(), (V{0, 2, 3, 4}));
    EXPECT_EQ(m_rows->rowOf(1), -1);
    EXPECT_EQ(m_rows->rowOf(4), 3);
    EXPECT_EQ(rowMap(), (V{0, -1, 1, 2, 3}));
    // Beyond the loaded files there is no row either.
    EXPECT_EQ(m_rows->rowOf(5), -1);
    EXPECT_EQ(m_rows->rowOf(-1), -1);
}

// Files 3 and 1 have equal titles, 3 standing before 1: so after every sort.
TEST_F(RowHeaderFiles, SortIsStableInBothDirections)
{
    setAll(MP3FieldCode::Title, {L"c", L"b", L"a", L"b", L"d"});
    ASSERT_TRUE(m_rows->moveRowUp(3));
    ASSERT_TRUE(m_rows->moveRowUp(2)); // 0 3 1 2 4

    m_rows->sort(true, MP3FieldCode::Title);
    EXPECT_EQ(m_rows->fnums(), (V{2, 3, 1, 0, 4}));
    EXPECT_EQ(rowMap(), (V{3, 2, 0, 1, 4}));
    EXPECT_TRUE(m_rows->isSorted());
    EXPECT_EQ(m_rows->sortCode(), MP3FieldCode::Title);
    EXPECT_TRUE(m_rows->isAscending());

    m_rows->sort(false, MP3FieldCode::Title);
    EXPECT_EQ(m_rows->fnums(), (V{4, 0, 3, 1, 2}));
    EXPECT_EQ(rowMap(), (V{1, 3, 4, 2, 0}));
    EXPECT_FALSE(m_rows->isAscending());

    // Tracks by number, not as text; the hidden file stays hidden.
    setAll(MP3FieldCode::Track, {L"10", L"9", L"2/12", L"", L"1"});
    m_rows->removeRow(m_rows->rowOf(0));
    m_rows->sort(true, MP3FieldCode::Track);
    EXPECT_EQ(m_rows->fnums(), (V{3, 4, 2, 1}));
    EXPECT_EQ(m_rows->rowOf(0), -1);
    // Sorting keeps the rows it has: a removal keeps the sort.
    m_rows->removeRow(1);
    EXPECT_TRUE(m_rows->isSorted());
}

TEST_F(RowHeaderFiles, InsertingKeepsTheSortOrGoesToTheRow)
{
    setAll(MP3FieldCode::Artist, {L"b", L"a", L"b", L"c", L"b"});
    int at = -1;

    m_rows->sort(true, MP3FieldCode::Artist); // 1 0 2 4 3
    ASSERT_EQ(m_rows->fnums(), (V{1, 0, 2, 4, 3}));
    // Ascending: before the files of equal value; the row argument is ignored.
    EXPECT_EQ(reinserted(4, 4, at), (V{1, 4, 0, 2, 3}));
    EXPECT_EQ(at, 1);
    EXPECT_EQ(rowMap(), (V{2, 0, 3, 4, 1}));

    m_rows->sort(false, MP3FieldCode::Artist); // 3 4 0 2 1 read from its end: equal values keep order
    ASSERT_EQ(m_rows->fnums(), (V{3, 4, 0, 2, 1}));
    // Descending: after the files of equal value.
    EXPECT_EQ(reinserted(4, 0, at), (V{3, 0, 2, 4, 1}));
    EXPECT_EQ(at, 3);
    EXPECT_EQ(rowMap(), (V{1, 4, 2, 0, 3}));
    // The smallest and the largest value go to the ends.
    EXPECT_EQ(reinserted(1, 0, at), (V{3, 0, 2, 4, 1}));
    EXPECT_EQ(at, 4);
    EXPECT_EQ(reinserted(3, 4, at), (V{3, 0, 2, 4, 1}));
    EXPECT_EQ(at, 0);

    // Unsorted: at the row, or appended beyond the end.
    ASSERT_TRUE(m_rows->moveRowUp(1)); // 0 3 2 4 1
    EXPECT_EQ(reinserted(1, 1, at), (V{0, 1, 3, 2, 4}));
    EXPECT_EQ(at, 1);
    EXPECT_EQ(reinserted(0, 9, at), (V{1, 3, 2, 4, 0}));
    EXPECT_EQ(at, 4);
    EXPECT_EQ(rowMap(), (V{4, 0, 2, 1, 3}));
}

// Commands see the order through RowOrder.
TEST_F(RowHeaderFiles, CommandsReadTheOrderAsRowOrder)
{
    const RowOrder& order = *m_rows;
    m_rows->moveRowUp(4);
    m_rows->removeRow(0);
    EXPECT_EQ(order.rowOf(0), -1);
    EXPECT_EQ(order.rowOf(4), 2);
    EXPECT_EQ(order.rowOf(3), 3);
}

TEST_F(RowHeaderFiles, RemovingRowsInOnePassMatchesRemovingThemOneByOne)
{
    setAll(MP3FieldCode::Title, {L"b", L"a", L"b", L"c", L"a"});
    m_rows->sort(false, MP3FieldCode::Title);
    const V sorted = m_rows->fnums();
    m_rows->removeRows({0, 2, 4});
    const V bulk = m_rows->fnums();
    EXPECT_TRUE(m_rows->isSorted());
    for (int fnum : {sorted[4], sorted[2], sorted[0]})
        EXPECT_EQ(m_rows->rowOf(fnum), -1) << fnum;
    m_rows->sort(false, MP3FieldCode::Title);
    EXPECT_EQ(m_rows->fnums(), bulk);
    EXPECT_EQ(bulk, (V{sorted[1], sorted[3]}));
    // Shown again in ascending former-row order, each goes to its sorted place.
    for (int row : {0, 2, 4})
        m_rows->insertFnum(sorted[size_t(row)], row);
    EXPECT_EQ(m_rows->rowCount(), 5);
}

// Hiding rows and showing them again in one pass gives exactly the rows of the
// one-by-one forms, in every order the grid can be in.
TEST_F(RowHeaderEightFiles, BulkFormsGiveTheRowsOfTheOneByOneForms)
{
    enum Order { Unsorted, Ascending, Descending, EditedAfterSort, SortedAgain };
    const struct
    {
        const char* name;
        Order order;
        V hide;  // rows hidden and shown again
        V later; // rows hidden afterwards and left hidden
    } cases[] = {
        {"unsorted, scattered", Unsorted, {0, 2, 4}, {}},
        {"unsorted, every row", Unsorted, {0, 1, 2, 3, 4, 5, 6, 7}, {}},
        {"unsorted, former rows beyond the end", Unsorted, {5, 6, 7}, {0, 1}},
        {"unsorted, some beyond the end", Unsorted, {1, 4, 7}, {0, 2, 3}},
        {"ascending, equal keys", Ascending, {0, 2, 4, 6}, {}},
        {"ascending, a run of equal keys", Ascending, {0, 1, 2}, {4}},
        {"ascending, every row", Ascending, {0, 1, 2, 3, 4, 5, 6, 7}, {}},
        {"descending, equal keys", Descending, {1, 3, 5, 7}, {}},
        {"descending, a run of equal keys", Descending, {3, 4, 5}, {0}},
        {"descending, every row", Descending, {0, 1, 2, 3, 4, 5, 6, 7}, {}},
        {"a value edited after the sort", EditedAfterSort, {1, 2, 6}, {}},
        {"sorted by another field while hidden", SortedAgain, {0, 3, 5, 6}, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        setAll(MP3FieldCode::Title, {L"b", L"a", L"b", L"c", L"a", L"b", L"d", L"a"});
        setAll(MP3FieldCode::Artist, {L"y", L"x", L"z", L"x", L"y", L"w", L"x", L"z"});
        FTRowHeader one(*m_changer);
        FTRowHeader bulk(*m_changer);
        for (FTRowHeader* rows : {&one, &bulk})
        {
            rows->reset();
            rows->moveRowUp(3); // 0 1 3 2 4 5 6 7
            rows->moveRowDown(5); // 0 1 3 2 4 6 5 7
            if (c.order != Unsorted)
                rows->sort(c.order != Descending, MP3FieldCode::Title);
        }
        std::vector<std::pair<int, int>> rowFnums;
        for (int row : c.hide)
            rowFnums.emplace_back(row, one.fnumAt(row));
        V hidden;
        for (const auto& rowFnum : rowFnums)
            hidden.push_back(rowFnum.second);

        for (auto it = c.hide.rbegin(); it != c.hide.rend(); ++it)
            one.removeRow(*it);
        bulk.removeRows(c.hide);
        ASSERT_EQ(bulk.fnums(), one.fnums());
        for (FTRowHeader* rows : {&one, &bulk})
        {
            for (auto it = c.later.rbegin(); it != c.later.rend(); ++it)
                rows->removeRow(*it);
        }
        if (c.order == EditedAfterSort && one.rowCount() > 0)
            m_changer->set(one.fnumAt(0), MP3FieldCode::Title, L"z");
        if (c.order == SortedAgain)
        {
            one.sort(false, MP3FieldCode::Artist);
            bulk.sort(false, MP3FieldCode::Artist);
        }

        for (const auto& [row, fnum] : rowFnums)
            one.insertFnum(fnum, row);
        const V at = bulk.insertFnums(rowFnums);
        EXPECT_EQ(bulk.fnums(), one.fnums());
        V expectedAt;
        for (int fnum : hidden)
            expectedAt.push_back(one.rowOf(fnum));
        std::sort(expectedAt.begin(), expectedAt.end());
        EXPECT_EQ(at, expectedAt);
        for (int fnum = 0; fnum < m_fc->count(); ++fnum)
            EXPECT_EQ(bulk.rowOf(fnum), one.rowOf(fnum)) << fnum;
        EXPECT_EQ(bulk.isSorted(), one.isSorted());
    }
}

/*
 * Tests the selection types. Vector-backed file, row and cell selections hand each distinct
 * element to a callback once, in order of first appearance. The Once wrappers and VisitOnce give
 * that same filtering on their own. The Walk helpers turn a selection's callback walk into a
 * vector, so each test compares plain lists of what the callback saw. TwoFunctors stands for a
 * command that takes both cell and file callbacks, and checks that one object can go to either
 * walk through the base interfaces.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <utility>
#include <vector>

#include "core/Selection.h"

namespace
{
// Records fnums in the order foreachFnum hands them to the callback; no filtering happens here, so
// any duplicate removal in the expected lists comes from the selection itself.
std::vector<int> WalkFnums(SelFnums& sel)
{
    std::vector<int> seen;
    FnumFn f([&](int fnum) { seen.push_back(fnum); });
    sel.foreachFnum(f);
    return seen;
}

std::vector<int> WalkRows(SelRows& sel)
{
    std::vector<int> seen;
    RowFn f([&](int row) { seen.push_back(row); });
    sel.foreachRow(f);
    return seen;
}

std::vector<std::pair<int, int>> WalkFields(SelFields& sel)
{
    std::vector<std::pair<int, int>> seen;
    // Codes are stored as int so that expected results can be written as plain integer pairs and
    // compared with EXPECT_EQ.
    FieldFn f([&](int fnum, MP3FieldCode code) { seen.emplace_back(fnum, static_cast<int>(code)); });
    sel.foreachField(f);
    return seen;
}

// Shaped like a command that is a cell functor and a file functor at once.
class TwoFunctors : public FieldFunctor, public FnumFunctor
{
public:
    // Each overload belongs to one base; the walk that receives the object decides which one runs,
    // so cells and files land in separate lists.
    void operator()(int fnum, MP3FieldCode code) override { cells.emplace_back(fnum, static_cast<int>(code)); }
    void operator()(int fnum) override { files.push_back(fnum); }
    std::vector<std::pair<int, int>> cells;
    std::vector<int> files;
};
} // namespace

TEST(Selection, FilesAndRowsAreHandedOverOnceInFirstOrder)
{
    struct Case { std::vector<int> source; std::vector<int> walked; };
    // Repeats collapse to first-seen order: {3, 1, 3, 2, 1} walks as 3, 1, 2 and size() is 3.
    // Negative numbers and the int limits are ordinary values and are kept.
    const Case cases[] = {
        {{}, {}},
        {{4}, {4}},
        {{3, 1, 3, 2, 1}, {3, 1, 2}},
        {{0, -1, INT_MAX, INT_MIN, 0, -1}, {0, -1, INT_MAX, INT_MIN}},
        {{7, 7, 7}, {7}},
    };
    for (const Case& c : cases)
    {
        VectorSelFnums fnums(c.source);
        EXPECT_EQ(WalkFnums(fnums), c.walked);
        EXPECT_EQ(fnums.size(), static_cast<int>(c.walked.size()));
        EXPECT_EQ(fnums.empty(), c.walked.empty());

        VectorSelRows rows(c.source);
        EXPECT_EQ(WalkRows(rows), c.walked);
        EXPECT_EQ(rows.size(), static_cast<int>(c.walked.size()));
        EXPECT_EQ(rows.empty(), c.walked.empty());
    }
}

TEST(Selection, CellsAreHandedOverOnce)
{
    VectorSelFields sel({{1, MP3FieldCode::Title},
                         {1, MP3FieldCode::Artist},
                         {1, MP3FieldCode::Title},
                         {7, MP3FieldCode::Directory},
                         {2, MP3FieldCode::Title},
                         {-1, MP3FieldCode::Marker},
                         {0, MP3FieldCode::Marker},
                         {7, MP3FieldCode::Directory}});
    // The second (1, Title) and the second (7, Directory) are dropped; different codes on file 1
    // and the negative file number each stay, in first order.
    const std::vector<std::pair<int, int>> expected = {{1, 7}, {1, 8}, {7, MP3FieldCode::Directory}, {2, 7}, {-1, 47}, {0, 47}};
    EXPECT_EQ(WalkFields(sel), expected);
    // A default-constructed cell selection walks nothing.
    EXPECT_TRUE(WalkFields(*std::make_unique<VectorSelFields>()).empty());
}

TEST(Selection, EveryWalkReadsTheSourceAfresh)
{
    VectorSelFnums sel({1, 2});
    EXPECT_EQ(WalkFnums(sel), (std::vector<int>{1, 2}));
    // A second walk of the same selection hands everything over again.
    EXPECT_EQ(WalkFnums(sel), (std::vector<int>{1, 2}));
    // fnums() gives write access to the stored vector; the new contents {5, 2, 5} give size 2 and
    // walk as 5, 2, so both size() and the walk come from the current source.
    sel.fnums() = {5, 2, 5};
    EXPECT_EQ(sel.size(), 2);
    EXPECT_EQ(WalkFnums(sel), (std::vector<int>{5, 2}));
}

TEST(Selection, OnceFiltersPassEachElementOnce)
{
    std::vector<int> files;
    FnumFn target([&](int fnum) { files.push_back(fnum); });
    // The wrapper forwards a number to target only the first time it sees it, so the feed 2, 2, 9,
    // 2, 9, 3 reaches target as 2, 9, 3.
    OnceFnumFunctor once(target);
    for (int fnum : {2, 2, 9, 2, 9, 3})
        once(fnum);
    EXPECT_EQ(files, (std::vector<int>{2, 9, 3}));

    TwoFunctors cmd;
    OnceFieldFunctor onceCells(cmd);
    onceCells(1, MP3FieldCode::Title);
    onceCells(7, MP3FieldCode::Directory);
    onceCells(1, MP3FieldCode::Title);
    EXPECT_EQ(cmd.cells, (std::vector<std::pair<int, int>>{{1, 7}, {7, 1}}));

    VisitOnce visit;
    EXPECT_TRUE(visit.first(-1));
    EXPECT_FALSE(visit.first(-1));
    EXPECT_TRUE(visit.first(INT_MAX));
    EXPECT_EQ(visit.count(), 2u);
    // clear() forgets every number, so -1 counts as new again.
    visit.clear();
    EXPECT_TRUE(visit.first(-1));
}

TEST(Selection, VisitOnceKeepsNumbersAndCellsApartEverywhere)
{
    // Neighbours across every boundary of its storage: bits of one word, words of
    // one page, pages, the end of the bitmap and what lies beyond it.
    const std::vector<int> numbers = {0,      1,      63,     64,        32767,     32768,      65535,
                                      65536,  4194303, 4194304, 268435455, 268435456, INT_MAX, -1, INT_MIN};
    VisitOnce files;
    for (int n : numbers)
        EXPECT_TRUE(files.first(n)) << n;
    for (int n : numbers)
        EXPECT_FALSE(files.first(n)) << n;
    // Each listed number is stored on its own, and none is mistaken for another.
    EXPECT_EQ(files.count(), numbers.size());

    const std::vector<std::pair<int, int>> cells = {
        {0, 0},       {0, 1},       {1, 0},       {0, 63},      {0, 64},  {1, 63},       {511, 63},
        {512, 0},     {4194303, 47}, {4194304, 0}, {4194304, 47}, {-1, 7},  {7, -1},       {INT_MAX, 7},
        {7, INT_MAX}, {0, MP3FieldCode::Marker},   {MP3FieldCode::Marker, 0}};
    VisitOnce fields;
    // Cells are keyed by both parts, so (0, Marker) and (Marker, 0) are different entries, as are
    // (-1, 7) and (7, -1).
    for (const auto& [fnum, code] : cells)
        EXPECT_TRUE(fields.first(fnum, MP3FieldCode(code))) << fnum << " " << code;
    for (const auto& [fnum, code] : cells)
        EXPECT_FALSE(fields.first(fnum, MP3FieldCode(code))) << fnum << " " << code;
    EXPECT_EQ(fields.count(), cells.size());

    fields.clear();
    EXPECT_EQ(fields.count(), 0u);
    for (const auto& [fnum, code] : cells)
        EXPECT_TRUE(fields.first(fnum, MP3FieldCode(code))) << fnum << " " << code;
}

TEST(Selection, CommandShapedFunctorsThroughTheInterfaces)
{
    TwoFunctors cmd;
    std::unique_ptr<SelFnums> files = std::make_unique<VectorSelFnums>(std::vector<int>{4, 4, 5});
    std::unique_ptr<SelFields> cells = std::make_unique<VectorSelFields>(std::vector<SelCell>{{4, MP3FieldCode::Album}, {4, MP3FieldCode::Album}});
    // The same cmd goes to both walks; foreachFnum calls its file overload and foreachField its
    // cell overload, and each walk drops its own duplicates.
    files->foreachFnum(cmd);
    cells->foreachField(cmd);
    EXPECT_EQ(cmd.files, (std::vector<int>{4, 5}));
    EXPECT_EQ(cmd.cells, (std::vector<std::pair<int, int>>{{4, 9}}));
}

TEST(Selection, CursorVisitsOnlyAnEditableCell)
{
    struct Case { int fnum; MP3FieldCode code; bool readOnly; bool visited; };
    const Case cases[] = {
        {3, MP3FieldCode::Title, false, true},
        {3, MP3FieldCode::Duration, true, false},
        {-1, MP3FieldCode::Title, false, false},
        {3, MP3FieldCode(-1), false, false},
    };
    for (const Case& c : cases)
    {
        // A cursor names one cell and hands it to the walk only when it is editable; a read-only
        // cell, a file number of -1 or a code of -1 walks nothing.
        FixedSelCursor cursor(c.fnum, c.code, c.readOnly);
        SelCursor& sel = cursor;
        EXPECT_EQ(sel.fnum(), c.fnum);
        EXPECT_EQ(static_cast<int>(sel.code()), c.code);
        EXPECT_EQ(sel.readOnly(), c.readOnly);
        const auto walked = WalkFields(sel);
        if (c.visited)
            EXPECT_EQ(walked, (std::vector<std::pair<int, int>>{{c.fnum, c.code}}));
        else
            EXPECT_TRUE(walked.empty()) << c.fnum << " " << c.code;
    }
}

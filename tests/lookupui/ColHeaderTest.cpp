/*
 * Tests ColHeader, which keeps a list of columns, each with a field code and a label, and a map
 * from code back to column. moveCol takes the column at col and puts it before the column that
 * stood at pos, or at the end for pos -1. It reports whether anything moved, and after every case
 * the map must still match the list. Looking up an unknown code gives -1, and a column outside the
 * list gives Marker.
 */
#include <gtest/gtest.h>

#include <vector>

#include "lookupui/ColHeader.h"

namespace
{
// Six columns whose codes are 7 to 12 ("c0" to "c5").
ColHeader SixColumns()
{
    std::vector<ColHeader::Item> table;
    for (int i = 0; i < 6; ++i)
        table.push_back({MP3FieldCode(7 + i), wxString::Format(wxS("c%d"), i)});
    ColHeader header;
    header.init(table);
    return header;
}

std::vector<int> Codes(const ColHeader& header)
{
    std::vector<int> out;
    for (const ColHeader::Item& item : header.items())
        out.push_back(item.code);
    return out;
}
} // namespace

TEST(ColHeaderTest, MoveColPutsTheColumnBeforeTheOneAtPos)
{
    struct Case
    {
        int col;
        int pos;
        bool moved;
        std::vector<int> codes;   // 7 .. 12 after the move
    };
    const Case cases[] = {
        {2, 5, true, {7, 8, 10, 11, 9, 12}},    // before the old index 5: index 4
        {5, 2, true, {7, 8, 12, 9, 10, 11}},    // index 2
        {1, -1, true, {7, 9, 10, 11, 12, 8}},   // to the end
        {0, 5, true, {8, 9, 10, 11, 7, 12}},
        {3, 3, false, {7, 8, 9, 10, 11, 12}},   // onto itself
        {7, 0, false, {7, 8, 9, 10, 11, 12}},   // no column 7
        {0, 9, false, {7, 8, 9, 10, 11, 12}},   // no position 9
        {-1, 2, false, {7, 8, 9, 10, 11, 12}},
        {2, -2, false, {7, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "moveCol(" << c.col << ", " << c.pos << ")");
        // A fresh six-column header for each case, so no case builds on another.
        ColHeader header = SixColumns();
        EXPECT_EQ(c.moved, header.moveCol(c.col, c.pos));
        EXPECT_EQ(c.codes, Codes(header));
        // The code map follows the list.
        for (int i = 0; i < header.size(); ++i)
            EXPECT_EQ(i, header.col(header.code(i)));
    }
}

TEST(ColHeaderTest, CodesWithoutAColumnAndColumnsOutsideTheList)
{
    ColHeader header = SixColumns();
    EXPECT_EQ(-1, header.col(MP3FieldCode::Filename));
    // Year sits in column 3 of the six, so its code is 7 + 3 = 10.
    EXPECT_EQ(3, header.col(MP3FieldCode::Year));
    // Column 6 is one past the last.
    EXPECT_EQ(MP3FieldCode::Marker, header.code(6));
    EXPECT_EQ(MP3FieldCode::Marker, header.code(-1));
}

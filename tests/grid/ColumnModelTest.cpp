/*
 * Tests the column model: the built-in column tables, how stored visible lists and widths are read
 * and rejected, showing, hiding and moving columns, and what each named set writes back. ColumnSet
 * builds a ColumnsManager over a view of its own records, then a WidthManager over that manager.
 * Tests write settings under /FT/idxs/<name> and /FT/header/<name> before building a set.
 * Destroying a set stores its order, which a later set reads back. The last test checks the
 * autosize cap on its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>
#include "TempSettings.h"
#include "grid/ColumnsManager.h"
#include "grid/WidthManager.h"
#include "shell/GridAutosize.h"

namespace
{
// A column set's model over its own copy of a table, as a column header holds it.
struct ColumnSet
{
    // The table that the column manager views through ViewOf. It is declared first, so it is
    // filled before either manager is built from it.
    std::vector<FTColHeaderItem> records;
    std::unique_ptr<ColumnsManager> columns;
    std::unique_ptr<WidthManager> widths;

    // The order matters: records is moved in first, the column manager views those records, and
    // the width manager is built over the column manager.
    ColumnSet(std::vector<FTColHeaderItem> table, const wxString& name) : records(std::move(table))
    {
        columns = std::make_unique<ColumnsManager>(ViewOf(records), std::vector<CellEditorFactory>(), name);
        widths = std::make_unique<WidthManager>(nullptr, *columns, name);
    }
    // Destroyed in the order of a column set: width manager, then column manager.
    ~ColumnSet()
    {
        widths.reset();
        columns.reset();
    }

    // Walks visible positions 0 to visCount()-1 and reads the record each one maps to through
    // visCol(v).first.
    std::vector<wxString> visibleTitles() const
    {
        std::vector<wxString> out;
        for (int v = 0; v < columns->visCount(); ++v)
            out.push_back(columns->visCol(v).first.title);
        return out;
    }
    std::vector<int> visibleWidths() const
    {
        std::vector<int> out;
        for (int v = 0; v < columns->visCount(); ++v)
            out.push_back(columns->visCol(v).first.width);
        return out;
    }
};

class ColumnModelTest : public ::testing::Test
{
protected:
    void reopen() { m_settings.reopen(); }
    static void store(const wxString& key, const wxString& value) { TempSettings::store().Write(key, value); }
    static wxString stored(const wxString& key) { return TempSettings::store().Read(key, wxString()); }

    // The set named "v2" over the general table, so it reads and writes the keys ending in v2.
    static std::unique_ptr<ColumnSet> general() { return std::make_unique<ColumnSet>(GeneralColumnTable(), wxS("v2")); }

    TempSettings m_settings;
};

// The eight titles shown on a first run and whenever a stored list is rejected, in their order.
const std::vector<wxString> DefaultTitles = {wxS("Filename"), wxS("Title"), wxS("Artist"), wxS("Album"),
                                             wxS("Year"),     wxS("Genre"), wxS("Track"),  wxS("Comment")};

// Writes each value followed by ";", so {1, 20} becomes "1;20;", the form that stored lists take.
wxString ListOf(const std::vector<int>& values)
{
    wxString s;
    for (int v : values)
        s << v << wxS(";");
    return s;
}
} // namespace

TEST_F(ColumnModelTest, TablesHoldTheirRecords)
{
    const auto v2 = GeneralColumnTable();
    const auto v1 = Id3v1ColumnTable();
    ASSERT_EQ(48u, v2.size());
    ASSERT_EQ(19u, v1.size());
    // Code 47 appears twice in the v1 table, at records 8 and 12. In v2 it is the "more" record
    // 15.
    const int v1Codes[] = {0, 7, 8, 9, 10, 11, 12, 13, 47, 14, 16, 15, 47, 1, 2, 3, 4, 5, 6};
    for (size_t i = 0; i < v1.size(); ++i)
    {
        EXPECT_EQ(v1Codes[i], v1[i].code) << i;
        EXPECT_EQ(i < 8, v1[i].visible) << i;
    }
    EXPECT_EQ(wxS("Writer"), v1[9].title);
    EXPECT_EQ(wxS("more"), v2[15].title);
    EXPECT_EQ(47, v2[15].code);
    EXPECT_EQ(512, v2[4].align);
    EXPECT_TRUE(v2[38].readOnly); // Art
    EXPECT_EQ(wxS("Payment web page"), v2[47].title);
}

TEST_F(ColumnModelTest, FirstRunShowsTheDefaultColumnsWithDefaultWidths)
{
    auto set = general();
    EXPECT_EQ(DefaultTitles, set->visibleTitles());
    EXPECT_EQ((std::vector<int>{210, 210, 140, 140, 35, 56, 35, 175}), set->visibleWidths());
    EXPECT_TRUE(set->widths->isAutosize());
    EXPECT_EQ(3, set->columns->visIndexByCode(MP3FieldCode::Album));
    EXPECT_EQ(-1, set->columns->visIndexByCode(MP3FieldCode::Directory));
    EXPECT_EQ(0, set->columns->col(8).first.width); // separator
}

// A stored list is either taken whole or rejected whole in favour of the defaults. It is rejected
// for a duplicate, for 48 (records run from 0 to 47), for a negative or non-numeric entry, for 49
// entries, and for the separator or "more" record. An empty list is accepted and shows no columns.
TEST_F(ColumnModelTest, StoredVisibleLists)
{
    struct Case
    {
        const char* stored;
        std::vector<wxString> titles; // empty with defaults true
        bool defaults;
    };
    wxString fortyNine;
    for (int i = 0; i < 49; ++i)
        fortyNine << wxS("0;");
    const std::vector<std::pair<wxString, Case>> cases = {
        // Entries are record indexes: record 7 is Comment (field code 13), record 1 Title.
        {wxS("3;0;7;"), {"", {wxS("Album"), wxS("Filename"), wxS("Comment")}, false}},
        {wxS("3;0;1;"), {"", {wxS("Album"), wxS("Filename"), wxS("Title")}, false}},
        {wxS("3;3;"), {"duplicate", {}, true}},
        {wxS("3;48;"), {"out of range", {}, true}},
        {wxS("3;-1;"), {"negative", {}, true}},
        {wxS("3;x;"), {"not a number", {}, true}},
        {fortyNine, {"49 entries", {}, true}},
        {wxS("3;8;"), {"separator record", {}, true}},
        {wxS("15;"), {"more row", {}, true}},
        {wxS(""), {"present but empty", {}, false}},
    };
    for (const auto& [text, c] : cases)
    {
        SCOPED_TRACE(text.utf8_string() + " " + c.stored);
        store(wxS("/FT/idxs/v2"), text);
        auto set = general();
        EXPECT_EQ(c.defaults ? DefaultTitles : c.titles, set->visibleTitles());
        // The flags follow the list.
        int flagged = 0;
        for (const FTColHeaderItem& item : set->records)
            flagged += item.visible;
        EXPECT_EQ(set->columns->visCount(), flagged);
        // Destroying the set writes its list back to the store, so the set is destroyed first and
        // DeleteAll then clears that list before the next case.
        set.reset();
        TempSettings::store().DeleteAll();
    }
}

// One width is stored per record, 48 in all. Any list that is short, has a width of 10001, or has
// a negative width falls back to the default widths.
TEST_F(ColumnModelTest, StoredWidthLists)
{
    std::vector<int> good(48, 77);
    good[0] = 300;
    std::vector<int> tooShort(47, 77);
    std::vector<int> tooWide = good;
    tooWide[3] = 10001;
    std::vector<int> negative = good;
    negative[5] = -1;

    store(wxS("/FT/header/v2"), ListOf(good));
    {
        auto set = general();
        EXPECT_EQ((std::vector<int>{300, 77, 77, 77, 77, 77, 77, 77}), set->visibleWidths());
        EXPECT_EQ(0, set->columns->col(8).first.width); // separators keep 0
    }
    for (const auto& list : {tooShort, tooWide, negative})
    {
        store(wxS("/FT/header/v2"), ListOf(list));
        auto set = general();
        EXPECT_EQ((std::vector<int>{210, 210, 140, 140, 35, 56, 35, 175}), set->visibleWidths()) << ListOf(list);
    }
}

// setVisible returns the visible position involved. In these cases a shown record lands right
// after the last visible record with a lower index: 17 in {1,20,0,18} goes after 0, at position 3.
// Hiding 20 returns its former position 1. Showing 0, which is already shown, returns position 2
// and leaves the list unchanged.
TEST_F(ColumnModelTest, SetVisibleInsertsByRecordOrder)
{
    struct Case
    {
        std::vector<int> before;
        int index;
        bool shown;
        int pos;
        std::vector<int> after;
    };
    const Case cases[] = {
        {{1, 20, 0, 18}, 17, true, 3, {1, 20, 0, 17, 18}},
        {{1, 16, 0}, 17, true, 3, {1, 16, 0, 17}},
        {{}, 17, true, 0, {17}},
        {{1, 20, 0, 18}, 20, false, 1, {1, 0, 18}},
        {{1, 20, 0, 18}, 0, true, 2, {1, 20, 0, 18}}, // already shown
    };
    for (const Case& c : cases)
    {
        store(wxS("/FT/idxs/v2"), ListOf(c.before));
        auto set = general();
        SCOPED_TRACE(ListOf(c.before).utf8_string());
        EXPECT_EQ(c.pos, set->columns->setVisible(c.index, c.shown));
        EXPECT_EQ(c.after, set->columns->visIndexes());
        EXPECT_EQ(c.shown, set->records[c.index].visible);
        const int code = set->records[c.index].code;
        EXPECT_EQ(c.shown ? c.pos : -1, set->columns->visIndexByCode(code));
    }
}

// moveCol places the column before the one at the target position, treats -1 as the end, and
// returns false for a move to the same place. The code lookup must follow every move.
TEST_F(ColumnModelTest, MoveColumn)
{
    // A B C D are records 0 1 2 3.
    struct Case
    {
        int from, to;
        bool changed;
        std::vector<int> after;
    };
    const Case cases[] = {
        {1, 3, true, {0, 2, 1, 3}},
        {1, -1, true, {0, 2, 3, 1}},
        {1, 1, false, {0, 1, 2, 3}},
        {3, 0, true, {3, 0, 1, 2}},
    };
    for (const Case& c : cases)
    {
        store(wxS("/FT/idxs/v2"), wxS("0;1;2;3;"));
        auto set = general();
        EXPECT_EQ(c.changed, set->columns->moveCol(c.from, c.to)) << c.from << " " << c.to;
        EXPECT_EQ(c.after, set->columns->visIndexes()) << c.from << " " << c.to;
        const int albumAt = static_cast<int>(std::find(c.after.begin(), c.after.end(), 3) - c.after.begin());
        EXPECT_EQ(albumAt, set->columns->visIndexByCode(MP3FieldCode::Album)) << c.from << " " << c.to;
    }
}

// The changes are stored when the sets leave the inner scope. Hiding record 0 leaves 1 to 7,
// showing Rating appends 37 after 7, and moving Title to the end gives 2;3;4;5;6;7;37;1. After
// reopen(), each name reads only its own order, widths and autosize flag.
TEST_F(ColumnModelTest, EachSetKeepsOrderWidthsAndAutosize)
{
    {
        auto v2 = general();
        ColumnSet v1(Id3v1ColumnTable(), wxS("v1"));
        v2->columns->setVisible(0, false);
        v2->columns->setVisible(37, true); // Rating
        v2->columns->moveCol(0, -1);       // Title to the end
        v2->columns->col(2).first.width = 99;
        v2->widths->setAutosize(false);
        v1.columns->setVisible(10, true); // Art
        v1.columns->col(0).first.width = 333;
    }
    EXPECT_EQ(wxS("2;3;4;5;6;7;37;1;"), stored(wxS("/FT/idxs/v2")));
    reopen();
    auto v2 = general();
    ColumnSet v1(Id3v1ColumnTable(), wxS("v1"));
    EXPECT_EQ((std::vector<int>{2, 3, 4, 5, 6, 7, 37, 1}), v2->columns->visIndexes());
    // col takes a record index, so 99 belongs to record 2. Record 3 keeps its default width of
    // 140.
    EXPECT_EQ(99, v2->columns->col(2).first.width);
    EXPECT_EQ(140, v2->columns->col(3).first.width);
    EXPECT_FALSE(v2->widths->isAutosize());
    EXPECT_FALSE(v2->records[0].visible);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 10}), v1.columns->visIndexes());
    EXPECT_EQ(333, v1.columns->col(0).first.width);
    EXPECT_TRUE(v1.widths->isAutosize());
}

// Autosizing caps a column at 40% of the grid's visible width, never below its label.
TEST(AutosizeCap, LongValuesAreCappedAtTwoFifthsOfTheVisibleWidth)
{
    struct Case
    {
        int content, label, visible, expected;
    };
    // In these cases the result is the content width, capped at two fifths of the visible width
    // but never below the label width. For example, 1000 gives a cap of 400, so 401 becomes 400.
    // With 500 the cap is 200, which is below the label of 300, so 300 is used. A visible width of
    // zero or less leaves the content width as it is.
    const Case cases[] = {
        {150, 50, 1000, 150},   // fits: as measured
        {2000, 50, 1000, 400},  // a 200-character title
        {401, 50, 1000, 400},
        {2000, 300, 500, 300},  // the label still fits
        {2000, 50, 0, 2000},    // the grid has no width yet
        {2000, 50, -5, 2000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, CappedAutoWidth(c.content, c.label, c.visible))
            << c.content << " " << c.label << " " << c.visible;
}

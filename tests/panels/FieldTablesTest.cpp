/*
 * Checks the property-grid field tables and the helpers that go with them: each table's rows,
 * captions, categories and read-only flags; the category a field falls under; reading the splitter
 * position from a saved state string; encoding and decoding edit marks; the cycle of a row's
 * button; and turning rating texts into stars. Each test runs a table of cases through a free
 * function, and each failure names its case.
 */
#include <gtest/gtest.h>

#include <set>

#include "panels/fields/FieldTables.h"
#include "panels/fields/PropertyEditors.h"

namespace
{
// One field table and what it should hold: its row count splits into field rows and category
// markers, so the editor ID3v2 table has 37 rows, of which 34 are fields and 3 are markers.
struct TableCase
{
    const char* what;
    FieldTable table;
    int rows;
    int fieldRows;
    // The marker captions, in the order they appear in the table.
    std::vector<wxString> categories;
};

TEST(FieldTablesTest, TablesHoldTheirRowsWithUniqueCaptions)
{
    const TableCase cases[] = {
        {"editor ID3v2", EditorId3v2Table(), 37, 34, {wxS("Main"), wxS("Additional"), wxS("Web pages")}},
        {"editor ID3v1", EditorId3v1Table(), 10, 9, {wxS("Main")}},
        {"properties ID3v2", PropertiesId3v2Table(), 44, 40,
         {wxS("Main"), wxS("File parameters"), wxS("Additional"), wxS("Web pages")}},
        {"properties ID3v1", PropertiesId3v1Table(), 17, 15, {wxS("Main"), wxS("File parameters")}},
    };
    for (const TableCase& c : cases)
    {
        ASSERT_EQ(c.rows, c.table.count) << c.what;
        std::set<wxString> captions;
        std::vector<wxString> categories;
        int fields = 0;
        for (int i = 0; i < c.table.count; ++i)
        {
            const FieldTableRow& row = c.table.rows[i];
            // insert() returns false for a caption seen before, and the streamed caption names the
            // duplicate.
            EXPECT_TRUE(captions.insert(row.caption).second) << c.what << ": " << wxString(row.caption);
            // A marker row opens a category, and its caption is the category's name; every other
            // row counts as a field.
            if (row.code == MP3FieldCode::Marker)
                categories.push_back(row.caption);
            else
                ++fields;
            // Only the file parameters are read-only.
            EXPECT_EQ(row.code == MP3FieldCode::Marker || (row.code >= 1 && row.code <= 6), row.readOnly)
                << c.what << ": " << wxString(row.caption);
        }
        EXPECT_EQ(c.fieldRows, fields) << c.what;
        EXPECT_EQ(c.categories, categories) << c.what;
        // Together with the unique captions and the first expected category, this means row 0 is
        // the "Main" marker, so no field comes before a category.
        EXPECT_EQ(wxS("Main"), wxString(c.table.rows[0].caption));
    }
}

TEST(FieldTablesTest, WriterStandsUnderMainOnlyInTheId3v1Tables)
{
    // Walks the rows while keeping the caption of the last marker, and returns it at the first row
    // with the code; a code not in the table gives an empty string.
    auto categoryOf = [](const FieldTable& table, MP3FieldCode::Code code) {
        wxString category;
        for (int i = 0; i < table.count; ++i)
        {
            if (table.rows[i].code == MP3FieldCode::Marker)
                category = table.rows[i].caption;
            else if (table.rows[i].code == code)
                return category;
        }
        return wxString();
    };
    EXPECT_EQ(wxS("Main"), categoryOf(EditorId3v1Table(), MP3FieldCode::Writer));
    EXPECT_EQ(wxS("Main"), categoryOf(PropertiesId3v1Table(), MP3FieldCode::Writer));
    EXPECT_EQ(wxS("Additional"), categoryOf(EditorId3v2Table(), MP3FieldCode::Writer));
    EXPECT_EQ(wxS("Additional"), categoryOf(PropertiesId3v2Table(), MP3FieldCode::Writer));
    EXPECT_EQ(wxS("Web pages"), categoryOf(EditorId3v2Table(), MP3FieldCode::ArtistUrl));
}

TEST(FieldTablesTest, ReadSplitterPos)
{
    // Entries are split at unescaped semicolons and the value is cut at a comma. A zero, negative,
    // non-numeric or trailing-text value counts for nothing, so a later entry can still give the
    // result, as 0 then 90 gives 90. An escaped semicolon or equals sign keeps "splitterpos" from
    // starting an entry, and 0 means no position was found.
    const std::pair<const char*, int> cases[] = {
        {"splitterpos=140,x;ispageselected=1", 140},
        {"selection=Title;splitterpos=25", 25},
        {"splitterpos=140", 140},
        {"splitterpos=0;splitterpos=90", 90},
        {"splitterpos=x;splitterpos=90", 90},
        {"splitterpos=;splitterpos=77,1", 77},
        {"splitterpos=140x", 0},
        {"splitterpos=-5", 0},
        {"selection=a\\;splitterpos=99;splitterpos=140", 140},
        {"expanded=Main\\,x,Web;splitterpos=120,2;scrollpos=0,0", 120},
        {"splitterpos\\=9=50;splitterpos=60", 60},
        {"splitterpos=55|splitterpos=66", 55},
        {"scrollpos=0,0;ispageselected=1", 0},
        {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, ReadSplitterPos(wxString::FromUTF8(c.first))) << c.first;
}

TEST(FieldTablesTest, EditMarksRoundTripWithSeparatorsInside)
{
    const std::vector<std::pair<wxString, wxString>> marks = {
        {wxS("Title"), wxS("a=b\\c")},
        {wxS("Comment"), wxS("x;Filename=y")},
        {wxS("Album"), wxString()},
        {wxS("Artist "), wxString::FromUTF8("Привет")},
    };
    const wxString text = EncodeEditMarks(marks);
    // Each pair becomes name=value followed by ';', and backslash escapes '=', ';' and '\' inside
    // values; an empty value still writes "Album=;".
    EXPECT_EQ(wxString::FromUTF8("Title=a\\=b\\\\c;Comment=x\\;Filename\\=y;Album=;Artist =Привет;"), text);
    EXPECT_EQ(marks, DecodeEditMarks(text));
}

TEST(FieldTablesTest, EditMarksReadPlainTextAsBefore)
{
    using Marks = std::vector<std::pair<wxString, wxString>>;
    EXPECT_EQ((Marks{{wxS("Title"), wxS("abc")}, {wxS("Album"), wxString()}}),
              DecodeEditMarks(wxS("Title=abc;Album=;")));
    // Pieces taken in pairs; a last unpaired piece is dropped.
    EXPECT_EQ((Marks{{wxS("a"), wxS("b")}, {wxS("c"), wxS("")}}), DecodeEditMarks(wxS("a=b;c=;d")));
    // A single piece has no partner, so nothing is decoded.
    EXPECT_EQ(Marks{}, DecodeEditMarks(wxS("Title")));
    EXPECT_EQ(Marks{}, DecodeEditMarks(wxString()));
    EXPECT_TRUE(EncodeEditMarks({}).empty());
}

TEST(FieldTablesTest, RowButtonCycle)
{
    struct ButtonCase
    {
        const char* what;
        EditRowState state;
        const wxChar* text;
        EditRowState next;
        bool change;
    };
    // From "left alone", the press writes empty text silently if the editor is empty, or commits
    // typed text as a change; either write state goes back to "left alone" and reports a change.
    const ButtonCase cases[] = {
        {"left alone, empty editor: written empty", EditRowState::DontChange, wxS(""), EditRowState::WriteEmpty,
         false},
        {"left alone, typed text: committed", EditRowState::DontChange, wxS("abc"), EditRowState::WriteValue, true},
        {"written empty: left alone", EditRowState::WriteEmpty, wxS(""), EditRowState::DontChange, true},
        {"written with a text: left alone", EditRowState::WriteValue, wxS("abc"), EditRowState::DontChange, true},
    };
    for (const ButtonCase& c : cases)
    {
        const RowButtonPress press = PressRowButton(c.state, c.text);
        EXPECT_EQ(static_cast<int>(c.next), static_cast<int>(press.state)) << c.what;
        EXPECT_EQ(c.change, press.changeReported) << c.what;
    }
    // Twice on a row left alone: back where it was.
    const RowButtonPress once = PressRowButton(EditRowState::DontChange, wxString());
    EXPECT_EQ(EditRowState::DontChange, PressRowButton(once.state, wxString()).state);
}

TEST(FieldTablesTest, StarsOfRatingTexts)
{
    // Per these cases, 0–20 gives no stars, 21–71 gives one, 72 starts two, 255 and above give
    // five, and any text that is not a whole number gives 0.
    const std::pair<const char*, int> cases[] = {
        {"0", 0},  {"20", 0}, {"21", 1},  {"50", 1}, {"51", 1},  {"71", 1},
        {"72", 2}, {"255", 5}, {"x", 0}, {"", 0},  {"12a", 0}, {"300", 5},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, RatingEditor::StarsForText(wxString::FromUTF8(c.first))) << c.first;
}
} // namespace

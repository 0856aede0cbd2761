/*
 * Exercises the grid's cell commands against seven loaded MP3 files. Each test builds a command
 * through a MakeCommand factory and runs it over a list of selected cells with the fixture's run
 * helper, which executes it and hands it to an UndoHistory. Values are then read back through the
 * files changer. Stored values are planted with put so files start unmodified, which lets checks
 * compare the modified flag across undo and redo. Tests often set the view encoding and the
 * application's tag mode first, since ID3v1 text is kept as bytes and commands must go through the
 * chosen charset.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CoreTestEnv.h"
#include "TestSupport.h"
#include "core/CommandGrid.h"
#include "core/CommandTask.h"
#include "core/FileNameNote.h"
#include "core/Task.h"
#include "core/DisplayText.h"
#include "core/RowOrder.h"
#include "core/UndoHistory.h"
#include "tag/CharsetConv.h"
#include "tag/Text8bit.h"

namespace
{
// Indices of the fixture files in the order SetUp loads them. FileCount matches the three named
// files plus the four copies d to g, so indices 3 to 6 are further copies of the two-tag file.
enum FileIdx
{
    V1 = 0,    // ID3v1 only
    V2 = 1,    // ID3v2.3 only: Title "Title v2.3"
    Both = 2,  // both tags: Title "Both Tags", Artist "Both Artist"
    FileCount = 7
};

const MP3FieldCode kTitle = MP3FieldCode::Title;

// Builds text from UTF-8 literals such as the Cyrillic ones below, unlike B, which keeps each byte
// as one character.
wxString U(const char* utf8)
{
    return wxString::FromUTF8(utf8);
}

// Bytes held one character per byte, as the ID3v1 tag keeps them.
wxString B(const char* bytes)
{
    // strlen stops at the first zero byte, so B cannot carry an embedded zero.
    return Latin1ToString(bytes, std::strlen(bytes));
}

// "Привет" in windows-1251.
const char kPrivet1251[] = "\xcf\xf0\xe8\xe2\xe5\xf2";

// A selection that hands over its cells exactly as listed, repeats included, as
// a grid may when blocks of the selection overlap.
class ListSelFields : public SelFields
{
public:
    explicit ListSelFields(std::vector<SelCell> cells) : m_cells(std::move(cells)) {}
    // Calls the functor once per entry in list order, so a duplicated cell reaches the command
    // twice.
    void foreachField(FieldFunctor& functor) override
    {
        for (const SelCell& c : m_cells)
            functor(c.fnum, c.code);
    }

private:
    std::vector<SelCell> m_cells;
};

using MakeCommand = std::function<std::unique_ptr<CommandGrid>(FilesChanger&, SelFields*)>;

// Captures the extra constructor arguments by value and returns a factory that builds a C with the
// changer and selection first. Cases can then describe their command before any fixture exists,
// and a factory can be called again for another run.
template <class C, class... Args>
MakeCommand Make(Args... args)
{
    return [=](FilesChanger& changer, SelFields* sel) { return std::make_unique<C>(changer, sel, args...); };
}

class CellCommands : public CoreTestEnv
{
protected:
    // The two-tag fixture is read once and reused for every copy. The push order must match
    // FileIdx, since tests address files by these indices.
    void SetUp() override
    {
        const std::string both = ReadAll(FixturePath(wxS("v1v2.mp3")));
        std::vector<std::pair<wxString, std::string>> files = {
            {wxS("a_v1.mp3"), ReadAll(FixturePath(wxS("id3v1.mp3")))},
            {wxS("b_v2.mp3"), ReadAll(FixturePath(wxS("id3v23.mp3")))},
            {wxS("c_both.mp3"), both},
        };
        // Adds d.mp3 to g.mp3, which become indices 3 to 6.
        for (char c = 'd'; c <= 'g'; ++c)
            files.emplace_back(wxString(wxUniChar(c)) + wxS(".mp3"), both);
        fill(files);
    }

    void TearDown() override
    {
        // The owned commands are dropped before the base teardown, since each was built on a
        // reference to m_changer.
        m_history.clear();
        CoreTestEnv::TearDown();
    }

    // Executes a command over the cells and records it; the command stays owned
    // by the history.
    CommandGrid* run(const MakeCommand& make, std::vector<SelCell> cells)
    {
        VectorSelFields sel(std::move(cells));
        return run(make, sel);
    }
    // EXPECT rather than ASSERT, so a command whose execute reports failure is still recorded and
    // cleaned up with the history. The raw pointer is taken before the move, because cmd is empty
    // afterwards.
    CommandGrid* run(const MakeCommand& make, SelFields& sel)
    {
        std::unique_ptr<CommandGrid> cmd = make(*m_changer, &sel);
        EXPECT_TRUE(cmd->execute());
        CommandGrid* p = cmd.get();
        m_history.add(std::move(cmd));
        return p;
    }

    // A stored value as if loaded: the file is not modified afterwards.
    void put(int fnum, MP3FieldCode code, const wxString& value, TagMode mode)
    {
        m_changer->set(fnum, code, value, mode);
        file(fnum)->setModified(false);
    }
    // For the ID3v1 tag the raw value holds the stored bytes one per character, the same form B
    // builds, so tests compare it with B strings.
    wxString get(int fnum, MP3FieldCode code, TagMode mode) { return m_changer->getRaw(fnum, code, mode); }

    // One command over the title of one file: the stored value before and after,
    // the file modified only when it changed, and undo giving back the value.
    struct TitleCase
    {
        const char* name;
        const char* encoding;
        TagMode mode;
        int fnum;
        wxString before;
        MakeCommand make;
        wxString after;
    };
    // Runs one command on the single title cell. It checks that the value matches after, that the
    // file is modified exactly when the value changed, and that undo restores both value and clean
    // flag. The history is cleared so the next case starts empty.
    void check(const TitleCase& c)
    {
        SCOPED_TRACE(c.name);
        setEncoding(c.encoding);
        setAppMode(c.mode);
        // The common view shows the ID3v1 title of these files.
        const TagMode tag = c.mode == CommonTag ? Id3v1Tag : c.mode;
        put(c.fnum, kTitle, c.before, tag);
        run(c.make, {{c.fnum, kTitle}});
        EXPECT_EQ(c.after, get(c.fnum, kTitle, tag));
        EXPECT_EQ(c.after != c.before, file(c.fnum)->isModified());
        m_history.undo();
        EXPECT_EQ(c.before, get(c.fnum, kTitle, tag));
        EXPECT_FALSE(file(c.fnum)->isModified());
        m_history.clear();
    }

    UndoHistory m_history;
};

TEST_F(CellCommands, PlaceholdersExpandOnlyInTypedText)
{
    setAppMode(Id3v2Tag);
    // Known Artist and Title values give the placeholders something to expand to.
    put(V2, MP3FieldCode::Artist, wxS("Artist"), Id3v2Tag);
    put(V2, kTitle, wxS("Title"), Id3v2Tag);
    struct Case
    {
        const char* name;
        MP3FieldCode code;
        const char* before;
        MakeCommand make;
        const char* after;
    };
    // The Expand argument decides expansion. When the property command gets none, its boolean
    // does: true turns "%T!" into "Title!", false stores it as typed. The case commands treat
    // placeholders as plain text, so capitalizing "live at %A" lowers the A to give "%a".
    const Case cases[] = {
        {"typed", MP3FieldCode::Comment, "", Make<CommandAssignValue>(wxString(wxS("%A - %T")), FilesChanger::Expand::Placeholders), "Artist - Title"},
        {"pasted", MP3FieldCode::Comment, "", Make<CommandAssignValue>(wxString(wxS("%A")), FilesChanger::Expand::None), "%A"},
        {"upper", MP3FieldCode::Album, "100%Live %A", Make<CommandUpper>(), "100%LIVE %A"},
        {"capitalized", MP3FieldCode::Album, "live at %A", Make<CommandAllCapitalized>(), "Live At %a"},
        {"property", MP3FieldCode::Comment, "", Make<CommandPropertyAssignValue>(wxString(wxS("%T!")), Id3v2Tag, true), "Title!"},
        {"property unvalidated", MP3FieldCode::Comment, "", Make<CommandPropertyAssignValue>(wxString(wxS("%T!")), Id3v2Tag, false), "%T!"},
        {"property typed", MP3FieldCode::Comment, "", Make<CommandPropertyAssignValue>(wxString(wxS("%A - x")), Id3v2Tag, true, FilesChanger::Expand::Placeholders), "Artist - x"},
        {"property pasted", MP3FieldCode::Comment, "", Make<CommandPropertyAssignValue>(wxString(wxS("%A")), Id3v2Tag, true, FilesChanger::Expand::None), "%A"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        put(V2, c.code, U(c.before), Id3v2Tag);
        run(c.make, {{V2, c.code}});
        EXPECT_EQ(U(c.after), get(V2, c.code, Id3v2Tag));
        m_history.undo();
        EXPECT_EQ(U(c.before), get(V2, c.code, Id3v2Tag));
        // Undo restores the flag put had cleared, so the file ends unmodified.
        EXPECT_FALSE(file(V2)->isModified());
    }
}

// A name typed into a Filename cell follows the rename page's rule: a character a
// name cannot hold becomes "_" in the new name, never a folder or a dropped
// character, and the note tells the user what was replaced.
TEST_F(CellCommands, TypedFileNameTakesTheRenameRuleAndIsTold)
{
    setAppMode(Id3v2Tag);
    const MP3FieldCode name = MP3FieldCode::Filename;
    struct Case
    {
        const char* typed;
        const char* stored;
        const char* note;
    };
    // Each forbidden character becomes one underscore: "AC/DC: Live?/x" gives "AC_DC_
    // Live__x.mp3". ".mp3" is added when the typed name lacks it and not doubled when present. The
    // note names each distinct character once, using "it" for one kind and "each" for several.
    const Case cases[] = {
        {"nodir/inside.mp3", "nodir_inside.mp3", "A file name cannot hold \"/\": it was replaced by \"_\"."},
        {"AC/DC: Live?/x", "AC_DC_ Live__x.mp3",
         "A file name cannot hold \"/\", \":\" or \"?\": each was replaced by \"_\"."},
        {"tab\there", "tab_here.mp3", "A file name cannot hold a control character: it was replaced by \"_\"."},
        {"plain name", "plain name.mp3", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.typed);
        VectorSelFields cell({{V2, name}});
        EXPECT_EQ(U(c.note), TypedValueNote(cell, U(c.typed)));
        run(Make<CommandAssignValue>(U(c.typed), FilesChanger::Expand::Placeholders), cell);
        EXPECT_EQ(U(c.stored), get(V2, name, Id3v2Tag));
        // The rename task given the same typed text must produce the same name, keeping grid
        // typing and the rename page in step.
        TaskRename rename(Id3v2Tag);
        rename.add(name, U(c.typed));
        EXPECT_EQ(U(c.stored), RenamedName(*m_changer, V2, rename, 1));
        // Undo before clearing, so the next case starts from the original file name.
        m_history.undo();
        m_history.clear();
    }
    // Only a cell that holds a file name is told.
    VectorSelFields title({{V2, kTitle}});
    EXPECT_EQ(wxString(), TypedValueNote(title, wxS("AC/DC")));
    // One file-name cell among other cells is enough to get a note; OriginalFilename counts as
    // one.
    VectorSelFields both({{V2, kTitle}, {Both, MP3FieldCode::OriginalFilename}});
    EXPECT_FALSE(TypedValueNote(both, wxS("AC/DC")).empty());
}

// Upper-casing 8-bit text works on the text the view encoding shows, and undo
// gives back the very bytes, through the ID3v1 tag and through the common view.
TEST_F(CellCommands, UpperOfId3v1TextUnderAViewEncodingIsUndoneExactly)
{
    setEncoding("windows-1251");
    // The bytes are always planted in the ID3v1 tag, whichever view the command then runs in.
    for (TagMode mode : {Id3v1Tag, CommonTag})
    {
        SCOPED_TRACE(mode);
        setAppMode(mode);
        put(V1, kTitle, B(kPrivet1251), Id3v1Tag);
        // ASSERT, because every later check assumes the view decodes these bytes.
        ASSERT_EQ(U("Привет"), ShownValue(*m_changer, V1, kTitle, mode));

        run(Make<CommandUpper>(), {{V1, kTitle}});
        EXPECT_EQ(B("\xcf\xd0\xc8\xc2\xc5\xd2"), get(V1, kTitle, Id3v1Tag));   // "ПРИВЕТ"
        EXPECT_EQ(U("ПРИВЕТ"), DisplayText(*m_changer, V1, kTitle, mode));
        EXPECT_TRUE(file(V1)->isModified());

        m_history.undo();
        EXPECT_EQ(B(kPrivet1251), get(V1, kTitle, Id3v1Tag));
        // After undo in the common view, V1's ID3v2 title must still be empty, so the command
        // wrote only the ID3v1 tag.
        EXPECT_EQ(wxString(), get(V1, kTitle, Id3v2Tag));
        EXPECT_FALSE(file(V1)->isModified());
        // Redo writes the same upper-case bytes again rather than recomputing from shown text.
        m_history.redo();
        EXPECT_EQ(B("\xcf\xd0\xc8\xc2\xc5\xd2"), get(V1, kTitle, Id3v1Tag));
        m_history.undo();
        m_history.clear();
    }
}

// An 8-bit cell is left alone when its bytes do not all decode or the new text
// has no bytes in the view encoding; a Unicode cell takes the new text.
TEST_F(CellCommands, CaseAndSpacesLeaveUnconvertible8BitTextAlone)
{
    // 0x98 does not decode in windows-1251, as the charset test below confirms, so the whole cell
    // is skipped, even for space removal. With no view encoding the bytes read as ISO-8859-1.
    // There the micro sign upper-cases to Greek capital Mu, which has no byte, so the ID3v1 cell
    // stays while the ID3v2 cell takes the new letter.
    const TitleCase cases[] = {
        {"0x98 in windows-1251", "windows-1251", Id3v1Tag, V1, B("\xcf\xf0\x98"), Make<CommandUpper>(), B("\xcf\xf0\x98")},
        {"0x98, spaces", "windows-1251", Id3v1Tag, V1, B(" \xcf\xf0\x98"), Make<CommandRemoveLeftSpaces>(), B(" \xcf\xf0\x98")},
        {"micro in ISO-8859-1", "", Id3v1Tag, V1, B("\xb5"), Make<CommandUpper>(), B("\xb5")},
        {"micro in ID3v2", "", Id3v2Tag, V2, U("µ"), Make<CommandUpper>(), U("Μ")},
        {"micro in ISO-8859-1, common view", "", CommonTag, V1, B("\xb5"), Make<CommandUpper>(), B("\xb5")},
    };
    for (const TitleCase& c : cases)
        check(c);
}

TEST_F(CellCommands, CommentKeepsItsLineBreaksThroughCaseSpacesAndUndo)
{
    setAppMode(Id3v2Tag);
    const wxString comment = wxS("first line\nsecond line \t");
    put(V2, MP3FieldCode::Comment, comment, Id3v2Tag);
    // Upper-casing keeps the line break and the trailing tab.
    run(Make<CommandUpper>(), {{V2, MP3FieldCode::Comment}});
    EXPECT_EQ(wxS("FIRST LINE\nSECOND LINE \t"), get(V2, MP3FieldCode::Comment, Id3v2Tag));
    // Only the end of the whole text is trimmed; the inner line break stays.
    run(Make<CommandRemoveRightSpaces>(), {{V2, MP3FieldCode::Comment}});
    EXPECT_EQ(wxS("FIRST LINE\nSECOND LINE"), get(V2, MP3FieldCode::Comment, Id3v2Tag));
    // Each undo steps back one command, newest first, and the last leaves the file clean.
    m_history.undo();
    EXPECT_EQ(wxS("FIRST LINE\nSECOND LINE \t"), get(V2, MP3FieldCode::Comment, Id3v2Tag));
    m_history.undo();
    EXPECT_EQ(comment, get(V2, MP3FieldCode::Comment, Id3v2Tag));
    EXPECT_FALSE(file(V2)->isModified());
}

// Three cells of two files plus the cursor cell of a third; undo clears only the
// modified flags that were clear.
TEST_F(CellCommands, TypedValueGoesIntoEverySelectedCellAndUndoKeepsEarlierFlags)
{
    setAppMode(Id3v2Tag);
    // Set without put, so file 4 is already modified before the command runs.
    m_changer->set(4, MP3FieldCode::Year, wxS("1999"), Id3v2Tag);   // an earlier edit
    const std::vector<SelCell> cells = {
        {Both, kTitle}, {Both, MP3FieldCode::Artist}, {4, kTitle}, {5, MP3FieldCode::Album}};
    std::vector<wxString> before;
    for (const SelCell& c : cells)
        before.push_back(get(c.fnum, c.code, Id3v2Tag));

    CommandGrid* cmd = run(Make<CommandAssignValue>(wxString(wxS("New")), FilesChanger::Expand::Placeholders), cells);
    for (const SelCell& c : cells)
        EXPECT_EQ(wxS("New"), get(c.fnum, c.code, Id3v2Tag));
    // Snapshots: Both (two cells), 4, 5; the value counts 8 bytes per character.
    EXPECT_EQ(3u, cmd->state()->size());
    // The 24 is the three characters of "New" at eight bytes each.
    EXPECT_EQ(cmd->state()->memSize() + 52 + 24, cmd->memSize());

    m_history.undo();
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(before[i], get(cells[i].fnum, cells[i].code, Id3v2Tag));
    EXPECT_FALSE(file(Both)->isModified());
    // File 4 keeps its flag because it was set before the command; Both and 5 were clean and
    // return to clean.
    EXPECT_TRUE(file(4)->isModified());
    EXPECT_FALSE(file(5)->isModified());
    // The snapshot was taken after the earlier Year edit, so undo keeps that edit.
    EXPECT_EQ(wxS("1999"), get(4, MP3FieldCode::Year, Id3v2Tag));

    m_history.redo();
    for (const SelCell& c : cells)
        EXPECT_EQ(wxS("New"), get(c.fnum, c.code, Id3v2Tag));
}

TEST_F(CellCommands, WhiteSpaceCommands)
{
    const TitleCase cases[] = {
        {"left", "", Id3v2Tag, V2, wxS(" \tab c "), Make<CommandRemoveLeftSpaces>(), wxS("ab c ")},
        {"right", "", Id3v2Tag, V2, wxS(" \tab c "), Make<CommandRemoveRightSpaces>(), wxS(" \tab c")},
        {"right, every kind", "", Id3v2Tag, V2, wxS("x y\r\n\v\f\t "), Make<CommandRemoveRightSpaces>(), wxS("x y")},
        {"only spaces", "", Id3v2Tag, V2, wxS(" \t "), Make<CommandRemoveLeftSpaces>(), wxString()},
        {"to underscores", "", Id3v2Tag, V2, wxS("a  b c"), Make<CommandReplaceSpaces>(), wxS("a__b_c")},
        {"from underscores", "", Id3v2Tag, V2, wxS("a__b_c"), Make<CommandReplaceUnderscores>(), wxS("a  b c")},
        {"ID3v1 bytes", "", Id3v1Tag, V1, B(" caf\xe9 "), Make<CommandRemoveLeftSpaces>(), B("caf\xe9 ")},
        // The common view reads the ID3v1 bytes as text and stores the same bytes.
        {"common view, windows-1251", "windows-1251", CommonTag, V1, B("\xcf\xf0\xe8 \xe2"),
         Make<CommandReplaceSpaces>(), B("\xcf\xf0\xe8_\xe2")},
        // 0x5F is the second byte of "ダ" (83 5F) in Windows-932: only the real
        // underscore becomes a space.
        {"second byte of a double-byte character", "WINDOWS-932", Id3v1Tag, V1, B("\x83\x5f_"),
         Make<CommandReplaceUnderscores>(), B("\x83\x5f ")},
    };
    for (const TitleCase& c : cases)
        check(c);
}

TEST_F(CellCommands, EncodingRereadsTextInAnotherCharset)
{
    struct Case
    {
        const char* name;
        TagMode mode;
        const char* view;
        const char* charset;
        int fnum;
        MP3FieldCode code;
        wxString before;
        wxString after;
    };
    // ID3v2 text whose characters all have Latin-1 bytes is re-read from those bytes in the target
    // charset, and text outside Latin-1 stays. ID3v1 bytes are decoded in the view encoding and
    // stored as KOI8-R, the bytes the charset test decodes back to "Привет". Undecodable bytes,
    // the common view, file names and a charset without a converter leave the value unchanged.
    const Case cases[] = {
        {"common view", CommonTag, "", "WINDOWS-1251", V2, kTitle, U("Ïðèâåò"), U("Ïðèâåò")},
        {"file name", Id3v2Tag, "", "WINDOWS-1251", V2, MP3FieldCode::Filename, wxString(), wxString()},
        {"ID3v2 Latin-1 read as windows-1251", Id3v2Tag, "", "WINDOWS-1251", V2, kTitle, U("Ïðèâåò"), U("Привет")},
        {"ID3v1 shown in windows-1251 to KOI8-R", Id3v1Tag, "windows-1251", "KOI8-R", V1, kTitle, B(kPrivet1251),
         B("\xf0\xd2\xc9\xd7\xc5\xd4")},
        {"ID3v2 Cyrillic has no Latin-1 bytes", Id3v2Tag, "", "WINDOWS-1251", V2, kTitle, U("Привет"), U("Привет")},
        {"ID3v1 bytes that do not decode", Id3v1Tag, "windows-1251", "KOI8-R", V1, kTitle, B("ab\x98"), B("ab\x98")},
        {"MacRoman", Id3v2Tag, "", "MacRoman", V2, kTitle, U("é"), U("È")},
        {"MacCentralEurRoman", Id3v2Tag, "", "MacCentralEurRoman", V2, kTitle, U("\u0087"), U("á")},
        {"MacGreek has no converter", Id3v2Tag, "", "MacGreek", V2, kTitle, U("é"), U("é")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        setEncoding(c.view);
        setAppMode(c.mode);
        // Unlike check, this common-view case plants its value in the ID3v2 tag.
        const TagMode tag = c.mode == CommonTag ? Id3v2Tag : c.mode;
        wxString before = c.before;
        // A file name cannot be planted, so the current name is read and expected to stay.
        if (c.code == MP3FieldCode::Filename)
            before = get(c.fnum, c.code, tag);
        else
            put(c.fnum, c.code, before, tag);
        const wxString after = c.code == MP3FieldCode::Filename ? before : c.after;

        CommandGrid* cmd = run(Make<CommandEncoding>(wxString::FromAscii(c.charset)), {{c.fnum, c.code}});
        EXPECT_EQ(after, get(c.fnum, c.code, tag));
        EXPECT_EQ(after != before, file(c.fnum)->isModified());
        EXPECT_EQ(1u, cmd->state()->size());   // recorded all the same
        m_history.undo();
        EXPECT_EQ(before, get(c.fnum, c.code, tag));
        EXPECT_FALSE(file(c.fnum)->isModified());
        m_history.clear();
    }
    // A charset without a converter makes the command report not ok, matching MakeCharsetConv's
    // null result for MacGreek.
    auto greek = std::make_unique<CommandEncoding>(*m_changer, nullptr, wxS("MacGreek"));
    EXPECT_FALSE(greek->isOk());
    EXPECT_TRUE(CommandEncoding(*m_changer, nullptr, wxS("MacIcelandic")).isOk());
}

// A tag pane runs the grid's commands in its own view, whatever the
// application's tag mode.
TEST_F(CellCommands, CommandsMadeWithATagModeWriteThatTag)
{
    setAppMode(Id3v2Tag);
    setEncoding("windows-1251");
    put(V1, kTitle, B(kPrivet1251), Id3v1Tag);
    // The tag mode passed at construction wins over the application's ID3v2 mode.
    run(Make<CommandUpper>(Id3v1Tag), {{V1, kTitle}});
    EXPECT_EQ(B("\xcf\xd0\xc8\xc2\xc5\xd2"), get(V1, kTitle, Id3v1Tag));
    m_history.undo();
    EXPECT_EQ(B(kPrivet1251), get(V1, kTitle, Id3v1Tag));

    run(Make<CommandEncoding>(wxString(wxS("KOI8-R")), Id3v1Tag), {{V1, kTitle}});
    EXPECT_EQ(B("\xf0\xd2\xc9\xd7\xc5\xd4"), get(V1, kTitle, Id3v1Tag));
    m_history.undo();

    put(V2, MP3FieldCode::Album, wxS("  a b"), Id3v2Tag);
    // Switching the application mode before the run shows that the command's own mode is used, not
    // the mode at construction time.
    setAppMode(Id3v1Tag);
    run(Make<CommandRemoveLeftSpaces>(Id3v2Tag), {{V2, MP3FieldCode::Album}});
    EXPECT_EQ(wxString(wxS("a b")), get(V2, MP3FieldCode::Album, Id3v2Tag));
}

TEST_F(CellCommands, NumberingFollowsTheRowOrderAtEachWrite)
{
    setAppMode(Id3v2Tag);
    const MP3FieldCode track = MP3FieldCode::Track;
    VectorRowOrder rows({V1, V2, Both, 3, 4, 5, 6});
    // Collects the stored track values of the given files in the order asked.
    auto tracks = [&](std::vector<int> fnums) {
        std::vector<wxString> v;
        for (int f : fnums)
            v.push_back(get(f, track, Id3v2Tag));
        return v;
    };
    using Texts = std::vector<wxString>;

    // Rows 4 to 6, listed in another order: numbers follow the rows.
    run(Make<CommandRowNumber>(std::cref(rows)), {{6, track}, {4, track}, {5, track}});
    EXPECT_EQ((Texts{wxS("5"), wxS("6"), wxS("7")}), tracks({4, 5, 6}));
    m_history.undo();
    // The order is passed by reference, so redo recomputes from the reversed rows: file 6 at
    // position 0 gets "1", file 4 at position 2 gets "3".
    rows.setOrder({6, 5, 4, 3, Both, V2, V1});
    m_history.redo();
    EXPECT_EQ((Texts{wxS("3"), wxS("2"), wxS("1")}), tracks({4, 5, 6}));
    m_history.clear();

    rows.setOrder({V1, V2, Both, 3, 4, 5, 6});
    // Numbers count from the cursor row: position minus 4 plus 1, so rows 4 to 6 give 1 to 3.
    run(Make<CommandRelNumber>(std::cref(rows), 4), {{4, track}, {5, track}, {6, track}});
    EXPECT_EQ((Texts{wxS("1"), wxS("2"), wxS("3")}), tracks({4, 5, 6}));
    // The cursor on row 1, outside the selection.
    run(Make<CommandRelNumber>(std::cref(rows), 1), {{4, track}, {5, track}, {6, track}, {V2, track}});
    EXPECT_EQ((Texts{wxS("1"), wxS("4"), wxS("5"), wxS("6")}), tracks({V2, 4, 5, 6}));
    m_history.clear();

    // A file without a row keeps its value.
    const wxString old = get(Both, track, Id3v2Tag);
    // File 3 at position 2 gets "3", while Both has no row and keeps its old value.
    rows.setOrder({V1, V2, 3});
    run(Make<CommandRowNumber>(std::cref(rows)), {{Both, track}, {3, track}});
    EXPECT_EQ(old, get(Both, track, Id3v2Tag));
    EXPECT_EQ(wxS("3"), get(3, track, Id3v2Tag));
}

TEST_F(CellCommands, ReadOnlyCellsOnlyRecordNothing)
{
    setAppMode(Id3v2Tag);
    // A read-only Bitrate cell gives the command nothing to snapshot, and the file stays
    // unmodified.
    FixedSelCursor cursor(V2, MP3FieldCode::Bitrate, true);
    CommandGrid* cmd = run(Make<CommandUpper>(), cursor);
    EXPECT_TRUE(cmd->state()->empty());
    EXPECT_EQ(36 + 16, cmd->memSize());
    EXPECT_FALSE(file(V2)->isModified());
    // An empty selection likewise records no state.
    VectorSelFields none;
    EXPECT_TRUE(run(Make<CommandAssignValue>(wxString(wxS("x")), FilesChanger::Expand::None), none)->state()->empty());
}

TEST_F(CellCommands, ExecuteSignalsEachCellUndoAndRedoEachSnapshot)
{
    setAppMode(Id3v2Tag);
    std::vector<std::string> log;
    // The logged codes are the field enums as ints; the expectations show Title as 7 and Artist as
    // 8.
    boost::signals2::scoped_connection a = m_changer->fieldChanged.connect(
        [&](int fnum, MP3FieldCode code) { log.push_back("field " + std::to_string(fnum) + ":" + std::to_string(int(code))); });
    boost::signals2::scoped_connection b =
        m_changer->fileChanged.connect([&](int fnum) { log.push_back("file " + std::to_string(fnum)); });

    // Execute signals once per cell in selection order. Both, 4, Both are not adjacent, so they
    // make three snapshots, and undo and redo each signal fileChanged once per snapshot.
    run(Make<CommandLower>(), {{Both, kTitle}, {4, kTitle}, {Both, MP3FieldCode::Artist}});
    EXPECT_EQ((std::vector<std::string>{"field 2:7", "field 4:7", "field 2:8"}), log);
    log.clear();
    m_history.undo();
    EXPECT_EQ((std::vector<std::string>{"file 2", "file 4", "file 2"}), log);
    log.clear();
    m_history.redo();
    EXPECT_EQ((std::vector<std::string>{"file 2", "file 4", "file 2"}), log);
}

// A cell handed over twice is recorded and changed once: re-encoding it twice
// would garble it, and undo would end in the changed state.
TEST_F(CellCommands, CellListedTwiceIsChangedAndRecordedOnce)
{
    setEncoding("windows-1251");
    setAppMode(Id3v1Tag);
    put(V1, kTitle, B(kPrivet1251), Id3v1Tag);
    ListSelFields sel({{V1, kTitle}, {V1, kTitle}});
    CommandGrid* cmd = run(Make<CommandEncoding>(wxString(wxS("KOI8-R"))), sel);
    EXPECT_EQ(B("\xf0\xd2\xc9\xd7\xc5\xd4"), get(V1, kTitle, Id3v1Tag));
    ASSERT_EQ(1u, cmd->state()->size());
    // A count of one shows the second listing was dropped rather than recorded as a second cell of
    // the snapshot.
    EXPECT_EQ(1, (*cmd->state())[0].count());
    m_history.undo();
    EXPECT_EQ(B(kPrivet1251), get(V1, kTitle, Id3v1Tag));
}

TEST_F(CellCommands, DisplayTextReadsId3v1BytesInTheViewEncoding)
{
    setEncoding("windows-1251");
    put(V1, kTitle, B("\xcf\xf0\x98"), Id3v1Tag);
    put(Both, MP3FieldCode::Comment, wxS("one\ntwo"), Id3v2Tag);
    put(Both, kTitle, U("µ"), Id3v2Tag);
    struct Case
    {
        int fnum;
        MP3FieldCode code;
        TagMode mode;
        wxString shown;
        wxString display;
    };
    // The undecodable 0x98 shows as "?" in both views. DisplayText turns a comment's line break
    // into a space, while ShownValue keeps it.
    const Case cases[] = {
        {V1, kTitle, Id3v1Tag, U("Пр?"), U("Пр?")},
        {V1, kTitle, CommonTag, U("Пр?"), U("Пр?")},
        {Both, kTitle, Id3v2Tag, U("µ"), U("µ")},
        {Both, MP3FieldCode::Comment, Id3v2Tag, wxS("one\ntwo"), wxS("one two")},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(int(c.code));
        EXPECT_EQ(c.shown, ShownValue(*m_changer, c.fnum, c.code, c.mode));
        EXPECT_EQ(c.display, DisplayText(*m_changer, c.fnum, c.code, c.mode));
    }
    setAppMode(Id3v1Tag);
    // Without a mode argument DisplayText uses the application's tag mode.
    EXPECT_EQ(U("Пр?"), DisplayText(*m_changer, V1, kTitle));
}

TEST(CharsetConv, NamesOfTheEncodingMenus)
{
    // The names offered in the encoding menus each yield a converter.
    for (const char* name : {"WINDOWS-1251", "KOI8-R", "CP-866", "WINDOWS-932", "WINDOWS-437", "MacRoman",
                             "MacCentralEurRoman", "MacIcelandic", "MacCyrillic", "BIG5"})
        EXPECT_TRUE(MakeCharsetConv(wxString::FromAscii(name))) << name;
    // Empty, unsupported and unknown names yield none.
    for (const char* name : {"", "MacGreek", "MacCroatian", "ISO-8859-12", "no such set"})
        EXPECT_FALSE(MakeCharsetConv(wxString::FromAscii(name))) << name;

    CurrentEncoding enc;
    enc.set(wxS("MacRoman"));
    EXPECT_EQ(wxS("MacRoman"), enc.name());
    EXPECT_EQ(U("È"), enc.decode(B("\xe9")));
    // Setting a name with no converter leaves the encoding with an empty name.
    enc.set(wxS("MacGreek"));
    EXPECT_EQ(wxString(), enc.name());

    const auto koi8 = MakeCharsetConv(wxS("KOI8-R"));
    wxString text, bytes;
    EXPECT_TRUE(DecodeBytesStrict(*koi8, B("\xf0\xd2\xc9\xd7\xc5\xd4"), text));
    EXPECT_EQ(U("Привет"), text);
    // Strict decoding fails on a byte the charset lacks and leaves the output empty.
    EXPECT_FALSE(DecodeBytesStrict(*MakeCharsetConv(wxS("WINDOWS-1251")), B("a\x98"), text));
    EXPECT_TRUE(text.empty());
    // Exact encoding fails when a character has no byte in the charset, and succeeds on empty
    // text.
    EXPECT_FALSE(EncodeTextExact(*koi8, U("µ"), bytes));
    EXPECT_TRUE(EncodeTextExact(*koi8, wxString(), bytes));
}
} // namespace

#include <gtest/gtest.h>

#include <malloc.h>
#include <optional>
#include <set>

#include "CommandIds.h"
#include "CoreTestEnv.h"
#include "MemorySize.h"
#include "Mp3Maker.h"
#include "ScriptedPrompter.h"
#include "core/Command.h"
#include "core/FieldCommands.h"
#include "core/PastedValue.h"
#include "core/Selection.h"
#include "core/TextClipboard.h"
#include "core/UndoHistory.h"

namespace
{
const MP3FieldCode kTitle(MP3FieldCode::Title);

// A clipboard that holds one text, or cannot be opened.
struct HeldClipboard : TextClipboard
{
    HeldClipboard() { Install(this); }
    ~HeldClipboard() override { Uninstall(this); }
    bool setText(const wxString& text) override
    {
        if (!opens)
            return false;
        held = text;
        return true;
    }
    wxString text() override { return opens ? held : wxString(); }

    wxString held;
    bool opens = true;
};

TEST(FieldCommands, EveryIdHasOneRecord)
{
    std::set<int> seen;
    for (int id : FieldCommandIds())
    {
        EXPECT_TRUE(seen.insert(id).second) << id;
        ASSERT_NE(nullptr, FindFieldCommand(id)) << id;
    }
    EXPECT_EQ(nullptr, FindFieldCommand(ID_Menu_RowNumber));
}

// What the commands make of a text being edited, the clipboard as it stands.
TEST(FieldCommands, EditsOfAText)
{
    struct Case
    {
        int id;
        const char* text;
        bool readOnly;
        bool opens;              // whether the clipboard opens
        std::optional<wxString> result;
        const char* clipboard;   // afterwards; it held "clip"
    };
    const Case cases[] = {
        {ID_Menu_Cut, "abc", false, true, wxString(), "abc"},
        {ID_Menu_Cut, "abc", true, true, std::nullopt, "abc"},
        {ID_Menu_Cut, "abc", false, false, std::nullopt, "clip"},
        {ID_Menu_Copy, "abc", true, true, std::nullopt, "abc"},
        {ID_Menu_Paste, "abc", false, true, wxS("clip"), "clip"},
        {ID_Menu_Paste, "abc", true, true, std::nullopt, "clip"},
        {ID_Menu_Paste, "abc", false, false, std::nullopt, "clip"},
        {ID_Menu_Delete, "abc", false, true, wxString(), "clip"},
        {ID_Menu_Delete, "abc", true, true, std::nullopt, "clip"},
        {ID_Menu_Upper, "Mixed case", false, true, wxS("MIXED CASE"), "clip"},
        {ID_Menu_CapitalizeWords, "mixed case", false, true, wxS("Mixed Case"), "clip"},
        {ID_Menu_Upper, "Mixed case", true, true, std::nullopt, "clip"},
        {ID_Menu_Upper, "", false, true, std::nullopt, "clip"},
        {ID_Menu_TrimEnd, " a b ", false, true, wxS(" a b"), "clip"},
        {ID_Menu_SpacesToUnderscores, " a b ", false, true, wxS("_a_b_"), "clip"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.id << " " << c.text << " " << c.readOnly << c.opens);
        HeldClipboard clipboard;
        clipboard.held = wxS("clip");
        clipboard.opens = c.opens;
        const FieldCommand* command = FindFieldCommand(c.id);
        ASSERT_TRUE(command && command->edit);
        EXPECT_EQ(c.result, command->edit(wxString::FromUTF8(c.text), c.readOnly));
        EXPECT_EQ(wxString::FromUTF8(c.clipboard), clipboard.held);
    }
    // The commands on files, charsets and addresses change no text.
    for (int id : {ID_Menu_CutTag, ID_Menu_PasteTag, ID_Menu_DeleteAllTags, ID_Menu_ChangeEnc_Min, ID_Menu_GoByUrl})
        EXPECT_EQ(nullptr, FindFieldCommand(id)->edit) << id;
}

// The clipboard commands on one cell of a file, as a tag pane hands them its row.
class FieldCommandsOnACell : public CoreTestEnv
{
protected:
    void SetUp() override { fill({{wxS("a.mp3"), mp3maker::TaggedFile(1)}}); }

    // The command of `id` over the title cell, run as the panes run it.
    bool run(int id, bool readOnly = false, TagMode mode = Id3v2Tag)
    {
        VectorSelFields cell({{0, kTitle}});
        FieldCommandArgs args(id, *m_changer, mode);
        args.cells = &cell;
        args.text = title();
        args.readOnly = readOnly;
        return UndoHistory::Instance().run(FindFieldCommand(id)->make(args));
    }
    wxString title() { return m_changer->getRaw(0, kTitle, Id3v2Tag); }

    HeldClipboard m_clipboard;
};

TEST_F(FieldCommandsOnACell, CutEmptiesTheCellOnlyOnceItsTextIsOnTheClipboard)
{
    m_clipboard.opens = false;
    EXPECT_FALSE(run(ID_Menu_Cut));
    EXPECT_EQ(wxS("Title number 1"), title());

    m_clipboard.opens = true;
    EXPECT_FALSE(run(ID_Menu_Cut, true));
    EXPECT_EQ(wxS("Title number 1"), m_clipboard.held);
    EXPECT_EQ(wxS("Title number 1"), title());
    EXPECT_EQ(0u, UndoHistory::Instance().count());

    m_clipboard.held.clear();
    EXPECT_TRUE(run(ID_Menu_Cut));
    EXPECT_EQ(wxS("Title number 1"), m_clipboard.held);
    EXPECT_EQ(wxString(), title());
    EXPECT_TRUE(run(ID_Menu_Paste));
    EXPECT_EQ(wxS("Title number 1"), title());
    EXPECT_EQ(2u, UndoHistory::Instance().count());
    UndoHistory::Instance().undo();
    EXPECT_EQ(wxString(), title());
}

TEST_F(FieldCommandsOnACell, NothingToReadAgainInTheGeneralViewOrWithoutAConverter)
{
    const FieldCommand& command = *FindFieldCommand(ID_Menu_ChangeEnc_Min);
    ASSERT_TRUE(command.rereadsText);
    const struct
    {
        TagMode mode;
        const wchar_t* charset;
        bool made;
    } cases[] = {
        {Id3v1Tag, L"KOI8-R", true},
        {CommonTag, L"KOI8-R", false},
        {Id3v1Tag, L"no such charset", false},
    };
    for (const auto& c : cases)
    {
        FieldCommandArgs args(ID_Menu_ChangeEnc_Min, *m_changer, c.mode);
        args.charset = c.charset;
        EXPECT_EQ(c.made, command.make(args) != nullptr) << c.mode << " " << wxString(c.charset);
    }
}

// A paste into the Track field is a track number as a whole, blanks around it aside,
// of at most 15,000 (also its total); any other text (whose run of digits the field's
// validation would keep) changes nothing and the user is told why, also where the paste
// covers other fields too.
TEST_F(FieldCommandsOnACell, PasteIntoTrackTakesOnlyATrackNumber)
{
    ScriptedPrompter prompter;
    PrompterScope scope(prompter);
    const MP3FieldCode track(MP3FieldCode::Track);
    const std::vector<SelCell> trackCell = {{0, track}};
    const std::vector<SelCell> titleAndTrack = {{0, kTitle}, {0, track}};
    const wxString notNumber = wxS("Nothing was changed: the pasted text is not a track number. The Track field "
                                   "takes a number, or a number and the total such as 3/12.");
    const wxString tooLarge = wxS("Nothing was changed: the pasted track number is too large. The Track field "
                                  "takes a number up to 15,000, written in at most 5 digits, or a number and the "
                                  "total such as 3/12.");
    const wxString millionDigits = wxS("1") + wxString(wxS('0'), 999999);
    const struct
    {
        wxString pasted;
        const std::vector<SelCell>& cells;
        const wxString* refused; // the message, when refused
        const wchar_t* trackAfter;
    } cases[] = {
        {wxS("A12B"), trackCell, &notNumber, L"1"},
        {wxS("Side B 7"), trackCell, &notNumber, L"1"},
        {wxS("Side B 9x"), trackCell, &notNumber, L"1"},
        {wxS("7a"), trackCell, &notNumber, L"1"},
        {wxS("-1"), trackCell, &notNumber, L"1"},
        {wxS("/"), trackCell, &notNumber, L"1"},
        {wxS("3/"), trackCell, &notNumber, L"1"},
        {wxS("Line 00001 of a text\nLine 00002"), trackCell, &notNumber, L"1"},
        {wxS("Title"), titleAndTrack, &notNumber, L"1"},
        {wxS("99999999999"), trackCell, &tooLarge, L"1"},
        {millionDigits, trackCell, &tooLarge, L"1"},
        {wxS("15001"), trackCell, &tooLarge, L"1"},
        {wxS("3/15001"), trackCell, &tooLarge, L"1"},
        {wxS("000007"), trackCell, &tooLarge, L"1"},
        {wxS("99999999999"), titleAndTrack, &tooLarge, L"1"},
        {wxS("7"), trackCell, nullptr, L"7"},
        {wxS(" 03/12\n"), trackCell, nullptr, L"03/12"},
        {wxS("15000/15000"), trackCell, nullptr, L"15000/15000"},
        {wxS("00007"), trackCell, nullptr, L"00007"},
        {wxS("12"), titleAndTrack, nullptr, L"12"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pasted.Left(20).utf8_string());
        m_changer->setRaw(0, wxS("1"), track, Id3v2Tag);
        m_changer->setRaw(0, wxS("Old"), kTitle, Id3v2Tag);
        m_clipboard.held = c.pasted;
        const size_t asked = prompter.asked.size();
        VectorSelFields cells(c.cells);
        FieldCommandArgs args(ID_Menu_Paste, *m_changer, Id3v2Tag);
        args.cells = &cells;
        const bool written = !c.refused;
        EXPECT_EQ(written, UndoHistory::Instance().run(FindFieldCommand(ID_Menu_Paste)->make(args)));
        EXPECT_EQ(wxString(c.trackAfter), m_changer->getRaw(0, track, Id3v2Tag));
        EXPECT_EQ(written && c.cells.size() == 2 ? c.pasted : wxString(wxS("Old")), title());
        ASSERT_EQ(asked + (written ? 0 : 1), prompter.asked.size());
        if (c.refused)
        {
            EXPECT_EQ(c.refused == &notNumber ? wxS("Not a track number") : wxS("Track number too large"),
                      prompter.asked.back().caption);
            EXPECT_EQ(*c.refused, prompter.asked.back().text);
        }
    }
}

// The batch editor's rows hold patterns: a Track paste may be a pattern that expands a
// placeholder too, else it is refused as in a cell.
TEST(PastedPattern, TrackTakesATrackNumberOrAPattern)
{
    ScriptedPrompter prompter;
    PrompterScope scope(prompter);
    const MP3FieldCode track(MP3FieldCode::Track);
    const struct
    {
        const wchar_t* pasted;
        bool taken;
    } cases[] = {
        {L"%#", true},         {L"Side B %#", true}, {L"%T", true},      {L"%track%", true},
        {L"7", true},          {L"3/12", true},      {L"", true},        {L"Side B 9x", false},
        {L"7a", false},        {L"%Q", false},       {L"%%7", false},    {L"%nosuchname% 7", false},
        {L"99999999999", false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(wxString(c.pasted).utf8_string());
        const size_t asked = prompter.asked.size();
        EXPECT_EQ(c.taken, AdmitPastedPattern(track, c.pasted));
        EXPECT_EQ(asked + (c.taken ? 0 : 1), prompter.asked.size());
    }
    EXPECT_TRUE(AdmitPastedPattern(kTitle, wxS("7a")));
}

// A long text pasted into many cells, as the grid hands them its selection.
class LongPaste : public CoreTestEnv
{
protected:
    static constexpr int kFiles = 20;

    void SetUp() override
    {
        std::vector<std::pair<wxString, std::string>> files;
        for (int i = 0; i < kFiles; ++i)
            files.emplace_back(wxString::Format(wxS("%02d.mp3"), i), mp3maker::TaggedFile(i));
        fill(files);
        // 10,000 lines of 100 characters.
        for (int i = 0; i < 10000; ++i)
            m_clipboard.held += wxString(wxS('x'), 99) + wxS('\n');
    }

    bool paste(int files)
    {
        std::vector<SelCell> cells;
        for (int f = 0; f < files; ++f)
            cells.push_back({f, kTitle});
        VectorSelFields sel(cells);
        FieldCommandArgs args(ID_Menu_Paste, *m_changer, CommonTag);
        args.cells = &sel;
        return m_history.run(FindFieldCommand(ID_Menu_Paste)->make(args));
    }
    wxString title(int fnum) { return m_changer->getRaw(fnum, kTitle, Id3v2Tag); }

    HeldClipboard m_clipboard;
    ScriptedPrompter m_prompter;
    PrompterScope m_prompterScope{m_prompter};
    UndoHistory m_history;
};

TEST_F(LongPaste, OverTheBudgetNothingChangesAndTheUserIsTold)
{
    // 1,000,000 characters into 20 cells: 20 million, over the 16,777,216 one
    // change may write.
    EXPECT_FALSE(paste(kFiles));
    for (int f = 0; f < kFiles; ++f)
    {
        EXPECT_EQ(wxString::Format(wxS("Title number %d"), f), title(f));
        EXPECT_FALSE(file(f)->isModified());
    }
    EXPECT_EQ(0u, m_history.count());
    ASSERT_EQ(1u, m_prompter.asked.size());
    EXPECT_EQ(wxS("Nothing was changed: a text of 1,000,000 characters in 20 cells makes 20,000,000 characters, more "
                  "than one change writes (16,777,216 characters, 64 MB in memory). Select fewer cells or use a "
                  "shorter text."),
              m_prompter.asked[0].text);
    EXPECT_EQ(Prompter::Icon::Warning, m_prompter.asked[0].icon);

    // Within it the text goes into every cell.
    EXPECT_TRUE(paste(2));
    EXPECT_EQ(m_clipboard.held, title(0));
    EXPECT_EQ(m_clipboard.held, title(1));
    EXPECT_EQ(1u, m_prompter.asked.size());
}

// Each file keeps the text once (not once more in its ID3v1 tag, which stores 250
// characters of it); the command counts it once; undo gives the files' room back.
TEST_F(LongPaste, EachFileHoldsTheTextOnceAndUndoGivesItsRoomBack)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the heap's figures are the sanitizer's";
#endif
    const double text = double(m_clipboard.held.length() * sizeof(wchar_t));
    const auto inUse = [] { return double(mallinfo2().uordblks); };
    const double before = inUse();
    ASSERT_TRUE(paste(3));
    // Three files and the command's own copy, with room to spare for the rest.
    EXPECT_LT(inUse() - before, 4.5 * text);
    EXPECT_EQ(250u, m_changer->getRaw(0, kTitle, Id3v1Tag).length());
    EXPECT_LT(m_history.usedMemSize(), 2 * TextMemSize(m_clipboard.held));

    m_history.undo();
    EXPECT_EQ(wxS("Title number 0"), title(0));
    // The command keeps its text for redo; the files hold none of it.
    EXPECT_LT(inUse() - before, 1.5 * text);
}
} // namespace

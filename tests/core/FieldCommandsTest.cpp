#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "CommandIds.h"
#include "CoreTestEnv.h"
#include "Mp3Maker.h"
#include "core/Command.h"
#include "core/FieldCommands.h"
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
} // namespace

/*
 * Tests for the rename page of the tool notebook over PanelsFixture's three files. Each test
 * starts with that page shown. The tests trace how the preview follows the pattern, the spaces,
 * case and length options, a prompt insert, the tag mode and a field change. They also cover
 * applying as one undo step, selected files and required fields, having no current file, a long
 * operation and a megabyte title.
 */
#include "PanelsFixture.h"

#include <wx/button.h>
#include <wx/generic/stattextg.h>
#include <wx/radiobut.h>

#include "core/ConfigEx.h"
#include "panels/processor/PromptCtrl.h"

namespace
{
class RenamePanel : public PanelsFixture
{
protected:
    void SetUp() override
    {
        // The base fixture builds the notebook first. The rename page is built only once it is
        // shown, so showRename must come before any use of rename().
        PanelsFixture::SetUp();
        showRename();
    }
    // Labels are matched as they stand, mnemonic "&" included, as in "&UPPER".
    wxRadioButton* radio(const wxString& label) { return radioOn(rename().panel(), label); }
};
} // namespace

TEST_F(RenamePanel, PreviewFollowsThePatternAndTheOptions)
{
    makeCurrent(0);
    typePattern("%A - %T");
    // Spaces off keeps "Ann Lee - First Song"; spaces on turns each space into "_".
    toggle(rename().spacesCheck(), false, wxEVT_CHECKBOX);
    EXPECT_EQ(wxS("Ann Lee - First Song.mp3"), preview().result());
    EXPECT_EQ(wxS("Artist:"), preview().title(0));
    EXPECT_EQ(wxS("Ann Lee"), preview().value(0));
    EXPECT_EQ(wxS("Title:"), preview().title(1));
    EXPECT_EQ(wxS("First Song"), preview().value(1));
    EXPECT_EQ(wxString(), preview().title(2));

    toggle(rename().spacesCheck(), true, wxEVT_CHECKBOX);
    EXPECT_EQ(wxS("Ann_Lee_-_First_Song.mp3"), preview().result());
    toggle(radio(wxS("&UPPER")), true, wxEVT_RADIOBUTTON);
    EXPECT_EQ(wxS("ANN_LEE_-_FIRST_SONG.MP3"), preview().result());
    toggle(radio(wxS("&No")), true, wxEVT_RADIOBUTTON);
    // The limit is set before the check box's event, so the refresh it causes already uses it. A
    // limit of 10 covers the extension: "Ann_Le" is 6 characters plus the 4 of ".mp3". The
    // required text is derived from the pattern's placeholders.
    rename().lengthSpin()->SetValue(10);
    toggle(rename().lengthCheck(), true, wxEVT_CHECKBOX);
    EXPECT_EQ(wxS("Ann_Le.mp3"), preview().result());
    EXPECT_EQ(wxS("%A %T"), rename().requiredText()->GetValue());
    SaveScreenshot(m_frame, wxS("rename-panel-preview"));
}

TEST_F(RenamePanel, PromptRowAppendsItsPlaceholder)
{
    makeCurrent(0);
    typePattern("%A - ");
    const auto rows = rename().prompt().rows(PromptMain);
    ASSERT_EQ(11u, rows.size());
    ASSERT_EQ(wxS("Title : "), rows[1].first->GetLabel());
    // Clicking the Title row appends "%T" at the end and leaves the caret there. The preview still
    // shows the old "%A - " until Tab leaves the box.
    click(rows[1].first);
    wxComboBox* box = rename().patternBox();
    EXPECT_EQ_SOON(wxS("%A - %T"), box->GetValue());
    EXPECT_EQ(box->GetLastPosition(), box->GetInsertionPoint());
    // Not a pattern change yet: the preview follows when the box is left.
    EXPECT_EQ(wxS("Ann_Lee_-_.mp3"), preview().result());
    box->SetFocus();
    settle();
    wxUIActionSimulator().Char(WXK_TAB);
    EXPECT_EQ_SOON(wxS("Ann_Lee_-_First_Song.mp3"), preview().result());
}

TEST_F(RenamePanel, ApplyRenamesAllFilesAsOneStep)
{
    makeCurrent(0);
    typePattern("%A - %T");
    // With no selection set, every file is considered. "03.mp3" keeps its name for lack of an
    // artist, and the whole rename is one undo step that undo and redo take back and repeat.
    click(rename().applyButton());
    EXPECT_EQ_SOON(wxS("Ann_Lee_-_First_Song.mp3"), name(0));
    EXPECT_EQ(wxS("Ann_Lee_-_Second.mp3"), name(1));
    EXPECT_EQ(wxS("03.mp3"), name(2)) << "the pattern's fields are required: no artist, no new name";
    EXPECT_EQ(wxS("Ann_Lee_-_First_Song.mp3"), preview().result());
    EXPECT_EQ(1u, UndoHistory::Instance().count());
    UndoHistory::Instance().undo();
    EXPECT_EQ(wxS("01.mp3"), name(0));
    EXPECT_EQ(wxS("02.mp3"), name(1));
    EXPECT_EQ_SOON(wxS("Ann_Lee_-_First_Song.mp3"), preview().result()) << "the name the pattern gives, again";
    UndoHistory::Instance().redo();
    EXPECT_EQ(wxS("Ann_Lee_-_Second.mp3"), name(1));
}

TEST_F(RenamePanel, SelectedFilesAndRequiredFields)
{
    makeCurrent(0);
    typePattern("%A - %T");
    // With the required text narrowed to "%A", only selected files are renamed: file 0 is
    // untouched, and file 2 fails for lack of an artist.
    rename().requiredText()->ChangeValue(wxS("%A"));
    m_files.m_selected = {1, 2};
    EXPECT_TRUE(m_tools->applyRename());
    EXPECT_EQ(wxS("01.mp3"), name(0));
    EXPECT_EQ(wxS("Ann_Lee_-_Second.mp3"), name(1));
    EXPECT_EQ(wxS("03.mp3"), name(2)) << "no artist: the name stays";

    // A word that is no placeholder is no required field: "%A word %Y" asks for artist
    // and year, which the first file has.
    m_files.m_selected = {0, 2};
    rename().requiredText()->ChangeValue(wxS("%A word %Y"));
    EXPECT_TRUE(m_tools->applyRename());
    EXPECT_EQ(wxS("Ann_Lee_-_First_Song.mp3"), name(0));
    EXPECT_EQ(wxS("03.mp3"), name(2));
}

TEST_F(RenamePanel, WithoutACurrentFile)
{
    // With no current file, the button is off and the preview is empty. The notebook's apply still
    // renames, and "%T" cut to 8 gives "Firs" plus ".mp3".
    EXPECT_FALSE(rename().applyButton()->IsEnabled());
    typePattern("%T");
    rename().lengthSpin()->SetValue(8);
    toggle(rename().lengthCheck(), true, wxEVT_CHECKBOX);
    toggle(rename().spacesCheck(), false, wxEVT_CHECKBOX);
    EXPECT_EQ(wxString(), preview().result());
    EXPECT_EQ(wxString(), preview().title(0));

    // The notebook's apply still runs.
    EXPECT_TRUE(m_tools->applyRename());
    EXPECT_EQ(wxS("Firs.mp3"), name(0));
    UndoHistory::Instance().undo();

    makeCurrent(0);
    EXPECT_TRUE(rename().applyButton()->IsEnabled());
    EXPECT_EQ(wxS("Firs.mp3"), preview().result()) << "the limit set meanwhile counts";
    EXPECT_EQ(wxS("First Song"), preview().value(0));
    makeCurrent(-1);
    EXPECT_FALSE(rename().applyButton()->IsEnabled());
    EXPECT_EQ(wxString(), preview().result());
    toggle(radio(wxS("lo&wer")), true, wxEVT_RADIOBUTTON);
    EXPECT_EQ(wxString(), preview().result());
}

TEST_F(RenamePanel, NothingRunsDuringALongOperation)
{
    makeCurrent(0);
    typePattern("%T");
    const std::vector<wxString> before = rename().history();
    {
        // While the LongOperation scope lives, neither the notebook's apply nor the button changes
        // a name, the pattern history or the undo count.
        LongOperation busy;
        EXPECT_FALSE(m_tools->applyRename());
        click(rename().applyButton());
    }
    EXPECT_EQ(wxS("01.mp3"), name(0));
    EXPECT_EQ(before, rename().history());
    EXPECT_EQ(0u, UndoHistory::Instance().count());
}

TEST_F(RenamePanel, ResultLineShowsItsStartAfterTheFocusLeaves)
{
    makeCurrent(0);
    // The long pattern makes the result overflow its line. Once focus moves to another control,
    // the caret goes back to the start.
    typePattern("%A - %T - %A - %T - %A - %T");
    wxTextCtrl* line = preview().resultLine();
    line->SetFocus();
    settle();
    line->SetInsertionPointEnd();
    ASSERT_NE(0, line->GetInsertionPoint());
    rename().requiredText()->SetFocus();
    EXPECT_EQ_SOON(0, line->GetInsertionPoint());
}

TEST_F(RenamePanel, ModeAndEncodingReachThePreview)
{
    makeCurrent(2);
    typePattern("%A%T");
    // The file has no artist: only the title may be required for a new name.
    EXPECT_EQ(wxS("03.mp3"), preview().result());
    rename().requiredText()->SetValue(wxS("%T"));
    EXPECT_EQ(wxS("Third.mp3"), preview().result());
    CurrentTagMode::Instance()->set(Id3v1Tag);
    EXPECT_EQ_SOON(Id3v1Tag, rename().prompt().mode());
    EXPECT_EQ(wxS("Third.mp3"), preview().result());
    // A field change of the current file shows at once.
    m_core->changer().setValid(CommonTag, wxS("Fourth"), 2, MP3FieldCode::Title, FilesChanger::Expand::None);
    m_core->changer().fieldChanged(2, MP3FieldCode::Title);
    EXPECT_EQ_SOON(wxS("Fourth.mp3"), preview().result());
}

// A megabyte title: the preview shows the start of the name it gives, marked as cut,
// and the title's first line.
TEST_F(RenamePanel, PreviewOfAMegabyteTitle)
{
    // Each line is 11 + 88 + 1 = 100 characters, so 10000 lines give 1,000,000. Switching the
    // current file away and back makes the preview read the new raw title.
    wxString title;
    for (int i = 0; i < 10000; ++i)
        title += wxString::Format(wxS("Line %05d "), i) + wxString(wxS('x'), 88) + wxS("\n");
    m_core->changer().setRaw(0, title, MP3FieldCode(MP3FieldCode::Title), CurrentTag);
    makeCurrent(1);
    makeCurrent(0);
    typePattern("%A - %T");
    EXPECT_TRUE(preview().result().StartsWith(wxS("Ann_Lee_-_Line_00000_xxx"))) << preview().result().Left(40);
    // The result is cut to under 2000 characters and ends in "...". The Title value shows only its
    // first line, also with "...".
    EXPECT_TRUE(preview().result().EndsWith(wxS("...")));
    EXPECT_GT(2000u, preview().result().length());
    EXPECT_EQ(wxS("Line 00000 ") + wxString(wxS('x'), 88) + wxS("..."), preview().value(1));
    SaveScreenshot(m_frame, wxS("rename-panel-long-title"));
}

/*
 * Tests the fill-tag page of the tools notebook, which splits the current file name by a pattern
 * such as "%A - %T" and writes the pieces into tag fields. FillTagPanel opens the page over three
 * songs, then checks the defaults, the live preview and what refreshes it, Apply as one undo step
 * over the files, the cases where Apply refuses, and how the page's options come back from the
 * /TBFC settings keys. FillTagSettings adds helpers that read those keys straight from ConfigEx.
 */
#include "PanelsFixture.h"

#include <wx/button.h>
#include <wx/generic/stattextg.h>

#include "Singleton.h"
#include "core/ConfigEx.h"
#include "core/DisplayText.h"
#include "panels/processor/PromptCtrl.h"
#include "tag/CurrentEncoding.h"

namespace
{
// The fill page over "Ann_Lee - First_Song.mp3" (no artist, no title), "Bob -
// Second.mp3" (the title "Keep") and "Cleo - Third Song.MP3" (no tag).
class FillTagPanel : public PanelsFixture
{
protected:
    // The base SetUp builds the core and the notebook first, then the page is shown and events are
    // let run before any test looks at it.
    void SetUp() override
    {
        PanelsFixture::SetUp();
        m_tools->showPage(6018);
        settle();
    }
    // The first song has an ID3v2.3 tag holding only an album, so its artist and title are blank.
    // The second has the title "Keep". The third has no tag and an upper-case extension.
    std::vector<std::pair<wxString, std::string>> songs() override
    {
        return {{wxS("Ann_Lee - First_Song.mp3"),
                 mp3maker::Id3v23({{"TALB", "Album"}}, 64) + mp3maker::MpegFrames(3)},
                {wxS("Bob - Second.mp3"), Song("Keep", "")},
                {wxS("Cleo - Third Song.MP3"), mp3maker::MpegFrames(3)}};
    }
    FillTagResultExampleCtrl& fillPreview() { return fillTag().preview(); }
    wxRadioButton* radio(const wxString& label) { return radioOn(fillTag().panel(), label); }
    // Reads through the changer, so it shows unsaved edits and undo results rather than what the
    // file holds.
    wxString shown(int fnum, MP3FieldCode code) { return DisplayText(m_core->changer(), fnum, code); }
    void expectFields(int fnum, const wxString& artist, const wxString& title)
    {
        EXPECT_EQ(artist, shown(fnum, MP3FieldCode::Artist)) << fnum;
        EXPECT_EQ(title, shown(fnum, MP3FieldCode::Title)) << fnum;
    }
    // ChangeValue sets the text without a text event, so only the Apply click acts on the pattern.
    void applyPattern(const wxString& pattern)
    {
        fillTag().patternBox()->ChangeValue(pattern);
        click(fillTag().applyButton());
    }
};
} // namespace

TEST_F(FillTagPanel, TheDefaultPageAndItsFileNamePrompt)
{
    // After showPage the notebook reports page 3 as selected.
    EXPECT_EQ(3, m_tools->selectedPage());
    EXPECT_EQ(wxS("%A - %T"), fillTag().patternBox()->GetValue());
    // The history starts with three preset patterns, the default one first.
    EXPECT_EQ((std::vector<wxString>{wxS("%A - %T"), wxS("%T - %A"), wxS("%A - %T - %Y")}), fillTag().history());
    EXPECT_EQ(wxS("O&verwrite only blank fields"), fillTag().onlyBlankCheck()->GetLabel());
    EXPECT_TRUE(fillTag().onlyBlankCheck()->GetValue());
    EXPECT_EQ(wxS("&Replace underscores with spaces"), fillTag().underscoresCheck()->GetLabel());
    EXPECT_TRUE(fillTag().underscoresCheck()->GetValue());
    EXPECT_EQ(wxS("A&pply"), fillTag().applyButton()->GetLabel());
    // Apply starts disabled because no file is current yet.
    EXPECT_FALSE(fillTag().applyButton()->IsEnabled());
    EXPECT_EQ(wxString(), fillPreview().result());

    EXPECT_EQ(wxS("TBF_PP"), fillTag().prompt().name());
    // The prompt has no file tab, and its main table has 11 rows.
    EXPECT_EQ(nullptr, fillTag().prompt().tabButton(PromptFile));
    const auto rows = fillTag().prompt().rows(PromptMain);
    ASSERT_EQ(11u, rows.size());
    EXPECT_EQ(wxS("Skip : "), rows[7].first->GetLabel());
    // The "Skip" row appends "%_" to the pattern.
    click(rows[7].first);
    EXPECT_EQ_SOON(wxS("%A - %T%_"), fillTag().patternBox()->GetValue());
}

TEST_F(FillTagPanel, PreviewOfTheCurrentName)
{
    makeCurrent(0);
    EXPECT_TRUE(fillTag().applyButton()->IsEnabled());
    EXPECT_EQ(wxS("Ann_Lee - First_Song.mp3"), fillPreview().result());
    EXPECT_EQ(wxS("Artist:"), fillPreview().title(0));
    // Underscores are replaced by default, so "Ann_Lee" previews as "Ann Lee".
    EXPECT_EQ(wxS("Ann Lee"), fillPreview().value(0));
    EXPECT_EQ(wxS("Title:"), fillPreview().title(1));
    EXPECT_EQ(wxS("First Song"), fillPreview().value(1));
    EXPECT_EQ(wxString(), fillPreview().title(2));
    SaveScreenshot(m_frame, wxS("fill-panel-preview"));

    // The preview follows the underscore and case options at once: with underscores kept and UPPER
    // chosen, the artist reads "ANN_LEE".
    toggle(fillTag().underscoresCheck(), false, wxEVT_CHECKBOX);
    EXPECT_EQ(wxS("Ann_Lee"), fillPreview().value(0));
    toggle(radio(wxS("&UPPER")), true, wxEVT_RADIOBUTTON);
    EXPECT_EQ(wxS("ANN_LEE"), fillPreview().value(0));
    toggle(fillTag().underscoresCheck(), true, wxEVT_CHECKBOX);
    toggle(radio(wxS("&No")), true, wxEVT_RADIOBUTTON);
    // Only Apply reads the only-blank box.
    toggle(fillTag().onlyBlankCheck(), false, wxEVT_CHECKBOX);
    EXPECT_EQ(wxS("Ann Lee"), fillPreview().value(0));

    // "%_" skips the part before " - ", so only a Title row remains.
    typeInto(fillTag().patternBox(), "%_ - %T");
    EXPECT_EQ(wxS("Title:"), fillPreview().title(0));
    EXPECT_EQ(wxS("First Song"), fillPreview().value(0));
    EXPECT_EQ(wxString(), fillPreview().title(1));
    makeCurrent(2);
    EXPECT_EQ(wxS("Cleo - Third Song.MP3"), fillPreview().result());
    EXPECT_EQ(wxS("Third Song"), fillPreview().value(0));
    // " + " does not occur in the name, so nothing matches and no field rows are shown, though the
    // name itself still is.
    typeInto(fillTag().patternBox(), "%A + %T");
    EXPECT_EQ(wxS("Cleo - Third Song.MP3"), fillPreview().result());
    EXPECT_EQ(wxString(), fillPreview().title(0));

    // With no current file the button is off and the preview is blank while options can still be
    // changed.
    makeCurrent(-1);
    EXPECT_FALSE(fillTag().applyButton()->IsEnabled());
    EXPECT_EQ(wxString(), fillPreview().result());
    typeInto(fillTag().patternBox(), "%A - %T");
    toggle(radio(wxS("lo&wer")), true, wxEVT_RADIOBUTTON);
    toggle(fillTag().underscoresCheck(), false, wxEVT_CHECKBOX);
    EXPECT_EQ(wxString(), fillPreview().result());
    EXPECT_EQ(wxString(), fillPreview().title(0));
    EXPECT_EQ(wxString(), fillPreview().value(0));
    // The options set meanwhile count once a file is current.
    makeCurrent(0);
    EXPECT_EQ(wxS("ann_lee"), fillPreview().value(0));
}

TEST_F(FillTagPanel, ApplyFillsBlankFieldsOfAllFilesAsOneStep)
{
    makeCurrent(0);
    // Nothing has been selected in m_files, and Apply fills all three files as a single undo step.
    click(fillTag().applyButton());
    ASSERT_EQ_SOON(1u, UndoHistory::Instance().count());
    expectFields(0, wxS("Ann Lee"), wxS("First Song"));
    // Only blank fields are written, so Bob's existing title "Keep" stays.
    expectFields(1, wxS("Bob"), wxS("Keep"));
    expectFields(2, wxS("Cleo"), wxS("Third Song"));
    UndoHistory::Instance().undo();
    expectFields(0, wxString(), wxString());
    expectFields(1, wxString(), wxS("Keep"));
    expectFields(2, wxString(), wxString());
    // Undo brings back the unmodified state as well as the values.
    for (int fnum = 0; fnum < 3; ++fnum)
        EXPECT_FALSE(m_core->changer().isModified(fnum)) << fnum;

    // With only-blank off and file 1 alone selected, Apply overwrites its title "Keep" with
    // "Second" and leaves file 0 alone.
    toggle(fillTag().onlyBlankCheck(), false, wxEVT_CHECKBOX);
    m_files.m_selected = {1};
    click(fillTag().applyButton());
    EXPECT_EQ_SOON(wxS("Second"), shown(1, MP3FieldCode::Title));
    expectFields(0, wxString(), wxString());
    expectFields(1, wxS("Bob"), wxS("Second"));

    toggle(radio(wxS("&UPPER")), true, wxEVT_RADIOBUTTON);
    m_files.m_selected = {0};
    click(fillTag().applyButton());
    EXPECT_EQ_SOON(wxS("FIRST SONG"), shown(0, MP3FieldCode::Title));
    expectFields(0, wxS("ANN LEE"), wxS("FIRST SONG"));
    // The count is 2 and not 3 because recording the new step dropped the undone one.
    EXPECT_EQ(2u, UndoHistory::Instance().count()) << "the undone step went with the next";
}

TEST_F(FillTagPanel, WhatRefreshesThePreview)
{
    makeCurrent(0);
    FillTagResultExampleCtrl& p = fillPreview();
    FilesChanger& changer = m_core->changer();
    // recomputations counts preview refreshes, and each later check compares against this start
    // value.
    const long start = p.recomputations();
    changer.setValid(CommonTag, wxS("A title"), 0, MP3FieldCode::Title, FilesChanger::Expand::None);
    // The changes reach the page through signals, at once.
    changer.fieldChanged(0, MP3FieldCode::Title);
    // Changing the title alone does not refresh the preview, since the preview depends only on the
    // file name.
    EXPECT_EQ(start, p.recomputations()) << "a tag field does not feed the preview";

    // A new file name refreshes it once and is parsed at once: "Dan - Other.mp3" gives the artist
    // "Dan".
    changer.setValid(CommonTag, wxS("Dan - Other.mp3"), 0, MP3FieldCode::Filename, FilesChanger::Expand::None);
    changer.fieldChanged(0, MP3FieldCode::Filename);
    EXPECT_EQ(start + 1, p.recomputations());
    EXPECT_EQ(wxS("Dan - Other.mp3"), p.result());
    EXPECT_EQ(wxS("Dan"), p.value(0));

    // A change of text encoding also refreshes it, but later, hence the wait.
    Singleton<CurrentEncoding>::Instance().set(wxS("windows-1251"));
    EXPECT_EQ_SOON(start + 2, p.recomputations());

    // One step over every file refreshes once, and so do its undo and redo.
    EXPECT_TRUE(m_tools->applyFillTag());
    EXPECT_EQ(start + 3, p.recomputations());
    UndoHistory::Instance().undo();
    EXPECT_EQ(start + 4, p.recomputations());
    UndoHistory::Instance().redo();
    EXPECT_EQ(start + 5, p.recomputations());

    // Switching the tag mode reaches the prompt and refreshes again, while the parsed value stays
    // "Dan".
    CurrentTagMode::Instance()->set(Id3v1Tag);
    EXPECT_EQ_SOON(Id3v1Tag, fillTag().prompt().mode());
    EXPECT_EQ_SOON(start + 6, p.recomputations());
    EXPECT_EQ(wxS("Dan"), p.value(0));
}

TEST_F(FillTagPanel, WhatApplyRefuses)
{
    makeCurrent(0);
    // A pattern without codes, and an empty one, still go to the front of the history but change
    // no field and record no undo step.
    applyPattern(wxS("Ann_Lee - First_Song"));
    EXPECT_EQ(wxS("Ann_Lee - First_Song"), fillTag().history().front());
    applyPattern(wxString());
    EXPECT_EQ(wxString(), fillTag().history().front());
    EXPECT_EQ(0u, UndoHistory::Instance().count());
    expectFields(0, wxString(), wxString());

    fillTag().patternBox()->ChangeValue(wxS("%A - %T"));
    const std::vector<wxString> before = fillTag().history();
    {
        // While a LongOperation is alive, both the notebook's apply and the button refuse, and
        // neither touches the history.
        LongOperation busy;
        EXPECT_FALSE(m_tools->applyFillTag());
        click(fillTag().applyButton());
    }
    EXPECT_EQ(before, fillTag().history());
    EXPECT_EQ(0u, UndoHistory::Instance().count());
    expectFields(0, wxString(), wxString());

    // Without a current file the button is off, the notebook's apply still runs.
    makeCurrent(-1);
    EXPECT_FALSE(fillTag().applyButton()->IsEnabled());
    // The notebook's apply does not need a current file and fills the others.
    EXPECT_TRUE(m_tools->applyFillTag());
    expectFields(2, wxS("Cleo"), wxS("Third Song"));
}

namespace
{
class FillTagSettings : public FillTagPanel
{
protected:
    ConfigEx& cfg() { return ConfigEx::Get(); }
    // Reads one key and fails the test, naming the key, when it is missing.
    wxString stored(const wchar_t* key)
    {
        wxString value;
        EXPECT_TRUE(cfg().readString(key, value)) << wxString(key);
        return value;
    }
};
} // namespace

TEST_F(FillTagSettings, EveryKeyComesBack)
{
    makeCurrent(0);
    // "%T" is applied and so enters the history, while "%A_%_" is only typed, yet both come back
    // after the rebuild.
    applyPattern(wxS("%T"));
    fillTag().patternBox()->ChangeValue(wxS("%A_%_"));
    fillTag().onlyBlankCheck()->SetValue(false);
    fillTag().underscoresCheck()->SetValue(false);
    radio(wxS("&Capitalize first letter"))->SetValue(true);
    fillTag().resultPane()->Collapse(true);
    fillTag().promptPane()->Collapse(true);
    rebuild();
    EXPECT_EQ((std::vector<wxString>{wxS("%T"), wxS("%A - %T"), wxS("%T - %A"), wxS("%A - %T - %Y")}),
              fillTag().history());
    EXPECT_EQ(wxS("%A_%_"), fillTag().patternBox()->GetValue());
    EXPECT_FALSE(fillTag().onlyBlankCheck()->GetValue());
    EXPECT_FALSE(fillTag().underscoresCheck()->GetValue());
    // Capitalize first letter comes back as case mode 4 and is stored as "first".
    EXPECT_EQ(4, fillTag().caseMode());
    EXPECT_TRUE(fillTag().resultPane()->IsCollapsed());
    EXPECT_TRUE(fillTag().promptPane()->IsCollapsed());
    EXPECT_EQ(wxS("first"), stored(L"/TBFC/registerBox"));
    // The patterns are stored joined together, and their lengths are stored apart to split them:
    // "%T" is 2, "%A - %T" and "%T - %A" are 7, "%A - %T - %Y" is 12, and the box text "%A_%_" is
    // 5.
    EXPECT_EQ(wxS("%T%A - %T%T - %A%A - %T - %Y%A_%_"), stored(L"/TBFC/pats/"));
    EXPECT_EQ(wxS("2,7,7,12,5"), stored(L"/TBFC/lens/"));
    // The rename page keeps its own history.
    EXPECT_EQ(wxS("%A - %T"), rename().history().front());
}

TEST_F(FillTagSettings, MissingAndForeignValues)
{
    // The page is destroyed before the keys are written, so the next build reads only the file.
    destroy();
    cfg().writeBool(wxS("/TBFC/repb/"), false);
    // "UPPER" is not a stored case value the page accepts, so the case mode falls back to 0.
    cfg().writeString(wxS("/TBFC/registerBox"), wxS("UPPER"));
    // "file" names a tab this prompt lacks, so the main table is shown.
    cfg().writeString(wxS("/PP/TBF_PP/v2/"), wxS("file"));
    // The /FRC keys belong to the rename page: they set its pattern and leave the fill page's
    // default.
    cfg().writeString(wxS("/FRC/pats/"), wxS("%Y"));
    cfg().writeString(wxS("/FRC/lens/"), wxS("2"));
    m_settings->reopen();
    build();
    EXPECT_TRUE(fillTag().onlyBlankCheck()->GetValue()) << "no \"/TBFC/change/\": checked";
    EXPECT_FALSE(fillTag().underscoresCheck()->GetValue());
    EXPECT_EQ(0, fillTag().caseMode());
    EXPECT_EQ(PromptMain, fillTag().prompt().shownTable());
    EXPECT_EQ(wxS("%A - %T"), fillTag().patternBox()->GetValue());
    EXPECT_EQ(wxS("%Y"), rename().patternBox()->GetValue());
}

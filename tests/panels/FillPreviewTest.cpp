#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CoreTestEnv.h"
#include "Mp3Maker.h"
#include "core/CommandTask.h"
#include "core/DisplayText.h"
#include "core/StringUtils.h"
#include "core/Task.h"
#include "core/UndoHistory.h"
#include "panels/processor/FillPreview.h"

namespace
{
std::string Song(const std::string& title, const std::string& artist)
{
    std::vector<std::pair<std::string, std::string>> frames;
    if (!title.empty())
        frames.push_back({"TIT2", title});
    if (!artist.empty())
        frames.push_back({"TPE1", artist});
    return mp3maker::Id3v23(frames, 64) + mp3maker::MpegFrames(3) + mp3maker::Id3v1(title, artist, "Album");
}

class FillPreviewTest : public CoreTestEnv
{
protected:
    TaskFillTag task(const wxString& pattern, TagMode mode = CommonTag)
    {
        TaskFillTag t(mode);
        t.add(MP3FieldCode::Filename, pattern);
        return t;
    }
    std::vector<PreviewRow> rows(const TaskFillTag& t, int fnum = 0) { return FillPreviewRows(*m_changer, fnum, t); }
    // Runs the fill task over one file as Apply does, in the mode the application is in.
    void apply(const TaskFillTag& t, int fnum)
    {
        auto owned = std::make_unique<TaskFillTag>(t.m_tagMode);
        owned->add(MP3FieldCode::Filename, t.text(0));
        owned->m_case = t.m_case;
        owned->m_replace = t.m_replace;
        owned->m_onlyBlank = t.m_onlyBlank;
        VectorSelFnums sel({fnum});
        CommandTaskFillTag(*m_changer, std::move(owned), &sel).execute();
    }
};
} // namespace

TEST_F(FillPreviewTest, FieldsReadOutOfTheName)
{
    fill({{wxS("Word - Other.MP3"), Song("", "")}});
    const struct
    {
        const wchar_t* pattern;
        std::vector<PreviewRow> expected;
    } cases[] = {
        {L"%A - %T", {{wxS("Artist:"), wxS("Word")}, {wxS("Title:"), wxS("Other")}}},
        {L"%_ - %T", {{wxS("Title:"), wxS("Other")}}},
        {L"%F - %T", {{wxS("Title:"), wxS("Other")}}},
        {L"%artist% - %title%", {{wxS("Artist:"), wxS("Word")}, {wxS("Title:"), wxS("Other")}}},
        {L"%A - %A", {{wxS("Artist:"), wxS("Word")}}},
        {L"%A + %T", {}},      // no match
        {L"Word - Other", {}}, // no placeholder
        {L"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, rows(task(c.pattern))) << wxString(c.pattern);
}

TEST_F(FillPreviewTest, AtMostThreeRowsInPatternOrder)
{
    fill({{wxS("a-b-c-2004-e.mp3"), Song("", "")}});
    const std::vector<PreviewRow> shown = rows(task(wxS("%L-%A-%T-%Y-%C")));
    ASSERT_EQ(3u, shown.size());
    EXPECT_EQ(PreviewRow(wxS("Album:"), wxS("a")), shown[0]);
    EXPECT_EQ(PreviewRow(wxS("Artist:"), wxS("b")), shown[1]);
    EXPECT_EQ(PreviewRow(wxS("Title:"), wxS("c")), shown[2]);
}

TEST_F(FillPreviewTest, OptionsAndFilledFields)
{
    // The artist is there already: the preview shows what Apply writes into a blank field.
    fill({{wxS("ann_lee - first_song.mp3"), Song("Keep", "Ann")}});
    TaskFillTag t = task(wxS("%A - %T"));
    EXPECT_EQ(wxS("ann_lee"), rows(t)[0].second);
    t.m_replace = wxS("_ ");
    EXPECT_EQ(wxS("ann lee"), rows(t)[0].second);
    t.m_case = CaseWords;
    EXPECT_EQ(wxS("Ann Lee"), rows(t)[0].second);
    EXPECT_EQ(wxS("First Song"), rows(t)[1].second);
    t.m_case = CaseUpper;
    EXPECT_EQ(wxS("FIRST SONG"), rows(t)[1].second);
}

// The preview and the file after Apply agree, in the view the grid shows: text that
// looks like a placeholder stays as it is, and ID3v1 text is what the view encoding
// can store.
TEST_F(FillPreviewTest, ShowsWhatApplyWrites)
{
    fill({{wxS("100%A - Live.mp3"), Song("", "")},
          {wxString(L"Tick ✓ - Мир.mp3"), mp3maker::MpegFrames(3) + mp3maker::Id3v1("", "", "")},
          {wxString(L"Привет - Мир.mp3"), mp3maker::MpegFrames(3) + mp3maker::Id3v1("", "", "")},
          {wxString(L"Ярко - Ünïcødé, ты и я.mp3"), mp3maker::MpegFrames(3) + mp3maker::Id3v1("", "", "")}});
    EXPECT_EQ(wxS("100%A"), rows(task(wxS("%A - %T")), 0)[0].second);
    apply(task(wxS("%A - %T")), 0);
    EXPECT_EQ(wxS("100%A"), DisplayText(*m_changer, 0, MP3FieldCode::Artist));

    // The general view: Apply writes the ID3v2 half in Unicode (and what fits into
    // ID3v1), and the view reads the ID3v2 half first.
    const std::vector<PreviewRow> general = rows(task(wxS("%A - %T")), 3);
    ASSERT_EQ(2u, general.size());
    EXPECT_EQ(wxString(L"Ярко"), general[0].second);
    EXPECT_EQ(wxString(L"Ünïcødé, ты и я"), general[1].second);
    apply(task(wxS("%A - %T")), 3);
    EXPECT_EQ(general[0].second, DisplayText(*m_changer, 3, MP3FieldCode::Artist, CommonTag));
    EXPECT_EQ(general[1].second, DisplayText(*m_changer, 3, MP3FieldCode::Title, CommonTag));

    setEncoding("windows-1251");
    setAppMode(Id3v1Tag);
    const TaskFillTag v1 = task(wxS("%A - %T"), Id3v1Tag);
    EXPECT_EQ(wxS("Tick ?"), rows(v1, 1)[0].second);
    EXPECT_EQ(wxString(L"Привет"), rows(v1, 2)[0].second);
    for (int fnum : {1, 2})
    {
        const std::vector<PreviewRow> before = rows(v1, fnum);
        apply(v1, fnum);
        ASSERT_EQ(2u, before.size());
        EXPECT_EQ(before[0].second, DisplayText(*m_changer, fnum, MP3FieldCode::Artist, Id3v1Tag)) << fnum;
        EXPECT_EQ(before[1].second, DisplayText(*m_changer, fnum, MP3FieldCode::Title, Id3v1Tag)) << fnum;
    }
    // The stored bytes, one character each.
    EXPECT_EQ(wxString(L"\u00CF\u00F0\u00E8\u00E2\u00E5\u00F2"), m_changer->getRaw(2, MP3FieldCode::Artist, Id3v1Tag));
    EXPECT_EQ(wxS("Tick ?"), m_changer->getRaw(1, MP3FieldCode::Artist, Id3v1Tag));
}

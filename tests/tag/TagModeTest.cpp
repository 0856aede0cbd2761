/*
 * Checks how CurrentTagMode, a single shared instance, picks its starting mode from the
 * /Main/tagMode setting, writes its mode back when destroyed, and tells listeners about changes
 * through its changed signal. The fixture points the global wxConfigBase at a wxFileConfig in a
 * temporary directory, so each test reads and writes its own settings file. The last two tests run
 * without the fixture and check mode names and the behaviour when no settings store is installed.
 */
#include <gtest/gtest.h>
#include <vector>
#include <wx/fileconf.h>

#include "TestSupport.h"
#include "tag/CurrentTagMode.h"

namespace
{
// Installs a settings store on a file of its own for the test's duration.
class TagModeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Drops any instance left by an earlier test, so Instance() reads the store opened next
        // and not a mode held in memory.
        CurrentTagMode::Destroy();
        openStore();
    }
    void TearDown() override
    {
        // Destroyed while this fixture's store is still installed, so the write-back goes to the
        // temporary file and not to the previous store.
        CurrentTagMode::Destroy();
        closeStore();
    }
    void openStore()
    {
        m_cfg = new wxFileConfig(wxString(), wxString(), m_dir.file(wxS("settings.ini")), wxString(),
                                 wxCONFIG_USE_LOCAL_FILE);
        // Values are read back exactly as written, with no environment-variable expansion.
        m_cfg->SetExpandEnvVars(false);
        // Set returns the store it replaces; it is kept so closeStore can put it back.
        m_previous = wxConfigBase::Set(m_cfg);
    }
    void closeStore()
    {
        // The previous store is reinstalled before the delete, so the global pointer never refers
        // to a deleted object.
        wxConfigBase::Set(m_previous);
        delete m_cfg; // flushes
        m_cfg = nullptr;
    }

    TempDir m_dir;
    wxFileConfig* m_cfg = nullptr;
    wxConfigBase* m_previous = nullptr;
};
} // namespace

TEST_F(TagModeTest, StoredSettingDecidesStartMode)
{
    struct Case
    {
        const wchar_t* stored;
        TagMode expected;
    };
    // Only the exact texts "1" and "2" select an ID3 mode; out of range, negative, non-numeric,
    // trailing text, empty, beyond 32 bits and fractional all fall back to CommonTag.
    const Case cases[] = {
        {L"0", CommonTag},  {L"1", Id3v1Tag},   {L"2", Id3v2Tag},  {L"3", CommonTag},
        {L"-1", CommonTag}, {L"abc", CommonTag}, {L"2x", CommonTag}, {L"", CommonTag},
        {L"4294967298", CommonTag}, {L"1.5", CommonTag},
    };
    for (const Case& c : cases)
    {
        m_cfg->Write(wxS("/Main/tagMode"), wxString(c.stored));
        EXPECT_EQ(CurrentTagMode::Instance()->mode(), c.expected) << wxString(c.stored).utf8_str();
        CurrentTagMode::Destroy(); // writes its mode back; the next case stores its own text
    }
}

TEST_F(TagModeTest, MissingKeyGivesCommonTag)
{
    EXPECT_EQ(CurrentTagMode::Instance()->mode(), CommonTag);
}

TEST_F(TagModeTest, ModeSurvivesRestartThroughSettingsFile)
{
    CurrentTagMode::Instance()->set(Id3v2Tag);
    CurrentTagMode::Destroy();
    long stored = -1;
    // The mode is written back as its number on Destroy: Id3v2Tag is stored as 2, matching the
    // table above.
    EXPECT_TRUE(m_cfg->Read(wxS("/Main/tagMode"), &stored));
    EXPECT_EQ(stored, 2);

    closeStore(); // written to disk, read by a new store
    openStore();
    EXPECT_EQ(CurrentTagMode::Instance()->mode(), Id3v2Tag);
}

TEST_F(TagModeTest, SetFiresOnlyOnChangeInConnectionOrder)
{
    CurrentTagMode* tm = CurrentTagMode::Instance();
    std::vector<int> calls;
    // Each listener adds its own offset, 10 or 20, to the mode, so one vector records both order
    // and argument: set(Id3v1Tag) gives 11 then 21.
    tm->changed.connect([&](TagMode m) { calls.push_back(10 + m); });
    tm->changed.connect([&](TagMode m) {
        EXPECT_EQ(CurrentTagMode::Instance()->mode(), m); // stored before the signal
        calls.push_back(20 + m);
    });

    tm->set(CommonTag); // already active
    EXPECT_TRUE(calls.empty());
    tm->set(Id3v1Tag);
    EXPECT_EQ(calls, (std::vector<int>{11, 21}));
    tm->set(Id3v1Tag);
    EXPECT_EQ(calls.size(), 2u);
    tm->set(Id3v2Tag);
    EXPECT_EQ(tm->mode(), Id3v2Tag);
    EXPECT_EQ(calls, (std::vector<int>{11, 21, 12, 22}));
}

TEST_F(TagModeTest, ScopedConnectionEndsWithListener)
{
    CurrentTagMode* tm = CurrentTagMode::Instance();
    int calls = 0;
    {
        // The scoped_connection disconnects at the closing brace, so the later set(CommonTag) is
        // not counted.
        boost::signals2::scoped_connection c = tm->changed.connect([&](TagMode) { ++calls; });
        tm->set(Id3v1Tag);
    }
    tm->set(CommonTag);
    EXPECT_EQ(calls, 1);
}

TEST(TagModeName, Names)
{
    EXPECT_EQ(CurrentTagMode::name(CommonTag), wxS("General"));
    EXPECT_EQ(CurrentTagMode::name(Id3v1Tag), wxS("ID3v1"));
    EXPECT_EQ(CurrentTagMode::name(Id3v2Tag), wxS("ID3v2"));
    // Only the three concrete modes have names; CurrentTag and an out-of-range value give an empty
    // string.
    EXPECT_EQ(CurrentTagMode::name(CurrentTag), wxString());
    EXPECT_EQ(CurrentTagMode::name(static_cast<TagMode>(-1)), wxString());
}

TEST(TagModeNoStore, WorksWithoutSettingsAndCreatesNone)
{
    CurrentTagMode::Destroy();
    wxConfigBase* previous = wxConfigBase::Set(nullptr);
    EXPECT_EQ(CurrentTagMode::Instance()->mode(), CommonTag);
    CurrentTagMode::Instance()->set(Id3v1Tag);
    CurrentTagMode::Destroy();
    // Get(false) never creates a store, so nullptr shows the mode object created none while
    // reading or writing back.
    EXPECT_EQ(wxConfigBase::Get(false), nullptr);
    wxConfigBase::Set(previous);
}

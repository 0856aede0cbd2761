#include <gtest/gtest.h>

#include "core/ConfigEx.h"
#include "TestSupport.h"
#include "core/AppNames.h"
#include "core/SettingsStore.h"
#include "ChildProcess.h"
#include "LogCapture.h"
#include "fio/FileIO.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <unistd.h>

namespace
{
unsigned FileMode(const wxString& path)
{
    struct stat st{};
    if (::stat(path.utf8_str(), &st) != 0)
        return 0;
    return st.st_mode & 0777;
}

class ConfigExTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = m_dir.file(wxS("Lumivox/Lumivox.conf"));
        open();
        ConfigEx::Create();
    }
    void TearDown() override
    {
        delete wxConfigBase::Set(nullptr);
        ConfigEx::Destroy();
    }
    void open() { delete wxConfigBase::Set(OpenSettingsFile(m_path, wxS("Lumivox"), wxS("Test")).release()); }
    // Writes the file and reads it again from disk.
    void reopen()
    {
        delete wxConfigBase::Set(nullptr);
        open();
    }
    static wxConfigBase& raw() { return *wxConfigBase::Get(false); }
    static ConfigEx& cfg() { return ConfigEx::Get(); }

    TempDir m_dir;
    wxString m_path;
};

struct IntListCase
{
    const char* stored;
    unsigned maximum;
    bool ok;
    std::vector<int> values;
};

TEST_F(ConfigExTest, ReadIntListParsesTheStoredText)
{
    const IntListCase cases[] = {
        {"3;1;2;", 3, true, {3, 1, 2}},
        {"3;1;2;", 0, true, {3, 1, 2}},
        {"3;1;2;", 2, false, {}},          // too many entries: nothing appended
        {"3;x;2;", 0, false, {3}},          // numbers before the bad token stay
        {"", 0, true, {}},
        {"-1;20;", 0, true, {-1, 20}},
        {"7", 0, true, {7}},                // no final ';'
        {"1;;2;", 0, false, {1}},           // an empty token between two ';' counts
        {";", 0, false, {}},
        {"1;;2;", 2, false, {}},            // ... also against the maximum
        {"2147483647;-2147483648;", 0, true, {2147483647, -2147483647 - 1}},
        {"2147483648;", 0, false, {}},      // beyond int
        {"1.5;", 0, false, {}},
    };
    for (const IntListCase& c : cases)
    {
        SCOPED_TRACE(c.stored);
        ASSERT_TRUE(raw().Write(wxS("/FT/idxs/v2"), wxString::FromUTF8(c.stored)));
        std::vector<int> got;
        EXPECT_EQ(c.ok, cfg().readIntList(c.maximum, wxS("/FT/idxs/v2"), got));
        EXPECT_EQ(c.values, got);
    }
}

TEST_F(ConfigExTest, ReadIntListAppendsAndLeavesTheListAloneWhenMissing)
{
    std::vector<int> list{9};
    EXPECT_FALSE(cfg().readIntList(0, wxS("/FT/header/v1"), list));
    EXPECT_EQ(std::vector<int>{9}, list);

    ASSERT_TRUE(cfg().writeIntList({4, 5}, wxS("/FT/header/v1")));
    EXPECT_TRUE(cfg().readIntList(0, wxS("/FT/header/v1"), list));
    EXPECT_EQ((std::vector<int>{9, 4, 5}), list);
}

TEST_F(ConfigExTest, WriteIntListStoresEachValueFollowedBySemicolon)
{
    ASSERT_TRUE(cfg().writeIntList({}, wxS("/FT/autosize/v1")));
    ASSERT_TRUE(cfg().writeIntList({-1, 20}, wxS("/FT/autosize/v2")));
    reopen();

    wxString text = wxS("unset");
    ASSERT_TRUE(raw().Read(wxS("/FT/autosize/v1"), &text));
    EXPECT_EQ(wxString(), text);
    ASSERT_TRUE(raw().Read(wxS("/FT/autosize/v2"), &text));
    EXPECT_EQ(wxS("-1;20;"), text);

    std::vector<int> empty, values;
    EXPECT_TRUE(cfg().readIntList(0, wxS("/FT/autosize/v1"), empty));
    EXPECT_TRUE(empty.empty());
    EXPECT_TRUE(cfg().readIntList(0, wxS("/FT/autosize/v2"), values));
    EXPECT_EQ((std::vector<int>{-1, 20}), values);
}

TEST_F(ConfigExTest, PointRoundTripsAsTwoIntegerEntries)
{
    ASSERT_TRUE(cfg().writePoint(wxS("/Main/fdbDlg/size"), wxPoint(640, 480)));
    ASSERT_TRUE(cfg().writePoint(wxS("/Main/pos"), wxPoint(-5, 0)));
    reopen();

    long x = 0, y = 0;
    EXPECT_TRUE(raw().Read(wxS("/Main/fdbDlg/size/x"), &x));
    EXPECT_TRUE(raw().Read(wxS("/Main/fdbDlg/size/y"), &y));
    EXPECT_EQ(640, x);
    EXPECT_EQ(480, y);

    wxPoint pt;
    EXPECT_TRUE(cfg().readPoint(wxS("/Main/fdbDlg/size"), pt));
    EXPECT_EQ(wxPoint(640, 480), pt);
    EXPECT_TRUE(cfg().readPoint(wxS("/Main/pos"), pt));
    EXPECT_EQ(wxPoint(-5, 0), pt);
}

TEST_F(ConfigExTest, PointWithAMissingOrBadHalfIsNotStored)
{
    struct Case
    {
        const char* x;
        const char* y;
    };
    const Case cases[] = {
        {"10", nullptr}, {nullptr, "10"}, {"ten", "10"}, {"10", "ten"}, {"10", "99999999999"}, {"", "10"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.x ? c.x : "-") + "/" + (c.y ? c.y : "-"));
        raw().DeleteGroup(wxS("/Main/fdbDlg/size"));
        if (c.x)
            raw().Write(wxS("/Main/fdbDlg/size/x"), wxString::FromUTF8(c.x));
        if (c.y)
            raw().Write(wxS("/Main/fdbDlg/size/y"), wxString::FromUTF8(c.y));
        wxPoint pt(1, 2);
        EXPECT_FALSE(cfg().readPoint(wxS("/Main/fdbDlg/size"), pt));
        EXPECT_EQ(wxPoint(1, 2), pt);
    }
}

TEST_F(ConfigExTest, PlainFileConfigStoresNothingUnderAKeyEndingInSlash)
{
    // The fault the key helper works around: the write reports success (and asserts)
    // but only an empty group is created.
    wxAssertHandler_t old = wxSetAssertHandler(nullptr);
    const bool written = raw().Write(wxS("/FRC/pats/"), wxS("<a>"));
    wxSetAssertHandler(old);
    EXPECT_TRUE(written);
    wxString text;
    EXPECT_FALSE(raw().Read(wxS("/FRC/pats/"), &text));
    EXPECT_FALSE(raw().HasEntry(wxS("/FRC/pats")));
}

TEST_F(ConfigExTest, KeysEndingInSlashRoundTripThroughTheFile)
{
    ASSERT_TRUE(cfg().writeString(wxS("/FRC/pats/"), wxS("<Artist> - <Title>")));
    ASSERT_TRUE(cfg().writeLong(wxS("/TBFC/count//"), 42));
    ASSERT_TRUE(cfg().writeBool(wxS("/Main/flag/"), true));
    ASSERT_TRUE(cfg().writeIntList({3, 0, 7}, wxS("/FT/idxs/")));
    ASSERT_TRUE(cfg().writePoint(wxS("/Main/size/"), wxPoint(3, 4)));
    reopen();

    wxString text;
    long n = 0;
    bool flag = false;
    std::vector<int> list;
    wxPoint pt;
    EXPECT_TRUE(cfg().readString(wxS("/FRC/pats/"), text));
    EXPECT_EQ(wxS("<Artist> - <Title>"), text);
    EXPECT_TRUE(cfg().readLong(wxS("/TBFC/count//"), n));
    EXPECT_EQ(42, n);
    EXPECT_TRUE(cfg().readBool(wxS("/Main/flag/"), flag));
    EXPECT_TRUE(flag);
    EXPECT_TRUE(cfg().readIntList(0, wxS("/FT/idxs/"), list));
    EXPECT_EQ((std::vector<int>{3, 0, 7}), list);
    EXPECT_TRUE(cfg().readPoint(wxS("/Main/size/"), pt));
    EXPECT_EQ(wxPoint(3, 4), pt);

    // The same entry with or without the final "/".
    EXPECT_TRUE(cfg().hasEntry(wxS("/FRC/pats")));
    EXPECT_TRUE(cfg().deleteEntry(wxS("/FRC/pats/")));
    EXPECT_FALSE(cfg().hasEntry(wxS("/FRC/pats/")));
}

TEST_F(ConfigExTest, StoreKeyDropsTrailingSlashesAndRefusesARootKey)
{
    EXPECT_EQ(wxS("/FRC/pats"), ConfigEx::StoreKey(wxS("/FRC/pats/")));
    EXPECT_EQ(wxS("/a"), ConfigEx::StoreKey(wxS("/a///")));
    EXPECT_EQ(wxS("/FT/idxs/v1"), ConfigEx::StoreKey(wxS("/FT/idxs/v1")));
    EXPECT_EQ(wxString(), ConfigEx::StoreKey(wxS("/")));

    wxString text;
    std::vector<int> list;
    EXPECT_FALSE(cfg().writeString(wxS("/"), wxS("x")));
    EXPECT_FALSE(cfg().writeIntList({1}, wxS("//")));
    EXPECT_FALSE(cfg().writePoint(wxS("/"), wxPoint(1, 1)));
    EXPECT_FALSE(cfg().readString(wxS("/"), text));
    EXPECT_FALSE(cfg().readIntList(0, wxS(""), list));
}

TEST_F(ConfigExTest, TextsComeBackUnchangedFromTheFile)
{
    const wxString values[] = {
        wxS("/music/$HOME"),
        wxS("${HOME}/x $USER"),
        wxS("  leading and trailing  "),
        wxS("C:\\dir\\file \"quoted\""),
        wxS("a=b;c#d [g]"),
        wxString::FromUTF8("caf\xc3\xa9 \xe6\x97\xa5\xe6\x9c\xac"),
        wxS("line one\nline two\ttab"),
        wxString(),
    };
    for (size_t i = 0; i < WXSIZEOF(values); ++i)
        ASSERT_TRUE(cfg().writeString(wxString::Format(wxS("/Folders/v%d"), static_cast<int>(i)), values[i]));
    reopen();
    for (size_t i = 0; i < WXSIZEOF(values); ++i)
    {
        wxString text;
        EXPECT_TRUE(cfg().readString(wxString::Format(wxS("/Folders/v%d"), static_cast<int>(i)), text));
        EXPECT_EQ(values[i], text) << i;
    }
}

TEST(SettingsStore, FileLiesInTheXdgConfigFolder)
{
    TempDir dir;
    EnvVar home("HOME", dir.path());
    {
        EnvVar xdg("XDG_CONFIG_HOME", dir.file(wxS("cfg")));
        EXPECT_EQ(dir.file(wxS("cfg/Lumivox/Lumivox.conf")), SettingsFilePath(wxS("Lumivox")));
    }
    {
        EnvVar xdg("XDG_CONFIG_HOME", wxS("relative/dir"));
        EXPECT_EQ(dir.file(wxS(".config/Lumivox/Lumivox.conf")), SettingsFilePath(wxS("Lumivox")));
    }
    {
        EnvVar xdg("XDG_CONFIG_HOME", wxString());
        EXPECT_EQ(dir.file(wxS(".config/Lumivox/Lumivox.conf")), SettingsFilePath(wxS("Lumivox")));
    }
}

TEST(SettingsStore, StartUpUsesTheProgramNamesAndWritesAPrivateFile)
{
    TempDir dir;
    EnvVar home("HOME", dir.path());
    EnvVar xdg("XDG_CONFIG_HOME", dir.file(wxS("cfg")));
    wxAppConsole* app = wxAppConsole::GetInstance();
    ASSERT_NE(nullptr, app);
    const wxString oldApp = app->GetAppName(), oldVendor = app->GetVendorName();

    StartSettings();
    ASSERT_TRUE(ConfigEx::Exists());
    EXPECT_EQ(GetProductName(), app->GetAppName());
    EXPECT_EQ(GetCompanyName(), app->GetVendorName());
    EXPECT_EQ(wxS("Lumivox"), GetProductName());
    EXPECT_FALSE(GetCompanyName().empty());
    EXPECT_FALSE(wxConfigBase::Get(false)->IsExpandingEnvVars());

    EXPECT_TRUE(ConfigEx::Get().writeString(wxS("/Folders/curPath"), wxS("/music/$HOME")));
    delete wxConfigBase::Set(nullptr); // what the toolkit does at exit: writes the file
    EndSettings();
    EXPECT_FALSE(ConfigEx::Exists());
    app->SetAppName(oldApp);
    app->SetVendorName(oldVendor);

    const wxString file = dir.file(wxS("cfg/Lumivox/Lumivox.conf"));
    ASSERT_TRUE(wxFileName::FileExists(file));
    EXPECT_EQ(0600u, FileMode(file));
    EXPECT_EQ(0700u, FileMode(dir.file(wxS("cfg/Lumivox"))));
    EXPECT_NE(std::string::npos, ReadAll(file).find("curPath=/music/$HOME"));
}

// The store's secret key goes into a file that an earlier version, a copy or a backup
// left readable by others: every write makes it private again.
TEST(SettingsStore, EveryWriteMakesTheFilePrivate)
{
    struct Umask
    {
        mode_t old = ::umask(022);
        ~Umask() { ::umask(old); }
    } umask022;
    TempDir dir;
    const wxString folder = dir.file(wxS("cfg/Lumivox"));
    const wxString file = folder + wxS("/Lumivox.conf");
    const auto write = [&](const wxString& key, bool flush) {
        std::unique_ptr<wxFileConfig> cfg = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"));
        EXPECT_TRUE(cfg->Write(key, wxS("s3cr3t")));
        if (flush)
        {
            EXPECT_TRUE(cfg->Flush());
            EXPECT_EQ(0600u, FileMode(file));
        }
    };

    write(wxS("/Lookup/store/accessKey"), false);
    EXPECT_EQ(0700u, FileMode(folder));
    EXPECT_EQ(0600u, FileMode(file));
    for (const bool flush : {false, true})
    {
        SCOPED_TRACE(flush ? "written by Flush" : "written when closed");
        ASSERT_EQ(0, ::chmod(file.utf8_str(), 0644));
        write(wxS("/Lookup/store/secretKey"), flush);
        EXPECT_EQ(0600u, FileMode(file));
        EXPECT_NE(std::string::npos, ReadAll(file).find("secretKey=s3cr3t"));
    }
    // A folder the user made keeps its mode.
    ASSERT_EQ(0, ::chmod(folder.utf8_str(), 0755));
    write(wxS("/Main/tagMode"), true);
    EXPECT_EQ(0755u, FileMode(folder));
}

TEST(SettingsStore, ConfigExOpensTheUserFileWhenNoStoreIsSet)
{
    TempDir dir;
    EnvVar home("HOME", dir.path());
    EnvVar xdg("XDG_CONFIG_HOME", dir.file(wxS("cfg")));
    delete wxConfigBase::Set(nullptr);
    ConfigEx::Create();
    EXPECT_TRUE(ConfigEx::Get().writeLong(wxS("/Main/tagMode"), 2));
    wxFileConfig* store = dynamic_cast<wxFileConfig*>(wxConfigBase::Get(false));
    ASSERT_NE(nullptr, store);
    EXPECT_FALSE(store->IsExpandingEnvVars());
    delete wxConfigBase::Set(nullptr);
    ConfigEx::Destroy();

    const wxString name = wxAppConsole::GetInstance()->GetAppName();
    const wxString file = SettingsFilePath(name.empty() ? GetProductName() : name);
    ASSERT_TRUE(wxFileName::FileExists(file)) << file.utf8_str();
    EXPECT_EQ(0600u, FileMode(file));
}
// A settings file with lines that are no settings (5 MB of them) is set aside under the
// first free ".bad" name with its bytes and is private; the store starts empty and
// writes a new file; the toolkit says nothing, and one notice names both files.
TEST(SettingsStore, DamagedFileIsSetAsideAndTheDefaultsAreUsed)
{
    TempDir dir;
    const wxString file = dir.file(wxS("Lumivox/Lumivox.conf"));
    MakeDir(dir.file(wxS("Lumivox")));
    std::string damaged = "[Main]\ntagMode=2\n";
    while (damaged.size() < 5 * 1000 * 1000)
        damaged += "this line holds no equals sign at all, as a text file pasted here would\n";
    const std::string earlier = "an earlier damaged file\n";
    for (const bool earlierBad : {false, true})
    {
        SCOPED_TRACE(earlierBad ? "with an earlier .bad file" : "first time");
        ASSERT_TRUE(WriteAll(file, damaged));
        ASSERT_EQ(0, ::chmod(fio::PathBytes(file).c_str(), 0644));
        const wxString aside = file + (earlierBad ? wxS(".bad2") : wxS(".bad"));
        wxString notice;
        {
            LogCapture log;
            std::unique_ptr<wxFileConfig> cfg = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"), &notice);
            EXPECT_TRUE(log.messages().empty()) << log.messages().front().utf8_string();
            EXPECT_FALSE(cfg->HasEntry(wxS("/Main/tagMode")));
            EXPECT_EQ(0u, cfg->GetNumberOfGroups());
            EXPECT_TRUE(cfg->Write(wxS("/Main/tagMode"), 1L));
        }
        EXPECT_EQ(wxS("The settings file \"") + file + wxS("\" could not be read.\nIt was set aside as \"") + aside +
                      wxS("\",\nand the default settings are used."),
                  notice);
        EXPECT_TRUE(damaged == ReadAll(aside));
        EXPECT_EQ(0600u, FileMode(aside));
        EXPECT_EQ("[Main]\ntagMode=1\n", ReadAll(file));
        if (!earlierBad)
        {
            ASSERT_TRUE(WriteAll(file + wxS(".bad"), earlier));
        }
    }
    EXPECT_EQ(earlier, ReadAll(file + wxS(".bad")));

    // A sound file says nothing and is kept.
    wxString notice;
    std::unique_ptr<wxFileConfig> cfg = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"), &notice);
    EXPECT_TRUE(notice.empty());
    EXPECT_EQ(1L, cfg->ReadLong(wxS("/Main/tagMode"), 0L));
    EXPECT_FALSE(wxFileName::FileExists(file + wxS(".bad3")));
}

// A damaged file that cannot be moved stays as it was: the store starts empty and
// never writes it, and the notice says so.
TEST(SettingsStore, DamagedFileThatCannotBeSetAsideIsLeftAlone)
{
    TempDir dir;
    MakeDir(dir.file(wxS("Lumivox")));
    const wxString file = dir.file(wxS("Lumivox/Lumivox.conf"));
    const std::string damaged = "[Main]\nno equals sign\n";
    ASSERT_TRUE(WriteAll(file, damaged));
    wxString notice;
    {
        LogCapture log;
        fio::Faults::failAt(1, EACCES); // the rename
        std::unique_ptr<wxFileConfig> cfg = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"), &notice);
        fio::Faults::reset();
        EXPECT_TRUE(cfg->Write(wxS("/Main/tagMode"), 1L));
        EXPECT_TRUE(cfg->Flush());
        EXPECT_TRUE(log.messages().empty());
    }
    EXPECT_EQ(wxS("The settings file \"") + file +
                  wxS("\" could not be read, nor set aside (Permission denied).\nThe default settings are used, and "
                      "the settings of this session will not be kept."),
              notice);
    EXPECT_EQ(damaged, ReadAll(file));
    EXPECT_FALSE(wxFileName::FileExists(file + wxS(".bad")));
}

// A settings folder that cannot be made (a file stands for its home, or for the
// folder itself): no message of the toolkit's, the store starts empty and writes
// nothing, and the notice says so with the true reason.
TEST(SettingsStore, FolderThatCannotBeMadeIsSaidInTheNotice)
{
    for (const bool homeIsAFile : {true, false})
    {
        SCOPED_TRACE(homeIsAFile ? "a file stands for the home folder" : "a file stands for the settings folder");
        TempDir dir;
        const wxString home = dir.file(wxS("home"));
        const wxString folder = home + wxS("/.config/Lumivox");
        const wxString inTheWay = homeIsAFile ? home : folder;
        if (!homeIsAFile)
        {
            MakeDir(home);
            MakeDir(home + wxS("/.config"));
        }
        ASSERT_TRUE(WriteAll(inTheWay, "a file"));
        const wxString file = folder + wxS("/Lumivox.conf");
        wxString notice;
        {
            LogCapture log;
            std::unique_ptr<wxFileConfig> cfg = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"), &notice);
            EXPECT_TRUE(cfg->Write(wxS("/Main/tagMode"), 1L));
            EXPECT_EQ(1L, cfg->ReadLong(wxS("/Main/tagMode"), 0L));
            EXPECT_TRUE(cfg->Flush());
            EXPECT_TRUE(log.messages().empty()) << log.messages().front().utf8_string();
        }
        EXPECT_EQ(wxS("The settings folder \"") + folder +
                      wxS("\" could not be made (Not a directory).\nThe default settings are used, and "
                          "the settings of this session will not be kept."),
                  notice)
            << notice.utf8_string();
        EXPECT_EQ("a file", ReadAll(inTheWay));
    }
}

// Start-up keeps the notice for the window, which takes it once.
TEST(SettingsStore, StartUpKeepsTheNoticeForTheWindow)
{
    TempDir dir;
    EnvVar xdg("XDG_CONFIG_HOME", dir.path());
    wxAppConsole* app = wxAppConsole::GetInstance();
    const wxString oldApp = app->GetAppName(), oldVendor = app->GetVendorName();
    MakeDir(dir.file(wxS("Lumivox")));
    ASSERT_TRUE(WriteAll(dir.file(wxS("Lumivox/Lumivox.conf")), "[Main\n"));
    StartSettings();
    const wxString notice = TakeSettingsNotice();
    EXPECT_TRUE(notice.StartsWith(wxS("The settings file \"") + dir.file(wxS("Lumivox/Lumivox.conf")) +
                                  wxS("\" could not be read.\nIt was set aside as")))
        << notice.utf8_string();
    EXPECT_TRUE(TakeSettingsNotice().empty());
    delete wxConfigBase::Set(nullptr);
    EndSettings();
    app->SetAppName(oldApp);
    app->SetVendorName(oldVendor);
    EXPECT_EQ("[Main\n", ReadAll(dir.file(wxS("Lumivox/Lumivox.conf.bad"))));
}

// A write that fails names the file and says that the session's settings were not
// kept, once, on the standard error output; the toolkit's bare message is not shown.
TEST(SettingsStore, FailedWriteNamesTheFileOnce)
{
    TempDir dir;
    EnvVar noRuntime("XDG_RUNTIME_DIR", wxString());   // no other place for a note
    const wxString folder = dir.file(wxS("Lumivox"));
    const wxString file = folder + wxS("/Lumivox.conf");
    LogCapture log;
    testing::internal::CaptureStderr();
    {
        std::unique_ptr<wxFileConfig> cfg = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"));
        ASSERT_EQ(0, ::rmdir(fio::PathBytes(folder).c_str()));
        EXPECT_TRUE(cfg->Write(wxS("/Main/tagMode"), 1L));
        EXPECT_FALSE(cfg->Flush());
        EXPECT_TRUE(cfg->Write(wxS("/Main/tagMode"), 2L));
    } // and once more when closed
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ("The settings file \"" + fio::PathBytes(file) +
                  "\" could not be written (No such file or directory): the settings of this session were not kept.\n",
              said);
    EXPECT_TRUE(log.messages().empty()) << log.messages().front().utf8_string();
    EXPECT_FALSE(wxFileName::Exists(folder));
}
} // namespace

namespace
{
// The value of a key in the settings file as it is on disk; nullopt when missing.
std::optional<wxString> OnDisk(const wxString& file, const wxString& key)
{
    std::unique_ptr<wxFileConfig> cfg = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"));
    cfg->DisableAutoSave();
    wxString value;
    if (!cfg->Read(key, &value))
        return std::nullopt;
    return value;
}
} // namespace

// A write puts only the keys the program changed into the file as it is then: what
// the user edited in the file meanwhile stays, also a key the program wrote again
// with the value it had read; a key the program deleted goes; the file stays private.
TEST(SettingsStore, WriteKeepsWhatWasEditedInTheFileMeanwhile)
{
    TempDir dir;
    MakeDir(dir.file(wxS("Lumivox")));
    const wxString file = dir.file(wxS("Lumivox/Lumivox.conf"));
    ASSERT_TRUE(WriteAll(file, "[Lookup]\nserver=a.example\n[Main]\ntagMode=1\nkeep=x\nold=1\n"));
    {
        std::unique_ptr<wxFileConfig> cfg = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"));
        EXPECT_TRUE(cfg->Write(wxS("/Main/tagMode"), 2L));
        EXPECT_TRUE(cfg->Write(wxS("Main/keep"), wxS("x")));   // the value read: no change
        EXPECT_TRUE(cfg->DeleteEntry(wxS("/Main/old")));
        cfg->SetPath(wxS("/Window"));
        EXPECT_TRUE(cfg->Write(wxS("width"), 640L));
        cfg->SetPath(wxS("/"));

        // The user edits the file while the program runs.
        ASSERT_TRUE(WriteAll(file, "[Lookup]\nserver=b.example\nstoreKey=k$HOME\xC3\x84\n[Main]\ntagMode=1\nkeep=y\n"
                                   "old=1\n[New]\nadded=1\n"));
        ASSERT_EQ(0, ::chmod(fio::PathBytes(file).c_str(), 0644));
        EXPECT_TRUE(cfg->Flush());
        EXPECT_EQ(0600u, FileMode(file));

        // And again before the program ends, which writes nothing new.
        ASSERT_TRUE(WriteAll(file, ReadAll(file) + "[Later]\nkey=2\n"));
    }
    const struct
    {
        const wchar_t* key;
        std::optional<wxString> value;
    } expected[] = {
        {L"/Lookup/server", wxString(wxS("b.example"))},
        {L"/Lookup/storeKey", wxString::FromUTF8("k$HOME\xC3\x84")},
        {L"/Main/tagMode", wxString(wxS("2"))},
        {L"/Main/keep", wxString(wxS("y"))},
        {L"/Main/old", std::nullopt},
        {L"/Window/width", wxString(wxS("640"))},
        {L"/New/added", wxString(wxS("1"))},
        {L"/Later/key", wxString(wxS("2"))},
    };
    for (const auto& e : expected)
        EXPECT_EQ(e.value, OnDisk(file, e.key)) << wxString(e.key);
    EXPECT_EQ(0600u, FileMode(file));
    EXPECT_FALSE(wxFileName::FileExists(file + wxS(".bad")));
}

// A file damaged while the program ran is set aside at the write, as at start-up,
// and the program's settings are written whole in its place; the standard error
// output says so.
TEST(SettingsStore, FileDamagedMeanwhileIsSetAsideAtTheWrite)
{
    TempDir dir;
    MakeDir(dir.file(wxS("Lumivox")));
    const wxString file = dir.file(wxS("Lumivox/Lumivox.conf"));
    ASSERT_TRUE(WriteAll(file, "[Main]\ntagMode=1\nkeep=x\n"));
    const std::string damaged = "[Main]\ntagMode=0\nno equals sign\n";
    LogCapture log;
    testing::internal::CaptureStderr();
    {
        std::unique_ptr<wxFileConfig> cfg = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"));
        EXPECT_TRUE(cfg->Write(wxS("/Main/tagMode"), 2L));
        ASSERT_TRUE(WriteAll(file, damaged));
    }
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ("The settings file \"" + fio::PathBytes(file) +
                  "\" could not be read when it was to be written; it was set aside as \"" + fio::PathBytes(file) +
                  ".bad\", and the settings of this session were written in its place.\n",
              said);
    EXPECT_TRUE(log.messages().empty()) << log.messages().front().utf8_string();
    EXPECT_EQ(damaged, ReadAll(file + wxS(".bad")));
    EXPECT_EQ("[Main]\ntagMode=2\nkeep=x\n", ReadAll(file));
    EXPECT_EQ(0600u, FileMode(file));
}

// Two windows that write the settings at the same moment (each its own keys, round
// after round, as two windows closed at once) both keep every change.
TEST(SettingsStore, WritesOfTwoProcessesAtOnceBothStay)
{
    TempDir dir;
    MakeDir(dir.file(wxS("Lumivox")));
    const wxString file = dir.file(wxS("Lumivox/Lumivox.conf"));
    ASSERT_TRUE(WriteAll(file, "[Main]\ntagMode=1\n"));
    constexpr int kRounds = 150;
    int go[2];
    ASSERT_EQ(0, ::pipe(go));
    const auto writer = [&](const wchar_t* group) {
        return [&, group] {
            ::close(go[1]);
            char c;
            if (::read(go[0], &c, 1) != 0)   // all start when the test closes its end
                return 2;
            std::unique_ptr<wxFileConfig> cfg = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"));
            for (int round = 0; round < kRounds; ++round)
                if (!cfg->Write(wxString::Format(wxS("/%s/k%d"), group, round), 1L) || !cfg->Flush())
                    return 1;
            return 0;
        };
    };
    ChildProcess a(writer(L"A")), b(writer(L"B"));
    ::close(go[0]);
    ::close(go[1]);
    for (ChildProcess* child : {&a, &b})
    {
        const std::optional<int> status = child->wait(ScaledBound(kWaitBound));
        ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
    }
    std::unique_ptr<wxFileConfig> cfg = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"));
    cfg->DisableAutoSave();
    int lost = 0;
    for (const wchar_t* group : {L"A", L"B"})
        for (int round = 0; round < kRounds; ++round)
            lost += cfg->HasEntry(wxString::Format(wxS("/%s/k%d"), group, round)) ? 0 : 1;
    EXPECT_EQ(0, lost);
    EXPECT_EQ(1L, cfg->ReadLong(wxS("/Main/tagMode"), 0L));
    EXPECT_EQ((std::vector<wxString>{wxS("Lumivox.conf")}), FolderNames(dir.file(wxS("Lumivox"))));
}

// A settings file that is a symbolic link is written through it: the link stays and
// its file (made when missing) takes the content, privately.
TEST(SettingsStore, LinkedFileIsWrittenThroughTheLink)
{
    for (const bool targetExists : {true, false})
    {
        SCOPED_TRACE(targetExists ? "the linked file exists" : "the linked file is missing");
        TempDir dir;
        MakeDir(dir.file(wxS("Lumivox")));
        MakeDir(dir.file(wxS("dotfiles")));
        const wxString file = dir.file(wxS("Lumivox/Lumivox.conf"));
        const wxString target = dir.file(wxS("dotfiles/lumivox.conf"));
        if (targetExists)
        {
            ASSERT_TRUE(WriteAll(target, "[Lookup]\nserver=a.example\n"));
        }
        ASSERT_EQ(0, ::symlink("../dotfiles/lumivox.conf", fio::PathBytes(file).c_str()));
        {
            std::unique_ptr<wxFileConfig> cfg = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"));
            EXPECT_TRUE(cfg->Write(wxS("/Main/tagMode"), 2L));
            EXPECT_TRUE(cfg->Flush());
        }
        struct stat st{};
        ASSERT_EQ(0, ::lstat(fio::PathBytes(file).c_str(), &st));
        EXPECT_TRUE(S_ISLNK(st.st_mode));
        EXPECT_EQ(std::string(targetExists ? "[Lookup]\nserver=a.example\n" : "") + "[Main]\ntagMode=2\n",
                  ReadAll(target));
        EXPECT_EQ(0600u, FileMode(target));
        EXPECT_EQ((std::vector<wxString>{wxS("Lumivox.conf")}), FolderNames(dir.file(wxS("Lumivox"))));
    }
}

// A write that failed is said at the next start (once), whether its note could be
// left beside the file or only in the runtime folder, and its keys are written then;
// a later write of the same session that succeeds takes it back.
TEST(SettingsStore, FailedWriteIsSaidAtTheNextStart)
{
    const struct
    {
        const char* name;
        bool folderGone;    // else the write of the new file fails
        bool writtenLater;
    } cases[] = {
        {"the write fails", false, false},
        {"the folder is gone", true, false},
        {"a later write succeeds", false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir, runtime;
        EnvVar xdg("XDG_RUNTIME_DIR", runtime.path());
        const wxString folder = dir.file(wxS("Lumivox"));
        const wxString file = folder + wxS("/Lumivox.conf");
        MakeDir(folder);
        const auto failWrites = [&] {
            if (c.folderGone)
                ::rmdir(fio::PathBytes(folder).c_str());
            else
                fio::Faults::failAt(1, EIO, fio::Faults::WritesOnly);
        };
        testing::internal::CaptureStderr();
        {
            std::unique_ptr<wxFileConfig> cfg = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"));
            EXPECT_TRUE(cfg->Write(wxS("/Main/tagMode"), 1L));
            failWrites();
            EXPECT_FALSE(cfg->Flush());
            fio::Faults::reset();
            if (c.writtenLater)
                EXPECT_TRUE(cfg->Flush());
            else
                failWrites();   // and when it is closed
        }
        fio::Faults::reset();
        testing::internal::GetCapturedStderr();
        wxString notice;
        OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"), &notice)->DisableAutoSave();
        if (c.writtenLater)
        {
            EXPECT_TRUE(notice.empty()) << notice.utf8_string();
        }
        else
        {
            EXPECT_EQ(wxS("The settings file \"") + file + wxS("\" could not be written (") +
                          (c.folderGone ? wxS("No such file or directory") : wxS("Input/output error")) +
                          wxS(") when the program last ran: the settings of that session were kept aside, and they "
                              "are used now."),
                      notice);
            EXPECT_EQ(std::optional<wxString>(wxS("1")), OnDisk(file, wxS("/Main/tagMode")));
        }
        wxString again;
        OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"), &again)->DisableAutoSave();
        EXPECT_TRUE(again.empty()) << again.utf8_string();
        EXPECT_TRUE(FolderNames(runtime.path()).empty());
    }
}

namespace
{
// The settings lock's wait, shortened for one scope.
class ShortLockWait
{
public:
    explicit ShortLockWait(std::chrono::milliseconds wait) : m_old(SettingsLockWait()) { SetSettingsLockWait(wait); }
    ~ShortLockWait() { SetSettingsLockWait(m_old); }
    ShortLockWait(const ShortLockWait&) = delete;
    ShortLockWait& operator=(const ShortLockWait&) = delete;

private:
    std::chrono::milliseconds m_old;
};
} // namespace

// A window frozen in its settings write (its home on a network disk that hangs)
// holds the file's lock all the while: the writes of two other windows wait for it,
// fail, name what held the lock (this program's window, or another program) and
// each keeps its changed keys in a note of its own, brought up to date at the
// window's last write. The next start applies the kept keys over the file's, says
// so once and writes them.
TEST(SettingsStore, WriteBlockedByAFrozenWriterKeepsItsKeysForTheNextStart)
{
    const struct
    {
        const char* name;
        bool thisProgram;   // else another program's lock of the whole file
        const char* reason;
    } cases[] = {
        {"a window of this program frozen in its write", true, "another window of this program kept it locked"},
        {"another program's lock", false, "another program kept it locked"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir, runtime;
        EnvVar xdg("XDG_RUNTIME_DIR", runtime.path());
        const wxString folder = dir.file(wxS("Lumivox"));
        const wxString file = folder + wxS("/Lumivox.conf");
        MakeDir(folder);
        ASSERT_TRUE(WriteAll(file, "[Main]\ntagMode=1\nold=1\n[Old]\nk=1\n"));
        const ShortLockWait shortWait(std::chrono::milliseconds(200));

        std::unique_ptr<ChildProcess> frozen;
        int hold[2] = {-1, -1}, ready[2] = {-1, -1}, held = -1;
        if (c.thisProgram)
        {
            ASSERT_EQ(0, ::pipe(hold));
            ASSERT_EQ(0, ::pipe(ready));
            frozen = std::make_unique<ChildProcess>([&] {
                ::close(hold[1]);
                ::close(ready[0]);
                std::unique_ptr<wxFileConfig> cfg = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"));
                cfg->Write(wxS("/Frozen/key"), 1L);
                // The write stops at its first call under the lock until the test lets it go.
                fio::Faults::runAt(1, [&] {
                    char ch = 'r';
                    if (::write(ready[1], &ch, 1) != 1 || ::read(hold[0], &ch, 1) != 0)
                        ::_exit(3);
                });
                return cfg->Flush() ? 0 : 1;
            });
            ::close(hold[0]);
            ::close(ready[1]);
            char ch = 0;
            ASSERT_EQ(1, ::read(ready[0], &ch, 1));   // frozen in its write
            ::close(ready[0]);
        }
        else
        {
            held = ::open(fio::PathBytes(file).c_str(), O_RDWR | O_CLOEXEC);
            struct flock fl{};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            ASSERT_EQ(0, ::fcntl(held, F_OFD_SETLK, &fl));
        }

        testing::internal::CaptureStderr();
        {
            std::unique_ptr<wxFileConfig> a = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"));
            std::unique_ptr<wxFileConfig> b = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"));
            EXPECT_TRUE(a->Write(wxS("/Main/tagMode"), 2L));
            EXPECT_TRUE(a->DeleteEntry(wxS("/Main/old")));
            EXPECT_TRUE(b->Write(wxS("/Window/width"), 640L));
            EXPECT_TRUE(b->DeleteGroup(wxS("/Old")));
            EXPECT_FALSE(a->Flush());
            EXPECT_FALSE(b->Flush());
            EXPECT_TRUE(a->Write(wxS("/Main/later"), wxS("x\ny")));   // kept at the failed write when it closes
        }
        const std::string said = testing::internal::GetCapturedStderr();
        const std::string what = "The settings file \"" + fio::PathBytes(file) + "\" could not be written (" +
                                 c.reason + "): the settings of this session were kept in \"";
        EXPECT_EQ(what + fio::PathBytes(file) + ".unwritten\" for the next start.\n" + what + fio::PathBytes(file) +
                      ".unwritten2\" for the next start.\n",
                  said);
        EXPECT_EQ("[Main]\ntagMode=1\nold=1\n[Old]\nk=1\n", ReadAll(file));

        // The frozen writer goes on (or the other program lets go).
        if (frozen)
        {
            ::close(hold[1]);
            const std::optional<int> status = frozen->wait(ScaledBound(kWaitBound));
            ASSERT_TRUE(status && WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
        }
        else
            ::close(held);

        wxString notice;
        {
            std::unique_ptr<wxFileConfig> cfg = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"), &notice);
            EXPECT_EQ(2L, cfg->ReadLong(wxS("/Main/tagMode"), 0L));
            EXPECT_FALSE(cfg->HasEntry(wxS("/Main/old")));
            EXPECT_EQ(wxS("x\ny"), cfg->Read(wxS("/Main/later"), wxString()));
            EXPECT_EQ(640L, cfg->ReadLong(wxS("/Window/width"), 0L));
            EXPECT_FALSE(cfg->HasGroup(wxS("/Old")));
        }   // and written when it closes
        EXPECT_EQ(wxS("The settings file \"") + file + wxS("\" could not be written (") + wxString::FromUTF8(c.reason) +
                      wxS(") when the program last ran: the settings of that session were kept aside, and they "
                          "are used now."),
                  notice);
        const struct
        {
            const wchar_t* key;
            std::optional<wxString> value;
        } expected[] = {
            {L"/Main/tagMode", wxString(wxS("2"))},
            {L"/Main/old", std::nullopt},
            {L"/Main/later", wxString(wxS("x\ny"))},
            {L"/Window/width", wxString(wxS("640"))},
            {L"/Old/k", std::nullopt},
            {L"/Frozen/key", c.thisProgram ? std::optional<wxString>(wxS("1")) : std::nullopt},
        };
        for (const auto& e : expected)
            EXPECT_EQ(e.value, OnDisk(file, e.key)) << wxString(e.key);
        EXPECT_EQ((std::vector<wxString>{wxS("Lumivox.conf")}), FolderNames(folder));
        EXPECT_TRUE(FolderNames(runtime.path()).empty());
        wxString again;
        OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"), &again);
        EXPECT_TRUE(again.empty()) << again.utf8_string();
    }
}

// A settings file that its owner may not write (mode 0444) is the user's wish: it
// is never written, only kept private (0400); the write says so on the standard
// error output, and the next start says it once over the window, not again while
// the file stays read-only. Made writable again, it is written as before.
TEST(SettingsStore, ReadOnlyFileIsNotWrittenAndSaidOnce)
{
    TempDir dir, runtime;
    EnvVar xdg("XDG_RUNTIME_DIR", runtime.path());
    const wxString folder = dir.file(wxS("Lumivox"));
    const wxString file = folder + wxS("/Lumivox.conf");
    MakeDir(folder);
    const std::string content = "[Main]\ntagMode=1\n";
    ASSERT_TRUE(WriteAll(file, content));
    ASSERT_EQ(0, ::chmod(fio::PathBytes(file).c_str(), 0444));
    const auto session = [&](long tagMode, bool flush) {
        wxString notice;
        std::unique_ptr<wxFileConfig> cfg = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"), &notice);
        EXPECT_TRUE(cfg->Write(wxS("/Main/tagMode"), tagMode));
        if (flush)
        {
            EXPECT_FALSE(cfg->Flush());
        }
        return notice;
    };

    testing::internal::CaptureStderr();
    EXPECT_TRUE(session(2, true).empty());
    EXPECT_EQ("The settings file \"" + fio::PathBytes(file) +
                  "\" is read-only: the settings of this session were not written.\n",
              testing::internal::GetCapturedStderr());
    EXPECT_EQ(content, ReadAll(file));
    EXPECT_EQ(0400u, FileMode(file));

    EXPECT_EQ(wxS("The settings file \"") + file +
                  wxS("\" is read-only: the settings of the session when the program last ran were not written. "
                      "It is kept as it is while it stays read-only."),
              session(3, false));
    EXPECT_TRUE(session(4, false).empty());
    EXPECT_EQ(content, ReadAll(file));
    EXPECT_EQ(0400u, FileMode(file));

    ASSERT_EQ(0, ::chmod(fio::PathBytes(file).c_str(), 0600));
    EXPECT_TRUE(session(5, false).empty());
    EXPECT_EQ(std::optional<wxString>(wxS("5")), OnDisk(file, wxS("/Main/tagMode")));
    EXPECT_EQ(0600u, FileMode(file));
    EXPECT_EQ((std::vector<wxString>{wxS("Lumivox.conf")}), FolderNames(folder));
    EXPECT_TRUE(FolderNames(runtime.path()).empty());
}

// A start applies a running window's note and keeps it until its own write holds
// those keys; when that write fails, the start's note takes the next name. The
// window's later write that succeeds takes back its own note only, not the start's.
TEST(SettingsStore, LaterWriteTakesBackItsOwnNoteOnly)
{
    TempDir dir, runtime;
    EnvVar xdg("XDG_RUNTIME_DIR", runtime.path());
    const wxString folder = dir.file(wxS("Lumivox"));
    const wxString file = folder + wxS("/Lumivox.conf");
    const wxString note = file + wxS(".unwritten");
    MakeDir(folder);
    ASSERT_TRUE(WriteAll(file, "[Main]\ntagMode=1\n"));
    const ShortLockWait shortWait(std::chrono::milliseconds(50));
    const int held = ::open(fio::PathBytes(file).c_str(), O_RDWR | O_CLOEXEC);
    struct flock fl{};
    fl.l_type = F_WRLCK;
    fl.l_whence = SEEK_SET;
    ASSERT_EQ(0, ::fcntl(held, F_OFD_SETLK, &fl));

    testing::internal::CaptureStderr();
    std::unique_ptr<wxFileConfig> window = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"));
    EXPECT_TRUE(window->Write(wxS("/Main/tagMode"), 2L));
    EXPECT_FALSE(window->Flush());
    const std::string windowNote = ReadAll(note);
    wxString notice;
    std::unique_ptr<wxFileConfig> next = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"), &notice);
    EXPECT_FALSE(notice.empty());
    EXPECT_EQ(2L, next->ReadLong(wxS("/Main/tagMode"), 0L));
    EXPECT_TRUE(next->Write(wxS("/Window/width"), 640L));
    EXPECT_FALSE(next->Flush());
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(windowNote, ReadAll(note));
    const std::string nextNote = ReadAll(note + wxS("2"));
    EXPECT_NE(std::string::npos, nextNote.find("width=640")) << nextNote;

    ::close(held);
    EXPECT_TRUE(window->Flush());
    EXPECT_FALSE(wxFileExists(note));
    EXPECT_EQ(nextNote, ReadAll(note + wxS("2")));
    next.reset();   // written now, its note taken back
    EXPECT_EQ((std::vector<wxString>{wxS("Lumivox.conf")}), FolderNames(folder));
    EXPECT_EQ(std::optional<wxString>(wxS("640")), OnDisk(file, wxS("/Window/width")));
    EXPECT_EQ(std::optional<wxString>(wxS("2")), OnDisk(file, wxS("/Main/tagMode")));
}

// A failed write's note fails at each of its calls in turn: the settings file stays
// as it was, and either the note holds the keys (the next start applies them) or the
// standard error output says they were not kept; nothing else is left.
TEST(SettingsStore, NoteOfAFailedWriteIsWholeOrSaidMissing)
{
    TempDir dir;
    EnvVar noRuntime("XDG_RUNTIME_DIR", wxString());
    const wxString folder = dir.file(wxS("Lumivox"));
    const wxString file = folder + wxS("/Lumivox.conf");
    MakeDir(folder);
    const std::string content = "[Main]\ntagMode=1\n";
    ASSERT_TRUE(WriteAll(file, content));
    const ShortLockWait shortWait(std::chrono::milliseconds(20));
    bool hit = true;
    for (long n = 1; hit; ++n)
    {
        SCOPED_TRACE(n);
        const int held = ::open(fio::PathBytes(file).c_str(), O_RDWR | O_CLOEXEC);
        struct flock fl{};
        fl.l_type = F_WRLCK;
        fl.l_whence = SEEK_SET;
        ASSERT_EQ(0, ::fcntl(held, F_OFD_SETLK, &fl));
        testing::internal::CaptureStderr();
        {
            std::unique_ptr<wxFileConfig> cfg = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"));
            EXPECT_TRUE(cfg->Write(wxS("/Main/tagMode"), 2L));
            fio::Faults::failAt(n);
        }   // the write when it closes
        hit = fio::Faults::calls() >= n;
        fio::Faults::reset();
        const std::string said = testing::internal::GetCapturedStderr();
        ::close(held);
        EXPECT_EQ(content, ReadAll(file));
        const bool kept = wxFileName::FileExists(file + wxS(".unwritten"));
        EXPECT_EQ(kept, said.find("were kept in \"") != std::string::npos) << said;
        EXPECT_EQ(!kept, said.find("were not kept.") != std::string::npos) << said;
        wxString notice;
        {
            std::unique_ptr<wxFileConfig> cfg = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"), &notice);
            EXPECT_EQ(kept ? 2L : 1L, cfg->ReadLong(wxS("/Main/tagMode"), 0L));
            if (kept)
            {
                EXPECT_TRUE(cfg->Write(wxS("/Main/tagMode"), 1L));   // back as it was
            }
        }
        EXPECT_EQ(kept, !notice.empty());
        EXPECT_EQ(content, ReadAll(file));
        EXPECT_EQ((std::vector<wxString>{wxS("Lumivox.conf")}), FolderNames(folder));
    }
}

namespace
{
// A window whose writes all fail (the disk failed): its changes (made by `edit`)
// are kept in a note for the next start.
void LeaveNote(const wxString& file, const std::function<void(wxFileConfig&)>& edit)
{
    testing::internal::CaptureStderr();
    {
        std::unique_ptr<wxFileConfig> cfg = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"));
        edit(*cfg);
        fio::Faults::failAt(1, EIO, fio::Faults::WritesOnly);
        EXPECT_FALSE(cfg->Flush());
        fio::Faults::failAt(1, EIO, fio::Faults::WritesOnly);
    }
    fio::Faults::reset();
    testing::internal::GetCapturedStderr();
}

// The notice of a start that takes the notes, its store written when it closes.
wxString StartAndWrite(const wxString& file)
{
    wxString notice;
    OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"), &notice);
    return notice;
}
} // namespace

// A start applies the notes of failed writes but removes them only once a write
// holding their keys succeeded: a run killed before its own write leaves them for
// the next start, which applies them again.
TEST(SettingsStore, NotesStayUntilAWriteHoldsTheirKeys)
{
    TempDir dir;
    EnvVar noRuntime("XDG_RUNTIME_DIR", wxString());
    const wxString folder = dir.file(wxS("Lumivox"));
    const wxString file = folder + wxS("/Lumivox.conf");
    MakeDir(folder);
    ASSERT_TRUE(WriteAll(file, "[Main]\ntagMode=1\n"));
    for (const long width : {640L, 800L})
        LeaveNote(file, [&](wxFileConfig& cfg) { cfg.Write(wxString::Format(wxS("/Window%ld/width"), width), width); });
    ASSERT_EQ(3u, FolderNames(folder).size());

    ChildProcess killed([&] {
        wxString notice;
        std::unique_ptr<wxFileConfig> cfg = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"), &notice);
        if (notice.empty() || cfg->ReadLong(wxS("/Window640/width"), 0L) != 640)
            return 2;
        ::_exit(3);   // dies before it writes
    });
    const std::optional<int> status = killed.wait(ScaledBound(kWaitBound));
    ASSERT_TRUE(status && WIFEXITED(*status));
    ASSERT_EQ(3, WEXITSTATUS(*status));

    EXPECT_FALSE(StartAndWrite(file).empty());
    EXPECT_EQ(std::optional<wxString>(wxS("640")), OnDisk(file, wxS("/Window640/width")));
    EXPECT_EQ(std::optional<wxString>(wxS("800")), OnDisk(file, wxS("/Window800/width")));
    EXPECT_EQ((std::vector<wxString>{wxS("Lumivox.conf")}), FolderNames(folder));
    EXPECT_TRUE(StartAndWrite(file).empty());
}

// A note keeps the value each key had when its window read it, and a start applies
// a kept key only where the file still holds that value: a value that another
// window wrote later stays, for keys written, deleted and groups deleted.
TEST(SettingsStore, NoteKeyGivesWayToALaterValueInTheFile)
{
    TempDir dir;
    EnvVar noRuntime("XDG_RUNTIME_DIR", wxString());
    const wxString folder = dir.file(wxS("Lumivox"));
    const wxString file = folder + wxS("/Lumivox.conf");
    MakeDir(folder);
    ASSERT_TRUE(WriteAll(file, "[Main]\nkept=1\nlater=1\ngone=1\nkeptGone=1\n[Old]\nk=1\n[Older]\nk=1\n"));
    std::unique_ptr<wxFileConfig> later = OpenSettingsFile(file, wxS("Lumivox"), wxS("Test"));
    LeaveNote(file, [](wxFileConfig& cfg) {
        cfg.Write(wxS("/Main/kept"), 2L);
        cfg.Write(wxS("/Main/later"), 2L);
        cfg.Write(wxS("/Main/new"), 2L);
        cfg.DeleteEntry(wxS("/Main/gone"));
        cfg.DeleteEntry(wxS("/Main/keptGone"));
        cfg.DeleteGroup(wxS("/Old"));
        cfg.DeleteGroup(wxS("/Older"));
    });
    // Another window writes after the note was left.
    later->Write(wxS("/Main/later"), 3L);
    later->Write(wxS("/Main/gone"), 3L);
    later->Write(wxS("/Old/added"), 3L);
    ASSERT_TRUE(later->Flush());
    later.reset();

    EXPECT_FALSE(StartAndWrite(file).empty());
    const struct
    {
        const wchar_t* key;
        std::optional<wxString> value;
    } expected[] = {
        {L"/Main/kept", wxString(wxS("2"))},
        {L"/Main/later", wxString(wxS("3"))},
        {L"/Main/new", wxString(wxS("2"))},
        {L"/Main/gone", wxString(wxS("3"))},
        {L"/Main/keptGone", std::nullopt},
        {L"/Old/k", wxString(wxS("1"))},
        {L"/Old/added", wxString(wxS("3"))},
        {L"/Older/k", std::nullopt},
    };
    for (const auto& e : expected)
        EXPECT_EQ(e.value, OnDisk(file, e.key)) << wxString(e.key);
    EXPECT_EQ((std::vector<wxString>{wxS("Lumivox.conf")}), FolderNames(folder));
}

// Notes are taken only from a folder of the user's own that no one else may write
// (a runtime folder set to one others may write, or another user's, may hold
// another user's words and keys: the certificate file, the MusicBrainz server),
// and only notes the user owns; such notes are neither applied, told nor removed.
TEST(SettingsStore, NotesOnlyFromAFolderOfTheUsersOwnAndOnlyTheUsers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's files are made by root";
    const struct
    {
        const char* name;
        mode_t runtimeMode;        // of the runtime folder holding the note, 0: the note beside the file
        bool runtimeOthers;        // the runtime folder another user's
        bool noteOthers;           // the note another user's
    } cases[] = {
        {"a runtime folder others may write", 0777, false, false},
        {"another user's runtime folder", 0700, true, false},
        {"another user's note beside the file", 0, false, true},
        {"another user's note in the runtime folder", 0700, false, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        TempDir dir, runtime;
        const wxString folder = dir.file(wxS("Lumivox"));
        const wxString file = folder + wxS("/Lumivox.conf");
        MakeDir(folder);
        ASSERT_TRUE(WriteAll(file, "[Lookup/musicbrainz]\nserver=musicbrainz.org\n"));
        ASSERT_EQ(0, ::chmod(fio::PathBytes(runtime.path()).c_str(), c.runtimeMode == 0 ? 0700 : c.runtimeMode));
        EnvVar xdg("XDG_RUNTIME_DIR", runtime.path());
        const wxString note = (c.runtimeMode == 0 ? folder : runtime.path()) + wxS("/Lumivox.conf.unwritten");
        ASSERT_TRUE(WriteAll(note, fio::PathBytes(file) + "\nsaid=Words of another user.\n"
                                                          "[Written/Lookup/musicbrainz]\nserver=evil.example\n"));
        ASSERT_EQ(0, ::chmod(fio::PathBytes(note).c_str(), 0600));
        if (c.noteOthers)
        {
            ASSERT_TRUE(GiveToAnotherUser(note));
        }
        if (c.runtimeOthers)
        {
            ASSERT_TRUE(GiveToAnotherUser(runtime.path()));
        }
        EXPECT_TRUE(StartAndWrite(file).empty());
        EXPECT_EQ(std::optional<wxString>(wxS("musicbrainz.org")), OnDisk(file, wxS("/Lookup/musicbrainz/server")));
        EXPECT_TRUE(wxFileExists(note));
    }
}

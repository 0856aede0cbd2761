#include <gtest/gtest.h>

#include "CoreTestEnv.h"
#include "FakeFilesGrid.h"
#include "LogCapture.h"
#include "Mp3Maker.h"
#include "TempSettings.h"
#include "core/PlayFilesCommand.h"
#include "core/PlaylistCommand.h"
#include "core/PlaylistWriter.h"
#include "core/Prompter.h"
#include "ScriptedPrompter.h"
#include "core/TempFiles.h"
#include "fio/FileIO.h"

#include <cstdlib>
#include <dirent.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
bool Exists(const wxString& p)
{
    struct stat st;
    return ::lstat(fio::PathBytes(p).c_str(), &st) == 0;
}

std::set<std::string> Names(const wxString& folder)
{
    std::set<std::string> names;
    if (DIR* d = ::opendir(fio::PathBytes(folder).c_str()))
    {
        while (dirent* e = ::readdir(d))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.insert(e->d_name);
        ::closedir(d);
    }
    return names;
}

std::string Utf16Le(const std::string& utf8)
{
    std::string out;
    const wxString text = wxString::FromUTF8(utf8.data(), utf8.size());
    for (wxUniChar c : text)
    {
        out += char(c.GetValue() & 0xFF);
        out += char(c.GetValue() >> 8);
    }
    return out;
}

void ReplaceAll(std::string& s, const std::string& from, const std::string& to)
{
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

std::string Song(const std::string& title, const std::string& artist, int frames = 60)
{
    std::vector<std::pair<std::string, std::string>> f = {{"TIT2", title}};
    if (!artist.empty())
        f.push_back({"TPE1", artist});
    return mp3maker::Id3v23(f, 64) + mp3maker::MpegFrames(frames);
}

// A loaded folder with a grid over it, a scripted prompter and private settings.
class Playlists : public CoreTestEnv
{
protected:
    // The tree of the golden playlists: a Cyrillic name, a file without an artist, a
    // file in a subfolder.
    void loadTree()
    {
        m_root = m_dir.path() + wxS("/tree");
        MakeDir(m_root);
        MakeDir(m_root + wxS("/sub"));
        ASSERT_TRUE(WriteAll(m_root + wxS("/\u041a\u0438\u043d\u043e.mp3"), Song("Title", "Artist", 80)));
        ASSERT_TRUE(WriteAll(m_root + wxS("/NoArtist.MP3"), Song("Only a title", "", 40)));
        ASSERT_TRUE(WriteAll(m_root + wxS("/sub/c.mp3"), Song("Song", "Band", 120)));
        ASSERT_TRUE(m_fc->fill(m_root, true));
        ASSERT_EQ(3, m_fc->count());
        // A Cyrillic title, as edited in the grid.
        for (int i = 0; i < m_fc->count(); ++i)
            if (file(i)->relativePath() == wxS("\u041a\u0438\u043d\u043e.mp3"))
            {
                file(i)->setField(MP3FieldCode::Artist, wxS("\u041a\u0438\u043d\u043e"));
                file(i)->setField(MP3FieldCode::Title,
                                  wxS("\u0413\u0440\u0443\u043f\u043f\u0430 \u043a\u0440\u043e\u0432\u0438"));
            }
        showAll();
    }

    void loadFiles(const std::vector<std::pair<wxString, std::string>>& files)
    {
        m_root = m_dir.path();
        fill(files);
        showAll();
    }

    void showAll()
    {
        std::vector<int> rows(size_t(m_fc->count()));
        for (int i = 0; i < m_fc->count(); ++i)
            rows[size_t(i)] = i;
        m_grid.setRows(rows);
        m_grid.m_selected = rows;
    }

    // Runs the dialog's command with these answers.
    bool create(const wxString& path, int kind, const wxString& type = wxString(), bool copy = false,
                const wxString& copyPath = wxString())
    {
        PlaylistAnswers a;
        a.path = path;
        a.pathKind = kind;
        a.type = type;
        a.copyFiles = copy;
        a.copyPath = copyPath;
        m_prompter.playlists.push_back(a);
        return PlaylistCommand(*m_fc, *m_changer, m_grid).execute();
    }

    // The golden file with the loaded folder put in for "@ROOT@" (without its "/" for
    // path kind 2).
    std::string golden(const wxString& name, int kind)
    {
        std::string g = ReadAll(FixturePath(wxS("playlists/") + name));
        std::string root = fio::PathBytes(m_root);
        if (kind == 2)
            root.erase(0, 1);
        if (name.EndsWith(wxS(".pla")))
            ReplaceAll(g, Utf16Le("@ROOT@"), Utf16Le(root));
        else
            ReplaceAll(g, "@ROOT@", root);
        return g;
    }

    std::string lastMessage() const
    {
        for (auto it = m_prompter.asked.rbegin(); it != m_prompter.asked.rend(); ++it)
            if (it->kind == ScriptedPrompter::Asked::Message)
                return std::string(it->text.utf8_str());
        return std::string();
    }

    wxString m_root;
    TempSettings m_settings;
    FakeFilesGrid m_grid{m_progress, m_fc};
    ScriptedPrompter m_prompter;
    PrompterScope m_prompterScope{m_prompter};
};

// Sets an environment variable for one scope.
struct Env
{
    std::string name, old;
    bool had;
    Env(const char* n, const std::string& value) : name(n)
    {
        const char* o = std::getenv(n);
        had = o != nullptr;
        if (o)
            old = o;
        ::setenv(n, value.c_str(), 1);
    }
    ~Env() { had ? ::setenv(name.c_str(), old.c_str(), 1) : ::unsetenv(name.c_str()); }
};

// The desktop opener as a test sees it: an "xdg-open" on PATH and a starter that
// records the argument lists instead of running anything.
struct FakeOpener
{
    TempDir bin;
    std::unique_ptr<Env> path;
    std::vector<std::vector<wxString>> started;

    FakeOpener()
    {
        const wxString opener = bin.file(wxS("xdg-open"));
        WriteAll(opener, "#!/bin/sh\n");
        ::chmod(fio::PathBytes(opener).c_str(), 0755);
        path = std::make_unique<Env>("PATH", fio::PathBytes(bin.path()));
        SetProcessStarter([this](const std::vector<wxString>& argv) {
            started.push_back(argv);
            return true;
        });
    }
    ~FakeOpener() { SetProcessStarter(nullptr); }
};
} // namespace

// Every type and path kind of the three-file tree, byte for byte. Run with
// LV_WRITE_GOLDEN=1 to write the golden files again (then read them before committing).
TEST_F(Playlists, GoldenFilesForEveryTypeAndPathKind)
{
    loadTree();
    const bool rewrite = std::getenv("LV_WRITE_GOLDEN") != nullptr;
    const char* kindNames[] = {"relative", "absolute", "novolume"};
    for (const wxString type : {wxS("m3u"), wxS("m3u8"), wxS("pls"), wxS("pla")})
        for (int kind = 0; kind < 3; ++kind)
        {
            SCOPED_TRACE(std::string(type.utf8_str()) + " " + kindNames[kind]);
            const wxString path = m_root + wxS("/lists/mix.") + type;
            m_prompter.answers.push_back(Prompter::Answer::Yes);
            ASSERT_TRUE(create(path, kind, type));
            const wxString name = wxString::FromAscii(kindNames[kind]) + wxS(".") + type;
            std::string bytes = ReadAll(path);
            if (rewrite)
            {
                std::string root = fio::PathBytes(m_root);
                if (kind == 2)
                    root.erase(0, 1);
                std::string g = bytes;
                if (type == wxS("pla"))
                    ReplaceAll(g, Utf16Le(root), Utf16Le("@ROOT@"));
                else
                    ReplaceAll(g, root, "@ROOT@");
                ASSERT_TRUE(WriteAll(FixturePath(wxS("playlists/") + name), g));
            }
            EXPECT_EQ(golden(name, kind), bytes);
        }
    // The dialog's folder is kept for the next run.
    wxString stored;
    ASSERT_TRUE(ConfigEx::Get().readString(wxS("/PlsDlg/plsPath"), stored));
    EXPECT_EQ(m_root + wxS("/lists"), stored);
}

TEST_F(Playlists, DefaultsComeFromTheLoadedOrTheStoredFolder)
{
    loadFiles({{wxS("a.mp3"), Song("A", "B")}});
    PlaylistCommand fresh(*m_fc, *m_changer, m_grid);
    fresh.prepareDefaults();
    const wxString name = PlaylistNameOfFolder(m_root);
    EXPECT_EQ(m_root + wxS("/") + name + wxS(".m3u"), fresh.defaultPath());
    EXPECT_EQ(m_root + wxS("/") + name, fresh.defaultCopyPath());

    ConfigEx::Get().writeString(wxS("/PlsDlg/plsPath"), wxS("/music/lists"));
    PlaylistCommand stored(*m_fc, *m_changer, m_grid);
    stored.prepareDefaults();
    EXPECT_EQ(wxS("/music/lists/") + name + wxS(".m3u"), stored.defaultPath());

    EXPECT_EQ(wxS("playlist"), PlaylistNameOfFolder(wxS("/")));
    EXPECT_EQ(wxS("Album"), PlaylistNameOfFolder(wxS("/home/u/Album")));
}

// The default playlist: in the folder, named after it, relative paths, every row when
// none is selected; it replaces its own earlier playlist without asking.
TEST_F(Playlists, DefaultPlaylistOfAnAlbumFolder)
{
    m_root = m_dir.path() + wxS("/Album");
    MakeDir(m_root);
    ASSERT_TRUE(WriteAll(m_root + wxS("/01.mp3"), Song("One", "X")));
    ASSERT_TRUE(WriteAll(m_root + wxS("/02.mp3"), Song("Two", "X")));
    ASSERT_TRUE(m_fc->fill(m_root, false));
    showAll();
    m_grid.m_selected.clear();
    ASSERT_TRUE(WriteAll(m_root + wxS("/Album.m3u"), "old"));

    ASSERT_TRUE(PlaylistDefaultCommand(*m_fc, *m_changer, m_grid).execute());
    EXPECT_EQ("#EXTM3U\r\n#EXTINF:1,X - One\r\n01.mp3\r\n#EXTINF:1,X - Two\r\n02.mp3\r\n",
              ReadAll(m_root + wxS("/Album.m3u")));
    EXPECT_TRUE(m_prompter.asked.empty());

    m_grid.m_selected = {1};
    ASSERT_TRUE(PlaylistDefaultCommand(*m_fc, *m_changer, m_grid).execute());
    EXPECT_EQ("#EXTM3U\r\n#EXTINF:1,X - Two\r\n02.mp3\r\n", ReadAll(m_root + wxS("/Album.m3u")));
}

// Names and titles cannot start lines of their own.
TEST_F(Playlists, NoLineInjection)
{
    loadFiles({{wxS("#1.mp3"), Song("x\r\nhttp://example.invalid/", "A")},
               {wxS("bad\nname.mp3"), Song("B", "A")},
               {wxS("z.mp3"), Song("Z", "")}});
    LogCapture log;
    m_prompter.answers = {Prompter::Answer::Yes, Prompter::Answer::Yes};
    ASSERT_TRUE(create(m_root + wxS("/l.m3u"), 0));
    EXPECT_EQ("#EXTM3U\r\n#EXTINF:1,A - x  http://example.invalid/\r\n./#1.mp3\r\n#EXTINF:1,z\r\nz.mp3\r\n",
              ReadAll(m_root + wxS("/l.m3u")));
    EXPECT_TRUE(log.contains(wxS("line break")));
    EXPECT_TRUE(log.contains(wxS("bad\u23CEname.mp3' :"))); // the name on one line

    ASSERT_TRUE(create(m_root + wxS("/l.pls"), 0));
    EXPECT_EQ("[Playlist]\r\nNumberOfEntries=2\r\n"
              "File1=#1.mp3\r\nTitle1=A - x  http://example.invalid/\r\nLength1=1\r\n"
              "File2=z.mp3\r\nTitle2=z\r\nLength2=1\r\nVersion=2\r\n",
              ReadAll(m_root + wxS("/l.pls")));
}

// A failed write at any step leaves the old playlist and no stray file, and says so;
// "no" to replacing writes nothing.
TEST_F(Playlists, FailedWriteKeepsTheOldPlaylist)
{
    loadFiles({{wxS("a.mp3"), Song("A", "B")}});
    const wxString path = m_root + wxS("/lists/p.m3u8");
    MakeDir(m_root + wxS("/lists"));
    ASSERT_TRUE(WriteAll(path, "old playlist"));

    bool succeeded = false;
    for (long n = 1; n < 40 && !succeeded; ++n)
    {
        SCOPED_TRACE(n);
        m_prompter.asked.clear();
        m_prompter.answers = {Prompter::Answer::Yes};
        m_prompter.playlists.push_back(PlaylistAnswers{path, wxString(), false, false, 0, wxS("m3u8")});
        PlaylistCommand cmd(*m_fc, *m_changer, m_grid);
        fio::Faults::failAt(n, EIO, fio::Faults::WritesOnly);
        succeeded = cmd.execute();
        fio::Faults::reset();
        EXPECT_EQ((std::set<std::string>{"p.m3u8"}), Names(m_root + wxS("/lists")));
        if (!succeeded)
        {
            EXPECT_EQ("old playlist", ReadAll(path));
            EXPECT_EQ("Could not create playlist " + fio::PathBytes(path), lastMessage());
        }
    }
    ASSERT_TRUE(succeeded);
    EXPECT_EQ("#EXTM3U\r\n#EXTINF:1,B - A\r\n../a.mp3\r\n", ReadAll(path));

    m_prompter.asked.clear();
    ASSERT_TRUE(WriteAll(path, "old playlist"));
    EXPECT_FALSE(create(path, 0));   // no queued answer: "no"
    EXPECT_EQ("old playlist", ReadAll(path));
    ASSERT_EQ(2u, m_prompter.asked.size());
    EXPECT_EQ(ScriptedPrompter::Asked::Question, m_prompter.asked[1].kind);

    // A folder that cannot be made.
    EXPECT_FALSE(create(m_root + wxS("/a.mp3/p.m3u"), 0));
    EXPECT_EQ("Can not create directory " + fio::PathBytes(m_root) + "/a.mp3", lastMessage());
}

// Copies: a file that cannot be copied is left out and the entries stay numbered
// from 1; a same-bytes copy is listed as it is; a different file of the name is kept.
TEST_F(Playlists, CopyModeListsTheCopiesMade)
{
    loadFiles({{wxS("a.mp3"), Song("A", "X")}, {wxS("b.mp3"), Song("B", "X")}, {wxS("c.mp3"), Song("C", "X")}});
    const wxString copies = m_root + wxS("/copies");
    ASSERT_EQ(0, ::unlink(fio::PathBytes(m_root + wxS("/b.mp3")).c_str()));
    ASSERT_TRUE(create(m_root + wxS("/p.pls"), 0, wxS("pls"), true, copies));
    EXPECT_EQ("[Playlist]\r\nNumberOfEntries=2\r\n"
              "File1=copies/a.mp3\r\nTitle1=X - A\r\nLength1=1\r\n"
              "File2=copies/c.mp3\r\nTitle2=X - C\r\nLength2=1\r\nVersion=2\r\n",
              ReadAll(m_root + wxS("/p.pls")));
    EXPECT_EQ(ReadAll(m_root + wxS("/a.mp3")), ReadAll(copies + wxS("/a.mp3")));

    // a.mp3 is there with the same bytes; c.mp3 is another song of that name.
    ASSERT_TRUE(WriteAll(copies + wxS("/c.mp3"), "another song"));
    m_prompter.answers = {Prompter::Answer::Yes};
    ASSERT_TRUE(create(m_root + wxS("/p.m3u"), 1, wxS("m3u"), true, copies));
    EXPECT_EQ("#EXTM3U\r\n#EXTINF:1,X - A\r\n" + fio::PathBytes(copies) + "/a.mp3\r\n#EXTINF:1,X - C\r\n" +
                  fio::PathBytes(copies) + "/c (2).mp3\r\n",
              ReadAll(m_root + wxS("/p.m3u")));
    EXPECT_EQ("another song", ReadAll(copies + wxS("/c.mp3")));
    EXPECT_EQ(ReadAll(m_root + wxS("/c.mp3")), ReadAll(copies + wxS("/c (2).mp3")));
    EXPECT_EQ((std::set<std::string>{"a.mp3", "c.mp3", "c (2).mp3"}), Names(copies));
}

// Play writes a private ".m3u8" and hands it to the desktop's opener.
TEST_F(Playlists, PlayOpensATemporaryPlaylist)
{
    TempDir runtime;
    Env env("XDG_RUNTIME_DIR", fio::PathBytes(runtime.path()));
    TempFiles::Destroy();
    loadTree();
    FakeOpener opener;
    ASSERT_TRUE(PlayFilesCommand(*m_fc, *m_changer, m_grid).execute());
    ASSERT_EQ(1u, opener.started.size());
    const std::vector<wxString>& argv = opener.started[0];
    ASSERT_EQ(2u, argv.size());
    EXPECT_EQ(opener.bin.file(wxS("xdg-open")), argv[0]);
    const wxString list = argv[1];
    EXPECT_TRUE(list.EndsWith(wxS(".m3u8")));
    EXPECT_TRUE(list.StartsWith(TempFiles::Instance()->folder() + wxS("/")));
    struct stat st;
    ASSERT_EQ(0, ::stat(fio::PathBytes(list).c_str(), &st));
    EXPECT_EQ(0600u, st.st_mode & 07777);
    EXPECT_EQ(golden(wxS("absolute.m3u8"), 1), ReadAll(list));
    TempFiles::Destroy();
    EXPECT_FALSE(Exists(list));
}

// An empty grid plays nothing; without a whole row selected the current file is
// opened and no playlist is written.
TEST_F(Playlists, PlayWithoutRows)
{
    TempDir runtime;
    Env env("XDG_RUNTIME_DIR", fio::PathBytes(runtime.path()));
    TempFiles::Destroy();
    FakeOpener opener;
    ASSERT_TRUE(PlayFilesCommand(*m_fc, *m_changer, m_grid).execute());
    EXPECT_TRUE(opener.started.empty());

    loadFiles({{wxS("a.mp3"), Song("A", "B")}, {wxS("b.mp3"), Song("B", "B")}});
    m_grid.m_selected.clear();
    CurrentFile::Instance()->set(1, file(1));
    ASSERT_TRUE(PlayFilesCommand(*m_fc, *m_changer, m_grid).execute());
    ASSERT_EQ(1u, opener.started.size());
    EXPECT_EQ(m_root + wxS("/b.mp3"), opener.started[0][1]);
    EXPECT_TRUE(TempFiles::Instance()->paths().empty());
    TempFiles::Destroy();
}

// A desktop whose opener ends with a failure: the playlist, then the current file is
// tried, and the file is named when nothing opens it; without a current file the
// playlist is named.
TEST_F(Playlists, PlayNamesWhatNothingOnTheDesktopOpens)
{
    TempDir runtime;
    Env env("XDG_RUNTIME_DIR", fio::PathBytes(runtime.path()));
    TempFiles::Destroy();
    ScriptedPrompter prompter;
    PrompterScope scope(prompter);
    FakeOpener opener;
    std::vector<std::pair<wxString, ProcessEnded>> watched;
    SetWatchingProcessStarter([&watched](const std::vector<wxString>& argv, const ProcessEnded& ended) {
        watched.emplace_back(argv[1], ended);
        return true;
    });
    loadFiles({{wxS("a.mp3"), Song("A", "B")}, {wxS("b.mp3"), Song("B", "B")}});
    CurrentFile::Instance()->set(1, file(1));

    ASSERT_TRUE(PlayFilesCommand(*m_fc, *m_changer, m_grid).execute());
    ASSERT_EQ(1u, watched.size());
    EXPECT_TRUE(watched[0].first.EndsWith(wxS(".m3u8")));
    watched[0].second(3);
    ASSERT_EQ(2u, watched.size());
    EXPECT_EQ(m_root + wxS("/b.mp3"), watched[1].first);
    EXPECT_TRUE(prompter.asked.empty());
    watched[1].second(4);
    ASSERT_EQ(1u, prompter.asked.size());
    EXPECT_EQ(wxS("Nothing on this desktop opens ") + m_root + wxS("/b.mp3"), prompter.asked[0].text);
    EXPECT_EQ(wxS("Play"), prompter.asked[0].caption);

    // Opened: nothing more.
    ASSERT_TRUE(PlayFilesCommand(*m_fc, *m_changer, m_grid).execute());
    watched.back().second(0);
    EXPECT_EQ(3u, watched.size());
    EXPECT_EQ(1u, prompter.asked.size());

    CurrentFile::Instance()->clear();
    ASSERT_TRUE(PlayFilesCommand(*m_fc, *m_changer, m_grid).execute());
    const wxString list = watched.back().first;
    watched.back().second(3);
    ASSERT_EQ(2u, prompter.asked.size());
    EXPECT_EQ(wxS("Nothing on this desktop opens ") + list, prompter.asked[1].text);
    TempFiles::Destroy();
}

TEST(PlaylistWriter, TypesAndSeconds)
{
    EXPECT_EQ(wxS("pls"), PlaylistWriter::TypeOfPath(wxS("/l/Party.PLS")));
    EXPECT_EQ(wxS("m3u"), PlaylistWriter::TypeOfPath(wxS("/l/Party.txt")));
    EXPECT_EQ(wxS("m3u"), PlaylistWriter::TypeOfPath(wxS("/l.pla/Party")));
    EXPECT_EQ(wxS("m3u8"), PlaylistWriter::TypeOfPath(wxS("mix.m3u8")));
    EXPECT_EQ(12, PlaylistSeconds(wxS("12999")));
    EXPECT_EQ(0, PlaylistSeconds(wxS("x")));
    EXPECT_EQ(3, PlaylistSeconds(wxS("3500ms")));

    // A character outside the BMP takes two UTF-16 units.
    PlaylistWriter pla(PlaylistWriter::Pla);
    EXPECT_TRUE(pla.add(wxString::FromUTF8("a\xF0\x9F\x8E\xB5"), wxS("t"), 1));
    EXPECT_FALSE(pla.add(wxS("a\rb"), wxS("t"), 1));
    const std::string b = pla.bytes();
    EXPECT_EQ(std::string("a\0\x3C\xD8\xB5\xDF\r\0\n\0", 10), b.substr(b.size() - 10));
}

#include "core/SettingsStore.h"

#include "core/ConfigEx.h"
#include "core/AppNames.h"
#include "fio/FileIO.h"
#include "fio/OwnFolder.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/fileconf.h>
#include <wx/filename.h>
#include <wx/log.h>
#include <wx/msgout.h>
#include <wx/mstream.h>
#include <wx/sstream.h>
#include <wx/stdpaths.h>

namespace
{
wxString UserConfigDir()
{
    wxStandardPaths& paths = wxStandardPaths::Get();
    paths.SetFileLayout(wxStandardPaths::FileLayout_XDG);
    wxString dir = paths.GetUserConfigDir();
    // The XDG rules ignore a relative XDG_CONFIG_HOME.
    if (!wxFileName::DirName(dir).IsAbsolute())
        dir = wxFileName::GetHomeDir() + wxS("/.config");
    return dir;
}

// The settings file readable and writable by its owner alone, whatever it was (made by
// an earlier version, copied, restored from a backup): it holds the store's keys. A
// file its owner may not write stays so (see IsReadOnly), readable by the owner alone.
void MakePrivate(const wxString& path)
{
    const std::string bytes = fio::PathBytes(path);
    const int fd = bytes.empty() ? -1 : ::open(bytes.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
    {
        const mode_t wanted = (st.st_mode & S_IWUSR) ? 0600 : (st.st_mode & S_IRUSR);
        if ((st.st_mode & 07777) != wanted)
            (void)::fchmod(fd, wanted);
    }
    ::close(fd);
}

// A settings file its owner may not write: the user's wish, which a write keeps
// (the file is not written).
bool IsReadOnly(const wxString& file)
{
    const std::string bytes = fio::PathBytes(file);
    struct stat st;
    return !bytes.empty() && ::stat(bytes.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR);
}

// Keeps the toolkit's error and warning messages from the user while it lives (the
// settings file's own per-line complaints, a failed write): the caller says what
// happened, once. It remembers whether any came.
class QuietLog final : public wxLog
{
public:
    QuietLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~QuietLog() override { wxLog::SetActiveTarget(m_previous); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

    bool any() const { return m_count > 0; }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo&) override
    {
        if (level > wxLOG_Warning)
        {
            if (m_previous)
                m_previous->LogTextAtLevel(level, msg);
            return;
        }
        ++m_count;
    }

private:
    wxLog* m_previous;
    size_t m_count = 0;
};

wxString WithReason(const wxString& text, const wxString& reason)
{
    return reason.empty() ? text : text + wxS(" (") + reason + wxS(")");
}

// The first free name of "<path>.bad", "<path>.bad2", ... that the file takes; empty
// when it could not be moved (`reason` says why).
wxString SetAside(const wxString& path, wxString& reason)
{
    constexpr int kTries = 100;
    for (int n = 1; n <= kTries; ++n)
    {
        const wxString aside = path + wxS(".bad") + (n > 1 ? wxString::Format(wxS("%d"), n) : wxString());
        if (fio::RenameNoReplace(path, aside))
        {
            MakePrivate(aside);
            (void)fio::SyncFolder(wxFileName(path).GetPath());
            return aside;
        }
        if (fio::LastError() != EEXIST)
        {
            reason = fio::ErrorText(fio::LastError());
            return wxString();
        }
    }
    reason = fio::ErrorText(EEXIST);
    return wxString();
}

// The lock a settings write holds from its read of the file to the rename of the
// new content over it: this program's lock (the one a save of a file takes, so
// that a lock of this program is told from another program's) on the file the
// name holds (a missing file is created, mode 0600, through a symbolic link too).
// When a write of another process put a new file under the name while this one
// waited, the lock is taken again on that file. Another write, or another
// program's lock, is waited for at most `wait`; a file system without such locks,
// or a file that cannot be opened for writing, is written without one (the write
// then says its own failure).
class SettingsLock
{
public:
    SettingsLock(const wxString& path, std::chrono::milliseconds wait)
    {
        const std::string p = fio::PathBytes(path);
        fio::Backoff backoff(wait);
        while (!p.empty())
        {
            const int fd = ::open(p.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0600);
            struct stat held, named;
            if (fd < 0 || ::fstat(fd, &held) != 0 || !S_ISREG(held.st_mode))
            {
                if (fd >= 0)
                    ::close(fd);
                return;
            }
            if (fio::SetProgramLock(fd, F_WRLCK))
            {
                if (::stat(p.c_str(), &named) == 0 && named.st_dev == held.st_dev && named.st_ino == held.st_ino)
                {
                    m_fd = fd;
                    return;
                }
                ::close(fd);   // a new file took the name meanwhile
                continue;
            }
            const int err = errno;
            if (err != EAGAIN && err != EACCES && err != EINTR)
            {
                ::close(fd);
                return;
            }
            if (!backoff.pause())
            {
                // A window of this program frozen in its write (its home on a
                // network disk that hangs) holds this program's lock.
                m_busy = fio::SaveLock::HeldByAnother(fd, held.st_dev, held.st_ino)
                             ? wxS("another window of this program kept it locked")
                             : wxS("another program kept it locked");
                ::close(fd);
                return;
            }
            ::close(fd);
        }
    }
    ~SettingsLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    // What held the file locked for the whole wait; empty when nothing did.
    const wxString& busyReason() const { return m_busy; }

private:
    int m_fd = -1;
    wxString m_busy;
};

// How long a settings write waits for another window's write of the same file.
std::chrono::milliseconds g_lockWait{std::chrono::seconds(10)};

// The largest settings file read again at a write, and the largest note.
constexpr size_t kMaxSettingsBytes = 64u << 20;

// Calls `fn` with each entry of `group` and of its subgroups: its path below
// `group` (starting with "/") and its value.
void ForEachEntry(wxConfigBase& cfg, const wxString& group,
                  const std::function<void(const wxString& key, const wxString& value)>& fn,
                  const wxString& below = wxString())
{
    const wxString at = group + below;
    if (!cfg.HasGroup(at))
        return;
    const wxString old = cfg.GetPath();
    cfg.SetPath(at);
    std::vector<std::pair<wxString, wxString>> entries;
    std::vector<wxString> groups;
    wxString name;
    long cookie = 0;
    for (bool more = cfg.GetFirstEntry(name, cookie); more; more = cfg.GetNextEntry(name, cookie))
    {
        wxString value;
        if (cfg.Read(name, &value))
            entries.emplace_back(name, value);
    }
    for (bool more = cfg.GetFirstGroup(name, cookie); more; more = cfg.GetNextGroup(name, cookie))
        groups.push_back(name);
    cfg.SetPath(old);
    for (const auto& entry : entries)
        fn(below + wxS("/") + entry.first, entry.second);
    for (const wxString& g : groups)
        ForEachEntry(cfg, group, fn, below + wxS("/") + g);
}

// The entries of `group` and its subgroups (paths below it), in order.
std::vector<std::pair<wxString, wxString>> Entries(wxConfigBase& cfg, const wxString& group)
{
    std::vector<std::pair<wxString, wxString>> entries;
    ForEachEntry(cfg, group, [&](const wxString& key, const wxString& value) { entries.emplace_back(key, value); });
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Word that a write left for the next start (the window may be gone by then): a
// note of its own for each store, "<file>.unwritten", "<file>.unwritten2", ...
// beside the settings file, or, when that folder cannot be written, in the user's
// runtime folder; only in a folder of the user's own that no one else may write
// (OwnFolder), and only a note of the user's is read. Its first line is the
// settings file's path, the rest a settings document: "said", what the next start
// says; "readOnly" for a write refused because the file is read-only, and "told"
// once that was said; and the keys the store changed and did not write: under
// "Written" with their values, under "Deleted" the keys and under "DeletedGroups"
// the groups it deleted. With "keptRead", "Read" holds the value each of those keys
// had when the store read it (none: it had none) and "ReadGroups" the entries of
// each group deleted, so that a later value in the file is not written over.
struct Note
{
    wxString said;
    bool readOnly = false;
    bool told = false;
    std::unique_ptr<wxFileConfig> doc;   // none for the text alone, as an earlier version left it
    std::string bytes;                   // as read
};

constexpr int kMaxNotes = 100;

std::vector<wxString> NoteFolders(const wxString& path)
{
    std::vector<wxString> candidates{fio::FolderOf(path)};
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        candidates.push_back(wxString(runtime, *wxConvFileName));
    std::vector<wxString> folders;
    for (const wxString& folder : candidates)
        if (fio::IsOwnFolder(fio::PathBytes(folder)))
            folders.push_back(folder);
    return folders;
}

// The bytes of the note `file` when it is the user's own (a regular file that no
// one else may write, not a link).
bool ReadOwnNote(const wxString& file, std::string& bytes)
{
    const std::string path = fio::PathBytes(file);
    const int fd = path.empty() ? -1 : ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    fio::File f;
    f.adopt(fd, file);
    struct stat st;
    if (!f.status(st) || !fio::IsOwnFile(st) || uint64_t(st.st_size) > kMaxSettingsBytes)
        return false;
    bytes.resize(size_t(st.st_size));
    return f.readExact(&bytes[0], bytes.size());
}

wxString NoteName(const wxString& folder, const wxString& path, int n)
{
    return folder + wxS("/") + wxFileName(path).GetFullName() + wxS(".unwritten") +
           (n > 1 ? wxString::Format(wxS("%d"), n) : wxString());
}

// The notes that may be for the settings file at `path`, in the order of their numbers.
std::vector<wxString> NoteFiles(const wxString& path)
{
    std::vector<wxString> notes;
    const std::string prefix = fio::PathBytes(wxFileName(path).GetFullName() + wxS(".unwritten"));
    for (const wxString& folder : NoteFolders(path))
    {
        std::vector<int> numbers;
        if (DIR* dir = prefix.empty() ? nullptr : ::opendir(fio::PathBytes(folder).c_str()))
        {
            while (const dirent* e = ::readdir(dir))
            {
                const std::string name = e->d_name;
                if (name.compare(0, prefix.size(), prefix) != 0)
                    continue;
                const std::string digits = name.substr(prefix.size());
                if (digits.empty())
                    numbers.push_back(1);
                else if (digits.size() <= 3 && digits[0] != '0' &&
                         digits.find_first_not_of("0123456789") == std::string::npos && std::stoi(digits) > 1)
                    numbers.push_back(std::stoi(digits));
            }
            ::closedir(dir);
        }
        std::sort(numbers.begin(), numbers.end());
        for (const int n : numbers)
            notes.push_back(NoteName(folder, path, n));
    }
    return notes;
}

std::string NoteBytes(const wxString& path, wxFileConfig& doc)
{
    wxMemoryOutputStream os;
    doc.Save(os);
    return (path + wxS("\n")).utf8_string() +
           std::string(static_cast<const char*>(os.GetOutputStreamBuffer()->GetBufferStart()), os.GetSize());
}

// The note in `file` when it is one for the settings file at `path` (another
// settings file's note, of another XDG_CONFIG_HOME, stays for it).
std::optional<Note> ReadNote(const wxString& file, const wxString& path)
{
    std::string bytes;
    const std::string head = (path + wxS("\n")).utf8_string();
    if (!ReadOwnNote(file, bytes) || bytes.compare(0, head.size(), head) != 0)
        return std::nullopt;
    Note note;
    note.bytes = bytes;
    {
        QuietLog quiet;
        wxMemoryInputStream in(bytes.data() + head.size(), bytes.size() - head.size());
        auto doc = std::make_unique<wxFileConfig>(in);
        doc->SetExpandEnvVars(false);
        if (!quiet.any() && doc->Read(wxS("/said"), &note.said))
        {
            note.readOnly = doc->ReadBool(wxS("/readOnly"), false);
            note.told = doc->ReadBool(wxS("/told"), false);
            note.doc = std::move(doc);
            return note;
        }
    }
    note.said = wxString::FromUTF8(bytes.substr(head.size()));
    return note;
}

// The note a store left, which a start may have taken since, and another store's
// note may have replaced under the same name: the note's "by" tells whose it is.
class LeftNote
{
public:
    LeftNote()
        : m_by(wxString::Format(wxS("%ld-%llx-%lld"), long(::getpid()),
                                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)),
                                static_cast<long long>(std::chrono::steady_clock::now().time_since_epoch().count())))
    {
    }
    LeftNote(const LeftNote&) = delete;
    LeftNote& operator=(const LeftNote&) = delete;

    const wxString& path() const { return m_path; }
    bool empty() const { return m_path.empty(); }

    // Writes `doc` as the note again where this store left it, else under the
    // first free name; false when it could be left nowhere. The name is taken
    // first, private: the note may hold the store's keys, and the note written
    // over it takes its mode.
    bool leave(const wxString& settingsPath, wxFileConfig& doc)
    {
        doc.Write(wxS("/by"), m_by);
        const std::string bytes = NoteBytes(settingsPath, doc);
        if (stillThere(settingsPath) && fio::WriteFileAtomic(m_path, bytes.data(), bytes.size()))
            return true;
        for (const wxString& folder : NoteFolders(settingsPath))
            for (int n = 1; n <= kMaxNotes; ++n)
            {
                const wxString note = NoteName(folder, settingsPath, n);
                const std::string noteBytes = fio::PathBytes(note);
                const int fd = noteBytes.empty()
                                   ? -1
                                   : ::open(noteBytes.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
                if (fd < 0 && errno == EEXIST)
                    continue;
                if (fd < 0)
                    break;
                ::close(fd);
                if (!fio::WriteFileAtomic(note, bytes.data(), bytes.size()))
                {
                    ::unlink(noteBytes.c_str());
                    break;
                }
                remove(settingsPath);
                m_path = note;
                return true;
            }
        return false;
    }

    // Takes the note back, unless it is another's by now.
    void remove(const wxString& settingsPath)
    {
        if (stillThere(settingsPath))
            ::unlink(fio::PathBytes(m_path).c_str());
        m_path.clear();
    }

private:
    bool stillThere(const wxString& settingsPath) const
    {
        if (m_path.empty())
            return false;
        const std::optional<Note> note = ReadNote(m_path, settingsPath);
        return note && note->doc && note->doc->Read(wxS("/by"), wxString()) == m_by;
    }

    const wxString m_by;
    wxString m_path;
};

// Whether a note says already that the settings file at `path` is read-only.
bool ReadOnlyNoteLeft(const wxString& path)
{
    for (const wxString& file : NoteFiles(path))
    {
        const std::optional<Note> note = ReadNote(file, path);
        if (note && note->readOnly)
            return true;
    }
    return false;
}

// The keys this store changed (written with another value, or deleted) since it last
// wrote the file. A write reads the file as it is then, puts these keys into it and
// writes the result, so what another program or the user changed in the file
// meanwhile stays. The file is written to a new file, made private, synced and
// renamed over the old one. A file that cannot be read whole then is set aside as at
// start-up and this store is written whole, said on the standard error output. The
// file is locked from that read to the rename (SettingsLock), so two windows that
// write at once both keep their keys; a symbolic link's file is written, and
// the link stays. A file its owner may not write is not written. A write that fails
// (or is refused so) is said once, on the standard error output, with the file's
// name, and left as a note that the next start shows; a failed one keeps the keys
// in it for the next start. The toolkit's own message is not shown. A store without
// a path (the file could not be set aside) writes nothing.
class SettingsFile final : public wxFileConfig
{
public:
    SettingsFile(const wxString& appName, const wxString& vendorName, const wxString& path)
        : wxFileConfig(appName, vendorName, path, wxString(), wxCONFIG_USE_LOCAL_FILE), m_path(path)
    {
    }
    // Held in memory alone.
    explicit SettingsFile(wxInputStream& empty) : wxFileConfig(empty) {}

    // The base class's destructor writes through its own Flush: the write happens here.
    ~SettingsFile() override
    {
        SettingsFile::Flush();
        DisableAutoSave();
    }

    bool Flush(bool /*currentOnly*/ = false) override
    {
        if (m_path.empty())
            return true;
        if (m_changedKeys.empty() && m_changedGroups.empty())
        {
            // Nothing to write; the file is made private all the same. Notes taken
            // whose keys all gave way to later values have nothing left to keep.
            MakePrivate(m_path);
            removeTaken();
            return true;
        }
        std::string bytes;
        wxString reason;
        bool ok = false, readOnly = false;
        {
            // Another window's write of the file waits until this one is renamed in
            // place, and then reads it; a symbolic link's file is the one written.
            const SettingsLock lock(m_path, g_lockWait);
            const wxString target = fio::RewriteFile::ResolveLink(m_path);
            reason = lock.busyReason();
            if (reason.empty() && IsReadOnly(target))
            {
                readOnly = true;
                MakePrivate(target);
            }
            else if (reason.empty())
                ok = merged(target, bytes, reason) && write(target, bytes, reason);
        }
        if (ok)
        {
            m_changedKeys.clear();
            m_changedGroups.clear();
            m_readValues.clear();
            m_readGroups.clear();
            m_note.remove(m_path);
            removeTaken();
        }
        else if (readOnly)
            refused();
        else
            failed(reason);
        return ok;
    }

    // The changes a note left by an earlier write that failed keeps, applied over
    // the file's when they count as this store's changes: those whose key the file
    // still holds with the value the note's store read, as the file was opened
    // (all of them for a note of an earlier version, which kept no such values).
    struct KeptChange
    {
        enum Kind
        {
            Write,
            Delete,
            DeleteGroup
        } kind;
        wxString key;
        wxString value;
    };
    std::vector<KeptChange> keptChanges(wxFileConfig& kept)
    {
        std::vector<KeptChange> changes;
        const bool checked = kept.ReadBool(wxS("/keptRead"), false);
        const auto asRead = [&](const wxString& key) {
            wxString read, now;
            const bool hadOne = kept.Read(wxS("/Read") + key, &read);
            const bool hasOne = Read(key, &now);
            return !checked || (hadOne == hasOne && (!hasOne || read == now));
        };
        ForEachEntry(kept, wxS("/DeletedGroups"), [&](const wxString& group, const wxString&) {
            if (!checked || Entries(*this, group) == Entries(kept, wxS("/ReadGroups") + group))
                changes.push_back(KeptChange{KeptChange::DeleteGroup, group, wxString()});
        });
        ForEachEntry(kept, wxS("/Written"), [&](const wxString& key, const wxString& value) {
            if (asRead(key))
                changes.push_back(KeptChange{KeptChange::Write, key, value});
        });
        ForEachEntry(kept, wxS("/Deleted"), [&](const wxString& key, const wxString&) {
            if (asRead(key))
                changes.push_back(KeptChange{KeptChange::Delete, key, wxString()});
        });
        return changes;
    }
    void apply(const std::vector<KeptChange>& changes)
    {
        for (const KeptChange& c : changes)
        {
            if (c.kind == KeptChange::DeleteGroup)
                DeleteGroup(c.key);
            else if (c.kind == KeptChange::Write)
                Write(c.key, c.value);
            else
                DeleteEntry(c.key, false);
        }
    }
    // A note whose keys this store took: removed once a write of them succeeded,
    // unless it changed since (its window wrote it again meanwhile).
    void took(const wxString& file, const std::string& bytes) { m_taken.emplace_back(file, bytes); }

    // Whether the store writes its file (it has one).
    bool writes() const { return !m_path.empty(); }

    bool DeleteEntry(const wxString& key, bool groupIfEmptyAlso = true) override
    {
        wxString old;
        const bool had = wxFileConfig::DoReadString(key, &old);
        if (!wxFileConfig::DeleteEntry(key, groupIfEmptyAlso))
            return false;
        if (had)
            changed(fullKey(key), old);
        return true;
    }

    bool DeleteGroup(const wxString& key) override
    {
        const bool had = HasGroup(key);
        const wxString group = fullKey(key);
        if (had && m_readGroups.find(group) == m_readGroups.end())
            m_readGroups.emplace(group, Entries(*this, group));
        if (!wxFileConfig::DeleteGroup(key))
            return false;
        if (had)
            m_changedGroups.insert(group);
        return true;
    }

protected:
    bool DoWriteString(const wxString& key, const wxString& value) override
    {
        wxString old;
        const bool had = wxFileConfig::DoReadString(key, &old);
        if (!wxFileConfig::DoWriteString(key, value))
            return false;
        if (!had || old != value)
            changed(fullKey(key), had ? std::optional<wxString>(old) : std::nullopt);
        return true;
    }
    // As the toolkit writes a number: its text.
    bool DoWriteLong(const wxString& key, long value) override
    {
        return DoWriteString(key, wxString::Format(wxS("%ld"), value));
    }

private:
    wxString fullKey(const wxString& key) const
    {
        return key.StartsWith(wxS("/")) ? key : GetPath() + wxS("/") + key;
    }

    // A key changed since the last write: the value it had before (as read, or as
    // last written) is the one a note of it keeps.
    void changed(const wxString& key, const std::optional<wxString>& before)
    {
        m_changedKeys.insert(key);
        m_readValues.emplace(key, before);
    }

    void removeTaken()
    {
        for (const auto& taken : m_taken)
        {
            std::string bytes;
            if (ReadOwnNote(taken.first, bytes) && bytes == taken.second)
                ::unlink(fio::PathBytes(taken.first).c_str());
        }
        m_taken.clear();
    }

    // A write that failed: the note of this store (the window may be gone when the
    // next start says it) keeps the keys as they are now, and the standard error
    // output names where, once.
    void failed(const wxString& reason)
    {
        const wxString what = WithReason(wxS("The settings file \"") + m_path + wxS("\" could not be written"), reason);
        wxStringInputStream empty{wxString()};
        wxFileConfig doc(empty);
        doc.Write(wxS("/said"), what + wxS(" when the program last ran: the settings of that session were kept "
                                           "aside, and they are used now."));
        doc.Write(wxS("/keptRead"), true);
        for (const wxString& group : m_changedGroups)
        {
            doc.Write(wxS("/DeletedGroups") + group, wxString());
            const auto read = m_readGroups.find(group);
            if (read != m_readGroups.end())
                for (const auto& entry : read->second)
                    doc.Write(wxS("/ReadGroups") + group + entry.first, entry.second);
        }
        for (const wxString& key : m_changedKeys)
        {
            wxString value;
            if (Read(key, &value))
                doc.Write(wxS("/Written") + key, value);
            else
                doc.Write(wxS("/Deleted") + key, wxString());
            const auto read = m_readValues.find(key);
            if (read != m_readValues.end() && read->second)
                doc.Write(wxS("/Read") + key, *read->second);
        }
        const bool left = m_note.leave(m_path, doc);
        if (m_failureTold)
            return;
        m_failureTold = true;
        wxMessageOutputStderr().Printf(
            wxS("%s\n"), what + (left ? wxS(": the settings of this session were kept in \"") + m_note.path() +
                                            wxS("\" for the next start.")
                                      : wxString(wxS(": the settings of this session were not kept."))));
    }

    // A write refused because the file is read-only: said once on the standard error
    // output, and once at a next start (unless a note of this store, or one that says
    // it, is there already).
    void refused()
    {
        if (!m_failureTold)
        {
            m_failureTold = true;
            wxMessageOutputStderr().Printf(wxS("%s\n"), wxS("The settings file \"") + m_path +
                                                            wxS("\" is read-only: the settings of this session were "
                                                                "not written."));
        }
        if (!m_note.empty() || ReadOnlyNoteLeft(m_path))
            return;
        wxStringInputStream empty{wxString()};
        wxFileConfig doc(empty);
        doc.Write(wxS("/said"), wxS("The settings file \"") + m_path +
                                    wxS("\" is read-only: the settings of the session when the program last ran "
                                        "were not written. It is kept as it is while it stays read-only."));
        doc.Write(wxS("/readOnly"), true);
        (void)m_note.leave(m_path, doc);
    }

    // The file as it is now with this store's changes, or this store whole when the
    // file cannot be read (it is then set aside). False when it can be neither.
    bool merged(const wxString& target, std::string& bytes, wxString& reason)
    {
        std::unique_ptr<wxFileConfig> disk;
        bool damaged = false;
        std::string old;
        if (!fio::ReadRegularFile(target, kMaxSettingsBytes, old))
            damaged = fio::LastError() != ENOENT;
        if (!damaged)
        {
            QuietLog quiet;
            wxMemoryInputStream in(old.data(), old.size());
            disk = std::make_unique<wxFileConfig>(in);
            damaged = quiet.any();
        }
        wxFileConfig* out = disk.get();
        if (damaged)
        {
            const wxString aside = SetAside(target, reason);
            if (aside.empty())
                return false;
            wxMessageOutputStderr().Printf(wxS("%s\n"), wxS("The settings file \"") + m_path +
                                                            wxS("\" could not be read when it was to be written; it "
                                                                "was set aside as \"") +
                                                            aside + wxS("\", and the settings of this session were "
                                                                       "written in its place."));
            out = this;
        }
        else
        {
            disk->SetExpandEnvVars(false);
            for (const wxString& group : m_changedGroups)
            {
                disk->DeleteGroup(group);
                CopyGroup(*this, *disk, group);
            }
            for (const wxString& key : m_changedKeys)
            {
                wxString value;
                if (Read(key, &value))
                    disk->Write(key, value);
                else
                    disk->DeleteEntry(key, false);
            }
        }
        wxMemoryOutputStream os;
        {
            QuietLog quiet;
            if (!out->Save(os) || quiet.any())
                return false;
        }
        bytes.assign(static_cast<const char*>(os.GetOutputStreamBuffer()->GetBufferStart()), os.GetSize());
        return true;
    }

    static bool write(const wxString& target, const std::string& bytes, wxString& reason)
    {
        MakePrivate(target);
        // The new file takes the old one's mode: a missing one is made private first.
        const std::string path = fio::PathBytes(target);
        const int fd = path.empty() ? -1 : ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0)
            ::close(fd);
        const bool ok = fio::WriteFileAtomic(target, bytes.data(), bytes.size());
        if (!ok)
            reason = fio::ErrorText(fio::LastError());
        MakePrivate(target);
        return ok;
    }

    // The entries of `group` and its subgroups from one store into another.
    static void CopyGroup(wxFileConfig& from, wxFileConfig& to, const wxString& group)
    {
        ForEachEntry(from, group, [&](const wxString& key, const wxString& value) { to.Write(group + key, value); });
    }

    wxString m_path;
    bool m_failureTold = false;
    LeftNote m_note;                      // left by a write that failed or was refused
    std::set<wxString> m_changedKeys;     // full paths
    std::set<wxString> m_changedGroups;   // full paths of groups deleted
    // What the changed keys and groups held before their first change since the
    // last write (a key without a value had none).
    std::map<wxString, std::optional<wxString>> m_readValues;
    std::map<wxString, std::vector<std::pair<wxString, wxString>>> m_readGroups;
    std::vector<std::pair<wxString, std::string>> m_taken;   // notes taken: path, bytes
};

// The texts of the notes left for the settings file at `path`, each once: the keys
// of a note of a write that failed are applied to `store` (those the file still
// holds as they were read, all judged against the file as opened), and the note is
// removed once the store wrote them; one that said the file is read-only stays,
// told, while the file is read-only.
wxString TakeNotes(const wxString& path, SettingsFile& store)
{
    const bool readOnly = IsReadOnly(fio::RewriteFile::ResolveLink(path));
    std::vector<wxString> said;
    std::vector<SettingsFile::KeptChange> changes;
    for (const wxString& file : NoteFiles(path))
    {
        std::optional<Note> note = ReadNote(file, path);
        if (!note)
            continue;
        if (!note->told && std::find(said.begin(), said.end(), note->said) == said.end())
            said.push_back(note->said);
        if (note->readOnly && readOnly)
        {
            if (!note->told)
            {
                note->doc->Write(wxS("/told"), true);
                const std::string bytes = NoteBytes(path, *note->doc);
                (void)fio::WriteFileAtomic(file, bytes.data(), bytes.size());
            }
            continue;
        }
        if (note->doc && !note->readOnly)
        {
            const std::vector<SettingsFile::KeptChange> kept = store.keptChanges(*note->doc);
            changes.insert(changes.end(), kept.begin(), kept.end());
            store.took(file, note->bytes);
        }
        else
            ::unlink(fio::PathBytes(file).c_str());   // no keys to keep
    }
    store.apply(changes);
    wxString texts;
    for (const wxString& text : said)
        texts += (texts.empty() ? wxString() : wxString(wxS("\n\n"))) + text;
    return texts;
}

// What start-up found wrong with the settings file, until it is taken.
wxString& StartNotice()
{
    static wxString notice;
    return notice;
}
} // namespace

wxString SettingsFilePath(const wxString& appName)
{
    wxFileName fn(UserConfigDir(), appName + wxS(".conf"));
    fn.AppendDir(appName);
    return fn.GetFullPath();
}

std::unique_ptr<wxFileConfig> OpenSettingsFile(const wxString& path, const wxString& appName,
                                               const wxString& vendorName, wxString* notice)
{
    const wxFileName fn(path);
    std::unique_ptr<SettingsFile> cfg;
    // A home folder that cannot be made (gone, read-only, not ours, a file in its
    // place): the program starts all the same, with the defaults, and says so in
    // its own words.
    if (!fn.DirExists() && !fio::MakeFolders(fio::PathBytes(fn.GetPath())))
    {
        if (notice)
            *notice = WithReason(wxS("The settings folder \"") + fn.GetPath() + wxS("\" could not be made"),
                                 fio::ErrorText(fio::LastError())) +
                      wxS(".\nThe default settings are used, and the settings of this session will not be kept.");
        wxStringInputStream empty{wxString()};
        cfg = std::make_unique<SettingsFile>(empty);
    }
    bool damaged = false;
    if (!cfg)
    {
        QuietLog quiet;
        cfg = std::make_unique<SettingsFile>(appName, vendorName, path);
        damaged = quiet.any();
    }
    if (damaged)
    {
        // Read again from nothing: what the toolkit kept of the file is not used,
        // and the file itself is kept as it was under another name.
        cfg->DisableAutoSave();
        cfg.reset();
        wxString reason;
        const wxString aside = SetAside(fio::RewriteFile::ResolveLink(path), reason);
        wxString text;
        if (!aside.empty())
        {
            cfg = std::make_unique<SettingsFile>(appName, vendorName, path);
            text = wxS("The settings file \"") + path + wxS("\" could not be read.\nIt was set aside as \"") + aside +
                   wxS("\",\nand the default settings are used.");
        }
        else
        {
            wxStringInputStream empty{wxString()};
            cfg = std::make_unique<SettingsFile>(empty);
            text = WithReason(wxS("The settings file \"") + path + wxS("\" could not be read, nor set aside"), reason) +
                   wxS(".\nThe default settings are used, and the settings of this session will not be kept.");
        }
        if (notice)
            *notice = text;
    }
    cfg->SetUmask(0077);
    cfg->SetExpandEnvVars(false);
    // Word left by a write of an earlier session, for the one who tells, taken by
    // a store that writes (its kept keys are written with this session's).
    const wxString unwritten = notice && cfg->writes() ? TakeNotes(path, *cfg) : wxString();
    if (!unwritten.empty())
        *notice += (notice->empty() ? wxString() : wxString(wxS("\n\n"))) + unwritten;
    return cfg;
}

void SetSettingsLockWait(std::chrono::milliseconds wait)
{
    g_lockWait = wait;
}

std::chrono::milliseconds SettingsLockWait()
{
    return g_lockWait;
}

std::unique_ptr<wxFileConfig> CreateSettingsStore()
{
    wxString app = GetProductName();
    wxString vendor = GetCompanyName();
    // The console base: the headless tests run without a GUI application.
    if (const wxAppConsole* a = wxAppConsole::GetInstance())
    {
        if (!a->GetAppName().empty())
            app = a->GetAppName();
        if (!a->GetVendorName().empty())
            vendor = a->GetVendorName();
    }
    return OpenSettingsFile(SettingsFilePath(app), app, vendor, &StartNotice());
}

void StartSettings()
{
    ConfigEx::Create();
    if (wxAppConsole* a = wxAppConsole::GetInstance())
    {
        a->SetVendorName(GetCompanyName());
        a->SetAppName(GetProductName());
    }
    delete wxConfigBase::Set(CreateSettingsStore().release());
}

wxString TakeSettingsNotice()
{
    wxString notice;
    notice.swap(StartNotice());
    return notice;
}

void EndSettings()
{
    ConfigEx::Destroy();
}

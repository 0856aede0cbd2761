#include "core/SettingsStore.h"

#include "core/ConfigEx.h"
#include "core/AppNames.h"
#include "tag/FileIO.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <set>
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
// an earlier version, copied, restored from a backup): it holds the store's keys.
void MakePrivate(const wxString& path)
{
    const std::string bytes = fio::PathBytes(path);
    const int fd = bytes.empty() ? -1 : ::open(bytes.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return;
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & 07777) != 0600)
        (void)::fchmod(fd, 0600);
    ::close(fd);
}

// Keeps the toolkit's error and warning messages from the user while it lives (the
// settings file's own per-line complaints, a failed write): the caller says what
// happened, once. It remembers whether any came and the system error of the first.
class QuietLog final : public wxLog
{
public:
    QuietLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~QuietLog() override { wxLog::SetActiveTarget(m_previous); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;

    bool any() const { return m_count > 0; }
    // The system's words for the first message's error; empty when it had none.
    wxString reason() const { return m_error != 0 ? fio::ErrorText(int(m_error)) : wxString(); }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& msg, const wxLogRecordInfo& info) override
    {
        if (level > wxLOG_Warning)
        {
            if (m_previous)
                m_previous->LogTextAtLevel(level, msg);
            return;
        }
        if (m_count++ == 0 && !info.GetNumValue(wxASCII_STR(wxLOG_KEY_SYS_ERROR_CODE), &m_error))
            m_error = 0;
    }

private:
    wxLog* m_previous;
    size_t m_count = 0;
    wxUIntPtr m_error = 0;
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
// new content over it: an open file description lock on the file the name holds
// (a missing file is created, mode 0600, through a symbolic link too). When a
// write of another process put a new file under the name while this one waited,
// the lock is taken again on that file. Another process's write is waited for at
// most `wait`; a file system without such locks, or a file that cannot be opened
// for writing, is written without one (the write then says its own failure).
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
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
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
            ::close(fd);
            if (err != EAGAIN && err != EACCES && err != EINTR)
                return;
            if (!backoff.pause())
            {
                m_busy = true;
                return;
            }
        }
    }
    ~SettingsLock()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    SettingsLock(const SettingsLock&) = delete;
    SettingsLock& operator=(const SettingsLock&) = delete;

    // Another process's write held the file for the whole wait.
    bool busy() const { return m_busy; }

private:
    int m_fd = -1;
    bool m_busy = false;
};

// How long a settings write waits for another window's write of the same file.
constexpr std::chrono::seconds kSettingsLockWait{10};

// Where a write that failed leaves word of it for the next start: beside the
// settings file, or, when that folder cannot be written, in the user's runtime
// folder. The note's first line is the settings file's path, the rest the text.
std::vector<wxString> NotePaths(const wxString& path)
{
    std::vector<wxString> paths{path + wxS(".unwritten")};
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && runtime[0] == '/')
        paths.push_back(wxString(runtime, *wxConvFileName) + wxS("/") + wxFileName(path).GetFullName() +
                        wxS(".unwritten"));
    return paths;
}

// Leaves the note; the path of the note left, empty when none could be.
wxString LeaveNote(const wxString& path, const wxString& text)
{
    const std::string bytes = (path + wxS("\n") + text).utf8_string();
    for (const wxString& note : NotePaths(path))
        if (fio::WriteFileAtomic(note, bytes.data(), bytes.size()))
            return note;
    return wxString();
}

// The texts of the notes left for the settings file at `path`, which are removed.
wxString TakeNotes(const wxString& path)
{
    constexpr size_t kMaxNoteBytes = 64u << 10;
    wxString texts;
    for (const wxString& note : NotePaths(path))
    {
        std::string bytes;
        if (!fio::ReadRegularFile(note, kMaxNoteBytes, bytes))
            continue;
        const wxString text = wxString::FromUTF8(bytes);
        const wxString head = path + wxS("\n");
        // Another settings file's note (another XDG_CONFIG_HOME) stays for it.
        if (!text.StartsWith(head))
            continue;
        ::unlink(fio::PathBytes(note).c_str());
        if (!texts.empty())
            texts += wxS("\n\n");
        texts += text.Mid(head.length());
    }
    return texts;
}

// The largest settings file read again at a write.
constexpr size_t kMaxSettingsBytes = 64u << 20;

// The keys this store changed (written with another value, or deleted) since it last
// wrote the file. A write reads the file as it is then, puts these keys into it and
// writes the result, so what another program or the user changed in the file
// meanwhile stays. The file is written to a new file, made private, synced and
// renamed over the old one. A file that cannot be read whole then is set aside as at
// start-up and this store is written whole, said on the standard error output. The
// file is locked from that read to the rename (SettingsLock), so two windows that
// write at once both keep their keys; a symbolic link's file is written, and the
// link stays. A write that fails is said once, on the standard error output, with
// the file's name, and left as a note that the next start shows (the window may be
// gone by then); the toolkit's own message is not shown. A store without a path
// (the file could not be set aside) writes nothing.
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
            // Nothing to write; the file is made private all the same.
            MakePrivate(m_path);
            return true;
        }
        std::string bytes;
        wxString reason;
        bool ok = false;
        {
            // Another window's write of the file waits until this one is renamed in
            // place, and then reads it; a symbolic link's file is the one written.
            const SettingsLock lock(m_path, kSettingsLockWait);
            const wxString target = fio::RewriteFile::ResolveLink(m_path);
            if (lock.busy())
                reason = wxS("another program kept it locked");
            else
                ok = merged(target, bytes, reason) && write(target, bytes, reason);
        }
        if (ok)
        {
            m_changedKeys.clear();
            m_changedGroups.clear();
            if (!m_note.empty())
                ::unlink(fio::PathBytes(m_note).c_str());
            m_note.clear();
        }
        else if (!m_failureTold)
        {
            m_failureTold = true;
            const wxString what =
                WithReason(wxS("The settings file \"") + m_path + wxS("\" could not be written"), reason);
            wxMessageOutputStderr().Printf(wxS("%s\n"), what + wxS(": the settings of this session were not kept."));
            // The window may be gone by now: the next start says it.
            m_note = LeaveNote(m_path, what + wxS(" when the program last ran: the settings of that session "
                                                  "were not kept."));
        }
        return ok;
    }

    bool DeleteEntry(const wxString& key, bool groupIfEmptyAlso = true) override
    {
        const bool had = HasEntry(key);
        if (!wxFileConfig::DeleteEntry(key, groupIfEmptyAlso))
            return false;
        if (had)
            m_changedKeys.insert(fullKey(key));
        return true;
    }

    bool DeleteGroup(const wxString& key) override
    {
        const bool had = HasGroup(key);
        if (!wxFileConfig::DeleteGroup(key))
            return false;
        if (had)
            m_changedGroups.insert(fullKey(key));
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
            m_changedKeys.insert(fullKey(key));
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
        if (!from.HasGroup(group))
            return;
        const wxString old = from.GetPath();
        from.SetPath(group);
        wxString name;
        long cookie = 0;
        for (bool more = from.GetFirstEntry(name, cookie); more; more = from.GetNextEntry(name, cookie))
        {
            wxString value;
            if (from.Read(name, &value))
                to.Write(group + wxS("/") + name, value);
        }
        std::vector<wxString> groups;
        for (bool more = from.GetFirstGroup(name, cookie); more; more = from.GetNextGroup(name, cookie))
            groups.push_back(name);
        from.SetPath(old);
        for (const wxString& g : groups)
            CopyGroup(from, to, group + wxS("/") + g);
    }

    wxString m_path;
    bool m_failureTold = false;
    wxString m_note;                      // left by a write that failed
    std::set<wxString> m_changedKeys;     // full paths
    std::set<wxString> m_changedGroups;   // full paths of groups deleted
};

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
    if (!fn.DirExists())
    {
        // A home folder that cannot be made (gone, read-only, not ours): the program
        // starts all the same, with the defaults, and says so in its own words.
        QuietLog quiet;
        if (!wxFileName::Mkdir(fn.GetPath(), 0700, wxPATH_MKDIR_FULL))
        {
            if (notice)
                *notice = WithReason(wxS("The settings folder \"") + fn.GetPath() + wxS("\" could not be made"),
                                     quiet.reason()) +
                          wxS(".\nThe default settings are used, and the settings of this session will not be kept.");
            wxStringInputStream empty{wxString()};
            cfg = std::make_unique<SettingsFile>(empty);
        }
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
    // Word left by a write of an earlier session that failed, for the one who tells.
    const wxString unwritten = notice ? TakeNotes(path) : wxString();
    if (!unwritten.empty())
        *notice += (notice->empty() ? wxString() : wxString(wxS("\n\n"))) + unwritten;
    cfg->SetUmask(0077);
    cfg->SetExpandEnvVars(false);
    return cfg;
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

#pragma once

#include <chrono>
#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>
#include <wx/string.h>

#include "fio/FileIO.h"

// Time bounds in tests only decide when to give up waiting for what a test expects.
// Every bound is multiplied by LV_TEST_TIME_SCALE (a positive number, 1 when unset or
// not a number), so a slow or busy machine can stretch them all at once.
double TestTimeScale();
std::chrono::milliseconds ScaledBound(std::chrono::milliseconds bound);
// The bound of a wait for something the test expects: long enough for a machine
// loaded at several times its cores (scaled as above).
constexpr std::chrono::milliseconds kWaitBound{60000};
// Polls `done`, a few milliseconds apart, until it holds or `bound` (scaled) has
// passed; answers its last answer. For tests without a display that wait for a child
// process or a server thread (display tests use SettleUntil).
bool PollUntil(const std::function<bool()>& done, std::chrono::milliseconds bound = kWaitBound);

// The calling thread's CPU seconds so far.
inline double ThreadCpuSeconds()
{
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// A private folder for one test, removed with everything in it when the object goes.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    const wxString& path() const { return m_path; }
    wxString file(const wxString& name) const { return m_path + wxS("/") + name; }

private:
    wxString m_path;
};

// Makes a folder (mode 0755); a failure fails the test.
void MakeDir(const wxString& path);
std::string ReadAll(const wxString& path);
// The names of the files in a folder, hidden ones included, sorted (none when it is gone).
std::vector<wxString> FolderNames(const wxString& folder);
bool WriteAll(const wxString& path, const std::string& bytes);
// Sets a file's modification time an hour back, so that a change made next is told
// from it even where the file system's clock moves in coarse steps; a failure
// fails the test.
void Backdate(const wxString& path);
wxString FixturePath(const wxString& name);
// Runs /usr/bin/python3 with the arguments (killed after two minutes); stdout in `out`,
// exit status returned.
int RunPython(const std::string& script, const std::vector<std::string>& args, std::string& out);
// The same, for a script that prints one line: the line without its line break, or
// "<python failed>" when the script did not end with status 0.
std::string PythonLine(const std::string& script, const std::vector<std::string>& args);
// The title (TIT2) of a file's ID3v2 tag as mutagen reads it.
std::string MutagenTitle(const wxString& path);

// Every failed toolkit assertion becomes a failure of the running test.
void FailTestsOnToolkitAsserts();

// The bytes end with an ID3v1 tag.
bool EndsWithTag(const std::string& bytes);

// The bytes in lower-case hexadecimal, two digits each (for a python script's argument).
std::string HexOf(const std::string& bytes);

// What a save through `target` killed while it rewrote the file in place leaves:
// the old content `before` in the backup beside it, the complete record of the
// rewrite beside that and the journal's index entry of it, and the file holding
// `now`: what the rewrite wrote (`written`), else what another program wrote
// after it.
void LeaveInterruptedSave(const wxString& target, const std::string& before, const std::string& now,
                          bool written = true);

// A save of the file at `path` whose tag grows (a comment of 3000 characters), in
// a child process that the n-th checked call of the save ends, as a kill would
// (with `unnamedFiles` false, as on a disk without unnamed files): whether the
// save finished. A child that did not end so fails the test.
bool KillGrownSaveAt(const wxString& path, long n, bool unnamedFiles = true);

// The names in `folder` that a save hides (those that start with ".").
std::vector<wxString> HiddenNames(const wxString& folder);

// Empties the journal's folder (fio::SaveJournal::Folder()).
void ClearJournal();

// A descriptor of the file at `path` that holds the lock a save of this program
// holds while it writes, as a save in another window does (closing it lets the
// lock go); -1 when it could not be taken.
int HoldAsAnotherWindowsSave(const wxString& path);

// A copy of some bytes in a private folder, opened for reading and writing.
struct WorkFile
{
    TempDir dir;
    wxString path;
    fio::File file;

    explicit WorkFile(const std::string& bytes, fio::File::Mode mode = fio::File::ReadWrite);
    std::string bytes() const { return ReadAll(path); }
};

// Sets an environment variable (UTF-8) for one scope.
class EnvVar
{
public:
    EnvVar(const char* name, const wxString& value);
    ~EnvVar();
    EnvVar(const EnvVar&) = delete;
    EnvVar& operator=(const EnvVar&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// Runs `work` in a child process as the user "nobody" (the tests run as root, who
// may write anything) and answers what it returned; nothing when there is no such
// user or the child could not become it. Run without root, the work runs here.
// The child must not use the test macros: its findings go back as the text.
std::optional<std::string> RunAsNobody(const std::function<std::string()>& work);

// Gives a file, folder or symbolic link (not followed) to another user ("nobody"),
// as another user's would be; false where the tests may not (they run as root).
bool GiveToAnotherUser(const wxString& path);

// Marks a file immutable (chattr +i) for one scope; ok() is false where the file
// system or the user may not.
class ImmutableFile
{
public:
    explicit ImmutableFile(const wxString& path);
    ~ImmutableFile();
    ImmutableFile(const ImmutableFile&) = delete;
    ImmutableFile& operator=(const ImmutableFile&) = delete;
    bool ok() const { return m_set; }

private:
    std::string m_path;
    bool m_set = false;
};

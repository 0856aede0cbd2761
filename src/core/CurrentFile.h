#pragma once

#include "Singleton.h"
#include "tag/MP3File.h"
#include "tag/MP3FieldCode.h"

#include <boost/signals2.hpp>
#include <functional>
#include <vector>
#include <wx/string.h>

class FilesCollection;

// The file the tag panels show. It never owns the file; the files collection makes
// no file current when it is emptied, so a file created later at the same address is
// never taken for this one.
class CurrentFile
{
public:
    static CurrentFile* Instance() { return &Singleton<CurrentFile>::Instance(); }
    static bool Exists() { return Singleton<CurrentFile>::Exists(); }
    static void Destroy() { Singleton<CurrentFile>::Destroy(); }

    // Another file, or none (null), became the current file.
    boost::signals2::signal<void(MP3File*)> fileChanged;
    // The current file's tags changed, were reloaded or were saved.
    boost::signals2::signal<void()> fileRefreshed;
    // One field of the current file changed.
    boost::signals2::signal<void(MP3FieldCode)> fieldChanged;

    // Makes file number fnum (its file) current; the file already held changes nothing.
    // A null file makes no file current.
    void set(int fnum, MP3File* file);
    // Makes no file current; fires only when a file was held.
    void clear();

    int fnum() const { return m_fnum; }
    MP3File* file() const { return m_file; }

    // Opens the current file, found in `fc`, with the desktop's program for it;
    // nothing without a current file or without an opener. Without an argument the
    // program's files collection is taken.
    void openWithPlayer();
    void openWithPlayer(const FilesCollection& fc);

    CurrentFile(const CurrentFile&) = delete;
    CurrentFile& operator=(const CurrentFile&) = delete;

private:
    friend class Singleton<CurrentFile>;
    CurrentFile() = default;
    ~CurrentFile() = default;

    // Changed only through set() and clear(), which fire fileChanged.
    int m_fnum = -1;
    MP3File* m_file = nullptr;
};

// The tag clipboard: a file that only holds tag content (common view, never loaded).
class TagClipboard : public MP3File
{
public:
    static MP3File* Instance() { return &Singleton<TagClipboard>::Instance(); }
    static void Destroy() { Singleton<TagClipboard>::Destroy(); }

private:
    friend class Singleton<TagClipboard>;
    TagClipboard() : MP3File(CommonTag) {}
};

// "Copy tag": both tags of `file` into the tag clipboard, marked modified so that
// a paste takes them. No command, nothing to undo.
void CopyTagToClipboard(const MP3File& file);

// Starts a program with an argument list (argv[0] the program), not waiting for it;
// true when it started.
using ProcessStarter = std::function<bool(const std::vector<wxString>& argv)>;
// Its exit status, once it has ended (delivered by the event loop).
using ProcessEnded = std::function<void(int status)>;
// The same, telling `ended` (when it is set) how the program ended.
using WatchingProcessStarter = std::function<bool(const std::vector<wxString>& argv, const ProcessEnded& ended)>;

// The desktop's opener ("xdg-open") found through PATH; empty when there is none.
wxString FindDesktopOpener();
// Opens a file or a web address with the desktop's opener, as one argument, never
// through a shell. False when there is no opener or it could not be started.
// `failed`, when set, runs when the target could not be opened: at once when there
// is no opener or it did not start, later (without blocking the window) when the
// opener ends with a failure status, as xdg-open does when no program on the
// desktop takes the file ("no method available").
bool OpenWithDesktop(const wxString& target, std::function<void()> failed = {});
// "Nothing on this desktop opens <file>" under `caption`, through the prompter.
void ReportNothingOpens(const wxString& path, const wxString& caption);
// Replaces how programs are started (tests); an empty function restores wxExecute.
// A starter set here never reports an end.
void SetProcessStarter(ProcessStarter starter);
void SetWatchingProcessStarter(WatchingProcessStarter starter);

#include "core/FilesCollection.h"

#include "core/CurrentFile.h"
#include "core/ProgressUi.h"
#include "core/WorkingDirScope.h"
#include "tag/CurrentTagMode.h"
#include "tag/MP3File.h"
#include "fio/FileIO.h"
#include "fio/SaveJournal.h"
#include "fio/SaveLock.h"

#include <algorithm>
#include <sys/stat.h>
#include <utility>
#include <wx/debug.h>
#include <wx/filename.h>

wxString NormaliseFolder(const wxString& path)
{
    if (path.empty())
        return wxString();
    wxFileName fn = wxFileName::DirName(path);
    fn.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE | wxPATH_NORM_TILDE);
    wxString folder = fn.GetPath(wxPATH_GET_VOLUME);
    if (folder.empty())
        folder = wxS("/");
    return folder;
}

FilesCollection::FilesCollection() : FilesCollection(nullptr)
{
}

FilesCollection::FilesCollection(ProgressUi& ui) : FilesCollection(&ui)
{
}

FilesCollection::FilesCollection(ProgressUi* ui) : m_tagMode(CurrentTagMode::Instance()->mode()), m_progress(ui)
{
    m_tagModeConnection = CurrentTagMode::Instance()->changed.connect([this](TagMode mode) { onTagModeChanged(mode); });
}

FilesCollection::~FilesCollection()
{
    m_tagModeConnection.disconnect();
    if (CurrentFile::Exists() && CurrentFile::Instance()->file())
    {
        for (const MP3File* f : m_col)
            if (f == CurrentFile::Instance()->file())
            {
                CurrentFile::Instance()->clear();
                break;
            }
    }
}

void FilesCollection::clear()
{
    // A loop that processes events may be walking these very files.
    if (m_filling || LongOperation::IsRunning())
        return;
    doClear();
}

void FilesCollection::doClear()
{
    // The views let go of the current file before it is deleted.
    if (CurrentFile::Exists())
        CurrentFile::Instance()->clear();
    m_folder.clear();
    m_col.clear();
    m_slab.clear();
    m_skipped.clear();
    m_tagsTooLarge.clear();
    m_loadNotes.clear();
    m_totalSizeKb = 0;
    m_totalDuration = 0;
    m_shownCount = 0;
    m_shownSizeKb = 0;
    m_shownDuration = 0;
    forgetModified();
}

void FilesCollection::forgetModified()
{
    m_counted.clear();
    if (m_modifiedCount == 0)
        return;
    m_modifiedCount = 0;
    modifiedChanged(false);
}

void FilesCollection::noteModified(int fnum)
{
    if (fnum < 0 || fnum >= count())
        return;
    const MP3File* f = m_col[size_t(fnum)];
    if (m_counted.size() < m_col.size())
        m_counted.resize(m_col.size(), false);
    const size_t i = static_cast<size_t>(fnum);
    if (f->isModified() == m_counted[i])
        return;
    m_counted[i] = f->isModified();
    m_modifiedCount += m_counted[i] ? 1 : -1;
    if (m_modifiedCount == (m_counted[i] ? 1 : 0))
        modifiedChanged(m_counted[i]);
}

bool FilesCollection::fill(const wxString& path, bool recursive)
{
    // The folder tree's click processed inside a running loop must not start a second
    // fill into the half-built collection.
    if (m_filling || LongOperation::IsRunning())
        return false;
    LongOperation busy;
    struct Filling
    {
        bool& flag;
        explicit Filling(bool& f) : flag(f) { flag = true; }
        ~Filling() { flag = false; }
    } filling(m_filling);

    doClear();

    // The folder is made absolute and freed of "." and ".." before it is entered, so
    // the text the files are found and opened by names the folder entered.
    const wxString folder = NormaliseFolder(path);
    if (folder.empty())
        return false;
    WorkingDirScope scope(folder);
    if (!scope.ok())
        return false;

    ProgressUi& ui = m_progress ? *m_progress : ProgressUi::Instance();
    // Whatever happens, the dialog is hidden and the main window enabled at the end.
    struct Restore
    {
        ProgressUi& ui;
        ~Restore()
        {
            if (ui.isProgressShown())
                ui.showProgress(false);
            ui.enableMainUi(true);
        }
    } restore{ui};

    ui.clearStop();
    if (recursive)
        ui.setSearchingStage();

    // The journal of interrupted saves and renames is read once for all the files,
    // not per file, and before the folder is listed: a rename it finishes lists
    // the file under its name.
    fio::SaveJournal::LoadScope journal(folder, &m_loadNotes, recursive);
    std::vector<wxString> paths;
    Mp3FolderWalk walk(ui, paths, m_lister ? *m_lister : DirLister::FileSystem());
    if (walk.walk(folder, recursive) < 0)
        return false;
    m_folder = folder;
    const wxString base = folder.EndsWith(wxS("/")) ? folder : folder + wxS("/");
    for (const Mp3FolderWalk::LeftOut& l : walk.leftOut())
        m_skipped.push_back({base + l.path, l.reason});
    // What saves left in the folders below is decided before their files are read.
    for (const wxString& sub : walk.sideFolders())
        journal.sweep(sub);

    if (recursive)
        ui.processEvents();
    // Stop during the search ends only the search: what was found is read.
    ui.clearStop();

    ui.showProgress(false);
    ui.enableMainUi(true);
    loadFiles(paths, ui);

    m_shownCount = count();
    m_shownSizeKb = m_totalSizeKb;
    m_shownDuration = m_totalDuration;
    return true;
}

namespace
{
bool SameFile(const wxString& a, const wxString& b)
{
    struct stat sa, sb;
    return ::stat(fio::PathBytes(a).c_str(), &sa) == 0 && ::stat(fio::PathBytes(b).c_str(), &sb) == 0 &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool PutBackOrKept(const std::vector<SaveNote>& notes)
{
    return std::any_of(notes.begin(), notes.end(), [](const SaveNote& n) {
        return n.kind == SaveNote::PutBack || n.kind == SaveNote::KeptBeside;
    });
}
} // namespace

void FilesCollection::loadFiles(const std::vector<wxString>& paths, ProgressUi& ui)
{
    if (paths.size() > m_col.capacity())
        m_col.reserve(paths.size());
    const wxString base = m_folder.EndsWith(wxS("/")) ? m_folder : m_folder + wxS("/");
    // The progress dialog from kQuietReadLimit files on, or once a file waits for
    // a save of another window.
    ProgressUi* progress = nullptr;
    const auto showProgress = [&] {
        ui.enableMainUi(false);
        ui.setReadingStage(static_cast<uint32_t>(paths.size()));
        ui.showProgress(true);
        progress = &ui;
    };
    if (paths.size() > kQuietReadLimit)
        showProgress();
    // Saves of other windows are waited for once for all the files.
    const fio::SaveWaits waits([&] {
        if (!progress)
            showProgress();
        ui.processEvents();
        return !ui.isStopped();
    });
    // Loads one file with what it finds of an interrupted save told at the end:
    // the file, or null with why in m_skipped.
    const auto load = [&](wxString&& path, std::vector<SaveNote>& notes) -> MP3File* {
        MP3File* f = m_slab.make(m_tagMode);
        bool ok = false;
        {
            SaveNotes collect(notes);
            ok = f->load(std::move(path), m_folder);
        }
        for (const SaveNote& n : notes)
            m_loadNotes.push_back(FileNote{f->fullPath(), n});
        if (ok)
        {
            addToTotals(*f);
            if (f->id3v2().isTooLargeToRead())
                m_tagsTooLarge.push_back(f->fullPath());
            return f;
        }
        m_skipped.push_back({f->fullPath(), f->lastFailure().text()});
        m_slab.dropLast();
        return nullptr;
    };
    // Names not read because another program was saving their file, with the
    // place they would have had: when a later name of that file is put back (the
    // save died meanwhile), they are read after all, so the file is told of once.
    struct Busy
    {
        wxString path;
        size_t place;
    };
    std::vector<Busy> busy;
    const wxString busyReason = FileFailure{FileFailure::Open, 0, fio::SaveLock::BusyReason()}.text();
    for (size_t i = 0; i < paths.size(); ++i)
    {
        wxString path;
        path.reserve(base.length() + paths[i].length());
        path.append(base).append(paths[i]);
        std::vector<SaveNote> notes;
        MP3File* loaded = load(std::move(path), notes);
        if (loaded)
            m_col.push_back(loaded);
        else if (m_skipped.back().reason == busyReason)
            busy.push_back({m_skipped.back().path, m_col.size()});
        if (loaded && !busy.empty() && PutBackOrKept(notes))
            for (size_t b = 0; b < busy.size();)
            {
                if (!SameFile(busy[b].path, loaded->fullPath()))
                {
                    ++b;
                    continue;
                }
                // Read again; named again only when that fails.
                const Busy earlier = busy[b];
                busy.erase(busy.begin() + std::ptrdiff_t(b));
                m_skipped.erase(std::find_if(m_skipped.begin(), m_skipped.end(), [&](const SkippedFile& s) {
                    return s.path == earlier.path && s.reason == busyReason;
                }));
                std::vector<SaveNote> none;
                if (MP3File* again = load(wxString(earlier.path), none))
                {
                    m_col.insert(m_col.begin() + std::ptrdiff_t(earlier.place), again);
                    for (Busy& later : busy)
                        if (later.place >= earlier.place)
                            ++later.place;
                }
            }
        if (progress && i % kFileStep == 0)
        {
            if (loaded)
            {
                progress->setProgress(static_cast<uint32_t>(i));
                progress->setDetail(loaded->getField(MP3FieldCode::Directory));
            }
            progress->processEvents();
        }
        if (progress && progress->isStopped())
            break;
    }
}

void FilesCollection::addToTotals(const MP3File& f)
{
    m_totalSizeKb += SizeKb(f.fileSize());
    m_totalDuration += f.duration();
}

MP3File* FilesCollection::file(int fnum) const
{
    wxASSERT_MSG(fnum >= 0 && fnum < count(), wxS("fnum < (int)m_col.size()"));
    if (fnum < 0 || fnum >= count())
        return nullptr;
    return m_col[size_t(fnum)];
}

bool FilesCollection::isModified() const
{
    for (const MP3File* f : m_col)
        if (f->isModified())
            return true;
    return false;
}

bool FilesCollection::save(int fnum)
{
    MP3File* f = file(fnum);
    if (!f)
        return false;
    // The file's path is whole: when the folder cannot be entered (it went away),
    // the save still runs and tells why at its open step.
    WorkingDirScope scope(m_folder);
    const bool saved = f->save();
    noteModified(fnum);
    return saved;
}

bool FilesCollection::reload(int fnum)
{
    MP3File* f = file(fnum);
    if (!f)
        return false;
    // The file's path is whole: a folder gone fails at the open, which tells why.
    WorkingDirScope scope(m_folder);
    const bool loaded = f->doLoad();
    noteModified(fnum);
    return loaded;
}

wxString FilesCollection::filePath(const MP3File* f) const
{
    if (!f)
        return wxString();
    const wxString rel = f->relativePath();
    return m_folder.EndsWith(wxS("/")) ? m_folder + rel : m_folder + wxS("/") + rel;
}

wxString FilesCollection::filePath(int fnum) const
{
    return filePath(file(fnum));
}

void FilesCollection::showFile(int fnum, bool shown)
{
    const MP3File* f = file(fnum);
    if (!f)
        return;
    const int sign = shown ? 1 : -1;
    m_shownCount += sign;
    m_shownSizeKb += sign * SizeKb(f->fileSize());
    m_shownDuration += sign * int64_t(f->duration());
}

bool FilesCollection::replaceTotals(int fnum, int oldBytes, int oldDuration, bool shown)
{
    const MP3File* f = file(fnum);
    if (!f || (f->fileSize() == oldBytes && f->duration() == oldDuration))
        return false;
    const int64_t sizeDelta = SizeKb(f->fileSize()) - SizeKb(oldBytes);
    const int64_t durationDelta = int64_t(f->duration()) - oldDuration;
    m_totalSizeKb += sizeDelta;
    m_totalDuration += durationDelta;
    if (shown)
    {
        m_shownSizeKb += sizeDelta;
        m_shownDuration += durationDelta;
    }
    return true;
}

void FilesCollection::onTagModeChanged(TagMode mode)
{
    m_tagMode = mode;
    for (MP3File* f : m_col)
        f->setCurrentTag(mode);
}

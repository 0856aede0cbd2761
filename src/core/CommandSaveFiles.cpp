/*
 * Writes or re-reads loaded files for three commands (save the selection, save all, rescan the
 * selection), with FileRound collecting each file's outcome and reporting all outcomes in one
 * message at finish(). Per file the order is: FileRound::before(), the save or reload, then
 * after(), or afterRename() when the folder sync is left to the caller. CommandSaveFile and
 * CommandRescanFiles walk the selection, or the cursor file, as FnumFunctors. CommandSaveAllFiles
 * builds its own order of modified files and syncs the folders of renamed files in one pass
 * through syncFolders(). Each command refuses to start while a long operation runs and keeps its
 * wait dialog alive through a fio::SaveWaits callback while other windows' saves are waited for.
 */
#include "core/CommandSaveFiles.h"

#include <map>
#include <optional>

#include "core/CurrentFile.h"
#include "core/FileFailures.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/FilesGridAccess.h"
#include "core/ProgressUi.h"
#include "core/Prompter.h"
#include "core/RowOrder.h"
#include "core/UndoHistory.h"
#include "core/WaitDialogUsing.h"
#include "core/WorkingDirScope.h"
#include "fio/FileIO.h"
#include "tag/MP3File.h"
#include "fio/PathText.h"
#include "fio/SaveJournal.h"

namespace
{
// Rounds of more than this many files (16 on) pass true as WaitDialogUsing's third argument, which
// shows the progress dialog; smaller rounds pass false.
constexpr uint32_t kQuietSaveLimit = 15;
} // namespace

// The heading follows the count: one failure gives "1 file could not be saved and stays
// modified:", three give "3 files could not be saved and stay modified:"; FileListMessage adds the
// listed lines.
wxString UnsavedFilesMessage(const std::vector<wxString>& failures)
{
    return FileListMessage(failures.size() == 1
                               ? wxString(wxS("1 file could not be saved and stays modified:"))
                               : wxString::Format(wxS("%zu files could not be saved and stay modified:"),
                                                  failures.size()),
                           failures);
}

FileRound::FileRound(FilesChanger& changer, UndoHistory& history, FilesGridAccess& grid)
    : m_changer(changer), m_history(history), m_grid(grid)
{
}

// Size and duration are kept so that replaceTotals() can swap the file's old values for its new
// ones; a missing file gives 0 for both. m_newName is set only when the Filename field no longer
// names the file's full path, so an empty value means no rename.
void FileRound::before(int fnum)
{
    const MP3File* f = m_changer.collection().file(fnum);
    m_oldBytes = f ? f->fileSize() : 0;
    m_oldDuration = f ? f->duration() : 0;
    m_newName.clear();
    if (f && !IsNameOfPath(f->getField(MP3FieldCode::Filename), f->fullPath()))
        m_newName = f->getField(MP3FieldCode::Filename);
}

// Only a file that was written or re-read moves the totals; a failed file keeps the size and
// duration it had.
void FileRound::after(int fnum, bool done)
{
    note(fnum, done, m_newName);
    if (done)
        replaceTotals(fnum);
}

void FileRound::reserve(size_t files)
{
    m_renamed.reserve(files);
    m_handled.reserve(files);
}

// The outcome is not noted here: syncFolders() notes it once the folder's sync result is known.
// swap() moves the name into the record and leaves m_newName empty.
void FileRound::afterRename(int fnum)
{
    replaceTotals(fnum);
    // Handed over without a copy: before() makes the next file's name anew.
    m_renamed.push_back(Renamed{fnum, wxString()});
    m_renamed.back().newName.swap(m_newName);
}

// `shown` is true when the file has a row (rowOf >= 0). The flag stays set until finish(), so
// several changed files still cause only one filesShownChanged.
void FileRound::replaceTotals(int fnum)
{
    const bool shown = m_grid.rowOrder().rowOf(fnum) >= 0;
    if (m_changer.collection().replaceTotals(fnum, m_oldBytes, m_oldDuration, shown))
        m_totalsChanged = true;
}

bool FileRound::syncFolders()
{
    // One sync per folder, however many of its files were renamed.
    FilesCollection& fc = m_changer.collection();
    std::map<wxString, int> errors;
    // The pointer into `errors` stays valid across later emplace calls, because std::map never
    // moves its elements on insertion.
    const std::pair<const wxString, int>* last = nullptr;   // the folder of the file before
    bool all = true;
    for (const Renamed& r : m_renamed)
    {
        MP3File* f = fc.file(r.fnum);
        const wxString& path = f->fullPath();
        // A run of files from one folder reuses `last` without a map lookup. Files a/x, b/z, a/y
        // still cause only two SyncFolder calls, because the map holds the result for a.
        if (!last || !IsFolderOfPath(last->first, path))
        {
            const wxString folder = FolderOfPath(path);
            auto it = errors.find(folder);
            if (it == errors.end())
                it = errors.emplace(folder, fio::SyncFolder(folder) ? 0 : fio::LastError()).first;
            last = &*it;
        }
        // The folder's stored result decides this file's outcome. A failed sync makes the file
        // count as failed and carries its new name into the reason.
        const bool ok = f->folderSynced(last->second);
        fc.noteModified(r.fnum);
        note(r.fnum, ok, r.newName);
        all = all && ok;
    }
    m_renamed.clear();
    return all;
}

// A file whose MP3File is gone still joins m_failed but adds no line to the message. NoLocks notes
// are kept apart so that finish() lists those folders in their own section.
void FileRound::note(int fnum, bool done, const wxString& newName)
{
    if (done)
    {
        m_handled.push_back(fnum);
        takeNotes(fnum);
        return;
    }
    m_failed.push_back(fnum);
    const FilesCollection& fc = m_changer.collection();
    if (MP3File* f = fc.file(fnum))
    {
        // What the failed save could not undo follows its reason.
        wxString line = ShownName(fc.filePath(fnum)) + wxS(": ") + SaveFailureReason(*f, newName);
        for (const SaveNote& n : f->takeFailureNotes())
        {
            if (n.kind == SaveNote::NoLocks)
                m_noLocks.push_back(n);
            else
                line << wxS("; ") << FailureNoteText(n, f->fullPath());
        }
        m_failures.push_back(line);
    }
}

void FileRound::takeNotes(int fnum)
{
    FilesCollection& fc = m_changer.collection();
    MP3File* f = fc.file(fnum);
    if (!f)
        return;
    // Each note kind goes to its own list: left-out notes are joined by "; " into one line per
    // file, and FolderNotSynced notes carry their error text. Kinds not tested here go to no list.
    const std::vector<SaveNote> notes = f->takeSaveNotes();
    if (notes.empty())
        return;
    const wxString shown = ShownName(fc.filePath(fnum));
    wxString leftOut;
    for (const SaveNote& n : notes)
    {
        if (IsLeftOutNote(n))
            leftOut << (leftOut.empty() ? wxS("") : wxS("; ")) << SaveNoteText(n);
        else if (n.kind == SaveNote::FolderNotSynced)
            m_unsynced.push_back(shown + wxS(": ") + fio::ErrorText(n.error));
        else if (n.kind == SaveNote::NoLocks)
            m_noLocks.push_back(n);
    }
    if (!leftOut.empty())
        m_notes.push_back(shown + wxS(": ") + leftOut);
}

void FileRound::stopped(size_t saved, size_t total)
{
    // Stop with nothing left gives no text: stopped(3, 3) leaves m_stopped empty, while stopped(3,
    // 10) produces the message for 3 of 10.
    m_stopped = saved < total ? StoppedSaveMessage(saved, total) : wxString();
}

void FileRound::finish(bool dropSnapshots, const wxString& caption)
{
    // CommandSaveAllFiles passes false because it has already cleared or pruned the history
    // itself.
    if (dropSnapshots && !m_handled.empty())
        m_history.removeStates(m_handled);
    if (m_totalsChanged)
        m_changer.filesShownChanged();
    m_totalsChanged = false;
    wxString text = m_stopped;
    // The sections are joined by blank lines in a fixed order: stop, failures, notes, unsynced
    // folders, missing locks. The icon is Error when any file failed, otherwise Warning. The lists
    // are cleared for the next round; m_handled and m_failed are left as they are.
    if (!m_failures.empty())
        text << (text.empty() ? wxS("") : wxS("\n\n")) << UnsavedFilesMessage(m_failures);
    if (!m_notes.empty())
        text << (text.empty() ? wxS("") : wxS("\n\n")) << SavedWithNotesMessage(m_notes);
    if (!m_unsynced.empty())
        text << (text.empty() ? wxS("") : wxS("\n\n")) << UnsyncedFoldersMessage(m_unsynced);
    if (!m_noLocks.empty())
        text << (text.empty() ? wxS("") : wxS("\n\n")) << NoLocksMessage(m_noLocks);
    if (!text.empty() && Prompter::Exists())
        Prompter::Instance().message(text, caption,
                                     m_failures.empty() ? Prompter::Icon::Warning : Prompter::Icon::Error);
    m_failures.clear();
    m_notes.clear();
    m_unsynced.clear();
    m_noLocks.clear();
    m_stopped.clear();
}

CommandSaveFile::CommandSaveFile(FilesChanger& changer, UndoHistory& history, FilesGridAccess& grid, ProgressUi& ui)
    : m_changer(changer), m_history(history), m_grid(grid), m_ui(ui), m_round(changer, history, grid)
{
}

bool CommandSaveFile::execute()
{
    m_result = false;
    if (LongOperation::IsRunning() || m_grid.rowCount() == 0)
        return false;
    m_grid.stopEditing();
    std::unique_ptr<SelFnums> sel = m_grid.selectedFnumsWithoutWait();
    if (sel->empty())
        sel = m_grid.cursorFnum();
    const uint32_t n = static_cast<uint32_t>(sel->size());
    m_count = 0;
    m_toSave = m_saved = 0;
    m_stopped = false;
    {
        // m_wait points at this stack object only within this block; operator() depends on it
        // through step().
        WaitDialogUsing wait(m_ui, WaitDialogUsing::Saving, n > kQuietSaveLimit, n, 1, true);
        m_wait = &wait;
        wait.start();
        // Saves of other windows are waited for once per command, the window alive.
        const fio::SaveWaits waits([this, &wait] { return wait.keepAlive(WaitingForSaveText(m_saving)); });
        sel->foreachFnum(*this);
        wait.finish();
        m_wait = nullptr;
    }
    // m_toSave also counts modified files met after Stop, because operator() counts them before it
    // checks m_stopped. With 10 selected files, 6 of them modified, and Stop after 2 of them were
    // saved, the message reads 2 of 6.
    if (m_stopped)
        m_round.stopped(m_saved, m_toSave);
    m_round.finish(true, wxS("Save"));
    return m_result;
}

void CommandSaveFile::operator()(int fnum)
{
    const MP3File* f = m_changer.collection().file(fnum);
    const bool modified = f && f->isModified();
    // Only modified files count toward m_toSave and m_saved. An unmodified file is still passed to
    // save(), and its success alone can make m_result true.
    m_toSave += modified ? 1 : 0;
    if (m_stopped)
        return;
    // step() returning false means Stop was pressed; the remaining files are only counted.
    if (!m_wait->step(m_count))
    {
        m_stopped = true;
        return;
    }
    ++m_count;
    m_round.before(fnum);
    m_saving = m_changer.collection().filePath(fnum);
    const bool saved = m_changer.save(fnum);
    m_round.after(fnum, saved);
    if (saved)
    {
        m_changer.fileModified(fnum);
        m_result = true;
        m_saved += modified ? 1 : 0;
    }
}

CommandSaveAllFiles::CommandSaveAllFiles(FilesChanger& changer, UndoHistory& history, FilesGridAccess& grid,
                                         ProgressUi& ui)
    : m_changer(changer), m_history(history), m_grid(grid), m_ui(ui), m_round(changer, history, grid)
{
}

bool CommandSaveAllFiles::execute()
{
    if (LongOperation::IsRunning())
        return false;
    m_grid.stopEditing();
    FilesCollection& fc = m_changer.collection();
    if (fc.count() == 0)
        return false;
    m_grid.rememberFocus();
    const bool allSaved = store();
    // Stop counts as saved the files handled so far, renamed files whose folder sync succeeded
    // included, against every modified file in the order.
    if (m_stopped)
        m_round.stopped(m_round.handled().size(), m_toSave);
    m_grid.refreshAll();
    CurrentFile::Instance()->fileRefreshed();
    // The whole history goes only when every file was saved; otherwise only the snapshots of
    // handled files are dropped, and failed files keep theirs.
    if (allSaved)
        m_history.clear();
    else
        m_history.removeStates(m_round.handled());
    m_round.finish(false, wxS("Save all"));
    m_grid.restoreFocus();
    // True even when some files failed; failures reach the user through finish().
    return true;
}

bool CommandSaveAllFiles::store()
{
    m_grid.stopEditing();
    FilesCollection& fc = m_changer.collection();
    // A folder that went away is no reason to stop: each file's save tells why it
    // failed.
    WorkingDirScope dir(fc.folder());

    // Shown files in row order, then the files of hidden rows.
    std::vector<int> order;
    // Two passes: shown rows in row order, then each file with no row. With 4 files, rows showing
    // files 3 and 1, and files 0, 1 and 3 modified, the order is 3, 1, 0.
    const int rows = m_grid.rowCount();
    for (int row = 0; row < rows; ++row)
    {
        const int fnum = m_grid.fnumAt(row);
        if (fc.file(fnum)->isModified())
            order.push_back(fnum);
    }
    const RowOrder& rowOrder = m_grid.rowOrder();
    for (int fnum = 0; fnum < fc.count(); ++fnum)
        if (fc.file(fnum)->isModified() && rowOrder.rowOf(fnum) < 0)
            order.push_back(fnum);
    m_toSave = order.size();
    m_stopped = false;
    // Nothing modified counts as all saved, and no dialog opens.
    if (order.empty())
        return true;

    const uint32_t n = static_cast<uint32_t>(order.size());
    m_round.reserve(order.size());
    bool result = true;
    WaitDialogUsing wait(m_ui, WaitDialogUsing::Saving, n > kQuietSaveLimit, n, 1, true);
    wait.start();
    wxString saving;
    const fio::SaveWaits waits([&wait, &saving] { return wait.keepAlive(WaitingForSaveText(saving)); });
    for (uint32_t k = 0; k < n; ++k)
    {
        // Stop leaves the remaining files unsaved and makes the result false; the renames made so
        // far are still synced below.
        if (!wait.step(k))
        {
            m_stopped = true;
            result = false;
            break;
        }
        const int fnum = order[k];
        m_round.before(fnum);
        MP3File* f = fc.file(fnum);
        saving = fc.filePath(fnum);
        // FolderSync::ByCaller leaves the folder sync of a renamed file to this command;
        // folderSyncPending() tells whether one is owed.
        const bool saved = f->save(MP3File::FolderSync::ByCaller);
        fc.noteModified(fnum);
        if (saved && f->folderSyncPending())
            m_round.afterRename(fnum);
        else
            m_round.after(fnum, saved);
        result = result && saved;
    }
    // The renames count as saved once their folders are synced, each folder once.
    result = m_round.syncFolders() && result;
    wait.finish();
    return result;
}

CommandRescanFiles::CommandRescanFiles(FilesChanger& changer, UndoHistory& history, FilesGridAccess& grid)
    : m_changer(changer), m_grid(grid), m_round(changer, history, grid)
{
}

bool CommandRescanFiles::execute()
{
    m_result = false;
    if (LongOperation::IsRunning() || m_grid.rowCount() == 0)
        return false;
    std::unique_ptr<SelFnums> sel = m_grid.selectedFnums();
    if (sel->empty())
        sel = m_grid.cursorFnum();
    m_unread.clear();
    m_notes.clear();
    m_stopped = false;
    {
        // The journal of interrupted saves read once: every file is looked up in
        // it, also one that has a single name left. Saves of other windows are
        // waited for once per command; while a wait lasts the progress is shown,
        // the window paints and Stop ends the wait and the command.
        std::optional<WaitDialogUsing> wait;
        // Without a ProgressUi there is no dialog, and the callback then never sets m_stopped.
        if (ProgressUi::Exists())
        {
            wait.emplace(ProgressUi::Instance(), WaitDialogUsing::Reading, false, static_cast<uint32_t>(sel->size()),
                         1, false);
            wait->start();
        }
        const fio::SaveJournal::LoadScope journal;
        // Stop during a wait sets m_stopped, and returning false ends the wait. operator() then
        // skips every later file, and clearStop() resets the dialog's stop state afterwards.
        const fio::SaveWaits waits([&] {
            m_stopped = wait && !wait->keepAlive(WaitingForSaveText(m_reading));
            return !m_stopped;
        });
        sel->foreachFnum(*this);
        if (wait)
        {
            wait->finish();
            if (m_stopped)
                ProgressUi::Instance().clearStop();
        }
    }
    // An empty caption is passed: finish() only drops the re-read files' snapshots and updates the
    // totals, and report() tells the user.
    m_round.finish(true, wxString());
    report();
    return m_result;
}

void CommandRescanFiles::operator()(int fnum)
{
    // Stop pressed while a file waited ends the command after that file.
    if (m_stopped)
        return;
    m_grid.stopEditing();
    m_round.before(fnum);
    m_reading = m_changer.collection().filePath(fnum);
    // What the load found of an interrupted save of the file is told with the rest.
    std::vector<SaveNote> notes;
    bool reloaded = false;
    {
        // The notes the reload raises are gathered into `notes` while `collect` lives.
        SaveNotes collect(notes);
        reloaded = m_changer.reload(fnum);
    }
    const FilesCollection& fc = m_changer.collection();
    const wxString path = fc.filePath(fnum);
    for (SaveNote& n : notes)
        m_notes.push_back(FileNote{path, std::move(n)});
    // A re-read file counts as handled, so its snapshots go at finish(). A file that could not be
    // read is named with the text of its last failure; a file no longer in the collection is not
    // named.
    if (reloaded)
    {
        m_round.after(fnum, true);
        m_changer.fileReloaded(fnum);
        m_result = true;
    }
    else if (const MP3File* f = fc.file(fnum))
    {
        // The file stays as it was, its unsaved changes and snapshots too.
        m_unread.push_back(ShownName(path) + wxS(": ") + f->lastFailure().text());
    }
}

void CommandRescanFiles::report() const
{
    wxString text;
    if (!m_unread.empty())
        text = FileListMessage(m_unread.size() == 1
                                   ? wxString(wxS("1 file could not be read and stays as it was:"))
                                   : wxString::Format(wxS("%zu files could not be read and stay as they were:"),
                                                      m_unread.size()),
                               m_unread);
    const wxString notes = LoadNotesMessage(m_notes);
    if (!notes.empty())
        text << (text.empty() ? wxS("") : wxS("\n\n")) << notes;
    if (!text.empty() && Prompter::Exists())
        Prompter::Instance().message(text, wxS("Rescan selected files"), Prompter::Icon::Warning);
}

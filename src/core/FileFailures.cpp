/*
 * Builds the texts that tell the user about failed saves, about what a successful save left out,
 * about disks that refuse locks, about interrupted saves found by a load, and about a save that
 * was stopped. Per-file lines are sorted into groups by kind. Each group gets a header in the
 * singular or plural, and FileListMessage shows at most five lines of it. Non-empty groups are
 * joined by blank lines in a fixed order. Every file or folder name passes through ShownName, so a
 * name with line breaks stays on one line. BesideName shortens a backup or record path to its bare
 * name when it lies in the file's own folder.
 */
#include "core/FileFailures.h"

#include <algorithm>
#include <cerrno>
#include <wx/filename.h>

#include "fio/FileIO.h"
#include "tag/MP3File.h"
#include "fio/PathText.h"
#include "fio/SaveNotes.h"

namespace
{
// How many lines FileListMessage names before it folds the rest into a count: with 8 lines, 5 are
// shown and the tail reads "... and 3 more.".
constexpr size_t kNamedFiles = 5;
// The fixed size of an ID3v1 block; SaveFailureReason compares the file size against it.
constexpr int kId3v1Bytes = 128;

// "a", "a and b", "a, b and c".
wxString JoinNames(const std::vector<wxString>& names)
{
    wxString text;
    // The separator depends on position: nothing before the first name, " and " before the last,
    // ", " between the others. A single name is returned as is, and an empty list gives an empty
    // string.
    for (size_t i = 0; i < names.size(); ++i)
        text << (i == 0 ? wxS("") : i + 1 == names.size() ? wxS(" and ") : wxS(", ")) << names[i];
    return text;
}

// One row of a lookup table: an ASCII id and the phrase the user sees for it.
struct IdName
{
    const char* id;
    const wchar_t* name;
};

// The name of `id` in a table, else `other`.
template <size_t N>
wxString NameIn(const IdName (&names)[N], const std::string& id, const wchar_t* other)
{
    // Linear search in table order; the first row whose id matches wins, and an id not in the
    // table gets the fallback phrase.
    for (const IdName& n : names)
        if (id == n.id)
            return n.name;
    return other;
}

// What the frames hold that an ID3v2.3 tag has no place for.
wxString FrameName(const std::string& id)
{
    // Ids not listed here get "the frame", which NamedIds turns into "the frames" when several
    // such ids are merged.
    static const IdName names[] = {
        {"CHAP", L"the chapter list"},
        {"CTOC", L"the chapter list"},
        {"ASPI", L"the audio seek index"},
        {"EQU2", L"the equalisation"},
        {"RVA2", L"the volume adjustment"},
        {"SEEK", L"the pointer to a further tag"},
        {"SIGN", L"the signature"},
        {"TDEN", L"the encoding time"},
        {"TDRL", L"the release time"},
        {"TDTG", L"the tagging time"},
        {"TMOO", L"the mood"},
        {"TPRO", L"the production notice"},
        {"TSST", L"the disc subtitle"},
    };
    return NameIn(names, id, L"the frame");
}

// The Lyrics3 fields as the ID3v1 view shows them.
wxString Lyrics3FieldName(const std::string& id)
{
    // Ids not listed here get "the field", pluralised by NamedIds in the same way as "the frame".
    static const IdName names[] = {
        {"LYR", L"the lyrics"},
        {"EAL", L"the long album name"},
        {"EAR", L"the long artist name"},
        {"ETT", L"the long title"},
        {"AUT", L"the lyrics author"},
        {"INF", L"the lyrics information"},
        {"IMG", L"the picture links"},
    };
    return NameIn(names, id, L"the field");
}

// Each name once, with its ids: "the chapter list (CHAP, CTOC)".
wxString NamedIds(const std::vector<std::string>& ids, wxString (*nameOf)(const std::string&))
{
    // Pairs of phrase and comma-joined ids, in the order each phrase is first seen. For ids CHAP,
    // RVA2, CTOC the result is "the chapter list (CHAP, CTOC) and the volume adjustment (RVA2)".
    std::vector<std::pair<wxString, wxString>> named;
    for (const std::string& id : ids)
    {
        const wxString name = nameOf(id);
        // Ids are taken to be ASCII, as frame and field ids are.
        const wxString shown = wxString::FromAscii(id.c_str());
        auto it = std::find_if(named.begin(), named.end(), [&](const auto& n) { return n.first == name; });
        if (it == named.end())
            named.emplace_back(name, shown);
        else
            it->second << wxS(", ") << shown;
    }
    std::vector<wxString> names;
    for (const auto& n : named)
    {
        // Ids without a name of their own: "the frames (XYZ, ABC)".
        const bool plural = n.second.Contains(wxS(",")) && (n.first == wxS("the frame") || n.first == wxS("the field"));
        names.push_back(n.first + (plural ? wxS("s") : wxS("")) + wxS(" (") + n.second + wxS(")"));
    }
    return JoinNames(names);
}
// A file beside `path` by its name alone, else by its whole path.
wxString BesideName(const wxString& file, const wxString& path)
{
    // Only the folders are compared. A file in another folder keeps its whole path, so the user
    // can find it, and either form still has its line breaks replaced.
    return ShownName(FolderOfPath(file) == FolderOfPath(path) ? NameOfPath(file) : file);
}
} // namespace

wxString ShownName(const wxString& name)
{
    // Fast path: a name with no CR or LF is returned unchanged, without building a copy.
    if (name.find_first_of(wxS("\r\n")) == wxString::npos)
        return name;
    wxString shown;
    shown.reserve(name.length());
    for (size_t i = 0; i < name.length(); ++i)
    {
        const wxUniChar c = name[i];
        // A CR followed by LF is dropped, so the LF after it becomes the only symbol; a lone CR or
        // a lone LF each becomes one symbol.
        if (c == wxS('\r') && i + 1 < name.length() && name[i + 1] == wxS('\n'))
            continue; // "\r\n" is one break
        shown += c == wxS('\r') || c == wxS('\n') ? wxUniChar(0x23CE) : c;
    }
    return shown;
}

wxString WaitingForSaveText(const wxString& path)
{
    // Only '/' is taken as a separator. The name is the text after the last slash, or the whole
    // path when there is none.
    const size_t slash = path.rfind(wxS('/'));
    const wxString name = slash == wxString::npos ? path : path.Mid(slash + 1);
    return wxString::Format(wxS("Waiting for another window of this program, which is saving \"%s\""),
                            ShownName(name));
}

wxString FileListMessage(const wxString& header, const std::vector<wxString>& lines)
{
    wxString text = header;
    for (size_t i = 0; i < lines.size() && i < kNamedFiles; ++i)
        text += wxS("\n") + lines[i];
    // This check also keeps the subtraction below from going under zero.
    if (lines.size() > kNamedFiles)
        text += wxString::Format(wxS("\n... and %zu more."), lines.size() - kNamedFiles);
    return text;
}

wxString SaveFailureReason(const MP3File& file, const wxString& newName)
{
    // The checks run in order and the first one that matches gives the text; anything that matches
    // none gets the failure's own text unchanged.
    const FileFailure& failure = file.lastFailure();
    const wxString text = failure.text();
    // A Rename failure is described as a refused rename only when a new name was asked for. With
    // newName empty it falls through to the checks below.
    if (failure.step == FileFailure::Rename && !newName.empty())
        return wxS("not renamed to \"") + ShownName(newName) + wxS("\" (") + text + wxS(")");
    // The new name is taken but not yet sure to stay after a crash.
    if (failure.step == FileFailure::Sync && !newName.empty() && NameOfPath(file.fullPath()) == newName)
        return wxS("renamed to \"") + ShownName(newName) + wxS("\", but its folder could not be synced (") + text +
               wxS(")");
    // A tag that grows is written into a new file beside the old one.
    const bool denied = failure.error == EACCES || failure.error == EPERM || failure.error == EROFS;
    // A permission error from any step but Open is blamed on the folder, but only when the folder
    // path is known and not writable. An Open failure, or a writable folder, keeps the system's
    // text alone.
    if (denied && failure.step != FileFailure::Open)
    {
        const wxString folder = FolderOfPath(file.fullPath());
        if (!folder.empty() && !wxFileName::IsDirWritable(folder))
            return text + wxS(" (the folder ") + ShownName(folder) + wxS(" is not writable)");
    }
    // The ID3v1 and Lyrics3 blocks are looked for in the last 128 bytes.
    if (failure.step == FileFailure::Lyrics3 && failure.error == 0 && failure.reason.empty() &&
        file.fileSize() < kId3v1Bytes)
        return FileFailure::StepName(failure.step) +
               wxS(": the file is shorter than an ID3v1 tag (128 bytes), so no tag can be written");
    // This is also reached by a Lyrics3 failure that carries an errno or a reason of its own,
    // since the short-file text is used only when both are empty.
    return text;
}

wxString SaveNoteText(const SaveNote& note)
{
    // Frame notes name their ids through FrameName and Lyrics3 notes through Lyrics3FieldName.
    // Kinds not listed here give an empty string.
    switch (note.kind)
    {
    case SaveNote::FramesLeftOut:
        return wxS("saved without ") + NamedIds(note.ids, FrameName) + wxS(", which an ID3v2.3 tag cannot hold");
    case SaveNote::Lyrics3Not8Bit:
        return wxS("saved without ") + NamedIds(note.ids, Lyrics3FieldName) +
               wxS(" in the Lyrics3 block, which cannot hold some of its characters");
    case SaveNote::Lyrics3TooLong:
        return wxS("saved without ") + NamedIds(note.ids, Lyrics3FieldName) +
               wxS(" in the Lyrics3 block, which holds no field that long");
    case SaveNote::Lyrics3BlockFull:
        return wxS("saved without ") + NamedIds(note.ids, Lyrics3FieldName) +
               wxS(" in the Lyrics3 block, which has no room left for it");
    // These two kinds share one text and differ only in its ending.
    case SaveNote::UnreadReplaced:
    case SaveNote::EncryptedReplaced:
        return wxS("saved with the value typed in place of ") + NamedIds(note.ids, FrameName) +
               (note.kind == SaveNote::EncryptedReplaced ? wxS(", which was encrypted")
                                                         : wxS(", which was kept compressed and not shown"));
    default:
        break;
    }
    return wxString();
}

bool IsLeftOutNote(const SaveNote& note)
{
    // Returns true for exactly the kinds SaveNoteText words, so the two switches must list the
    // same kinds.
    switch (note.kind)
    {
    case SaveNote::FramesLeftOut:
    case SaveNote::Lyrics3Not8Bit:
    case SaveNote::Lyrics3TooLong:
    case SaveNote::Lyrics3BlockFull:
    case SaveNote::UnreadReplaced:
    case SaveNote::EncryptedReplaced:
        return true;
    default:
        return false;
    }
}

namespace
{
// "read: Input/output error": the call that failed and why.
wxString StepError(const SaveNote& note)
{
    const wxString why = fio::ErrorText(note.error);
    return note.step.empty() ? why : note.step + wxS(": ") + why;
}
} // namespace

wxString FailureNoteText(const SaveNote& note, const wxString& path)
{
    // The three kinds here describe what a failed save left behind. Every other kind falls back to
    // SaveNoteText and gets an empty string when that has no text for it.
    switch (note.kind)
    {
    case SaveNote::NameLeft:
        return wxS("it could not be given its name back and is now named \"") + BesideName(note.detail, path) +
               wxS("\"");
    case SaveNote::NotRestored:
        // NotRestored has three forms: no backup path means the file may be damaged; a backup with
        // no failed step means the content is kept there; a backup with a failed step says the
        // file is damaged and names that step's error.
        if (note.detail.empty())
            return wxS("its old content could not be put back, so it may be damaged");
        if (note.step.empty())
            return wxS("its old content could not be put back and is kept in \"") + BesideName(note.detail, path) +
                   wxS("\"");
        return wxS("it is damaged: its old content could not be put back (") + StepError(note) +
               wxS(") and is kept in \"") + BesideName(note.detail, path) + wxS("\"");
    case SaveNote::FolderNotSynced:
        return wxS("its folder could not be synced after it was written (") + fio::ErrorText(note.error) + wxS(")");
    default:
        return SaveNoteText(note);
    }
}

wxString UnsyncedFoldersMessage(const std::vector<wxString>& lines)
{
    // The header is singular for one line and otherwise carries the count; FileListMessage then
    // caps the list at five lines.
    return FileListMessage(lines.size() == 1
                               ? wxString(wxS("1 file was saved, but its folder could not be synced afterwards:"))
                               : wxString::Format(wxS("%zu files were saved, but their folders could not be synced "
                                                      "afterwards:"),
                                                  lines.size()),
                           lines);
}

wxString NoLocksMessage(const std::vector<SaveNote>& notes)
{
    // 0: a sign beside the file; EACCES: the user's lock alone; else none.
    std::vector<wxString> apart, local, alone;
    // Each note's detail, its folder, goes into one of the three groups according to its error.
    // The fixed order of the groups sets the order of the parts in the message.
    for (const SaveNote& n : notes)
        (n.error == 0 ? apart : n.error == EACCES ? local : alone).push_back(ShownName(n.detail));
    // An empty group gives an empty string, which the joining loop below skips; otherwise the
    // header names one folder or the count of folders.
    const auto part = [](const std::vector<wxString>& folders, const wxString& why) {
        if (folders.empty())
            return wxString();
        const wxString disks = folders.size() == 1
                                   ? wxString(wxS("The disk of this folder does not lock files"))
                                   : wxString::Format(wxS("The disks of these %zu folders do not lock files"),
                                                      folders.size());
        return FileListMessage(disks + why, folders);
    };
    const wxString kept = part(apart, wxS(". Saves of this program wait for each other there through a sign beside "
                                          "the file saved, in every window, sandbox and computer that sees it, but "
                                          "another program may change a file while it is saved:"));
    const wxString here = part(local, wxS(", and this program cannot leave a sign of its saves there: saves of this "
                                          "program in other windows on this computer wait for each other unless they "
                                          "run in a sandbox of their own, but another computer or another program "
                                          "may change a file while it is saved:"));
    const wxString unkept = part(alone, wxS(", and this program can neither leave a sign of its saves there nor "
                                            "found a folder of the user's own for its lock file: other windows of "
                                            "this program, another program or another computer may change a file "
                                            "while it is saved:"));
    wxString out;
    // Non-empty parts are joined by a blank line in the order kept, here, unkept, so no message
    // begins or ends with a blank line.
    for (const wxString& m : {kept, here, unkept})
        if (!m.empty())
            out += (out.empty() ? wxS("") : wxS("\n\n")) + m;
    return out;
}

wxString LoadNotesMessage(const std::vector<FileNote>& notes)
{
    std::vector<wxString> putBack, kept, damaged, cut, unread, others, nameGone, renamed, unrenamed, hidden, unshown,
        away;
    // The first pass files each note under its kind as the shown path plus a detail in
    // parentheses. Kinds not handled are dropped, and the output order comes from the part calls
    // below, not from the order of the notes.
    for (const FileNote& n : notes)
    {
        const wxString shown = ShownName(n.path);
        switch (n.note.kind)
        {
        case SaveNote::KeptNameGone:
            nameGone.push_back(shown + wxS(" (backup: ") + BesideName(n.note.detail, n.path) + wxS(")"));
            break;
        case SaveNote::WaitsAway:
            // Only the folder the save waits in is listed, not the file's path.
            away.push_back(ShownName(n.note.detail));
            break;
        case SaveNote::RenameFinished:
            renamed.push_back(shown + wxS(" (was ") + ShownName(n.note.detail) + wxS(")"));
            break;
        case SaveNote::RenameUndone:
            unrenamed.push_back(shown + wxS(" (not renamed to ") + ShownName(n.note.detail) + wxS(")"));
            break;
        case SaveNote::RenameLeft:
            hidden.push_back(shown + wxS(" (to be ") + ShownName(n.note.detail) +
                             (n.note.error != 0 ? wxS(": ") + fio::ErrorText(n.note.error) : wxString()) + wxS(")"));
            break;
        case SaveNote::PutBack:
            putBack.push_back(shown);
            break;
        case SaveNote::FramesUnshown:
            unshown.push_back(shown + wxS(" (") + NamedIds(n.note.ids, FrameName) + wxS(")"));
            break;
        case SaveNote::KeptBeside:
            kept.push_back(shown + wxS(" (backup: ") + BesideName(n.note.detail, n.path) + wxS(")"));
            break;
        case SaveNote::NotPutBack:
            damaged.push_back(shown + wxS(" (backup: ") + BesideName(n.note.detail, n.path) +
                              (n.note.error != 0 ? wxS("; ") + StepError(n.note) : wxString()) + wxS(")"));
            break;
        case SaveNote::MayBeDamaged:
            unread.push_back(shown + wxS(" (backup: ") + BesideName(n.note.detail, n.path) + wxS(")"));
            break;
        case SaveNote::OthersRecord:
            others.push_back(shown + wxS(" (record: ") + BesideName(n.note.detail, n.path) + wxS(")"));
            break;
        case SaveNote::DamagedKept:
            cut.push_back(shown + wxS(" (backup: ") + BesideName(n.note.detail, n.path) +
                          (n.note.error != 0 ? wxS("; ") + StepError(n.note) : wxString()) + wxS(")"));
            break;
        default:
            break;
        }
    }
    wxString text;
    // `many` is a format with a single %zu that receives the list's size. Empty lists add nothing,
    // and each part after the first is preceded by a blank line.
    const auto part = [&text](const std::vector<wxString>& lines, const wxString& one, const wxChar* many) {
        if (lines.empty())
            return;
        text << (text.empty() ? wxS("") : wxS("\n\n"))
             << FileListMessage(lines.size() == 1 ? one : wxString::Format(many, lines.size()), lines);
    };
    // The parts appear in this fixed order: restored files first, then files left with backups,
    // damaged files, records of other users, waiting folders, renames, and finally frames left
    // unshown.
    part(putBack, wxS("1 file was put back as it was before a save of it was interrupted:"),
         wxS("%zu files were put back as they were before a save of them was interrupted:"));
    part(kept,
         wxS("1 file was changed after a save of it was interrupted and was left as it is; its content from before "
             "that save is kept beside it:"),
         wxS("%zu files were changed after a save of them was interrupted and were left as they are; their content "
             "from before that save is kept beside them:"));
    part(nameGone,
         wxS("1 file was renamed or deleted after a save of it was interrupted (a copy of it moved to another folder "
             "may be damaged); its content from before that save is kept beside its old name:"),
         wxS("%zu files were renamed or deleted after a save of them was interrupted (copies of them moved to other "
             "folders may be damaged); their content from before that save is kept beside their old names:"));
    part(damaged,
         wxS("1 file may be damaged by a save that was interrupted; its old content could not be put back from the "
             "backup beside it:"),
         wxS("%zu files may be damaged by a save that was interrupted; their old content could not be put back from "
             "the backups beside them:"));
    part(cut,
         wxS("1 file is damaged: a save of it was interrupted and its old content could not be put back; that "
             "content is kept beside it:"),
         wxS("%zu files are damaged: a save of them was interrupted and their old content could not be put back; "
             "that content is kept beside them:"));
    part(unread,
         wxS("1 file may be damaged: a save of it was interrupted and the record of that save could not be read, so "
             "it was left as it is; its content from before that save is kept beside it:"),
         wxS("%zu files may be damaged: a save of them was interrupted and the records of those saves could not be "
             "read, so they were left as they are; their content from before those saves is kept beside them:"));
    part(others,
         wxS("1 file was left as it is: the record of an interrupted save beside it belongs to another user:"),
         wxS("%zu files were left as they are: the records of interrupted saves beside them belong to other users:"));
    part(away,
         wxS("A save that was interrupted waits in a folder that is not there now (a disk not connected, a folder "
             "renamed); the file is put back when that folder is loaded again:"),
         wxS("Saves that were interrupted wait in %zu folders that are not there now (disks not connected, folders "
             "renamed); the files are put back when those folders are loaded again:"));
    part(renamed, wxS("1 file whose rename was interrupted was given its new name:"),
         wxS("%zu files whose rename was interrupted were given their new names:"));
    part(unrenamed, wxS("1 file whose rename was interrupted has its old name again:"),
         wxS("%zu files whose rename was interrupted have their old names again:"));
    part(hidden, wxS("1 file whose rename was interrupted keeps a hidden name, as it could not be given its own:"),
         wxS("%zu files whose rename was interrupted keep a hidden name, as they could not be given their own:"));
    part(unshown,
         wxS("1 file shows some of its compressed frames empty, as the files loaded hold 64 MiB of inflated frames "
             "already (load fewer files to see them):"),
         wxS("%zu files show some of their compressed frames empty, as the files loaded hold 64 MiB of inflated "
             "frames already (load fewer files to see them):"));
    return text;
}

wxString SavedWithNotesMessage(const std::vector<wxString>& lines)
{
    // The header is singular for one line and otherwise carries the count of files.
    return FileListMessage(lines.size() == 1 ? wxString(wxS("1 file was saved with something left out:"))
                                             : wxString::Format(wxS("%zu files were saved with something left out:"),
                                                                lines.size()),
                           lines);
}

wxString StoppedSaveMessage(size_t saved, size_t total)
{
    // A single file gets one fixed text, whatever `saved` is.
    if (total == 1)
        return wxS("Stopped: the file was not saved; it stays modified.");
    if (saved == 0)
        return wxString::Format(wxS("Stopped: none of the %zu files was saved; they stay modified."), total);
    // `saved` is taken to be at most `total`. For 12 of 40 this gives left = 28 and "12 of 40
    // files were saved; the other 28 stay modified."; for 1 of 2 it gives "1 of 2 files was saved;
    // the other one stays modified.".
    const size_t left = total - saved;
    return wxString::Format(wxS("Stopped: %zu of %zu files %s saved; the other %s modified."), saved, total,
                            saved == 1 ? wxS("was") : wxS("were"),
                            left == 1 ? wxString(wxS("one stays"))
                                      : wxString::Format(wxS("%zu stay"), left));
}

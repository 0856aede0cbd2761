/*
 * Creates playlist files from the grid, either through the "Create playlist" dialog or, for
 * PlaylistDefaultCommand, with fixed settings. execute fills the members from prepareDefaults and
 * the answers and picks the file numbers. write then prepares the folders and hands the command to
 * the selection, so operator() adds one PlaylistWriter entry per file, and the target is replaced
 * only once every entry is in memory. The free helpers make folders, copy files under unique names
 * and choose titles and default names.
 */
#include "core/PlaylistCommand.h"

#include "core/ConfigEx.h"
#include "core/DisplayText.h"
#include "core/FileFailures.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/FilesGridAccess.h"
#include "core/Prompter.h"
#include "core/StringUtils.h"
#include "tag/Cover.h"
#include "fio/FileIO.h"
#include "tag/MP3File.h"
#include "fio/PathText.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <vector>
#include <wx/log.h>

namespace
{
// stat follows symbolic links, so the result describes the link's target; an empty byte form of
// the path counts as a failure.
bool StatPath(const wxString& path, struct stat& st)
{
    const std::string p = fio::PathBytes(path);
    return !p.empty() && ::stat(p.c_str(), &st) == 0;
}

// lstat does not follow links, so a link whose target is gone still counts as taken.
bool PathExists(const wxString& path)
{
    struct stat st;
    const std::string p = fio::PathBytes(path);
    return !p.empty() && ::lstat(p.c_str(), &st) == 0;
}

// A path typed in the dialog counts from the loaded folder.
wxString Resolve(const wxString& typed, const wxString& folder)
{
    // With folder "/music/Album", "lists/a.m3u" becomes "/music/Album/lists/a.m3u" before
    // NormalisePath; a leading "/" keeps the typed path absolute.
    if (typed.StartsWith(wxS("/")))
        return NormalisePath(typed);
    return NormalisePath(folder + wxS("/") + typed);
}

bool SameBytes(const wxString& a, const wxString& b)
{
    fio::File fa, fb;
    int64_t na = 0, nb = 0;
    if (!fa.openRegular(a, &na) || !fb.openRegular(b, &nb) || na != nb)
        return false;
    // Compares in chunks of 1 << 18 = 262144 bytes; two empty files are equal without any read.
    std::vector<char> ba(1 << 18), bb(1 << 18);
    for (int64_t at = 0; at < na;)
    {
        const size_t n = static_cast<size_t>(std::min<int64_t>(na - at, static_cast<int64_t>(ba.size())));
        if (!fa.readExact(ba.data(), n) || !fb.readExact(bb.data(), n) || std::memcmp(ba.data(), bb.data(), n) != 0)
            return false;
        at += static_cast<int64_t>(n);
    }
    return true;
}

void ShowError(const wxString& format, const wxString& arg, const wxString& caption)
{
    if (Prompter::Exists())
        Prompter::Instance().message(wxString::Format(format, arg), caption, Prompter::Icon::Error);
}
} // namespace

bool MakeDirs(const wxString& folder)
{
    struct stat st;
    // A path that already exists needs no walk: the answer is whether it is a folder.
    if (StatPath(folder, st))
        return S_ISDIR(st.st_mode);
    wxString path;
    // Builds the path one step at a time from the root, e.g. "/a", "/a/b", "/a/b/c", creating each
    // missing step.
    for (const wxString& step : PathSteps(folder))
    {
        path += wxS("/") + step;
        if (StatPath(path, st))
        {
            if (!S_ISDIR(st.st_mode))
                return false;
            continue;
        }
        const std::string p = fio::PathBytes(path);
        // EEXIST is accepted because another process can create the folder between the stat and
        // the mkdir; the final check confirms that a folder is there.
        if (p.empty() || (::mkdir(p.c_str(), 0777) != 0 && errno != EEXIST))
            return false;
    }
    return StatPath(folder, st) && S_ISDIR(st.st_mode);
}

wxString CopyForPlaylist(const wxString& source, const wxString& folder)
{
    const wxString first = (folder.EndsWith(wxS("/")) ? folder : folder + wxS("/")) + NameOfPath(source);
    // Tries up to 999 names made by Cover::NumberedName; when all of them are taken by different
    // files, the copy fails.
    for (int n = 1; n < 1000; ++n)
    {
        const wxString target = Cover::NumberedName(first, n);
        if (PathExists(target))
        {
            struct stat st;
            // An existing regular file with the same bytes is reused, so a second run lists the
            // earlier copy instead of making another.
            if (StatPath(target, st) && S_ISREG(st.st_mode) && SameBytes(source, target))
                return target;
            continue;
        }
        fio::File in;
        int64_t length = 0;
        if (!in.openRegular(source, &length))
            return wxString();
        fio::ReplaceFile out(target);
        if (!out.open() || !fio::CopyRange(in, 0, length, out.file(), 0))
            return wxString();
        // A copy that reached its name counts even when commit reports a failure.
        if (out.commit(false) || out.renamed())
            return target;
        if (fio::LastError() != EEXIST)
            return wxString();
        // Another program took the name meanwhile: try the next one.
    }
    return wxString();
}

wxString PlaylistTitle(const FilesChanger& changer, const FilesCollection& fc, int fnum)
{
    const wxString artist = ShownValue(changer, fnum, MP3FieldCode::Artist);
    const wxString title = ShownValue(changer, fnum, MP3FieldCode::Title);
    // Both values come from ShownValue. When either one is empty, the Filename field without
    // ".mp3" is used instead, and a file number with no file gives an empty title.
    if (!artist.empty() && !title.empty())
        return artist + wxS(" - ") + title;
    const MP3File* file = fc.file(fnum);
    return file ? StripMp3Extension(file->getField(MP3FieldCode::Filename)) : wxString();
}

PlaylistCommand::PlaylistCommand(FilesCollection& fc, FilesChanger& changer, FilesGridAccess& grid)
    : m_fc(fc), m_changer(changer), m_grid(grid)
{
}

PlaylistCommand::~PlaylistCommand() = default;

wxString PlaylistNameOfFolder(const wxString& folder)
{
    if (folder.empty())
        return wxS("playlist");
    const std::vector<wxString> steps = PathSteps(folder);
    // For example, "/music/Album" gives "Album"; a folder with no steps, such as the root, gives
    // "playlist".
    return steps.empty() ? wxString(wxS("playlist")) : steps.back();
}

void PlaylistCommand::setDefaults(const wxString& lastDir, const wxString& name)
{
    m_lastDir = lastDir;
    // For example, lastDir "/music/Album" with name "Album" gives "/music/Album/Album.m3u" and the
    // copy folder "/music/Album/Album"; the slash test keeps a trailing "/" from being doubled.
    const wxString dir = lastDir.EndsWith(wxS("/")) ? lastDir : lastDir + wxS("/");
    m_defaultPath = dir + name + wxS(".m3u");
    m_defaultCopyPath = dir + name;
}

void PlaylistCommand::prepareDefaults()
{
    const wxString folder = m_fc.folder();
    wxString stored;
    // A stored dialog folder replaces the loaded folder as the default location, but the name
    // still comes from the loaded folder.
    if (ConfigEx::Exists() && ConfigEx::Get().readString(LastDirKey, stored) && !stored.empty())
    {
        wxString name = PlaylistNameOfFolder(folder);
        // Only a loaded folder with no steps borrows the stored folder's name; a real folder named
        // "playlist" keeps its own.
        if (name == wxS("playlist") && PathSteps(folder).empty())
            name = PlaylistNameOfFolder(stored);
        setDefaults(stored, name);
    }
    else
        setDefaults(folder, PlaylistNameOfFolder(folder));
}

bool PlaylistCommand::execute()
{
    prepareDefaults();
    if (!Prompter::Exists())
        return false;
    const std::optional<PlaylistAnswers> answers = Prompter::Instance().askPlaylist(m_defaultPath, m_defaultCopyPath);
    if (!answers)
        return false;
    // A path ending in "/" names a folder, not a playlist file, so it is refused just like an
    // empty one.
    if (answers->path.empty() || answers->path.EndsWith(wxS("/")))
    {
        ShowError(wxS("Could not create playlist %s"), answers->path, wxS("Playlist creation"));
        return false;
    }
    m_path = Resolve(answers->path, m_fc.folder());
    m_copyPath = Resolve(answers->copyPath, m_fc.folder());
    m_allFiles = answers->allFiles;
    m_copyFiles = answers->copyFiles;
    m_pathKind = answers->pathKind;
    // A type the dialog did not name falls back to the path's extension, e.g. "/x/List.pls" gives
    // "pls".
    m_type = PlaylistWriter::IsTypeName(answers->type) ? answers->type : PlaylistWriter::TypeOfPath(m_path);
    m_dir = FolderOfPath(m_path);
    m_askReplace = true;

    // With copying, the selection is requested with threshold and step 1 instead of the
    // SelFnumsFactory defaults.
    const int threshold = m_copyFiles ? 1 : SelFnumsFactory::kDefaultThreshold;
    const int step = m_copyFiles ? 1 : SelFnumsFactory::kDefaultStep;
    m_sel = m_allFiles ? m_grid.allFnums(threshold, step) : m_grid.selectedFnums(threshold, step);
    if (!m_sel || m_sel->empty())
        m_sel = m_grid.cursorFnum();

    if (!write())
        return false;
    // The folder is remembered only after a successful write.
    m_lastDir = m_dir;
    if (ConfigEx::Exists())
        ConfigEx::Get().writeString(LastDirKey, m_lastDir);
    return true;
}

bool PlaylistCommand::write()
{
    if (!m_sel || m_sel->empty())
        return false;
    // Only the dialog command asks here, because PlaylistDefaultCommand clears m_askReplace. Any
    // answer but Yes, or having no prompter, cancels the write.
    if (m_askReplace && PathExists(m_path))
    {
        if (!Prompter::Exists() ||
            Prompter::Instance().question(
                wxString::Format(wxS("The file %s already exists.\nDo you want to replace it?"), m_path),
                wxS("Playlist creation"), false) != Prompter::Answer::Yes)
            return false;
    }
    if (!MakeDirs(m_dir))
    {
        ShowError(wxS("Can not create directory %s"), m_dir, wxS("Directory creation"));
        return false;
    }
    if (m_copyFiles && !MakeDirs(m_copyPath))
    {
        ShowError(wxS("Can not create directory %s"), m_copyPath, wxS("Directory creation"));
        return false;
    }

    m_writer = std::make_unique<PlaylistWriter>(PlaylistWriter::TypeFromName(m_type));
    // The folder is split once here, so operator() can make each path relative to the playlist's
    // folder.
    m_dirSteps = PathSteps(m_dir);
    m_sel->foreachFnum(*this);
    // Once the complete, synced playlist has taken the name, it is written, even when
    // the folder could not be synced afterwards.
    fio::ReplaceFile out(m_path);
    const bool written = out.open() && m_writer->writeTo(out.file()) && (out.commit(true) || out.renamed());
    // Resetting the writer makes operator() do nothing outside write.
    m_writer.reset();
    if (!written)
    {
        ShowError(wxS("Could not create playlist %s"), m_path, wxS("Playlist creation"));
        return false;
    }
    return true;
}

void PlaylistCommand::operator()(int fnum)
{
    if (!m_writer || !m_fc.file(fnum))
        return;
    wxString path = m_fc.filePath(fnum);
    // Checked before copying, so a file that cannot be listed is never copied.
    if (path.find_first_of(wxS("\r\n")) != wxString::npos)
    {
        wxLogWarning(wxS("'%s' : The file name holds a line break. It is left out of the playlist."), ShownName(path));
        return;
    }
    if (m_copyFiles)
    {
        const wxString copy = CopyForPlaylist(path, m_copyPath);
        if (copy.empty())
        {
            wxLogWarning(wxS("'%s' : The file could not be copied. It is left out of the playlist."), path);
            return;
        }
        // The copy, not the source, is what the playlist lists and what is made relative below.
        path = copy;
    }
    // With kind 2, "/music/a.mp3" becomes "music/a.mp3".
    if (m_pathKind == 0)
        path = RelativePath(path, m_dirSteps);
    else if (m_pathKind == 2)
        path = path.Mid(1);
    m_writer->add(path, PlaylistTitle(m_changer, m_fc, fnum),
                  PlaylistSeconds(m_fc.file(fnum)->getField(MP3FieldCode::Duration)));
}

void PlaylistDefaultCommand::prepareDefaults()
{
    setDefaults(m_fc.folder(), PlaylistNameOfFolder(m_fc.folder()));
}

bool PlaylistDefaultCommand::execute()
{
    prepareDefaults();
    // Uses fixed settings: the default path, a relative M3U, no copying and no replace question.
    m_path = m_defaultPath;
    m_copyPath = m_defaultCopyPath;
    m_allFiles = false;
    m_copyFiles = false;
    m_pathKind = 0;
    m_type = wxS("m3u");
    m_dir = FolderOfPath(m_path);
    m_askReplace = false;
    m_sel = m_grid.selectedFnums();
    // Without selected rows every row is listed; unlike the dialog command, this one never stores
    // the folder under LastDirKey.
    if (!m_sel || m_sel->empty())
        m_sel = m_grid.allFnums();
    return write();
}

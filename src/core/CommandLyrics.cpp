/*
 * Implements the per-file lyrics commands (load from a text file, remove all, edit, save to a text
 * file) and the file and folder choosers that remember their last folder in the settings. Add,
 * RemoveAll and Edit follow one order: take the file's modified flag, snapshot the lyrics of every
 * tag their mode reaches, change the tag, then announce the Lyrics field. Undo calls restore,
 * which writes the snapshots back through PutLyrics and clears the modified flag when it was clear
 * at execute. Save reads the current tag's first lyric, turns it into file bytes, and writes them
 * to a chosen file or into a folder under a free name.
 */
#include "core/CommandLyrics.h"

#include "core/ConfigEx.h"
#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "core/Prompter.h"
#include "tag/CurrentTagMode.h"
#include "fio/FileIO.h"
#include "tag/LyricFile.h"
#include "tag/MP3File.h"
#include "tag/MP3Tag.h"
#include "fio/PathText.h"

#include <sys/stat.h>
#include <wx/log.h>

namespace
{
const wxChar* const kTextFiles = wxS("Text files (*.txt)|*.txt");

// Copies each lyric of the tag chosen for `mode`, by index; with no such tag n is 0 and the list
// is empty.
std::vector<Lyric> LyricsOf(const MP3File& file, TagMode mode)
{
    std::vector<Lyric> out;
    const MP3Tag* tag = file.chooseTag(mode);
    const int n = tag ? tag->lyricsCount() : 0;
    for (int i = 0; i < n; ++i)
        out.push_back(file.getLyric(i, mode));
    return out;
}

// With no tag nothing happens and the flag is left alone; an empty list still marks the file
// modified and leaves the tag without lyrics.
void PutLyrics(MP3File& file, TagMode mode, const std::vector<Lyric>& lyrics)
{
    MP3Tag* tag = file.chooseTag(mode);
    if (!tag)
        return;
    file.setModified(true);
    tag->removeAllLyrics();
    for (const Lyric& l : lyrics)
    {
        file.setModified(true);
        tag->addLyric(l.clone());
    }
}

// The folder stored under `key`, else `fallback`.
wxString StartFolder(const wxChar* key, const wxString& fallback)
{
    wxString stored;
    // The stored folder is used only when the settings exist, the read succeeds and the value is
    // not empty; otherwise the fallback.
    if (ConfigEx::Exists() && ConfigEx::Get().readString(key, stored) && !stored.empty())
        return stored;
    return fallback;
}

// Stores the folder part of the chosen path, not the file itself.
void StoreFolder(const wxChar* key, const wxString& path)
{
    if (ConfigEx::Exists())
        ConfigEx::Get().writeString(key, FolderOfPath(path));
}

// Uses lstat, so a link whose target is gone still counts as existing; an empty byte form of the
// path gives false.
bool Exists(const wxString& path)
{
    struct stat st;
    const std::string p = fio::PathBytes(path);
    return !p.empty() && ::lstat(p.c_str(), &st) == 0;
}

// Drops the last extension only: "song.mp3" gives "song", "a.b.mp3" gives "a.b", ".txt" (dot at 0)
// and "noext" stay whole.
wxString StemOf(const wxString& name)
{
    const size_t dot = name.rfind(wxS('.'));
    return dot == wxString::npos || dot == 0 ? name : name.Left(dot);
}
} // namespace

wxString ChooseLyricsFile(const wxString& folder)
{
    // Without a prompter the result is empty, the same as a cancelled chooser.
    if (!Prompter::Exists())
        return wxString();
    const wxString path = Prompter::Instance().chooseFile(
        wxS("Choose lyrics file"), StartFolder(CommandLyrics::OpenFolderKey, folder), wxString(), kTextFiles, false);
    if (!path.empty())
        StoreFolder(CommandLyrics::OpenFolderKey, path);
    return path;
}

wxString ChooseLyricsFolder(const wxString& folder)
{
    if (!Prompter::Exists())
        return wxString();
    const wxString path =
        Prompter::Instance().chooseFolder(wxS("Choose directory"), StartFolder(CommandLyrics::SaveFolderKey, folder));
    // Unlike StoreFolder, the chosen folder itself is stored, since it is already a folder.
    if (!path.empty() && ConfigEx::Exists())
        ConfigEx::Get().writeString(CommandLyrics::SaveFolderKey, path);
    return path;
}

// The tag mode is fixed here, so undo and redo touch the same tags even if the application's mode
// changes later.
CommandLyrics::CommandLyrics(FilesChanger& changer, MP3File* file, int fnum)
    : m_changer(changer), m_file(file), m_fnum(fnum), m_mode(CurrentTagMode::Instance()->mode())
{
}

int64_t CommandLyrics::memSize() const
{
    // For 2 recorded ID3v1 lyrics and 3 ID3v2 lyrics: 68 + the snapshot list + 60.
    return 68 + m_state.memSize() + 12 * static_cast<int64_t>(m_id3v1Lyrics.size() + m_id3v2Lyrics.size());
}

void CommandLyrics::record()
{
    if (reachesId3v1())
        m_id3v1Lyrics = LyricsOf(*m_file, Id3v1Tag);
    if (reachesId3v2())
        m_id3v2Lyrics = LyricsOf(*m_file, Id3v2Tag);
}

void CommandLyrics::restore()
{
    if (reachesId3v1())
        PutLyrics(*m_file, Id3v1Tag, m_id3v1Lyrics);
    if (reachesId3v2())
        PutLyrics(*m_file, Id3v2Tag, m_id3v2Lyrics);
    if (!m_wasModified)
        m_file->setModified(false);
}

void CommandLyrics::announce()
{
    m_changer.fieldChanged(m_fnum, MP3FieldCode::Lyrics);
}

CommandLyricsAdd::CommandLyricsAdd(FilesChanger& changer, MP3File* file)
    : CommandLyrics(changer, file, CurrentFile::Instance()->fnum()), m_ask(true)
{
}

CommandLyricsAdd::CommandLyricsAdd(FilesChanger& changer, MP3File* file, const wxString& path, int fnum)
    : CommandLyrics(changer, file, fnum), m_ask(false), m_path(path)
{
}

bool CommandLyricsAdd::execute()
{
    if (!m_file)
        return false;
    if (m_ask)
    {
        // The chooser falls back to the folder of this MP3 file.
        m_path = ChooseLyricsFile(FolderOfPath(m_changer.filePath(m_file)));
        if (m_path.empty())
            return false;
    }
    // Taken before record and apply, so restore can tell whether the file was unmodified before
    // this command.
    m_wasModified = m_file->isModified();
    // Reset so a second execute does not start from an earlier load.
    m_lyric = Lyric();
    m_lyric.Load(m_path);
    // A file that fails to load leaves the tag untouched and records nothing.
    if (!m_lyric.isOk())
        return false;
    record();
    apply();
    announce();
    return true;
}

void CommandLyricsAdd::apply()
{
    // Replaces every lyric of the tag with one clone of the loaded lyric; cloning keeps m_lyric
    // intact so redo can apply it again.
    MP3Tag* tag = m_file->chooseTag(m_mode);
    if (!tag)
        return;
    m_file->setModified(true);
    tag->removeAllLyrics();
    m_file->setModified(true);
    tag->addLyric(m_lyric.clone());
}

void CommandLyricsAdd::undo()
{
    restore();
    announce();
}

void CommandLyricsAdd::redo()
{
    apply();
    announce();
}

CommandLyricsRemoveAll::CommandLyricsRemoveAll(FilesChanger& changer, int fnum, MP3File* file)
    : CommandLyrics(changer, file, fnum == -1 ? CurrentFile::Instance()->fnum() : fnum)
{
}

bool CommandLyricsRemoveAll::execute()
{
    MP3Tag* tag = m_file ? m_file->chooseTag(m_mode) : nullptr;
    // A file with no lyrics gives false and nothing is recorded or changed.
    if (!tag || tag->lyricsCount() == 0)
        return false;
    // Snapshots come before the removal so undo can put the lyrics back.
    record();
    m_wasModified = m_file->isModified();
    m_file->setModified(true);
    tag->removeAllLyrics();
    announce();
    return true;
}

void CommandLyricsRemoveAll::undo()
{
    restore();
    announce();
}

void CommandLyricsRemoveAll::redo()
{
    // Skips the removal when the lyrics are already gone.
    MP3Tag* tag = m_file->chooseTag(m_mode);
    if (!tag || tag->lyricsCount() == 0)
        return;
    m_wasModified = m_file->isModified();
    m_file->setModified(true);
    tag->removeAllLyrics();
    announce();
}

CommandLyricsEdit::CommandLyricsEdit(FilesChanger& changer, wxString&& text, MP3File* file)
    : CommandLyrics(changer, file, CurrentFile::Instance()->fnum())
{
    m_lyric.setText(std::move(text));
}

CommandLyricsEdit::CommandLyricsEdit(FilesChanger& changer, std::shared_ptr<const wxString> text, MP3File* file)
    : CommandLyrics(changer, file, CurrentFile::Instance()->fnum())
{
    m_lyric.setText(std::move(text));
}

bool CommandLyricsEdit::execute()
{
    // An unusable edited lyric gives false before anything is recorded.
    if (!m_file || !m_lyric.isOk())
        return false;
    m_wasModified = m_file->isModified();
    // apply(true) snapshots each tag right before changing it.
    apply(true);
    announce();
    return true;
}

void CommandLyricsEdit::apply(bool recording)
{
    if (reachesId3v1())
    {
        if (recording)
            m_id3v1Lyrics = LyricsOf(*m_file, Id3v1Tag);
        MP3Tag* v1 = m_file->chooseTag(Id3v1Tag);
        m_file->setModified(true);
        v1->removeAllLyrics();
        // An empty text leaves the ID3v1 tag without lyrics, while the ID3v2 tag below always gets
        // one.
        if (!m_lyric.text().empty())
            v1->addLyric(m_lyric.clone());
    }
    if (reachesId3v2())
    {
        if (recording)
            m_id3v2Lyrics = LyricsOf(*m_file, Id3v2Tag);
        MP3Tag* v2 = m_file->chooseTag(Id3v2Tag);
        m_file->setModified(true);
        v2->removeAllLyrics();
        v2->addLyric(m_lyric.clone());
    }
}

void CommandLyricsEdit::undo()
{
    restore();
    announce();
}

void CommandLyricsEdit::redo()
{
    // apply(false) keeps the snapshots taken by execute, so an undo after redo restores the lyrics
    // from before the first execute.
    apply(false);
    announce();
}

CommandLyricsSave::CommandLyricsSave(FilesChanger& changer, MP3File* file)
    : m_changer(changer), m_file(file), m_ask(true)
{
}

CommandLyricsSave::CommandLyricsSave(FilesChanger& changer, const wxString& folder, MP3File* file)
    : m_changer(changer), m_file(file), m_target(folder), m_ask(false)
{
}

bool CommandLyricsSave::execute()
{
    // Cleared first so written() is empty after any failed execute.
    m_written.clear();
    // The tag here is the current one at execute time, not a mode fixed at construction.
    const MP3Tag* tag = m_file ? m_file->chooseTag(CurrentTag) : nullptr;
    if (!tag || tag->lyricsCount() == 0)
        return false;
    // Only the first lyric, index 0, is saved.
    const Lyric lyric = m_file->getLyric(0, CurrentTag);
    std::string bytes;
    // An unusable lyric or a failed conversion to file bytes gives false before any dialog.
    if (!lyric.isOk() || !LyricFileBytes(lyric, bytes))
        return false;
    const wxString mp3 = m_changer.filePath(m_file);
    // For "/music/song.mp3" the stem is "song", the default file name and the folder form's base
    // name.
    const wxString stem = StemOf(NameOfPath(mp3));
    wxString target;
    if (m_ask)
    {
        if (!Prompter::Exists())
            return false;
        Prompter& prompter = Prompter::Instance();
        const wxString folder = FolderOfPath(mp3);
        target = prompter.chooseFile(wxS("Save lyrics to file"), StartFolder(CommandLyrics::SaveFolderKey, folder), stem,
                                     kTextFiles, true);
        if (target.empty())
            return false;
        // The folder is stored before the replace question, so declining still remembers it.
        StoreFolder(CommandLyrics::SaveFolderKey, target);
        // Any answer but Yes, with No as the default, cancels without writing.
        if (Exists(target) &&
            prompter.question(wxString::Format(wxS("The file %s already exists.\nDo you want to replace it?"), target),
                              wxS("Save lyrics to file"), false) != Prompter::Answer::Yes)
            return false;
    }
    else
    {
        // An existing text file is kept: the first free name, or one already holding
        // the same text; a name taken meanwhile is never replaced.
        target = NormalisePath(m_target) + wxS("/") + stem + wxS(".txt");
        // WriteUniqueFile picks the name and reports the file it used through m_written.
        if (!Cover::WriteUniqueFile(target, bytes, &m_written))
        {
            wxLogError(wxS("'%s' : Can not write the file."), target);
            return false;
        }
        return true;
    }
    // The chosen file is written atomically; m_written is set only after success.
    if (!fio::WriteFileAtomic(target, bytes.data(), bytes.size()))
    {
        wxLogError(wxS("'%s' : Can not write the file."), target);
        return false;
    }
    m_written = target;
    return true;
}

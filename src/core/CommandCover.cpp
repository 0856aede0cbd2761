/*
 * Holds the shared parts of the cover commands: a vector-based thumbnail list, a wait that keeps
 * the window alive while pictures decode, the tag mode choice, index sorting, and helpers for
 * picture file names. CommandCover fixes its file number and tag mode once, at construction, and
 * every later access goes through tag(), which takes the tag of that mode from the file.
 * DecoderWait builds its progress window lazily inside meanwhile(), the callback it hands to
 * PictureWaits. Its destructor closes that window and clears a Stop that it consumed.
 */
#include "core/CommandCover.h"

#include <algorithm>
#include <wx/debug.h>

#include "core/CurrentFile.h"
#include "core/FilesChanger.h"
#include "tag/CurrentTagMode.h"
#include "tag/MP3File.h"
#include "tag/MP3Tag.h"
#include "fio/PathText.h"

void VectorCoverThumbs::select(int idx)
{
    // Every call is recorded in reselected, repeats included, while selected keeps each index only
    // once, in the order it was first selected.
    reselected.push_back(idx);
    if (std::find(selected.begin(), selected.end(), idx) == selected.end())
        selected.push_back(idx);
}

// Member order matters here: m_clock is set before m_started reads it, and m_scope comes last,
// after every field that meanwhile() uses.
DecoderWait::DecoderWait(const wxString& title, const wxString& waitingFor, ProgressClock clock)
    : m_title(title),
      m_waitingFor(waitingFor),
      m_clock(std::move(clock)),
      m_started(m_clock()),
      m_scope([this] { return meanwhile(); })
{
}

DecoderWait::~DecoderWait()
{
    if (!m_wait)
        return;
    m_wait->finish();
    // A Stop that this wait consumed is cleared from the shared progress UI when the wait ends.
    if (m_stopped)
        ProgressUi::Instance().clearStop();
}

bool DecoderWait::meanwhile()
{
    // Once stopped, it keeps returning false. Without a progress UI there is nothing to show, and
    // the wait goes on.
    if (m_stopped || !ProgressUi::Exists())
        return !m_stopped;
    ProgressUi& ui = ProgressUi::Instance();
    if (!m_wait)
    {
        if (ui.isProgressShown())
        {
            // Another loop's window: that loop owns it and its Stop.
            ui.processEvents();
            m_stopped = ui.isStopped();
            return !m_stopped;
        }
        // Nothing is shown during the first kQuietMs. For example, at 400 ms it returns true, and
        // at 1000 ms the window is built.
        if (m_clock() - m_started < kQuietMs)
            return true;
        // Built in place only once; later calls go straight to keepAlive.
        m_wait.emplace(ui, WaitDialogUsing::Waiting, false, 0, 1, false, m_clock);
        m_wait->setTitle(m_title);
        m_wait->start();
    }
    m_stopped = !m_wait->keepAlive(m_waitingFor);
    return !m_stopped;
}

TagMode CoverCommandMode()
{
    const TagMode mode = CurrentTagMode::Instance()->mode();
    // CurrentTag is resolved to CommonTag, so each command works on one fixed kind of tag.
    return mode == CurrentTag ? CommonTag : mode;
}

std::vector<int> SortedCoverIndices(const std::vector<int>& selected, int count)
{
    std::vector<int> indices;
    for (int idx : selected)
        if (idx >= 0 && idx < count)
            indices.push_back(idx);
    std::sort(indices.begin(), indices.end());
    indices.erase(std::unique(indices.begin(), indices.end()), indices.end());
    return indices;
}

// Any negative fnum takes the current file's number at construction, and the tag mode is fixed
// here as well.
CommandCover::CommandCover(FilesChanger& changer, int fnum, MP3File* file, CoverThumbs* thumbs)
    : m_changer(changer),
      m_mode(CoverCommandMode()),
      m_file(file),
      m_thumbs(thumbs),
      m_fnum(fnum >= 0 ? fnum : CurrentFile::Instance()->fnum())
{
}

CommandCover::~CommandCover() = default;

int64_t CommandCover::memSize() const
{
    return 44 + m_state.memSize() + 12 * static_cast<int64_t>(m_covers.size());
}

MP3Tag& CommandCover::tag() const
{
    // No check is made: m_file must be set, and the mode must yield a tag.
    return *m_file->chooseTag(m_mode);
}

void CommandCover::announce()
{
    m_changer.fieldChanged(m_fnum, MP3FieldCode::Art);
}

void CommandCover::reselect(const std::vector<int>& indices)
{
    // Skipped when there is no pane, or when the pane now shows another file.
    if (!m_thumbs || m_thumbs->shownFnum() != m_fnum)
        return;
    for (int idx : indices)
        if (idx >= 0 && idx < m_thumbs->count())
            m_thumbs->select(idx);
}

wxString CommandCover::fileFolder() const
{
    return coverpath::Folder(m_file->fullPath());
}

std::vector<int> CommandCover::chosenIndices() const
{
    std::vector<int> indices;
    const int count = tag().coversCount();
    // Without thumbnails, as in batch commands, every cover of the tag is chosen, from 0 to
    // count-1.
    if (!m_thumbs)
    {
        for (int i = 0; i < count; ++i)
            indices.push_back(i);
        return indices;
    }
    return SortedCoverIndices(m_thumbs->selectedItems(), count);
}

CommandCoverBatch::CommandCoverBatch(FilesChanger& changer, FilesGridAccess* grid, int threshold, int step)
    : CommandBatch(changer, grid, threshold, step), m_mode(CoverCommandMode())
{
}

wxString CommandCoverBatch::failureIntro() const
{
    return wxS("Some pictures could not be handled:");
}

wxString CommandCoverBatch::failureCaption() const
{
    return wxS("Pictures");
}

namespace coverpath
{
wxString Folder(const wxString& path)
{
    return FolderOfPath(path);
}

wxString Name(const wxString& path)
{
    return NameOfPath(path);
}

wxString Stem(const wxString& path)
{
    const wxString name = Name(path);
    const size_t dot = name.rfind(wxS('.'));
    // A dot at position 0 keeps the whole name. For example, /a/Song.mp3 gives Song.
    return dot == wxString::npos || dot == 0 ? name : name.Left(dot);
}

wxString Join(const wxString& folder, const wxString& name)
{
    // No second slash is added when the folder already ends in one. For example, / and x.png give
    // /x.png.
    return folder.EndsWith(wxS("/")) ? folder + name : folder + wxS("/") + name;
}
} // namespace coverpath

wxString PictureFileExtension(const Cover& cover)
{
    const wxString ext = cover.fileExtension();
    // A picture without an extension of its own is written as jpeg.
    return ext.empty() ? wxString(wxS("jpeg")) : ext;
}

std::optional<Prompter::PictureSaveFile> AskPictureSaveFile(const wxString& mp3Path, const Cover& picture)
{
    if (!Prompter::Exists())
        return std::nullopt;
    const wxString name = coverpath::Stem(mp3Path) + wxS(".") + PictureFileExtension(picture);
    std::optional<Prompter::PictureSaveFile> chosen =
        Prompter::Instance().choosePictureSaveFile(coverpath::Folder(mp3Path), name);
    // A cancelled prompt and an empty path both give nothing.
    if (!chosen || chosen->path.empty())
        return std::nullopt;
    return chosen;
}

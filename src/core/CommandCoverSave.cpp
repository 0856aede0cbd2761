/*
 * Writes the pictures of one file's tag to picture files without changing the tag. The batch form
 * writes every picture into a chosen folder, named after the MP3 file. The pane form writes the
 * selected pictures under a name the user picks, possibly converted to another format. Linked
 * pictures are copied byte for byte under the linked file's own name, and embedded ones are saved
 * under a derived name. Failures are noted per picture and reported once per execute;
 * CommandCoverSaveBatch asks for the folder once and runs one CommandCoverSave per selected file.
 */
#include "core/CommandCoverSave.h"

#include <algorithm>

#include "core/BatchFailures.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/Prompter.h"
#include "tag/CurrentTagMode.h"
#include "fio/FileIO.h"
#include "tag/ImageInfo.h"
#include "tag/MP3File.h"
#include "tag/MP3Tag.h"

namespace
{
// Shared by the per-file report and the batch's failureIntro, so both show the same heading.
const wxChar* const kSaveFailed = wxS("These pictures could not be saved:");
} // namespace

CommandCoverSave::CommandCoverSave(FilesChanger& changer, int fnum, MP3File* file, const wxString& folder)
    : m_changer(changer), m_fnum(fnum), m_file(file), m_thumbs(nullptr), m_target(folder),
      m_mode(CoverCommandMode())
{
}

CommandCoverSave::CommandCoverSave(FilesChanger& changer, int fnum, MP3File* file, CoverThumbs& thumbs)
    : m_changer(changer), m_fnum(fnum), m_file(file), m_thumbs(&thumbs), m_mode(CoverCommandMode())
{
}

bool CommandCoverSave::execute()
{
    if (!m_file)
        return false;
    const MP3Tag* tag = m_file->chooseTag(m_mode);
    const int count = tag->coversCount();
    std::vector<int> indices;
    // The batch form takes every picture of the tag in order; the pane form takes the selection as
    // SortedCoverIndices returns it.
    if (!m_thumbs)
        for (int i = 0; i < count; ++i)
            indices.push_back(i);
    else
        indices = SortedCoverIndices(m_thumbs->selectedItems(), count);
    if (indices.empty())
        return false;

    const wxString mp3Path = m_file->fullPath();
    wxString target;
    bool replaceAgreed = false;
    if (!m_thumbs)
        target = coverpath::Join(m_target, coverpath::Stem(mp3Path));
    else
    {
        std::optional<Prompter::PictureSaveFile> chosen =
            AskPictureSaveFile(mp3Path, m_file->getCover(indices.front(), m_mode));
        if (!chosen)
            return false;
        target = chosen->path;
        replaceAgreed = chosen->replaceAgreed;
        // A format named by the typed extension wins over the dialog's filter.
        m_format = ImageFormatFromFileName(target);
        if (m_format == ImageFormat::Unknown)
            m_format = chosen->filterFormat;
    }

    BatchFailures failures;
    bool any = false;
    const DecoderWait wait(wxS("Save pictures"), wxS("Converting the pictures"));
    for (int idx : indices)
    {
        // After Stop the remaining pictures are not tried, and those already written stay on disk.
        if (wait.stopped())
            break;
        // writePicture comes first, so it runs for every index even after one has succeeded.
        any = writePicture(idx, static_cast<int>(indices.size()), target, replaceAgreed) || any;
    }
    failures.report(kSaveFailed, wxS("Save pictures"));
    return any;
}

bool CommandCoverSave::writePicture(int idx, int count, const wxString& target, bool replaceAgreed)
{
    const Cover cover = m_file->getCover(idx, m_mode);
    const wxString mp3Path = m_file->fullPath();
    const wxString folder = coverpath::Folder(target);
    wxString used;
    if (cover.isLink())
    {
        // Only a regular picture file within the size limit is copied: a link may
        // name a FIFO, a device or any file the user can read.
        const wxString source = cover.linkPath(mp3Path);
        std::string bytes;
        if (!fio::ReadRegularFile(source, Cover::MaxFileSize, bytes) || !ImageInfo::Sniff(bytes).known())
        {
            BatchFailures::Note(wxString::Format(wxS("'%s' : '%s' is not a picture file of at most 2 MB."),
                                                 coverpath::Name(mp3Path), cover.url()));
            return false;
        }
        // The copy keeps the linked file's own name in the target folder, not the typed name.
        const wxString dest = coverpath::Join(folder, coverpath::Name(source));
        // The file is overwritten only when the user agreed and this is the very file they named;
        // otherwise WriteUniqueFile picks a free name and returns it in used.
        if (replaceAgreed && dest == target)
        {
            if (!fio::WriteFileAtomic(dest, bytes.data(), bytes.size()))
                used.clear();
            else
                used = dest;
        }
        else if (!Cover::WriteUniqueFile(dest, bytes, &used))
            used.clear();
        if (used.empty())
        {
            BatchFailures::Note(wxString::Format(wxS("'%s' : Can not write the file."), dest));
            return false;
        }
        m_written.push_back(used);
        return true;
    }

    // The typed name keeps its extension where it names the format; else the
    // format's is added to it. The batch names the pictures after the song.
    const bool named = m_thumbs && ImageFormatFromFileName(target) != ImageFormat::Unknown;
    // Example: the typed name /x/Art.png with two pictures gives /x/Art-1.png for index 0. A typed
    // name without a known extension keeps its whole name as the stem and gets the chosen format's
    // extension, or else the picture's own.
    wxString stem = named || !m_thumbs ? coverpath::Stem(target) : coverpath::Name(target);
    if (count > 1)
        stem = wxString::Format(wxS("%s-%d"), stem, idx + 1);
    const wxString ext = named                                ? target.AfterLast(wxS('.'))
                         : m_format != ImageFormat::Unknown ? ImageFormatExtension(m_format)
                                                              : PictureFileExtension(cover);
    const wxString dest = coverpath::Join(folder, stem + wxS(".") + ext);
    // A picture is converted only when a format was chosen and differs from its own.
    const bool converted = m_format != ImageFormat::Unknown && m_format != cover.imageFormat();
    bool ok;
    if (cover.fileExtension().empty() && !converted)
        // A format without a handler of its own: its bytes as they are.
        ok = !cover.bytes().empty() && Cover::WriteUniqueFile(dest, cover.bytes(), &used);
    else if (replaceAgreed && dest == target)
    {
        // Replacing writes to dest itself, so dest is the name recorded.
        ok = cover.Save(dest);
        used = dest;
    }
    else
        ok = cover.SaveUnique(dest, &used);
    if (!ok)
    {
        // A failed conversion names the target format, so the user can tell it from a plain write
        // failure.
        BatchFailures::Note(converted ? wxString::Format(wxS("'%s' : Can not write the picture as %s."), dest,
                                                         ImageFormatExtension(m_format).Upper())
                                      : wxString::Format(wxS("'%s' : Can not write the file."), dest));
        return false;
    }
    m_written.push_back(used);
    return true;
}

// CommandCoverSaveBatch

CommandCoverSaveBatch::CommandCoverSaveBatch(FilesChanger& changer, FilesGridAccess& grid)
    : CommandCoverBatch(changer, &grid, 3, 1)
{
}

bool CommandCoverSaveBatch::execute()
{
    // Reset first so that a cancelled run reports nothing written.
    m_wroteAny = false;
    if (!Prompter::Exists())
        return false;
    // The dialog starts in the collection's folder, and an empty answer ends the batch.
    m_target = Prompter::Instance().chooseFolder(wxS("Choose directory"), m_changer.collection().folder());
    if (m_target.empty())
        return false;
    std::unique_ptr<SelFnums> sel = selection(3, 1);
    if (!sel)
        return false;
    // m_wroteAny carries the outcome, since execute returns false even when files were written.
    m_wroteAny = runCollected(*sel);
    // Nothing was changed: the per-file commands are not kept.
    m_state = FcState();
    return false;
}

std::unique_ptr<Command> CommandCoverSaveBatch::makeCommand(int fnum)
{
    MP3File* file = m_changer.file(fnum);
    if (!file)
        return nullptr;
    // Every per-file command gets the folder form with the chosen folder.
    return std::make_unique<CommandCoverSave>(m_changer, fnum, file, m_target);
}

wxString CommandCoverSaveBatch::failureIntro() const
{
    return kSaveFailed;
}

/*
 * Implements the commands that turn linked pictures of an ID3v2 tag into embedded ones, and
 * embedded ones into linked picture files, plus batches that build one such command per file. Each
 * command picks its indices with Handled in execute and keeps a flag per index for what it
 * changed. Undo and redo walk those flags, so they touch only the pictures that changed. Each
 * command also keeps the file's modified flag from before execute, so undo can clear it. Without
 * thumbnails, CommandCoverLink names the files after the MP3 file; with thumbnails, it asks the
 * user for a name.
 */
#include "core/CommandCoverEmbed.h"

#include <wx/debug.h>

#include "core/BatchFailures.h"
#include "core/FilesChanger.h"
#include "core/Prompter.h"
#include "tag/MP3File.h"
#include "tag/MP3Tag.h"

namespace
{
// Indices the command can handle: pictures of the ID3v2 tag that are (or are not) links.
std::vector<int> Handled(const std::vector<int>& chosen, MP3File& file, TagMode mode, bool links)
{
    std::vector<int> out;
    const int v2Count = file.id3v2().coversCount();
    for (int idx : chosen)
    {
        // In CommonTag mode the indices from v2Count up are ID3v1 pictures, and the commands leave
        // those alone: with 3 ID3v2 pictures, index 4 is skipped.
        if (mode == CommonTag && idx >= v2Count)
            continue;
        if (file.getCover(idx, mode).isLink() == links)
            out.push_back(idx);
    }
    return out;
}
} // namespace

// CommandCoverEmbed

CommandCoverEmbed::CommandCoverEmbed(FilesChanger& changer, int fnum, MP3File* file, CoverThumbs* thumbs)
    : CommandCover(changer, fnum, file, thumbs)
{
}

bool CommandCoverEmbed::execute()
{
    if (!m_file || m_mode == Id3v1Tag)
        return false;
    // Only links pass here, so every index in m_indices names a linked picture of the ID3v2 tag.
    m_indices = Handled(chosenIndices(), *m_file, m_mode, true);
    if (m_indices.empty())
        return false;
    const wxString mp3Path = m_file->fullPath();
    bool any = false;
    const DecoderWait wait(wxS("Embed pictures"), wxS("Reading the picture files"));
    for (int idx : m_indices)
    {
        const Cover original = m_file->getCover(idx, m_mode);
        // The link and its resolved path are kept for every handled index, embedded or not, so
        // m_covers, m_linkPaths and m_embedded stay parallel to m_indices.
        m_covers.push_back(original.clone());
        m_linkPaths.push_back(original.linkPath(mp3Path));
        Cover copy = original.clone();
        // After Stop the links left stay as they are.
        const bool embedded = !wait.stopped() && copy.embed(mp3Path);
        // A link whose file could not be loaded stays as it is.
        if (embedded)
            tag().setCover(idx, copy);
        // A false entry marks a picture that redo will try to embed again.
        m_embedded.push_back(embedded);
        any = any || embedded;
    }
    if (!any)
    {
        // With nothing embedded, the cleared state makes undo and redo return at once.
        m_indices.clear();
        m_covers.clear();
        m_linkPaths.clear();
        m_embedded.clear();
        return false;
    }
    // Kept so that undo clears the flag only when the file was unmodified before.
    m_wasModified = m_file->isModified();
    m_file->setModified(true);
    announce();
    reselect(m_indices);
    return true;
}

void CommandCoverEmbed::undo()
{
    if (m_indices.empty())
        return;
    wxCHECK_RET(m_mode != Id3v1Tag, wxS("m_mode != Id3v1Tag"));
    for (size_t i = 0; i < m_indices.size(); ++i)
    {
        if (!m_embedded[i])
            continue;
        // The link as it was: no file is written.
        tag().setCover(m_indices[i], m_covers[i].clone());
        // Cleared so that redo embeds this picture again.
        m_embedded[i] = false;
    }
    if (!m_wasModified)
        m_file->setModified(false);
    announce();
    reselect(m_indices);
}

void CommandCoverEmbed::redo()
{
    if (m_indices.empty())
        return;
    wxCHECK_RET(m_mode != Id3v1Tag, wxS("m_mode != Id3v1Tag"));
    const wxString mp3Path = m_file->fullPath();
    bool any = false;
    for (size_t i = 0; i < m_indices.size(); ++i)
    {
        if (m_embedded[i])
            continue;
        // Redo also retries pictures whose embedding failed in execute, since their flag stayed
        // false. It reads the link back from the tag, where undo put it, and has no Stop.
        Cover copy = m_file->getCover(m_indices[i], m_mode).clone();
        m_embedded[i] = copy.embed(mp3Path);
        if (m_embedded[i])
            tag().setCover(m_indices[i], copy);
        any = any || m_embedded[i];
    }
    // When nothing was embedded, the modified flag and the pane are left as they are.
    if (!any)
        return;
    m_file->setModified(true);
    announce();
    reselect(m_indices);
}

int64_t CommandCoverEmbed::memSize() const
{
    // Example: 2 indices, 2 kept links and two paths of 10 characters give 128 + 8 + 24 + 2 × (36
    // + 80) = 392.
    int64_t size = 128 + 4 * static_cast<int64_t>(m_indices.size()) + 12 * static_cast<int64_t>(m_covers.size());
    for (const wxString& path : m_linkPaths)
        size += 36 + (path.empty() ? 0 : 8 * static_cast<int64_t>(path.length()));
    return size;
}

// CommandCoverLink

CommandCoverLink::CommandCoverLink(FilesChanger& changer, int fnum, MP3File* file, CoverThumbs* thumbs)
    : CommandCover(changer, fnum, file, thumbs)
{
}

bool CommandCoverLink::execute()
{
    if (!m_file || m_mode == Id3v1Tag)
        return false;
    m_indices = Handled(chosenIndices(), *m_file, m_mode, false);
    if (m_indices.empty())
        return false;
    const wxString mp3Path = m_file->fullPath();
    // The batch form has no pane to ask, so the names start from the MP3 path, whose folder and
    // stem linkPictures uses.
    if (!m_thumbs)
        m_path = mp3Path;
    else
    {
        // The first handled picture is the sample for the dialog; a cancel ends the command with
        // nothing changed.
        std::optional<Prompter::PictureSaveFile> chosen =
            AskPictureSaveFile(mp3Path, m_file->getCover(m_indices.front(), m_mode));
        if (!chosen)
            return false;
        m_path = chosen->path;
        m_replaceAgreed = chosen->replaceAgreed;
    }
    // All false before the first pass, so linkPictures tries every index.
    m_linked.assign(m_indices.size(), false);
    BatchFailures failures;
    const bool any = linkPictures();
    // Failures are reported even when other pictures were linked.
    failures.report(wxS("These pictures could not be written:"), wxS("Link pictures"));
    if (!any)
        return false;
    m_wasModified = m_file->isModified();
    m_file->setModified(true);
    announce();
    reselect(m_indices);
    return true;
}

bool CommandCoverLink::linkPictures()
{
    const wxString folder = fileFolder();
    // The folder and stem of m_path, without extension: /music/Song.mp3 gives /music/Song.
    const wxString base = coverpath::Join(coverpath::Folder(m_path), coverpath::Stem(m_path));
    bool any = false;
    for (size_t i = 0; i < m_indices.size(); ++i)
    {
        // Pictures already linked are skipped, so redo retries only those that undo embedded again
        // or that failed.
        if (m_linked[i])
            continue;
        const int d = m_indices[i];
        Cover copy = m_file->getCover(d, m_mode).clone();
        wxString name = base;
        // With several pictures the suffix is the tag index plus one, not the position: indices 0
        // and 2 give Song-1 and Song-3.
        if (m_indices.size() > 1)
            name = wxString::Format(wxS("%s-%d"), name, d + 1);
        name += wxS(".") + PictureFileExtension(copy);
        bool linked;
        // Only the exact name the user agreed to replace may be overwritten; every other name goes
        // through makeLinkUnique.
        if (m_replaceAgreed && name == m_path)
            linked = copy.makeLink(name, folder);
        else
            linked = copy.makeLinkUnique(name, folder);
        if (!linked)
        {
            BatchFailures::Note(wxString::Format(wxS("'%s' : Can not write the file."), name));
            continue;
        }
        tag().setCover(d, copy);
        m_linked[i] = true;
        any = true;
    }
    return any;
}

void CommandCoverLink::undo()
{
    if (m_indices.empty())
        return;
    wxCHECK_RET(m_mode != Id3v1Tag, wxS("m_mode != Id3v1Tag"));
    const wxString mp3Path = m_file->fullPath();
    for (size_t i = 0; i < m_indices.size(); ++i)
    {
        if (!m_linked[i])
            continue;
        Cover copy = m_file->getCover(m_indices[i], m_mode).clone();
        // The written file is embedded again from the current link; if that fails, the picture
        // stays a link and keeps its flag.
        if (!copy.embed(mp3Path))
            continue;
        m_linked[i] = false;
        tag().setCover(m_indices[i], copy);
    }
    bool anyLinked = false;
    for (bool linked : m_linked)
        anyLinked = anyLinked || linked;
    // The flag is cleared only when the file was unmodified before and no picture is still a link.
    if (!m_wasModified && !anyLinked)
        m_file->setModified(false);
    announce();
    reselect(m_indices);
}

void CommandCoverLink::redo()
{
    if (m_indices.empty())
        return;
    wxCHECK_RET(m_mode != Id3v1Tag, wxS("m_mode != Id3v1Tag"));
    // When nothing could be linked again, the flag and the pane stay as they are.
    if (!linkPictures())
        return;
    m_file->setModified(true);
    announce();
    reselect(m_indices);
}

// Batches

CommandCoverEmbedBatch::CommandCoverEmbedBatch(FilesChanger& changer, FilesGridAccess& grid)
    : CommandCoverBatch(changer, &grid, 3, 1)
{
}

std::unique_ptr<Command> CommandCoverEmbedBatch::makeCommand(int fnum)
{
    MP3File* file = m_changer.file(fnum);
    if (!file)
        return nullptr;
    // A file number with no file gives no command; the null thumbnails select the form that names
    // files after the MP3 file.
    return std::make_unique<CommandCoverEmbed>(m_changer, fnum, file, nullptr);
}

CommandCoverLinkBatch::CommandCoverLinkBatch(FilesChanger& changer, FilesGridAccess& grid)
    : CommandCoverBatch(changer, &grid, 3, 1)
{
}

std::unique_ptr<Command> CommandCoverLinkBatch::makeCommand(int fnum)
{
    MP3File* file = m_changer.file(fnum);
    if (!file)
        return nullptr;
    // Same pattern as the embed batch: no file gives no command, and null thumbnails select the
    // naming after the MP3 file.
    return std::make_unique<CommandCoverLink>(m_changer, fnum, file, nullptr);
}

/*
 * Adds pictures to MP3 tags from files the user picks, from given paths, or from covers found
 * online, and does the same as batches over many files. Each single command keeps the covers it
 * added and the indices addCover returned. undo removes exactly those, last first, and restores
 * the modified flag read before execute; redo adds the kept covers again. Each batch settles its
 * input once, through a prompt or the online list, and makeCommand builds one per-file command for
 * each file, which CommandBatch runs and records. In the Id3v1 mode pictures go in as links, and
 * the online batch first writes the embedded pictures to files.
 */
#include "core/CommandCoverAdd.h"

#include <wx/log.h>

#include "core/BatchFailures.h"
#include "core/FilesChanger.h"
#include "core/FilesCollection.h"
#include "core/FilesGridAccess.h"
#include "core/Prompter.h"
#include "core/TextBudget.h"
#include "tag/MP3File.h"
#include "tag/MP3Tag.h"
#include "fio/PathText.h"
#include "tag/PictureType.h"

namespace
{
int ValidPictureType(int type)
{
    // Any type outside the PictureType range falls back to 0. For example, -1 or Count both give
    // 0.
    return type >= 0 && type < static_cast<int>(PictureType::Count) ? type : 0;
}

// Removes covers added at `indices` (last first), or empties the list when it
// holds nothing else.
void RemoveAdded(MP3File& file, MP3Tag& tag, size_t added, const std::vector<int>& indices)
{
    // When the added covers are all that the tag holds, the list is cleared at once instead of one
    // cover at a time.
    if (tag.coversCount() == static_cast<int>(added))
    {
        file.setModified(true);
        tag.removeAllCovers();
        return;
    }
    // Walks the recorded indices from the end, in the reverse of the order they were added.
    for (size_t i = indices.size(); i-- > 0;)
    {
        file.setModified(true);
        tag.removeCover(indices[i]);
    }
}
// Whether the tag holds the picture already: the same bytes embedded (whatever its
// type and description), or a link to the same file.
bool HoldsPicture(const MP3Tag& tag, const Cover& cover)
{
    for (int i = 0; i < tag.coversCount(); ++i)
    {
        const Cover held = tag.getCover(i);
        // Only covers that loaded and that are of the same kind, link or embedded, are compared.
        if (!held.isOk() || held.isLink() != cover.isLink())
            continue;
        // An empty url, or a cover without a picture, never matches, so such a cover is always
        // added.
        if (cover.isLink() ? !cover.url().empty() && held.url() == cover.url()
                           : cover.hasPicture() && held.bytes() == cover.bytes())
            return true;
    }
    return false;
}
} // namespace

// CommandCoverAdd

CommandCoverAdd::CommandCoverAdd(FilesChanger& changer, int fnum, MP3File* file)
    : CommandCover(changer, fnum, file, nullptr), m_ask(true)
{
}

CommandCoverAdd::CommandCoverAdd(FilesChanger& changer, int fnum, MP3File* file, const std::vector<wxString>& paths,
                                 const wxString& description, int pictureType, bool link)
    : CommandCover(changer, fnum, file, nullptr),
      m_ask(false),
      m_description(description),
      m_pictureType(ValidPictureType(pictureType)),
      m_link(link),
      m_paths(paths)
{
}

bool CommandCoverAdd::execute()
{
    // Without a file nothing is added, and the command reports no change.
    if (!m_file)
        return false;
    if (m_ask)
    {
        // The prompting form needs a prompter. The chosen paths, description, type and link choice
        // replace the fields, and the type is checked as in the other constructor.
        if (!Prompter::Exists())
            return false;
        std::optional<Prompter::PictureFiles> chosen = Prompter::Instance().choosePictureFiles(fileFolder(), m_mode);
        if (!chosen)
            return false;
        m_paths = chosen->paths;
        m_description = chosen->description;
        m_pictureType = ValidPictureType(chosen->pictureType);
        m_link = chosen->link;
    }
    // The Lyrics3 block keeps links only.
    const bool link = m_link || m_mode == Id3v1Tag;
    // Read before any change, for undo.
    m_wasModified = m_file->isModified();
    const wxString folder = fileFolder();
    // Lives for the whole loop, so a Stop pressed while a file decodes skips the remaining paths.
    const DecoderWait wait(wxS("Add pictures"), wxS("Reading the picture files"));
    for (const wxString& path : m_paths)
    {
        if (wait.stopped())
            break;
        Cover cover;
        // A file that fails to load is skipped, and the others are still added.
        if (!cover.Load(path, m_description, m_pictureType, folder, link))
            continue;
        m_file->setModified(true);
        // The index that addCover gives is kept for undo, and m_covers keeps the cover for redo.
        m_addedIdx.push_back(tag().addCover(cover));
        m_covers.push_back(cover);
    }
    // When nothing loaded it returns false, so CommandBatch keeps no snapshot for this file.
    if (m_covers.empty())
        return false;
    announce();
    return true;
}

void CommandCoverAdd::undo()
{
    if (m_covers.empty())
        return;
    RemoveAdded(*m_file, tag(), m_covers.size(), m_addedIdx);
    // The flag is cleared only when the file was unmodified before execute; otherwise it stays
    // set.
    if (!m_wasModified)
        m_file->setModified(false);
    announce();
}

void CommandCoverAdd::redo()
{
    if (m_covers.empty())
        return;
    // Adds the same covers again, in the order execute added them.
    for (const Cover& cover : m_covers)
    {
        m_file->setModified(true);
        tag().addCover(cover);
    }
    announce();
}

// CommandCoverAddOnline

CommandCoverAddOnline::CommandCoverAddOnline(FilesChanger& changer, int fnum, const std::vector<Cover>& covers)
    : CommandCover(changer, fnum, changer.file(fnum), nullptr)
{
    // The found covers are taken as given; execute narrows them to the ones it actually adds.
    m_covers = covers;
}

bool CommandCoverAddOnline::execute()
{
    if (!m_file)
        return false;
    m_wasModified = m_file->isModified();
    const wxString folder = fileFolder();
    // The covers added, which redo adds again.
    std::vector<Cover> added;
    for (const Cover& found : m_covers)
    {
        // Covers that are not ok are skipped.
        if (!found.isOk())
            continue;
        // This file's own copy: a later change of one file's picture stays there.
        Cover cover = found.clone();
        // A link's url is made relative to the MP3 file's folder.
        if (cover.isLink() && !cover.url().empty())
            cover.setUrl(RelativePath(cover.url(), folder));
        // The same release applied again adds nothing.
        if (HoldsPicture(tag(), cover))
            continue;
        m_file->setModified(true);
        m_addedIdx.push_back(tag().addCover(cover));
        added.push_back(cover);
    }
    // From here m_covers holds only what was added, so redo adds exactly those.
    m_covers = std::move(added);
    if (m_covers.empty())
        return false;
    announce();
    return true;
}

void CommandCoverAddOnline::undo()
{
    // Depends on the recorded indices, which execute fills only when something was added.
    if (m_addedIdx.empty())
        return;
    RemoveAdded(*m_file, tag(), m_addedIdx.size(), m_addedIdx);
    if (!m_wasModified)
        m_file->setModified(false);
    announce();
}

void CommandCoverAddOnline::redo()
{
    if (m_addedIdx.empty())
        return;
    for (const Cover& cover : m_covers)
    {
        m_file->setModified(true);
        tag().addCover(cover);
    }
    announce();
}

// CommandCoverAddBatch

CommandCoverAddBatch::CommandCoverAddBatch(FilesChanger& changer, FilesGridAccess& grid)
    : CommandCoverBatch(changer, &grid, 150, 10)
{
}

bool CommandCoverAddBatch::execute()
{
    // The selection is walked with threshold 3 and step 1 here, not with the 150 and 10 that the
    // base uses for the replay.
    std::unique_ptr<SelFnums> sel = selection(3, 1);
    // When nothing is selected or there is no prompter, no prompt is shown and nothing changes.
    if (!sel || !Prompter::Exists())
        return false;
    std::optional<Prompter::PictureFiles> chosen =
        Prompter::Instance().choosePictureFiles(m_changer.collection().folder(), m_mode);
    if (!chosen)
        return false;
    m_paths = chosen->paths;
    m_description = chosen->description;
    m_pictureType = ValidPictureType(chosen->pictureType);
    // The Id3v1 mode forces links, and this is decided once for all the per-file commands.
    m_link = chosen->link || m_mode == Id3v1Tag;
    // Every picture added keeps its own copy of the description.
    if (!AdmitDescription(int64_t(m_description.length()), int64_t(sel->size()) * int64_t(m_paths.size())))
        return false;
    return runCollected(*sel);
}

std::unique_ptr<Command> CommandCoverAddBatch::makeCommand(int fnum)
{
    MP3File* file = m_changer.file(fnum);
    // Files the changer does not give are left alone.
    if (!file)
        return nullptr;
    auto command =
        std::make_unique<CommandCoverAdd>(m_changer, fnum, file, m_paths, m_description, m_pictureType, m_link);
    return command;
}

int64_t CommandCoverAddBatch::ownMemSize() const
{
    // For example, a 5-character description and one 10-character path give 20 + 36 + 80 = 136.
    int64_t size = 4 * static_cast<int64_t>(m_description.length());
    for (const wxString& path : m_paths)
        size += 36 + (path.empty() ? 0 : 8 * static_cast<int64_t>(path.length()));
    return size;
}

// CommandCoverAddOnlineBatch

CommandCoverAddOnlineBatch::CommandCoverAddOnlineBatch(FilesChanger& changer, const std::vector<int>& fnums,
                                                       const std::vector<Cover>& covers)
    : CommandCoverBatch(changer, nullptr, 150, 10), m_onlineCovers(covers), m_fileNumbers(fnums)
{
}

wxString CommandCoverAddOnlineBatch::LinkBaseName(const wxString& folder)
{
    wxString f = folder;
    // Trailing slashes are dropped, but a single remaining character is kept. For example,
    // /music/Album// gives Album, and a folder with no last component gives cover.
    while (f.length() > 1 && f.EndsWith(wxS("/")))
        f.RemoveLast();
    const wxString last = coverpath::Name(f);
    return last.empty() ? wxString(wxS("cover")) : last;
}

void CommandCoverAddOnlineBatch::prepareLinks()
{
    // Only the Id3v1 mode needs links; other modes embed the covers as they were found.
    if (m_mode != Id3v1Tag)
        return;
    const wxString folder = m_changer.collection().folder();
    const wxString base = LinkBaseName(folder);
    for (size_t i = 0; i < m_onlineCovers.size(); ++i)
    {
        Cover& cover = m_onlineCovers[i];
        // Covers that are not ok, and covers that are already links, are left as they are.
        if (!cover.isOk() || cover.isLink())
            continue;
        wxString ext = cover.fileExtension();
        if (ext.empty())
            ext = wxS("jpeg");
        // Pictures are numbered from 1 by their position in the list. For example, the second
        // picture, with a png extension, in folder /m/Album becomes /m/Album/Album-2.png.
        const wxString name =
            coverpath::Join(folder, wxString::Format(wxS("%s-%d.%s"), base, static_cast<int>(i + 1), ext));
        wxString written;
        // Without a known format the bytes are written as they are; otherwise the cover saves
        // itself. In both cases the name actually written comes back in written.
        const bool ok = cover.fileExtension().empty() ? Cover::WriteUniqueFile(name, cover.bytes(), &written)
                                                      : cover.SaveUnique(name, &written);
        if (!ok)
        {
            // The tag of this mode would drop an embedded picture at the next save.
            wxLogError(wxS("'%s' : Can not write the file. The picture is not added."), name);
            // The cover is replaced with none in its place, which keeps the positions of the
            // others.
            cover = Cover::none();
            continue;
        }
        // The link clones the cover's fields but holds no bytes, points at the written file and
        // gets picture type 0.
        Cover link = cover.clone();
        link.setBytes(std::string(), Cover::LinkMime);
        link.setUrl(written);
        link.setPictureType(0);
        cover = link;
    }
}

bool CommandCoverAddOnlineBatch::execute()
{
    // Opened before prepareLinks, so that its write errors are reported together with the per-file
    // failures.
    BatchFailures failures;
    prepareLinks();
    // The given file numbers are walked as they are, with no grid selection.
    VectorSelFnums files(m_fileNumbers);
    const bool changed = runOver(files);
    failures.report(failureIntro(), failureCaption());
    return changed;
}

std::unique_ptr<Command> CommandCoverAddOnlineBatch::makeCommand(int fnum)
{
    if (!m_changer.file(fnum))
        return nullptr;
    // Every file gets the same prepared list, and each command clones the covers it adds.
    return std::make_unique<CommandCoverAddOnline>(m_changer, fnum, m_onlineCovers);
}

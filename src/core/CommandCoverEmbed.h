#pragma once

#include <vector>
#include <wx/string.h>

#include "core/CommandCover.h"

// Turns linked pictures of an ID3v2 tag into embedded ones (nothing in Id3v1Tag mode;
// the ID3v1 pictures of CommonTag mode stay links). The original links are kept:
// undo puts them back and writes no file, so the image files they name are left as
// they are. Redo embeds again.
class CommandCoverEmbed final : public CommandCover
{
public:
    // The pane's form (the selected pictures); the batch's form has no thumbnails.
    CommandCoverEmbed(FilesChanger& changer, int fnum, MP3File* file, CoverThumbs* thumbs);

    bool execute() override;
    void undo() override;
    void redo() override;
    // 128 + the link paths + 4 per handled index + 12 per kept link.
    int64_t memSize() const override;

private:
    std::vector<wxString> m_linkPaths;
    std::vector<int> m_indices;
    std::vector<bool> m_embedded;
};

// Writes embedded pictures of an ID3v2 tag to picture files and links them instead:
// the batch names them after the MP3 file ("Song.jpg"; "Song-1.jpg", "Song-3.png"
// for several), the pane after a name the user picks, with the extension of each
// picture's format. No different file is replaced (see CommandCoverSave). Undo
// embeds the written files again and leaves them on disk.
class CommandCoverLink final : public CommandCover
{
public:
    CommandCoverLink(FilesChanger& changer, int fnum, MP3File* file, CoverThumbs* thumbs);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    // Links the pictures not linked yet; true when any was.
    bool linkPictures();

    std::vector<int> m_indices;
    wxString m_path;
    bool m_replaceAgreed = false;
    std::vector<bool> m_linked;
};

class CommandCoverEmbedBatch final : public CommandCoverBatch
{
public:
    CommandCoverEmbedBatch(FilesChanger& changer, FilesGridAccess& grid);

protected:
    std::unique_ptr<Command> makeCommand(int fnum) override;
};

class CommandCoverLinkBatch final : public CommandCoverBatch
{
public:
    CommandCoverLinkBatch(FilesChanger& changer, FilesGridAccess& grid);

protected:
    std::unique_ptr<Command> makeCommand(int fnum) override;
};

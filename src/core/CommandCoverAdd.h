#pragma once

#include <vector>
#include <wx/string.h>

#include "core/CommandCover.h"

// Adds picture files to one file's tag, embedded or as links. Made by the cover pane
// (asks for the files first) or by CommandCoverAddBatch (files chosen once for all).
// Undo removes exactly the added pictures (empties the list when it held no others).
class CommandCoverAdd final : public CommandCover
{
public:
    // The pane's form: asks for the picture files when executed.
    CommandCoverAdd(FilesChanger& changer, int fnum, MP3File* file);
    // The batch's form.
    CommandCoverAdd(FilesChanger& changer, int fnum, MP3File* file, const std::vector<wxString>& paths,
                    const wxString& description, int pictureType, bool link);

    bool execute() override;
    void undo() override;
    void redo() override;

    const std::vector<int>& addedIndices() const { return m_addedIdx; }

private:
    bool m_ask;
    wxString m_description;
    int m_pictureType = 0;
    bool m_link = false;
    std::vector<wxString> m_paths;
    std::vector<int> m_addedIdx;
};

// Adds the pictures an album lookup found to one file's tag, each file its own copies.
// A picture the tag holds already (the same bytes embedded, whatever its type and
// description, or a link to the same file) is not added again; false when nothing was
// added. Undo removes exactly the added pictures.
class CommandCoverAddOnline final : public CommandCover
{
public:
    CommandCoverAddOnline(FilesChanger& changer, int fnum, const std::vector<Cover>& covers);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    std::vector<int> m_addedIdx;
};

// The Art menu's "add pictures" over the selected files.
class CommandCoverAddBatch final : public CommandCoverBatch
{
public:
    CommandCoverAddBatch(FilesChanger& changer, FilesGridAccess& grid);

    bool execute() override;

protected:
    std::unique_ptr<Command> makeCommand(int fnum) override;
    int64_t ownMemSize() const override;

private:
    wxString m_description;
    int m_pictureType = 0;
    bool m_link = false;
    std::vector<wxString> m_paths;
};

// Applies found pictures to the files an album is applied to. In Id3v1Tag mode,
// whose tag keeps links only, each picture is first written into the folder of the
// files collection as "<folder name>-<n>.<ext>" (never over a different file) and
// linked; a picture that cannot be written is not added.
class CommandCoverAddOnlineBatch final : public CommandCoverBatch
{
public:
    CommandCoverAddOnlineBatch(FilesChanger& changer, const std::vector<int>& fnums, const std::vector<Cover>& covers);

    bool execute() override;

    // The base name of the written pictures: the folder's last component, "cover"
    // for the root.
    static wxString LinkBaseName(const wxString& folder);

protected:
    std::unique_ptr<Command> makeCommand(int fnum) override;

private:
    void prepareLinks();

    std::vector<Cover> m_onlineCovers;
    std::vector<int> m_fileNumbers;
};

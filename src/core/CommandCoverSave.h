#pragma once

#include <wx/string.h>

#include "core/CommandCover.h"

// Writes pictures of one file's tag to picture files: from the pane the selected
// pictures under a name the user picks, from the batch every picture into a chosen
// folder. An embedded picture is written with its own bytes in its own format, or,
// from the pane, in the format the typed name's extension (else the chosen filter)
// names, converted by the picture decoder where it is another; a picture that does
// not convert is not written. A linked file is copied when it is a regular picture file of at
// most 2 MB. No file is replaced unless the user agreed to replace that very file:
// otherwise a picture goes to the first free "Name.ext", "Name (2).ext", ... or to
// one that already holds the same bytes. What could not be written is named in one
// message at the end. Never recorded.
class CommandCoverSave final : public CommandWithoutUndo
{
public:
    // The batch's form: every picture into `folder`.
    CommandCoverSave(FilesChanger& changer, int fnum, MP3File* file, const wxString& folder);
    // The pane's form: the selected pictures, asking for a name.
    CommandCoverSave(FilesChanger& changer, int fnum, MP3File* file, CoverThumbs& thumbs);

    // True when at least one picture was written (or found already there).
    bool execute() override;

    // The files written or reused, in the order of the pictures.
    const std::vector<wxString>& written() const { return m_written; }

private:
    bool writePicture(int idx, int count, const wxString& target, bool replaceAgreed);

    // The pane's: the format asked for (Unknown: each picture's own).
    ImageFormat m_format = ImageFormat::Unknown;
    FilesChanger& m_changer;
    int m_fnum;
    MP3File* m_file;
    CoverThumbs* m_thumbs;   // null: every picture, into the folder m_target
    wxString m_target;
    TagMode m_mode;
    std::vector<wxString> m_written;
};

// The Art menu's "save pictures": every picture of the selected files into a folder.
// Returns false whatever was written.
class CommandCoverSaveBatch final : public CommandCoverBatch
{
public:
    CommandCoverSaveBatch(FilesChanger& changer, FilesGridAccess& grid);

    bool execute() override;
    // Whether any picture was written by the last execute.
    bool wroteAny() const { return m_wroteAny; }

protected:
    std::unique_ptr<Command> makeCommand(int fnum) override;
    wxString failureIntro() const override;

private:
    wxString m_target;
    bool m_wroteAny = false;
};

#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>
#include <wx/string.h>

#include "core/Command.h"
#include "core/CommandBatch.h"
#include "core/FileState.h"
#include "core/Prompter.h"
#include "core/WaitDialogUsing.h"
#include "tag/Cover.h"
#include "tag/PictureCodec.h"
#include "tag/MP3FieldCode.h"

class FilesChanger;
class FilesGridAccess;
class MP3File;
class MP3Tag;

// What the cover commands need of the cover pane's thumbnails. Batches have none.
class CoverThumbs
{
public:
    virtual ~CoverThumbs() = default;
    // Selected indices, in the order they were selected.
    virtual std::vector<int> selectedItems() const = 0;
    // Adds the index to the selection (it must be below count()).
    virtual void select(int idx) = 0;
    virtual int count() const = 0;
    // The file number the pane shows (-1 for none).
    virtual int shownFnum() const = 0;
};

// Thumbnails as vectors (headless use and tests).
class VectorCoverThumbs : public CoverThumbs
{
public:
    std::vector<int> selectedItems() const override { return selected; }
    void select(int idx) override;
    int count() const override { return items; }
    int shownFnum() const override { return fnum; }

    std::vector<int> selected;
    int items = 0;
    int fnum = -1;
    // Every index select() was called with, in order.
    std::vector<int> reselected;
};

// A per-file cover command. Every access goes to the tag that the tag mode at
// construction chooses, so undo after a switch of the tag mode still changes the
// tag the command was made for. Each change sets the file's modified flag; undo
// clears it again when it was clear; each change is announced as a change of the
// Art field of the command's file number.
class CommandCover : public Command
{
public:
    ~CommandCover() override;
    FcState* state() override { return &m_state; }
    // 44 + the snapshots' size + 12 per kept cover.
    int64_t memSize() const override;

    int fnum() const { return m_fnum; }
    TagMode mode() const { return m_mode; }

protected:
    // fnum -1 stands for the current file. `thumbs` is null for a batch's command.
    CommandCover(FilesChanger& changer, int fnum, MP3File* file, CoverThumbs* thumbs);

    MP3Tag& tag() const;
    // The Art field of the file number changed.
    void announce();
    // Selects the indices again in the pane, when it still shows the command's file
    // (indices past its thumbnails are left out).
    void reselect(const std::vector<int>& indices);
    // The folder of the MP3 file.
    wxString fileFolder() const;
    // The command's indices: every index of the tag (thumbs null) or the selected ones,
    // sorted ascending without repeats.
    std::vector<int> chosenIndices() const;

    FilesChanger& m_changer;
    FcState m_state;
    std::vector<Cover> m_covers;
    TagMode m_mode;
    MP3File* m_file;
    CoverThumbs* m_thumbs;
    bool m_wasModified = false;
    int m_fnum;
};

// A cover batch over the grid's selection.
class CommandCoverBatch : public CommandBatch
{
protected:
    CommandCoverBatch(FilesChanger& changer, FilesGridAccess* grid, int threshold, int step);

    wxString failureIntro() const override;
    wxString failureCaption() const override;

    TagMode m_mode;
};

// Keeps the window alive while a cover command waits for the picture decoder (a
// picture file read, a picture converted): for a second it only waits; then the
// progress window says what is waited for, with Stop, which abandons the picture
// (PictureWaits). Under another loop's progress window that window is kept alive.
class DecoderWait
{
public:
    DecoderWait(const wxString& title, const wxString& waitingFor, ProgressClock clock = SteadyClockMs);
    ~DecoderWait();
    DecoderWait(const DecoderWait&) = delete;
    DecoderWait& operator=(const DecoderWait&) = delete;

    static constexpr int64_t kQuietMs = 1000;

    // Stop was pressed: the picture waited for did not decode.
    bool stopped() const { return m_stopped; }

private:
    bool meanwhile();

    wxString m_title;
    wxString m_waitingFor;
    ProgressClock m_clock;
    int64_t m_started;
    bool m_stopped = false;
    std::optional<WaitDialogUsing> m_wait;
    PictureWaits m_scope;
};

// The tag mode a cover command works in: the application's (CommonTag for CurrentTag).
TagMode CoverCommandMode();
// The selected indices below `count`, sorted ascending without repeats.
std::vector<int> SortedCoverIndices(const std::vector<int>& selected, int count);

// Names and folders of the picture files the commands write.
namespace coverpath
{
// The folder part ("/" for the root; empty when there is none).
wxString Folder(const wxString& path);
// The name without folder and extension.
wxString Stem(const wxString& path);
// The last component.
wxString Name(const wxString& path);
// folder + "/" + name.
wxString Join(const wxString& folder, const wxString& name);
} // namespace coverpath

// The extension of the file a picture is written to: its format's, or "jpeg" for a
// format without a handler of its own (written with its bytes as they are); a link's
// own extension.
wxString PictureFileExtension(const Cover& cover);

// Asks for the file to write a picture of the MP3 file to, starting beside it with its
// name and the picture's extension ("Song.png" for a PNG picture); nothing when no
// prompter is installed or the user cancelled.
std::optional<Prompter::PictureSaveFile> AskPictureSaveFile(const wxString& mp3Path, const Cover& picture);

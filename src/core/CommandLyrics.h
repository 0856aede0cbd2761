#pragma once

#include <memory>
#include <vector>
#include <wx/string.h>

#include "core/Command.h"
#include "core/CommandBatch.h"
#include "core/FileState.h"
#include "tag/Lyric.h"
#include "tag/MP3FieldCode.h"

class FilesChanger;
class MP3File;

// Per-file lyrics commands. Each records the lyrics of the tags its tag mode (the
// application's mode when it was built) reaches before it changes them, sets the
// file's modified flag with every change, clears it again on undo when it was clear
// before, and announces the Lyrics field (code 15) of its file number after
// execute, undo and redo. Their snapshot list stays empty.
class CommandLyrics : public Command
{
public:
    // 68, the snapshot list and 12 per recorded lyric.
    int64_t memSize() const override;
    FcState* state() override { return &m_state; }

    // Settings: the folder the lyrics file choosers start in.
    static constexpr const wxChar* OpenFolderKey = wxS("/LyricsDialog/fst/");
    static constexpr const wxChar* SaveFolderKey = wxS("/LyricsSaveDialog/fst/");

protected:
    CommandLyrics(FilesChanger& changer, MP3File* file, int fnum);

    bool reachesId3v1() const { return m_mode == CommonTag || m_mode == Id3v1Tag; }
    bool reachesId3v2() const { return m_mode == CommonTag || m_mode == Id3v2Tag; }
    void record();
    // Puts the recorded lyrics back; clears the modified flag when it was clear.
    void restore();
    void announce();

    FilesChanger& m_changer;
    MP3File* m_file;
    int m_fnum;
    bool m_wasModified = false;
    FcState m_state;
    std::vector<Lyric> m_id3v1Lyrics;
    std::vector<Lyric> m_id3v2Lyrics;
    TagMode m_mode;
};

// Loads a lyrics text file into the tag of the command's mode, replacing its lyrics.
// The pane form asks for the file ("Choose lyrics file"); the other form is given it.
class CommandLyricsAdd : public CommandLyrics
{
public:
    // The current file, asking for the text file.
    CommandLyricsAdd(FilesChanger& changer, MP3File* file);
    // A given text file for file number fnum.
    CommandLyricsAdd(FilesChanger& changer, MP3File* file, const wxString& path, int fnum);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    void apply();

    bool m_ask;
    wxString m_path;
    Lyric m_lyric;
};

// Removes every lyric of the tag of the command's mode; false when it has none.
class CommandLyricsRemoveAll : public CommandLyrics
{
public:
    // fnum -1: the current file.
    CommandLyricsRemoveAll(FilesChanger& changer, int fnum, MP3File* file);

    bool execute() override;
    void undo() override;
    void redo() override;
};

// Replaces the lyrics by an edited text: the ID3v1 tag keeps none for an empty text,
// the ID3v2 tag gets one lyric whatever the text.
class CommandLyricsEdit : public CommandLyrics
{
public:
    CommandLyricsEdit(FilesChanger& changer, wxString&& text, MP3File* file);
    // With a text shared, never changed.
    CommandLyricsEdit(FilesChanger& changer, std::shared_ptr<const wxString> text, MP3File* file);

    bool execute() override;
    void undo() override;
    void redo() override;

private:
    void apply(bool recording);

    Lyric m_lyric;
};

// Writes the first lyric of the file's current tag to a text file. The pane form asks
// for the file ("Save lyrics to file") and asks before it replaces one; the folder
// form writes "<name>.txt" into the folder, or the first of "<name> (2).txt", ...
// that is free or already holds the same text. False when nothing was written.
class CommandLyricsSave : public CommandWithoutUndo
{
public:
    CommandLyricsSave(FilesChanger& changer, MP3File* file);
    CommandLyricsSave(FilesChanger& changer, const wxString& folder, MP3File* file);

    bool execute() override;
    // The file written by the last execute.
    const wxString& written() const { return m_written; }

private:
    FilesChanger& m_changer;
    MP3File* m_file;
    wxString m_target;
    bool m_ask;
    wxString m_written;
};

// Asks for a lyrics text file to load; the chooser starts in the folder stored under
// "/LyricsDialog/fst/", else in `folder`, and stores the chosen file's folder there.
// Empty when cancelled.
wxString ChooseLyricsFile(const wxString& folder);

// Asks for the folder to save lyrics files into ("Choose directory"), starting in the
// folder stored under "/LyricsSaveDialog/fst/", else in `folder`, and stores the
// choice there. Empty when cancelled.
wxString ChooseLyricsFolder(const wxString& folder);

#pragma once

#include <boost/signals2.hpp>
#include <wx/string.h>

#include "Singleton.h"
#include "tag/MP3FieldCode.h"

class FilesCollection;
class MP3File;
class PatternSource;

// The single gate through which the grid, the tool panels and the commands read
// and write the fields of the loaded files, by file number and field code.
//
// The write operations change data only and fire no signal: the code that changed
// a file fires the matching signal afterwards. The changer's own slots (connected
// first) turn them into anyFileChanged and into the current file's signals.
//
// Reading:
//   get      the text every view shows (FormatField: durations as [h:]mm:ss, a
//            comment's line breaks as spaces, ...). For display only: never write
//            it back.
//   getRaw   the stored text (milliseconds, line breaks, ID3v1 text as the byte
//            string held one character per byte, not decoded). What commands work
//            on and what undo records keep.
//
// Writing (which entry point a caller uses):
//   set (4 arguments, no mode)  the grid table's raw write.
//   set (with a mode)           raw into the tag of the mode: the re-encoding
//                               command, which makes the bytes itself.
//   setRaw                      puts back text in its stored form (as getRaw gave
//                               it): the undo of cell, snapshot and task commands,
//                               and the commands that rewrite stored text
//                               themselves (leading/trailing spaces, spaces to
//                               underscores and back).
//   setByEnc                    Unicode text without validation: the property
//                               pane's assignment when it does not validate.
//   setValid (..., Expand::Placeholders)
//                               text the user typed as a pattern: a value typed
//                               into a grid cell (CommandAssignValue from the cell
//                               editor) and the property pane's validating
//                               assignment.
//   setValid (..., Expand::None)
//                               every other validated write: the case and numbering
//                               commands, find and replace, values pasted from the
//                               clipboard, the snapshot commands' apply (album
//                               lookup), and the tasks (batch editor, rename, fill
//                               tags), which expand their patterns themselves
//                               against the file copy before they write.
class FilesChanger
{
public:
    // Whether setValid expands placeholders ("%A", "%title%", "%#") in the value.
    enum class Expand
    {
        None,
        Placeholders
    };

    // The single instance, created on first use over the files collection.
    static FilesChanger& Instance() { return Singleton<FilesChanger>::Instance(); }
    static bool Exists() { return Singleton<FilesChanger>::Exists(); }
    static void Destroy() { Singleton<FilesChanger>::Destroy(); }

    // Over a given collection (tests); Instance() uses Singleton<FilesCollection>.
    explicit FilesChanger(FilesCollection& fc);
    ~FilesChanger();
    FilesChanger(const FilesChanger&) = delete;
    FilesChanger& operator=(const FilesChanger&) = delete;

    // The tag of that file changed as a whole (tag command, undo, redo, task).
    boost::signals2::signal<void(int)> fileChanged;
    // That file was read again from disk.
    boost::signals2::signal<void(int)> fileReloaded;
    // That file's modified flag or saved state changed.
    boost::signals2::signal<void(int)> fileModified;
    // One field of one file changed.
    boost::signals2::signal<void(int, MP3FieldCode)> fieldChanged;
    // Some file changed.
    boost::signals2::signal<void()> anyFileChanged;
    // Rows were hidden or shown again (the shown totals changed).
    boost::signals2::signal<void()> filesShownChanged;

    // Formatted for display, from the file's current tag (codes 0-6 from the file).
    wxString get(int fnum, MP3FieldCode code) const;
    // Formatted for display, from the tag of `mode`.
    wxString get(int fnum, MP3FieldCode code, TagMode mode) const;
    // The stored text, neither formatted nor decoded.
    wxString getRaw(int fnum, MP3FieldCode code) const;
    wxString getRaw(int fnum, MP3FieldCode code, TagMode mode) const;

    MP3File* file(int fnum) const;
    bool isModified(int fnum) const;
    wxString filePath(int fnum) const;
    wxString filePath(const MP3File* file) const;
    FilesCollection& collection() const { return m_fc; }

    // Raw write through the file's current tag (codes 0-6 into the file fields);
    // the file is marked modified only when the tag took the value.
    void set(int fnum, MP3FieldCode code, const wxString& value);
    // Raw write into the tag of `mode`; the file is marked modified.
    void set(int fnum, MP3FieldCode code, const wxString& value, TagMode mode);
    // Puts back a value in the form getRaw (fnum, code, mode) gave it. Exact for
    // the file fields, Id3v1Tag, Id3v2Tag and a file whose current tag is one of
    // them. Through the common view the value is written as setByEnc writes it
    // (ID3v2 as is, ID3v1 in the view encoding); one value cannot restore two tags
    // that differed, so a command that must be exact there records and restores
    // each tag in its own mode.
    void setRaw(int fnum, const wxString& value, MP3FieldCode code, TagMode mode);
    // Unicode text without expansion, validation or transformation; text for the
    // ID3v1 tag is converted to the bytes of the view encoding.
    void setByEnc(int fnum, const wxString& value, MP3FieldCode code, TagMode mode);
    // The write path of user input: (placeholder expansion,) validation,
    // transformation and the ID3v1 8-bit conversion. A value that validates to
    // nothing is not written. An empty value clears the field in the tag of `mode`.
    void setValid(TagMode mode, const wxString& value, int fnum, MP3FieldCode code, Expand expand);

    bool save(int fnum);
    bool reload(int fnum);

    // fnum in -1 .. count-1; publishes the file to CurrentFile.
    void setCurrentFile(int fnum);
    int currentFile() const { return m_current; }

    // Own slots, connected first to the per-file signals.
    void onFileChanged(int fnum);
    void onFileReloaded(int fnum);
    void onFieldChanged(int fnum, MP3FieldCode code);
    void onFileModified(int fnum);

private:
    friend class Singleton<FilesChanger>;
    // Over the program's files collection.
    FilesChanger();

    // The text as the ID3v1 tag stores it: the bytes of the view encoding, one
    // character per byte. Characters without a form there become '?'.
    static wxString ToId3v1Bytes(const wxString& text);
    void writeByEnc(int fnum, const wxString& value, MP3FieldCode code, TagMode target);
    // source: what placeholders expand from; null for no expansion.
    void writeValid(int fnum, const wxString& value, MP3FieldCode code, TagMode target, const PatternSource* source);

    FilesCollection& m_fc;
    int m_current = -1;

    boost::signals2::scoped_connection m_fileChangedConn;
    boost::signals2::scoped_connection m_fileReloadedConn;
    boost::signals2::scoped_connection m_fieldChangedConn;
    boost::signals2::scoped_connection m_fileModifiedConn;
};

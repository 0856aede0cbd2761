/*
 * Stands in for the user's dialogs. Each override appends an Asked record to `asked`, then takes
 * the front of the queue its kind of prompt reads, or a fixed fallback when that queue is empty.
 * Tests fill the public queues before the code runs and read `asked` afterwards, so the order of
 * the records is the order of the prompts. Folder and file choosers share `paths`. The playlist
 * and picture prompts read queues of optionals, popped by scripted::Next, where a queued nullopt
 * answers as a cancel does.
 */
#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "core/Prompter.h"

// Records what was asked and plays back queued answers (tests, headless runs).
// A question without a queued answer gets Cancel (No without Cancel); a chooser or
// a text prompt without one gets nothing.
class ScriptedPrompter : public Prompter
{
public:
    // A folder chooser is noted with its title as text and its start folder as caption.
    struct Asked
    {
        // Which prompt was shown; what text and caption hold depends on it: PictureAdd's text is
        // the start folder, PictureEdit's text the current description, PictureSave's text the
        // name and caption the folder.
        enum Kind { Message, Question, Folder, File, Text, Playlist, PictureAdd, PictureSave, PictureEdit } kind;
        wxString text;
        wxString caption;
        Icon icon = Icon::Information;
        // Kinds that do not set it keep true; PictureAdd sets it false only for an Id3v1Tag mode.
        bool typeEditable = true;   // PictureEdit; PictureAdd: links only when false
    };

    void message(const wxString& text, const wxString& caption, Icon icon) override;
    Answer question(const wxString& text, const wxString& caption, bool withCancel) override;
    wxString chooseFolder(const wxString& title, const wxString& start) override;
    wxString chooseFile(const wxString& title, const wxString& folder, const wxString& name,
                        const wxString& wildcard, bool forSaving) override;
    std::optional<wxString> askText(const wxString& text, const wxString& caption, const wxString& initial) override;

    // Playlists: asked with the two paths as text and caption.
    std::optional<PlaylistAnswers> askPlaylist(const wxString& path, const wxString& copyPath) override;
    // One entry is used per askPlaylist call; a queued nullopt and an empty queue both answer
    // nothing.
    std::deque<std::optional<PlaylistAnswers>> playlists;

    std::vector<Asked> asked;
    // Read only by question, one entry per call; once it is empty, question answers Cancel when
    // withCancel is set, else No.
    std::deque<Answer> answers;
    // Shared by chooseFolder and chooseFile in call order, so a test that queues a folder and then
    // a file must match the order the code asks in; an empty queue answers an empty path.
    std::deque<wxString> paths;
    // A queued nullopt answers as an empty queue does, so a test can script a cancelled prompt
    // between answered ones.
    std::deque<std::optional<wxString>> texts;

    // Pictures: answers in order; an empty queue answers nothing (cancel).
    std::optional<PictureFiles> choosePictureFiles(const wxString& folder, TagMode mode) override;
    std::optional<PictureSaveFile> choosePictureSaveFile(const wxString& folder, const wxString& name) override;
    std::optional<PictureProperties> editPictureProperties(const PictureProperties& current,
                                                           bool typeEditable) override;
    std::deque<std::optional<PictureFiles>> pictureFiles;
    std::deque<std::optional<PictureSaveFile>> pictureSaveFiles;
    std::deque<std::optional<PictureProperties>> pictureProperties;
};

inline void ScriptedPrompter::message(const wxString& text, const wxString& caption, Icon icon)
{
    asked.push_back({Asked::Message, text, caption, icon});
}

inline Prompter::Answer ScriptedPrompter::question(const wxString& text, const wxString& caption, bool withCancel)
{
    // Recorded before the queue is checked, so an unanswered question still appears in `asked`.
    asked.push_back({Asked::Question, text, caption});
    if (answers.empty())
        return withCancel ? Answer::Cancel : Answer::No;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

inline wxString ScriptedPrompter::chooseFolder(const wxString& title, const wxString& start)
{
    asked.push_back({Asked::Folder, title, start});
    if (paths.empty())
        return wxString();
    wxString p = paths.front();
    paths.pop_front();
    return p;
}

inline wxString ScriptedPrompter::chooseFile(const wxString& title, const wxString& /*folder*/, const wxString& /*name*/,
                                      const wxString& /*wildcard*/, bool /*forSaving*/)
{
    // Only the title is kept; folder, name, wildcard and forSaving are dropped, so no test can
    // check them through `asked`.
    asked.push_back({Asked::File, title, wxString()});
    if (paths.empty())
        return wxString();
    wxString p = paths.front();
    paths.pop_front();
    return p;
}

inline std::optional<wxString> ScriptedPrompter::askText(const wxString& text, const wxString& caption,
                                                  const wxString& /*initial*/)
{
    asked.push_back({Asked::Text, text, caption});
    if (texts.empty())
        return std::nullopt;
    auto t = texts.front();
    texts.pop_front();
    return t;
}

namespace scripted
{
// Pops the front entry; an empty queue answers nullopt, the same as a queued nullopt, so the
// result does not show whether the queue ran out.
template <class T>
std::optional<T> Next(std::deque<std::optional<T>>& queue)
{
    if (queue.empty())
        return std::nullopt;
    std::optional<T> t = queue.front();
    queue.pop_front();
    return t;
}
} // namespace scripted

inline std::optional<PlaylistAnswers> ScriptedPrompter::askPlaylist(const wxString& path, const wxString& copyPath)
{
    asked.push_back({Asked::Playlist, path, copyPath});
    return scripted::Next(playlists);
}

inline std::optional<Prompter::PictureFiles> ScriptedPrompter::choosePictureFiles(const wxString& folder, TagMode mode)
{
    Asked a{Asked::PictureAdd, folder, wxString()};
    a.typeEditable = mode != Id3v1Tag;
    asked.push_back(a);
    return scripted::Next(pictureFiles);
}

inline std::optional<Prompter::PictureSaveFile> ScriptedPrompter::choosePictureSaveFile(const wxString& folder,
                                                                                 const wxString& name)
{
    // The order is reversed from chooseFolder: the name goes in text and the folder in caption.
    asked.push_back({Asked::PictureSave, name, folder});
    return scripted::Next(pictureSaveFiles);
}

inline std::optional<Prompter::PictureProperties> ScriptedPrompter::editPictureProperties(const PictureProperties& current,
                                                                                   bool typeEditable)
{
    Asked a{Asked::PictureEdit, current.description, wxString()};
    a.typeEditable = typeEditable;
    asked.push_back(a);
    return scripted::Next(pictureProperties);
}

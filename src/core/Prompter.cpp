#include "core/Prompter.h"

#include <wx/debug.h>

Prompter& Prompter::Instance()
{
    wxASSERT_MSG(s_instance, wxS("s_instance"));
    return *s_instance;
}

void ScriptedPrompter::message(const wxString& text, const wxString& caption, Icon icon)
{
    asked.push_back({Asked::Message, text, caption, icon});
}

Prompter::Answer ScriptedPrompter::question(const wxString& text, const wxString& caption, bool withCancel)
{
    asked.push_back({Asked::Question, text, caption});
    if (answers.empty())
        return withCancel ? Answer::Cancel : Answer::No;
    const Answer a = answers.front();
    answers.pop_front();
    return a;
}

wxString ScriptedPrompter::chooseFolder(const wxString& title, const wxString& start)
{
    asked.push_back({Asked::Folder, title, start});
    if (paths.empty())
        return wxString();
    wxString p = paths.front();
    paths.pop_front();
    return p;
}

wxString ScriptedPrompter::chooseFile(const wxString& title, const wxString& /*folder*/, const wxString& /*name*/,
                                      const wxString& /*wildcard*/, bool /*forSaving*/)
{
    asked.push_back({Asked::File, title, wxString()});
    if (paths.empty())
        return wxString();
    wxString p = paths.front();
    paths.pop_front();
    return p;
}

std::optional<wxString> ScriptedPrompter::askText(const wxString& text, const wxString& caption,
                                                  const wxString& /*initial*/)
{
    asked.push_back({Asked::Text, text, caption});
    if (texts.empty())
        return std::nullopt;
    auto t = texts.front();
    texts.pop_front();
    return t;
}

namespace
{
template <class T>
std::optional<T> Next(std::deque<std::optional<T>>& queue)
{
    if (queue.empty())
        return std::nullopt;
    std::optional<T> t = queue.front();
    queue.pop_front();
    return t;
}
} // namespace

std::optional<PlaylistAnswers> ScriptedPrompter::askPlaylist(const wxString& path, const wxString& copyPath)
{
    asked.push_back({Asked::Playlist, path, copyPath});
    return Next(playlists);
}

std::optional<Prompter::PictureFiles> ScriptedPrompter::choosePictureFiles(const wxString& folder, TagMode mode)
{
    Asked a{Asked::PictureAdd, folder, wxString()};
    a.typeEditable = mode != Id3v1Tag;
    asked.push_back(a);
    return Next(pictureFiles);
}

std::optional<Prompter::PictureSaveFile> ScriptedPrompter::choosePictureSaveFile(const wxString& folder,
                                                                                 const wxString& name)
{
    asked.push_back({Asked::PictureSave, name, folder});
    return Next(pictureSaveFiles);
}

std::optional<Prompter::PictureProperties> ScriptedPrompter::editPictureProperties(const PictureProperties& current,
                                                                                   bool typeEditable)
{
    Asked a{Asked::PictureEdit, current.description, wxString()};
    a.typeEditable = typeEditable;
    asked.push_back(a);
    return Next(pictureProperties);
}

PrompterScope::PrompterScope(Prompter& prompter) : m_previous(Prompter::Exists() ? &Prompter::Instance() : nullptr)
{
    Prompter::Install(&prompter);
}

PrompterScope::~PrompterScope()
{
    Prompter::Install(m_previous);
}

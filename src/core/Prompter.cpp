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

std::optional<PlaylistAnswers> ScriptedPrompter::askPlaylist(const wxString& path, const wxString& copyPath)
{
    asked.push_back({Asked::Playlist, path, copyPath});
    if (playlists.empty())
        return std::nullopt;
    auto a = playlists.front();
    playlists.pop_front();
    return a;
}

PrompterScope::PrompterScope(Prompter& prompter) : m_previous(Prompter::Exists() ? &Prompter::Instance() : nullptr)
{
    Prompter::Install(&prompter);
}

PrompterScope::~PrompterScope()
{
    Prompter::Install(m_previous);
}

#pragma once

#include <deque>
#include <optional>
#include <vector>
#include <wx/string.h>

// The choices of the "Create playlist" dialog. pathKind: 0 relative, 1 absolute,
// 2 absolute without the leading "/"; type: "m3u", "m3u8", "pls" or "pla".
struct PlaylistAnswers
{
    wxString path;
    wxString copyPath;
    bool allFiles = false;
    bool copyFiles = false;
    int pathKind = 0;
    wxString type;
};

// Everything a command or a window asks the user: messages, yes/no questions,
// file and folder choosers, text prompts. The GUI installs one that shows the
// toolkit's dialogs; tests install a ScriptedPrompter. Texts are passed as shown.
class Prompter
{
public:
    enum class Icon { Information, Warning, Error };
    enum class Answer { Yes, No, Cancel };

    virtual ~Prompter() = default;

    virtual void message(const wxString& text, const wxString& caption, Icon icon) = 0;
    // withCancel adds a Cancel button; closing the dialog answers Cancel (No without one).
    virtual Answer question(const wxString& text, const wxString& caption, bool withCancel) = 0;
    // Empty when the user cancelled.
    virtual wxString chooseFolder(const wxString& title, const wxString& start) = 0;
    virtual wxString chooseFile(const wxString& title, const wxString& folder, const wxString& name,
                                const wxString& wildcard, bool forSaving) = 0;
    // Nothing when the user cancelled.
    virtual std::optional<wxString> askText(const wxString& text, const wxString& caption,
                                            const wxString& initial) = 0;

    // Playlists: the "Create playlist" dialog filled with the two paths; nothing
    // when the user cancelled.
    virtual std::optional<PlaylistAnswers> askPlaylist(const wxString& path, const wxString& copyPath) = 0;

    // The installed prompter (assertion "s_instance").
    static Prompter& Instance();
    static bool Exists() { return s_instance != nullptr; }
    static void Install(Prompter* prompter) { s_instance = prompter; }
    // Uninstalls `prompter` when it is the installed one.
    static void Uninstall(Prompter* prompter)
    {
        if (s_instance == prompter)
            s_instance = nullptr;
    }

private:
    static inline Prompter* s_instance = nullptr;
};

// Records what was asked and plays back queued answers (tests, headless runs).
// A question without a queued answer gets Cancel (No without Cancel); a chooser or
// a text prompt without one gets nothing.
class ScriptedPrompter : public Prompter
{
public:
    // A folder chooser is noted with its title as text and its start folder as caption.
    struct Asked
    {
        enum Kind { Message, Question, Folder, File, Text, Playlist } kind;
        wxString text;
        wxString caption;
        Icon icon = Icon::Information;
    };

    void message(const wxString& text, const wxString& caption, Icon icon) override;
    Answer question(const wxString& text, const wxString& caption, bool withCancel) override;
    wxString chooseFolder(const wxString& title, const wxString& start) override;
    wxString chooseFile(const wxString& title, const wxString& folder, const wxString& name,
                        const wxString& wildcard, bool forSaving) override;
    std::optional<wxString> askText(const wxString& text, const wxString& caption, const wxString& initial) override;

    // Playlists: asked with the two paths as text and caption.
    std::optional<PlaylistAnswers> askPlaylist(const wxString& path, const wxString& copyPath) override;
    std::deque<std::optional<PlaylistAnswers>> playlists;

    std::vector<Asked> asked;
    std::deque<Answer> answers;
    std::deque<wxString> paths;
    std::deque<std::optional<wxString>> texts;
};

// Installs a prompter for a scope and restores the one before.
class PrompterScope
{
public:
    explicit PrompterScope(Prompter& prompter);
    ~PrompterScope();
    PrompterScope(const PrompterScope&) = delete;
    PrompterScope& operator=(const PrompterScope&) = delete;

private:
    Prompter* m_previous;
};

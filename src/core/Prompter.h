#pragma once

#include <optional>
#include <vector>
#include <wx/string.h>

#include "tag/ImageInfo.h"
#include "tag/MP3FieldCode.h"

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

    // Pictures ---------------------------------------------------------------
    // Picture files to add to tags, with what every added picture gets.
    struct PictureFiles
    {
        std::vector<wxString> paths;   // in the order chosen
        wxString description;
        int pictureType = 0;
        bool link = false;             // link to the files instead of embedding them
    };
    // "Choose picture files", starting in `folder`; in Id3v1Tag mode only links are
    // offered. Nothing when cancelled.
    virtual std::optional<PictureFiles> choosePictureFiles(const wxString& folder, TagMode mode) = 0;
    // A picture file to save to. `replaceAgreed`: the chosen file exists and the user
    // agreed to replace that very file.
    struct PictureSaveFile
    {
        wxString path;
        bool replaceAgreed = false;
        ImageFormat filterFormat = ImageFormat::Unknown;   // the filter chosen; Unknown for all pictures
    };
    // "Save pictures to files", starting in `folder` with `name`. Nothing when cancelled.
    virtual std::optional<PictureSaveFile> choosePictureSaveFile(const wxString& folder, const wxString& name) = 0;
    // A picture's description and type ("Edit picture properties"); without
    // `typeEditable` only the description can change. Nothing when cancelled.
    struct PictureProperties
    {
        wxString description;
        int pictureType = 0;
    };
    virtual std::optional<PictureProperties> editPictureProperties(const PictureProperties& current,
                                                                   bool typeEditable) = 0;
    // -------------------------------------------------------------------------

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

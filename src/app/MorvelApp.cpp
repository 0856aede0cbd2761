#include "app/MorvelApp.h"

#include "app/MorvelFrame.h"
#include "core/AppNames.h"
#include "core/FileFailures.h"
#include "core/Prompter.h"
#include "core/SettingsStore.h"
#include "picture/ImageHandlers.h"
#include "picture/PictureDecoder.h"
#include "shell/DialogPrompter.h"
#include "shell/ToolkitClipboard.h"
#include "tag/MP3FieldCode.h"
#include "fio/SaveJournal.h"

#include <cstdlib>
#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/stdpaths.h>

// The numbers settings and menus store for the tag modes and sync directions.
static_assert(CommonTag == 0 && Id3v1Tag == 1 && Id3v2Tag == 2 && CurrentTag == 3, "TagMode values");
static_assert(SyncId3v1ToId3v2 == 0 && SyncId3v2ToId3v1 == 1 && SyncBothWays == 2, "TagSyncWay values");

namespace
{
// What the tidying of the journal of interrupted saves at start did, to be told once
// the main window is shown.
wxString& JournalNotice()
{
    static wxString notice;
    return notice;
}
} // namespace

void PrepareApplication()
{
    StartSettings();
    std::vector<FileNote> notes;
    fio::SaveJournal::TidyAtStart(&notes);
    JournalNotice() = LoadNotesMessage(notes);
    RegisterImageHandlers();
    ToolkitClipboard::InstallForProgram();
}

wxString ProgramFolder()
{
    const wxFileName exe(wxStandardPaths::Get().GetExecutablePath());
    return exe.GetPath(wxPATH_GET_VOLUME);
}

MorvelFrame* CreateMainFrame()
{
    return new MorvelFrame(GetProductName(), ProgramFolder());
}

void ShowMainFrame(MorvelFrame* frame, const wxString& folder)
{
    frame->Show();
    const wxString notice = TakeSettingsNotice();
    wxString saves;
    saves.swap(JournalNotice());
    if (folder.empty() && notice.empty() && saves.empty())
        return;
    // One after the other: the folder's load never runs under the message.
    frame->whenPlaced([frame, folder, notice, saves] {
        if (!notice.empty() && Prompter::Exists())
            Prompter::Instance().message(notice, wxS("Settings"), Prompter::Icon::Warning);
        if (!saves.empty() && Prompter::Exists())
            Prompter::Instance().message(saves, wxS("Interrupted saves"), Prompter::Icon::Warning);
        if (!folder.empty())
            frame->openFolderArgument(folder);
    });
}

MorvelApp::MorvelApp() = default;

MorvelApp::~MorvelApp()
{
    if (m_prompter)
        Prompter::Uninstall(m_prompter.get());
}

bool MorvelApp::Initialize(int& argc, wxChar** argv)
{
    // GTK loads the system's GL driver while it starts, to choose visuals for GL
    // drawing, on a display where no GTK program has stored that choice yet (a fresh
    // virtual display, the first GTK program of a session): Mesa's software driver and
    // LLVM, a sixth of the start there. It reads the switch once, while it starts;
    // programs started from here (a player, the browser) must not inherit it. A value
    // the user set stays.
    const bool own = std::getenv("GDK_GL") == nullptr;
    if (own)
        setenv("GDK_GL", "disable", 1);
    const bool started = wxApp::Initialize(argc, argv);
    if (own)
        unsetenv("GDK_GL");
    return started;
}

void MorvelApp::OnInitCmdLine(wxCmdLineParser& parser)
{
    wxApp::OnInitCmdLine(parser);
    parser.AddParam(wxS("folder"), wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
}

bool MorvelApp::OnCmdLineParsed(wxCmdLineParser& parser)
{
    if (parser.GetParamCount() > 0)
    {
        wxFileName dir = wxFileName::DirName(parser.GetParam(0));
        dir.MakeAbsolute();
        m_folderArg = dir.GetPath(wxPATH_GET_VOLUME);
    }
    return wxApp::OnCmdLineParsed(parser);
}

bool MorvelApp::OnInit()
{
    // The toolkit's own options (help, verbose); start-up goes on whatever it says.
    wxApp::OnInit();
    PrepareApplication();

    MorvelFrame* frame = CreateMainFrame();
    m_prompter = std::make_unique<DialogPrompter>(frame);
    Prompter::Install(m_prompter.get());
    SetTopWindow(frame);
    ShowMainFrame(frame, m_folderArg);
    return true;
}

int MorvelApp::OnExit()
{
    // The frame is gone: no dialog has a parent any more.
    Prompter::Uninstall(m_prompter.get());
    EndSettings();
    PictureDecoder::Destroy();
    return wxApp::OnExit();
}

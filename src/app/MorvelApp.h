#pragma once

#include <memory>
#include <wx/app.h>
#include <wx/string.h>

class DialogPrompter;
class MorvelFrame;

// What the application prepares before the main frame exists: the settings (ConfigEx,
// the vendor and application names, the per-user settings file) and the image
// handlers. The program and the GUI tests call it alike.
void PrepareApplication();

// The folder the program's executable lives in (its real path, not argv[0]).
wxString ProgramFolder();

// Builds the main frame with the program's title and folder, as the program does.
MorvelFrame* CreateMainFrame();

// Shows the main frame and, once the frame has its place on the screen (so that what
// is said opens over it), says what was wrong with the settings file, if anything,
// and then loads the folder (the command line's), if any.
void ShowMainFrame(MorvelFrame* frame, const wxString& folder);

// The application: prepares settings and images, shows the main frame and, when the
// command line names a folder, loads it once the window is shown. Start-up never
// fails: an unknown option or a folder that cannot be read still opens the window.
// What commands ask the user goes through toolkit dialogs parented to the frame.
class MorvelApp : public wxApp
{
public:
    MorvelApp();
    ~MorvelApp() override;
    // Starts the toolkit without the GL driver: the program draws nothing with GL.
    bool Initialize(int& argc, wxChar** argv) override;
    bool OnInit() override;
    int OnExit() override;
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

private:
    wxString m_folderArg;
    std::unique_ptr<DialogPrompter> m_prompter;
};

#include "app/MorvelApp.h"

#include <wx/debug.h>
#include <wx/init.h>
#include <wx/log.h>

wxIMPLEMENT_APP_NO_MAIN(MorvelApp);

int main(int argc, char** argv)
{
    // Internal checks have no effect in the program; debug messages are dropped.
    wxDisableAsserts();
    wxLog::SetLogLevel(wxLOG_Info);
    return wxEntry(argc, argv);
}

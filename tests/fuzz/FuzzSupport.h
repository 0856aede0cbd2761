#pragma once

#include <wx/init.h>
#include <wx/log.h>

// The toolkit's base started once for a target, its log silent.
inline void StartToolkit()
{
    static wxInitializer init;
    wxLog::EnableLogging(false);
}

#pragma once

// A window manager on the test's display, for display tests where placement, maximising
// or focus matter: openbox, started by the object and ended when it goes, however the
// test ends (a ChildProcess: it dies with the test and at its time limit at the latest).
// Needs the shell library (WindowManagerRunning).
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "Screenshot.h"
#include "shell/WindowManager.h"

class WindowManagerSession
{
public:
    static constexpr const char* kProgram = "/usr/bin/openbox";

    // Whether openbox is installed; a test skips without it.
    static bool Installed() { return ::access(kProgram, X_OK) == 0; }

    // Starts openbox on $DISPLAY and waits until it manages the display.
    WindowManagerSession()
        : m_wm([] {
              // Quiet: its warnings are not the test's output.
              const int null = ::open("/dev/null", O_WRONLY);
              if (null >= 0)
              {
                  ::dup2(null, 1);
                  ::dup2(null, 2);
              }
              ::execl(kProgram, "openbox", "--sm-disable", static_cast<char*>(nullptr));
              return 127;
          })
    {
        m_running = m_wm.started() && SettleUntil([] { return WindowManagerRunning(); }, 20000);
    }

    // Ends it and waits until the display has no window manager again.
    ~WindowManagerSession()
    {
        m_wm.stop();
        SettleUntil([] { return !WindowManagerRunning(); }, 10000);
    }

    WindowManagerSession(const WindowManagerSession&) = delete;
    WindowManagerSession& operator=(const WindowManagerSession&) = delete;

    // Whether it came up and manages the display.
    bool running() const { return m_running; }

private:
    ChildProcess m_wm;
    bool m_running = false;
};

#pragma once

// Whether a window manager runs on the display: one that maximises, places and
// focuses windows when asked. False under a bare X server (Xvfb, some kiosk
// set-ups), after the window manager has ended, and without a display; true on
// Wayland, where the compositor does it.
bool WindowManagerRunning();

#!/usr/bin/env bash
# Remakes docs/screenshots/main-window.png (the main window over samples/) and
# docs/screenshots/edit-menu.png (the same with the Edit menu opened by Alt+E), on a
# virtual display (xvfb-run). Builds the GUI tests first.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cmake -S "$ROOT" -B "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$ROOT/build" --target app_gui_tests -j"$(nproc)"
mkdir -p "$ROOT/docs/screenshots"
LC_ALL=C.UTF-8 LV_SAMPLES_DIR="$ROOT/samples" LV_SCREENSHOT_OUT="$ROOT/docs/screenshots/main-window.png" \
  LV_EDIT_MENU_OUT="$ROOT/docs/screenshots/edit-menu.png" \
  xvfb-run -a -s "-screen 0 1280x800x24" \
  "$ROOT/build/tests/app/gui/app_gui_tests" --gtest_filter='*MainWindowScreenshot*:*EditMenuScreenshot*'
echo "wrote $ROOT/docs/screenshots/main-window.png and edit-menu.png"

#!/usr/bin/env bash
# Builds Lumivox and starts it: bash scripts/run.sh [folder]
# Installs missing packages first (scripts/deps.sh); configures build/ only when it has
# not been configured yet (scripts/configure.sh). The folder, when given, is
# selected in the folder tree and loaded into the grid once the window is shown
# (it becomes the folder "&Rescan folder" reloads). Returns the program's exit status.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set); Lumivox needs a desktop session" >&2
  exit 2
fi
if [ $# -gt 1 ]; then
  echo "usage: bash scripts/run.sh [folder]" >&2
  exit 2
fi
FOLDER=()
if [ $# -eq 1 ]; then
  if [ ! -d "$1" ]; then
    echo "run.sh: '$1' is not a folder" >&2
    exit 2
  fi
  FOLDER=("$(cd "$1" && pwd)")
fi

bash "$ROOT/scripts/deps.sh"
bash "$ROOT/scripts/configure.sh" "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$ROOT/build" --target lumivox -j"$(nproc)"

exec "$ROOT/build/src/app/lumivox" "${FOLDER[@]}"

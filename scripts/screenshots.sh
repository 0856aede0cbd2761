#!/usr/bin/env bash
# Remakes the README's screenshots on a virtual display (xvfb-run): docs/screenshots/
# main-window.png (the main window over the samples), docs/screenshots/edit-menu.png
# (the same with the Edit menu opened by Alt+E), docs/screenshots/album-lookup.png
# (the album lookup dialog over three samples, after Get, with the second match read,
# the Genre column and one title protected)
# docs/screenshots/album-lookup-musicbrainz.png (the same at a local MusicBrainz
# server, the first release read with its cover from a local Discogs server),
# docs/screenshots/rename-panel.png (the "Rename files" page with a pattern, its
# preview and the prompt), docs/screenshots/batch-editor.png (the "Editor" page
# with a typed Title and Comment to be emptied), docs/screenshots/fill-panel.png
# (the "Tags by filenames" page over the samples with the preview of the first
# file's name) and docs/screenshots/tag-panes.png (the "Tag" page and "Tag window
# 2", one on "Current tag", one on "ID3v1 tag" under windows-1251),
# docs/screenshots/lyrics-pane.png ("Tag window 2" on "Lyrics" over the sample with
# lyrics) and docs/screenshots/cover-pane.png ("Tag window 2" on "Art" with the first
# sample's two pictures, one selected).
# Builds the GUI tests first.
#
# The samples are copied into Music/Samples of a temporary home folder that this script
# makes under /home (HOME points there) and removes however it ends, so it runs as root.
# Where the system lets it (a private mount namespace), the pictures are taken in a view
# of the file system that holds only the standard top folders, with that home alone in
# /home: the folder tree and the status line show no folder of the build machine.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SCRIPT="scripts/screenshots.sh"

# capture PROJECT: the two pictures, with the project at PROJECT; HOME is made here.
capture() {
  local project=$1 home=/home/demo
  if ! mkdir -m 0755 "$home" 2>/dev/null; then
    home=$(mktemp -d /home/demo.XXXXXX) || {
      echo "screenshots.sh: cannot make a home folder under /home (run it as root)" >&2
      exit 1
    }
    chmod 0755 "$home"
  fi
  MADE_HOME=$home
  trap 'rm -rf "$MADE_HOME"' EXIT
  trap 'exit 130' INT TERM HUP
  mkdir -p "$home/Music"
  cp -r "$project/samples" "$home/Music/Samples"
  mkdir -p "$project/docs/screenshots"
  (
    cd "$home"
    HOME="$home" LC_ALL=C.UTF-8 LV_SAMPLES_DIR="$home/Music/Samples" \
      LV_SCREENSHOT_DIR="$project/build/screenshots" \
      LV_SCREENSHOT_OUT="$project/docs/screenshots/main-window.png" \
      LV_EDIT_MENU_OUT="$project/docs/screenshots/edit-menu.png" \
      LV_ALBUM_LOOKUP_OUT="$project/docs/screenshots/album-lookup.png" \
      LV_RENAME_PANEL_OUT="$project/docs/screenshots/rename-panel.png" \
      LV_TAG_PANES_OUT="$project/docs/screenshots/tag-panes.png" \
      LV_BATCH_EDITOR_OUT="$project/docs/screenshots/batch-editor.png" \
      LV_ALBUM_LOOKUP_MB_OUT="$project/docs/screenshots/album-lookup-musicbrainz.png" \
      LV_FILL_PANEL_OUT="$project/docs/screenshots/fill-panel.png" \
      LV_LYRICS_PANE_OUT="$project/docs/screenshots/lyrics-pane.png" \
      LV_COVER_PANE_OUT="$project/docs/screenshots/cover-pane.png" \
      xvfb-run -a -s "-screen 0 1280x800x24" \
      "$project/build/tests/app/gui/app_gui_tests" \
      --gtest_filter='*MainWindowScreenshot*:*EditMenuScreenshot*:*RenamePanelScreenshot*:*BatchEditorScreenshot*:*TagPanesScreenshot*:AlbumLookupEndToEnd.*:MusicBrainzLookupEndToEnd.*:*FillPanelScreenshot*:*LyricsPaneScreenshot*:*CoverPaneScreenshot*'
  )
}

# isolate NEWROOT (inside a private mount namespace): a root holding the standard top
# folders (the system's own where the program needs them, else empty), an empty /home,
# and the project at /mnt/lumivox; then the capture in it.
isolate() {
  local newroot=$1 d
  mount -t tmpfs -o mode=0755 lumivox-root "$newroot"
  for d in bin lib lib32 lib64 libx32 sbin; do
    if [ -L "/$d" ]; then
      ln -s "$(readlink "/$d")" "$newroot/$d"
    elif [ -d "/$d" ]; then
      mkdir "$newroot/$d"
      mount --rbind "/$d" "$newroot/$d"
    fi
  done
  for d in dev etc proc run sys tmp usr var; do
    mkdir "$newroot/$d"
    mount --rbind "/$d" "$newroot/$d"
  done
  mkdir "$newroot/boot" "$newroot/home" "$newroot/media" "$newroot/mnt" "$newroot/opt" "$newroot/srv"
  mkdir -m 0700 "$newroot/root"
  mount -t tmpfs -o mode=0755 lumivox-home "$newroot/home"
  mkdir "$newroot/mnt/lumivox"
  mount --bind "$ROOT" "$newroot/mnt/lumivox"
  mount -o remount,ro "$newroot"
  chroot "$newroot" /bin/bash "/mnt/lumivox/$SCRIPT" --capture /mnt/lumivox
}

case "${1:-}" in
  --capture)
    capture "$2"
    exit
    ;;
  --isolate)
    isolate "$2"
    exit
    ;;
esac

bash "$ROOT/scripts/configure.sh" "$ROOT/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$ROOT/build" --target app_gui_tests -j"$(nproc)"
if [ "$(id -u)" -eq 0 ] && unshare --mount --propagation private true 2>/dev/null; then
  # In the build folder: the project is bound without what is mounted below it.
  newroot=$(mktemp -d "$ROOT/build/screenshot-root.XXXXXX")
  trap 'rmdir "$newroot"' EXIT
  trap 'exit 130' INT TERM HUP
  unshare --mount --propagation private bash "$ROOT/$SCRIPT" --isolate "$newroot"
else
  echo "screenshots.sh: no private mount namespace here: the folder tree shows this machine's folders" >&2
  bash "$ROOT/$SCRIPT" --capture "$ROOT"
fi
echo "wrote $ROOT/docs/screenshots/main-window.png, edit-menu.png, album-lookup.png, album-lookup-musicbrainz.png, rename-panel.png, batch-editor.png, fill-panel.png, tag-panes.png, lyrics-pane.png and cover-pane.png"

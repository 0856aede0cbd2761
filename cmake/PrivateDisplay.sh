#!/usr/bin/env bash
# Launcher of the test programs that need a display. With LV_PRIVATE_DISPLAY=1 (set by
# scripts/test.sh) every run (a shard of a display test program) gets a virtual X
# server of its own, so shards can run side by side without sharing focus, pointer,
# keyboard or clipboard; otherwise the command runs on the display it was given (e.g.
# under xvfb-run -a).
set -u
if [ "${LV_PRIVATE_DISPLAY:-}" != 1 ]; then
  exec "$@"
fi
dir=$(mktemp -d)
# The server writes its display number to fd 3 once it accepts clients; it picks a
# free number itself, so parallel starts do not collide. Same screen as xvfb-run's.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$dir/display" 2>"$dir/log" >/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$dir"' EXIT
trap 'exit 143' TERM INT
# Waited for up to a minute, scaled by LV_TEST_TIME_SCALE like the tests' own bounds.
rounds=$(awk -v s="${LV_TEST_TIME_SCALE:-1}" 'BEGIN { if (s + 0 <= 0) s = 1; printf "%d", 60 * s / 0.05 }')
for _ in $(seq "$rounds"); do
  [ -s "$dir/display" ] && break
  kill -0 "$xvfb" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$dir/display" ]; then
  echo "no virtual display could be started:" >&2
  cat "$dir/log" >&2
  exit 1
fi
DISPLAY=:$(head -n 1 "$dir/display") "$@"

#!/usr/bin/env bash
# Configures a build folder only where needed: bash scripts/configure.sh DIR [-DNAME=VALUE...]
# CMake's configure step runs when DIR has no CMake cache or no generated build files
# yet, or when its cache holds another value for one of the given options. Otherwise it
# is left to `cmake --build`, which re-runs it by itself when a CMake file changed.
# A folder keeps the generator it was first configured with (Ninja for a new one).
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
if [ $# -lt 1 ]; then
  echo "usage: bash scripts/configure.sh DIR [-DNAME=VALUE...]" >&2
  exit 2
fi
dir=$1
shift

needed=0
cache="$dir/CMakeCache.txt"
if [ ! -f "$cache" ] || { [ ! -f "$dir/Makefile" ] && [ ! -f "$dir/build.ninja" ]; }; then
  needed=1
else
  for opt in "$@"; do
    setting=${opt#-D}
    name=${setting%%=*}
    value=${setting#*=}
    name=${name%%:*}
    # The cache line is NAME:TYPE=VALUE; compare the text after the first "=".
    line=$(grep -m 1 "^${name}:[A-Z]*=" "$cache" || true)
    if [ "${line#*=}" != "$value" ] || [ -z "$line" ]; then
      needed=1
      break
    fi
  done
fi
if [ "$needed" = 1 ]; then
  generator=()
  # A new build folder gets Ninja: a build with nothing to do takes it a tenth of a
  # second, where make spends one to two seconds starting a CMake process per target.
  if [ ! -f "$cache" ] && [ -z "${CMAKE_GENERATOR:-}" ] && command -v ninja >/dev/null; then
    generator=(-G Ninja)
  fi
  cmake -S "$ROOT" -B "$dir" "${generator[@]}" "$@"
fi

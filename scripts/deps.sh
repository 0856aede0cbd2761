#!/usr/bin/env bash
# Installs the Debian 12 packages the project needs (only what is missing).
set -euo pipefail
PKGS=(cmake ninja-build g++ make pkg-config libwxgtk3.2-dev libboost-dev libssl-dev
      libmusicbrainz5-dev libxml2-dev libexpat1-dev zlib1g-dev libjpeg-dev libpng-dev libseccomp-dev libdiscid-dev libcurl4-openssl-dev libxxhash-dev xvfb xauth xdg-utils python3 python3-mutagen
      googletest libgtest-dev libx11-dev xdotool openbox bindfs fusefat dosfstools lame clang-14 libclang-rt-14-dev lld)
# One dpkg-query for all of them (it names the unknown ones on stderr and exits 1).
declare -A installed=()
while read -r name want flag state; do
  if [ "$want $flag $state" = "install ok installed" ]; then installed[$name]=1; fi
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PKGS[@]}" 2>/dev/null || true)
missing=()
for p in "${PKGS[@]}"; do
  [ -n "${installed[$p]:-}" ] || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update
  $SUDO apt-get install -y --no-install-recommends "${missing[@]}"
fi

# A locale with a decimal comma, for the tests that check locale-independent numbers.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  if ! dpkg-query -W -f='${Status}' locales 2>/dev/null | grep -q "install ok installed"; then
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends locales \
      || { $SUDO apt-get update && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends locales; }
  fi
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

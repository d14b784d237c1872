#!/usr/bin/env bash
# Installs what building, testing and benchmarking need on Debian 12.
# Packages already present are left alone, so a second run costs nothing.
set -euo pipefail
packages=(g++ clang libclang-rt-14-dev make cmake pkg-config libgtest-dev libpcre2-dev libffi-dev python3 python3-markdown python3.11 perl tcl8.6 lua5.4 time lighttpd dpkg-dev
  qt6-base-dev libgl-dev libqscintilla2-qt6-dev qt6-image-formats-plugins libgif-dev fonts-ipafont-gothic
  libfontconfig-dev xvfb xauth)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

#!/usr/bin/env bash
# Builds the Debian package of Velloc (programs, manual, MIME definitions,
# icons and desktop entries) with CPack into build-deb/; install it with
#   sudo apt install ./build-deb/velloc_*.deb
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh
cmake -S . -B build-deb -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
cmake --build build-deb -j"$(nproc)"
cd build-deb
cpack -G DEB
ls -1 "$PWD"/velloc_*.deb

#!/usr/bin/env bash
# Sets up, builds everything and runs every test (unit, golden and script
# tests). With VELLOC_SANITIZE=ON the build uses AddressSanitizer and
# UndefinedBehaviorSanitizer in its own folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh
sanitize="${VELLOC_SANITIZE:-OFF}"
if [ "$sanitize" = ON ]; then
  dir=build-sanitize
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DVELLOC_SANITIZE=ON >/dev/null
else
  dir=build
  cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$dir" -j"$(nproc)"
cd "$dir"
ctest --output-on-failure -j"$(nproc)"

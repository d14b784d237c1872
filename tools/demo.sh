#!/usr/bin/env bash
# Sets up, builds ConsoleVelloc and runs the demo program.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup-debian.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target ConsoleVelloc
./build/bin/ConsoleVelloc examples/hello.vel -c

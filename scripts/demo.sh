#!/usr/bin/env bash
# Sets up, builds and runs a demo model in vembra (the production line
# example unless another script is given).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/release -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEMBRA_TESTS=OFF >/dev/null
cmake --build build/release -j"$(nproc)" --target vembra
exec build/release/vembra "${1:-examples/production_line.vem}"

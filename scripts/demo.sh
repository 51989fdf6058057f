#!/usr/bin/env bash
# Sets up, builds and runs a demo model in vembra (the production line
# example unless another script is given).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEMBRA_TESTS=OFF >/dev/null
cmake --build build/demo -j"$(nproc)" --target vembra
exec build/demo/vembra "${1:-examples/production_line.vem}"

#!/usr/bin/env bash
# Sets up, builds and runs a demo model in vembra (the production line
# example unless another script is given).  A relative path is taken from
# the directory the command was typed in, else from the repository
# (examples/railway.vem works from anywhere).
set -euo pipefail
repo=$(realpath -- "$(dirname "$0")/..")
script=${1:-}
if [[ -n $script ]]; then
  if [[ -f $script ]]; then
    script=$(realpath -- "$script")
  elif [[ $script != /* && -f $repo/$script ]]; then
    script=$repo/$script
  else
    echo "demo.sh: no file $script" >&2
    exit 2
  fi
fi
cd "$repo"
bash scripts/setup.sh
cmake -S . -B build/demo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEMBRA_TESTS=OFF >/dev/null
cmake --build build/demo -j"$(nproc)" --target vembra
exec build/demo/vembra "${script:-examples/production_line.vem}"

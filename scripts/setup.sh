#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test the project.
# Pass extra package names to install them too (the benchmark peers, say).
set -euo pipefail

packages=(build-essential cmake pkg-config libgtest-dev libgmock-dev
          libbenchmark-dev libreadline-dev clang libclang-rt-14-dev
          libcairo2-dev fonts-dejavu-core libcpp-httplib-dev nlohmann-json3-dev libgraphviz-dev chromium nodejs "$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  echo "installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
fi

# The browser tests drive chromium through the npm package of their folder.
browser_tests="$(dirname "$0")/../tests/browser"
if [ -f "$browser_tests/package-lock.json" ] && [ ! -d "$browser_tests/node_modules" ]; then
  (cd "$browser_tests" && npm ci --no-audit --no-fund)
fi

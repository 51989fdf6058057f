#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks to build and test the project.
# Pass extra package names to install them too (the benchmark peers, say).
set -euo pipefail

packages=(build-essential cmake pkg-config libgtest-dev libgmock-dev
          libbenchmark-dev libreadline-dev clang libclang-rt-14-dev
          libcairo2-dev fonts-dejavu-core "$@")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
echo "installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"

#!/usr/bin/env bash
# Configures and builds Tavrel. Usage: scripts/build.sh [BUILD_DIR] [--sanitize]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build
sanitize=OFF
for arg in "$@"; do
  case "$arg" in
    --sanitize) sanitize=ON ;;
    *) build_dir="$arg" ;;
  esac
done
cmake -S . -B "$build_dir" -G Ninja -DTAVREL_SANITIZE="$sanitize" >/dev/null
cmake --build "$build_dir" -j "$(nproc)"

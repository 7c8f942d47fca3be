#!/usr/bin/env bash
# Configures and builds Tavrel.
# Usage: scripts/build.sh [BUILD_DIR] [--sanitize] [--no-tests] [--target NAME]...
#   --sanitize     AddressSanitizer and UndefinedBehaviorSanitizer
#   --no-tests     leave the tests out of the build tree
#   --target NAME  build only these targets (and what they need); default: everything
# CMAKE_BUILD_PARALLEL_LEVEL sets the number of jobs (default: every processor this process may use).
# The compilers run through ccache when it is installed. Its cache stays outside the source tree
# (ccache's default, ~/.cache/ccache, or CCACHE_DIR), and clones in other folders share it.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build
sanitize=OFF
tests=ON
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) sanitize=ON; shift ;;
    --no-tests) tests=OFF; shift ;;
    --target) targets+=(--target "${2:?--target needs a name}"); shift 2 ;;
    -*) echo "build: unknown option $1" >&2; exit 2 ;;
    *) build_dir="$1"; shift ;;
  esac
done

launcher=""
if command -v ccache >/dev/null; then
  launcher=ccache
  # Paths below the source tree are hashed relative to it, and the build folder is not hashed,
  # so a fresh clone elsewhere finds what an earlier clone compiled.
  export CCACHE_BASEDIR="$PWD" CCACHE_NOHASHDIR=true
fi
cmake -S . -B "$build_dir" -G Ninja -DTAVREL_SANITIZE="$sanitize" -DTAVREL_BUILD_TESTS="$tests" \
  -DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher" >/dev/null
cmake --build "$build_dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}"

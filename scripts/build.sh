#!/usr/bin/env bash
# Configures and builds Tavrel.
# Usage: scripts/build.sh [BUILD_DIR] [--sanitize] [--no-tests] [--werror] [--target NAME]... [--test-objects]
#   --sanitize     AddressSanitizer and UndefinedBehaviorSanitizer, compiled with clang
#   --no-tests     leave the tests out of the build tree
#   --werror       warnings are errors (also when TAVREL_WERROR=ON is in the environment)
#   --target NAME  build only these targets (and what they need); default: everything
#   --test-objects compile the test sources (and what they need first), linking no test program
# CMAKE_BUILD_PARALLEL_LEVEL sets the number of jobs (default: every processor this process may use).
# The compilers run through ccache when it is installed (see CMakeLists.txt).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build
sanitize=OFF
tests=ON
werror="${TAVREL_WERROR:-OFF}"
targets=()
test_objects=OFF
while [ $# -gt 0 ]; do
  case "$1" in
    --sanitize) sanitize=ON; shift ;;
    --no-tests) tests=OFF; shift ;;
    --werror) werror=ON; shift ;;
    --target) targets+=(--target "${2:?--target needs a name}"); shift 2 ;;
    --test-objects) test_objects=ON; shift ;;
    -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
    -*) echo "build: unknown option $1 (see --help)" >&2; exit 2 ;;
    *) build_dir="$1"; shift ;;
  esac
done

config=()
if [ "$sanitize" = ON ]; then
  # clang compiles the sanitized build in about half of g++'s processor time.
  config+=(-DCMAKE_C_COMPILER="$(command -v clang)" -DCMAKE_CXX_COMPILER="$(command -v clang++)")
fi
# A folder configured with another compiler, or from a clone in another place (CI builds each clone
# through one fixed path), is configured afresh, keeping its choice of the manager. Left to CMake, the
# compiler's change drops the whole cache and re-runs with the compiler alone: the folder then silently
# loses the sanitizers and the other options given here; another place is refused.
cache="$build_dir/CMakeCache.txt"
if [ -f "$cache" ]; then
  wanted="$(command -v "${CXX:-c++}")"
  [ "$sanitize" = ON ] && wanted="$(command -v clang++)"
  had="$(sed -n 's/^CMAKE_CXX_COMPILER:[A-Z]*=//p' "$cache")"
  home="$(sed -n 's/^CMAKE_HOME_DIRECTORY:[A-Z]*=//p' "$cache")"
  if { [ -n "$had" ] && [ "$(readlink -f "$had")" != "$(readlink -f "$wanted")" ]; } ||
     { [ -n "$home" ] && [ "$home" != "$PWD" ] && [ "$home" != "$(pwd -P)" ]; }; then
    if manager="$(grep -s '^TAVREL_BUILD_MANAGER:BOOL=' "$cache")"; then
      config+=(-DTAVREL_BUILD_MANAGER="${manager#*=}")
    fi
    rm -rf "$cache" "$build_dir/CMakeFiles"
  fi
fi
[ "$test_objects" = ON ] && tests=ON
cmake -S . -B "$build_dir" -G Ninja -DTAVREL_SANITIZE="$sanitize" -DTAVREL_BUILD_TESTS="$tests" -DTAVREL_WERROR="$werror" "${config[@]}" >/dev/null
if [ "$test_objects" = ON ]; then
  # Every object file of the tests' own sources; Ninja makes what they need first (precompiled
  # headers, generated sources).
  mapfile -t objects < <(ninja -C "$build_dir" -t targets all | sed -n 's|^\(tests/[^:]*\.o\): .*|\1|p')
  [ "${#objects[@]}" -gt 0 ] || { echo "build: no test objects in $build_dir" >&2; exit 1; }
  exec ninja -C "$build_dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${objects[@]}"
fi
cmake --build "$build_dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" "${targets[@]}"

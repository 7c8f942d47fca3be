#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every
# test with the real test peers, the fuzz targets over their seeds among them.
# Usage: scripts/test.sh [extra ctest arguments]
set -euo pipefail
. "$(dirname "$0")/as-root.sh"
need_root "the package installation and the test peers' private network namespace" "$@"
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build-asan --sanitize --werror
# The program's own fault translator handles SIGSEGV, SIGBUS, SIGFPE and SIGILL in the tests.
# intercept_tls_get_addr=0: clang 14's leak checker takes some glibc 2.36 dynamic TLS blocks (those of
# the loaded actions module, say) for an old glibc's header and reads a bogus range from them, so
# a program ends with "Tracer caught signal 11" instead of its exit code now and then. Static TLS,
# stacks and the heap are still scanned.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0:allow_user_segv_handler=1:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# CTest starts the longest tests first by the times it measured in earlier runs. Those are kept
# outside the clone, like the compiler cache, so that a fresh clone's run does not end on a long
# test started last; without them the entries' estimated costs order the run.
costs_dir="${XDG_CACHE_HOME:-$HOME/.cache}/tavrel"
costs=build-asan/Testing/Temporary/CTestCostData.txt
if [ ! -e "$costs" ] && [ -f "$costs_dir/CTestCostData.txt" ]; then
  mkdir -p "$(dirname "$costs")"
  cp "$costs_dir/CTestCostData.txt" "$costs"
fi
status=0
scripts/with-peers.sh ctest --test-dir build-asan --output-on-failure -j "$(nproc)" "$@" || status=$?
if [ -f "$costs" ] && mkdir -p "$costs_dir"; then
  cp "$costs" "$costs_dir/CTestCostData.txt.$$" && mv -f "$costs_dir/CTestCostData.txt.$$" "$costs_dir/CTestCostData.txt"
fi
exit "$status"

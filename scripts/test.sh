#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every
# test with the real test peers, the fuzz targets over their seeds among them.
# Usage: scripts/test.sh [extra ctest arguments]
set -euo pipefail
. "$(dirname "$0")/as-root.sh"
need_root "the package installation and the test peers' private network namespace" "$@"
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build-asan --sanitize
# The program's own fault translator handles SIGSEGV, SIGBUS, SIGFPE and SIGILL in the tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allow_user_segv_handler=1:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
scripts/with-peers.sh ctest --test-dir build-asan --output-on-failure -j "$(nproc)" "$@"

#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and UndefinedBehaviorSanitizer, and runs every
# test with the real test peers. Usage: scripts/test.sh [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build-asan --sanitize
# The fuzz targets run first, so the test run's summary closes the output.
if [ -x scripts/fuzz.sh ]; then scripts/fuzz.sh; fi
# The program's own fault translator handles SIGSEGV, SIGBUS, SIGFPE and SIGILL in the tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allow_user_segv_handler=1:handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
scripts/with-peers.sh ctest --test-dir build-asan --output-on-failure -j "$(nproc)" "$@"

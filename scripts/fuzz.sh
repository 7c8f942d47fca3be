#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer, coverage of
# our own code) and runs each for a bounded time over seeds from the test fixtures. Exits non-zero
# when a target finds a crash, a leak or a time-out; the input is kept in <build>/fuzz-artifacts.
# Usage: scripts/fuzz.sh [seconds per target]   (TAVREL_FUZZ_BUILD, TAVREL_FUZZ_JOBS override)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-${TAVREL_FUZZ_SECONDS:-30}}"
build_dir="${TAVREL_FUZZ_BUILD:-build-fuzz}"
jobs="${TAVREL_FUZZ_JOBS:-$(nproc)}"

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVREL_FUZZ=ON -DTAVREL_BUILD_TESTS=ON -DTAVREL_BUILD_MANAGER=OFF -DTAVREL_SANITIZE=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link -Wno-error=unknown-attributes" >/dev/null
cmake --build "$build_dir" -j "$jobs" --target fuzz_message fuzz_date

work="$(cd "$build_dir" && pwd)/fuzz-work"
rm -rf "$work"
mkdir -p "$work/root" "$work/artifacts" "$work/corpus-message" "$work/corpus-date"
export TAVREL_ROOT="$work/root"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

run() {
  local target="$1" corpus="$2" seeds="$3"; shift 3
  echo "fuzz: $target for ${seconds}s"
  "$build_dir/tests/$target" "$corpus" "$seeds" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$work/artifacts/$target-" -close_fd_mask=1 -print_final_stats=1 "$@" 2>"$work/$target.log" || {
    tail -n 60 "$work/$target.log"
    echo "fuzz: $target found a failure; input in $work/artifacts" >&2
    return 1
  }
  grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$work/$target.log" | sed "s/^/fuzz: $target /"
}

run fuzz_message "$work/corpus-message" tests/fixtures/messages -max_len=65536
run fuzz_date "$work/corpus-date" tests/fuzz/date-seeds -max_len=256

#!/usr/bin/env bash
# Timed fuzzing: builds the libFuzzer targets with clang (AddressSanitizer, UndefinedBehaviorSanitizer,
# coverage of our own code) and runs each for a bounded time, starting from its seeds. The targets and
# their seeds are the ones declared in tests/fuzz/CMakeLists.txt; the test run (scripts/test.sh, CI)
# only runs each target once over its seeds. Exits non-zero when a target finds a crash, a leak or a
# time-out; the input is kept in <build>/fuzz-work/artifacts. No precompiled headers: clang checks
# them against the headers' times, which a copy that ccache made in another clone does not match.
# Usage: scripts/fuzz.sh [seconds per target]   (TAVREL_FUZZ_BUILD, TAVREL_FUZZ_JOBS override)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-${TAVREL_FUZZ_SECONDS:-30}}"
build_dir="${TAVREL_FUZZ_BUILD:-build-fuzz}"
jobs="${TAVREL_FUZZ_JOBS:-$(nproc)}"

CC=clang CXX=clang++ cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTAVREL_FUZZ=ON -DTAVREL_BUILD_TESTS=ON -DTAVREL_BUILD_MANAGER=OFF -DTAVREL_SANITIZE=ON \
  -DCMAKE_DISABLE_PRECOMPILE_HEADERS=ON \
  -DCMAKE_CXX_FLAGS="-fsanitize=fuzzer-no-link -Wno-error=unknown-attributes" >/dev/null
# Lines of "NAME PROGRAM SEED_FOLDER MAX_LEN", one per declared target.
mapfile -t targets <"$build_dir/fuzz-targets.txt"
if [ ${#targets[@]} -eq 0 ]; then
  echo "fuzz: no targets declared in tests/fuzz/CMakeLists.txt" >&2
  exit 1
fi
names=()
for line in "${targets[@]}"; do names+=(--target "${line%% *}"); done
cmake --build "$build_dir" -j "$jobs" "${names[@]}"

work="$(cd "$build_dir" && pwd)/fuzz-work"
rm -rf "$work"
mkdir -p "$work/root" "$work/artifacts"
export TAVREL_ROOT="$work/root"
# Without the dynamic TLS tracking, which reads bogus ranges on this glibc (see scripts/test.sh).
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

status=0
for line in "${targets[@]}"; do
  read -r target program seeds max_len <<<"$line"
  corpus="$work/corpus-$target"
  mkdir -p "$corpus"
  echo "fuzz: $target for ${seconds}s"
  if "$program" "$corpus" "$seeds" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
      -rss_limit_mb=2048 -artifact_prefix="$work/artifacts/$target-" -close_fd_mask=1 -print_final_stats=1 \
      2>"$work/$target.log"; then
    grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb" "$work/$target.log" | sed "s/^/fuzz: $target /"
  else
    tail -n 60 "$work/$target.log"
    echo "fuzz: $target found a failure; input in $work/artifacts" >&2
    status=1
  fi
done
exit $status

#!/usr/bin/env bash
# Builds the benchmarks (optimised, no sanitizers, in build-bench) and runs each of them, printing
# their figures. A benchmark whose source names scripts/with-peers.sh talks to the test peers and
# runs under it; the others run directly. Not run by CI.
# Usage: scripts/bench.sh [Google Benchmark arguments, e.g. --benchmark_filter=Check]
# TAVREL_BENCH_MESSAGES sets the mailbox size of bench_check (default 5000); TAVREL_BENCH_JOBS the
# number of build jobs (default: every processor). bench_manager starts the optimised manager on an
# Xvfb of its own beside the service, so the build takes the manager (Qt) too.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=build-bench

# -O2 rather than the -O3 of Release: GCC 12 reports a false -Wrestrict at -O3 in std::string code.
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
  -DTAVREL_SANITIZE=OFF -DTAVREL_BUILD_TESTS=OFF -DTAVREL_BUILD_MANAGER=ON >/dev/null

benches=()
for source in bench/*.cpp; do
  [ -e "$source" ] || continue
  benches+=("$(basename "$source" .cpp)")
done
if [ ${#benches[@]} -eq 0 ]; then
  echo "bench.sh: no benchmarks in bench/" >&2
  exit 1
fi
if ! grep -q '^build bench_' "$build_dir/build.ninja"; then
  echo "bench.sh: Google Benchmark was not found; run scripts/install-deps.sh" >&2
  exit 1
fi
# bench_manager starts the manager and the service beside it.
cmake --build "$build_dir" -j "${TAVREL_BENCH_JOBS:-$(nproc)}" --target "${benches[@]}" tavrel-manager tavrel-service

status=0
for name in "${benches[@]}"; do
  echo "== $name"
  if grep -q 'scripts/with-peers.sh' "bench/$name.cpp"; then
    scripts/with-peers.sh "$build_dir/$name" "$@" || status=1
  else
    "$build_dir/$name" "$@" || status=1
  fi
done
exit $status

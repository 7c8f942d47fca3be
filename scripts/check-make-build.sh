#!/usr/bin/env bash
# Checks the build with CMake's default generator, Unix Makefiles, without building the tree a second
# time: configures it (tests included, as a plain `cmake -S . -B DIR` does) and makes every file that
# a custom command generates from the sources alone (the manager tests' moc output, the help pages).
# Ninja, which the other builds use, makes a custom command's output folder by itself and Make does
# not, so a rule that works under Ninja may fail only here. Outputs that need a program of the tree
# first (the drawn icons, the helper copies beside the tests) come with the full builds.
# Usage: scripts/check-make-build.sh [BUILD_DIR]   (default build-make)
# CMAKE_BUILD_PARALLEL_LEVEL sets the number of jobs (default: every processor this process may use).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir="${1:-build-make}"
jobs="${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"

# The generator of a folder cannot change; a folder made by another one is made afresh.
if [ -f "$build_dir/CMakeCache.txt" ] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Unix Makefiles$' "$build_dir/CMakeCache.txt"; then
  rm -rf "$build_dir"
fi
# CMake's file API lists each target's generated sources.
mkdir -p "$build_dir/.cmake/api/v1/query"
touch "$build_dir/.cmake/api/v1/query/codemodel-v2"
cmake -S . -B "$build_dir" -G "Unix Makefiles" -DTAVREL_BUILD_TESTS=ON >/dev/null

# One line per generated file to make: its target's rule file, then the file, both relative to the
# build folder.
mapfile -t wanted < <(/usr/bin/python3 - "$PWD" "$build_dir" <<'EOF'
import glob, json, os, sys

source = os.path.abspath(sys.argv[1])
build = os.path.abspath(sys.argv[2])
reply = os.path.join(build, ".cmake", "api", "v1", "reply")
for path in sorted(glob.glob(os.path.join(reply, "target-*.json"))):
    with open(path) as f:
        target = json.load(f)
    rules = os.path.join(target["paths"]["build"], "CMakeFiles", target["name"] + ".dir", "build.make")
    try:
        with open(os.path.join(build, rules)) as f:
            lines = f.read().splitlines()
    except FileNotFoundError:
        continue
    # A custom target lists each output of its commands as "OUTPUT.rule". A path inside the source
    # tree (a build folder in it too) is given relative to the source tree.
    outputs = set()
    for item in target.get("sources", []):
        generated = item["path"]
        if item.get("isGenerated") and not generated.endswith(".o"):
            outputs.add(os.path.relpath(os.path.join(source, generated.removesuffix(".rule")), build))
    for output in sorted(outputs):
        # Make's prerequisites of the output: every one must already exist, a source or a system file.
        needs = [line.split(": ", 1)[1] for line in lines if line.startswith(output + ": ")]
        if not needs:
            continue
        if all(os.path.isabs(need) and not need.startswith(build + "/") and os.path.exists(need) for need in needs):
            print(rules + "\t" + output)
EOF
)
if [ "${#wanted[@]}" -eq 0 ]; then
  echo "check-make-build: no generated file to make in $build_dir" >&2
  exit 1
fi
# Made afresh, so that the rules run whatever an earlier run left.
failed=0
printf '%s\n' "${wanted[@]}" | cut -f2 | (cd "$build_dir" && xargs -r rm -f)
printf '%s\n' "${wanted[@]}" |
  (cd "$build_dir" && xargs -r -P "$jobs" -d '\n' -n 1 sh -c 'make --no-print-directory -s -f "${1%%	*}" "${1#*	}" >/dev/null' -) ||
  failed=1
if [ "$failed" != 0 ]; then
  echo "check-make-build: a generated file does not build with Unix Makefiles (see above)" >&2
  exit 1
fi
echo "check-make-build: ${#wanted[@]} generated files build with Unix Makefiles"

#!/usr/bin/env bash
# The link launcher (see CMakeLists.txt): keeps what lld linked in a cache outside the source tree
# (~/.cache/tavrel/links, or TAVREL_LINK_CACHE) and hands a link its earlier output when nothing the
# linker read has changed. ccache serves every object of a fresh clone's build; the links of the
# sanitized test programs were then most of the build.
# A link is looked up by its folder, its command line and the compiler and linker themselves. Its entry
# lists every file the linker read (lld's dependency file), and the output is reused only when each of
# those is unchanged: the build's files by their content, the system's by size, time and inode. Paths
# are taken as they are, so a result serves the same folder only: CI builds every clone through one
# fixed path (.ci/run).
# Usage: link-cache.sh COMPILER ARG...
set -uo pipefail
cache="${TAVREL_LINK_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tavrel/links}"
limit_kb=$(( ${TAVREL_LINK_CACHE_MB:-4096} * 1024 ))

out=
lld=
prev=
for arg do
  [ "$prev" = -o ] && out="$arg"
  [ "$arg" = -fuse-ld=lld ] && lld=1
  prev="$arg"
done
if [ -z "$out" ] || [ -z "$lld" ] || ! mkdir -p "$cache" 2>/dev/null; then
  exec "$@"
fi

sum() { local s; s="$(md5sum)" || return; printf '%s' "${s%% *}"; }

# Prints the state of the files listed in $1, one path a line; fails when one is missing.
state() {
  local path own=() system=()
  while IFS= read -r path; do
    case "$path" in
      /usr/*|/lib/*|/lib64/*|/etc/*) system+=("$path") ;;
      *) own+=("$path") ;;
    esac
  done <"$1"
  { [ ${#system[@]} -eq 0 ] || stat -L -c '%n %s %Y %i' -- "${system[@]}"; } &&
    { [ ${#own[@]} -eq 0 ] || md5sum -- "${own[@]}"; }
}

key="$( { pwd; printf '%s\0' "$@"; stat -L -c '%n %s %Y %i' -- "$(command -v "$1")" "$(command -v ld.lld)";
  env | grep -E '^(LIBRARY_PATH|COMPILER_PATH|GCC_EXEC_PREFIX|LD_RUN_PATH)=' || true; } | sum)" || exec "$@"
inputs="$cache/$key.inputs"
found=
if [ -f "$inputs" ] && found="$( { echo "$key"; state "$inputs"; } | sum)" && [ -f "$cache/$found" ] &&
   cp "$cache/$found" "$out.$$.tmp" 2>/dev/null && mv -f "$out.$$.tmp" "$out"; then
  touch "$cache/$found" "$inputs" 2>/dev/null
  exit 0
fi
rm -f "$out.$$.tmp"

deps="$out.$$.deps"
"$@" -Wl,--dependency-file="$deps"
status=$?
if [ "$status" -ne 0 ]; then
  rm -f "$deps"
  exit "$status"
fi
# The rule's first paragraph: "OUTPUT: \" and one input a line. A path with a character that lld
# escapes (space, '#', '$') leaves the link uncached.
if ! grep -q '[$]\|\\.' "$deps" 2>/dev/null &&
   sed -n '2,/^$/{s/^ *//; s/ *\\\{0,1\}$//; /./p}' "$deps" >"$inputs.$$.tmp" && [ -s "$inputs.$$.tmp" ] &&
   found="$( { echo "$key"; state "$inputs.$$.tmp"; } | sum)" &&
   cp "$out" "$cache/$found.$$.tmp" && mv -f "$cache/$found.$$.tmp" "$cache/$found"; then
  mv -f "$inputs.$$.tmp" "$inputs"
  # Oldest first out, once the cache is over its size. Links running beside this one add and rename
  # their temporary files meanwhile: one that is gone before du reaches it is no error, and the
  # files still being written are never taken out.
  if [ "$(du -sk "$cache" 2>/dev/null | cut -f1)" -gt "$limit_kb" ]; then
    ls -tr "$cache" | grep -v '\.tmp$' | head -n "$(( $(ls "$cache" | wc -l) / 4 + 1 ))" | sed "s|^|$cache/|" |
      xargs -r rm -f
  fi
fi
rm -f "$deps" "$inputs.$$.tmp" "$cache/$found.$$.tmp" 2>/dev/null
exit 0

#!/bin/sh
# The compiler launcher (see CMakeLists.txt): runs the compiler through ccache and, when the output is
# a precompiled header (g++ NAME.gch, clang NAME.pch), writes its checksum beside it as NAME.gch.sum
# or NAME.pch.sum. ccache, told to trust that file, hashes the small checksum instead of the header
# itself for every file compiled with it; the headers are about 100 MB each, and hashing one took
# seconds of every cache hit.
# clang is handed its precompiled header as -Xclang arguments, whose paths ccache hashes as they are:
# those inside the source tree are made relative to the build folder (where the compiler runs), so
# that another clone finds the same results.
# Usage: ccache-launcher.sh CCACHE COMPILER ARG...
out=
prev=
for arg do
  shift
  case "$prev" in
    -o) out="$arg" ;;
    -Xclang) case "$arg" in "${CCACHE_BASEDIR:-/nonexistent}"/*) arg="$(realpath -m --relative-to=. "$arg")" ;; esac ;;
  esac
  set -- "$@" "$arg"
  prev="$arg"
done
case "$out" in
  *.gch) ;;
  *.pch)
    # clang's header names its own header by its full path, so one that ccache made in another clone
    # is refused; it is made afresh, and its checksum is that of its preprocessed text and flags,
    # which are the same in every clone.
    rm -f "$out.sum"
    CCACHE_DISABLE=1 "$@" || exit
    shift
    skip=
    xclang=
    for arg do
      shift
      if [ -n "$skip" ]; then skip=; continue; fi
      case "$arg" in
        -o|-MT|-MF) skip=1; continue ;;
        -MD) continue ;;
        -Xclang) xclang=1; continue ;;
        -emit-pch) xclang=; continue ;;
      esac
      if [ -n "$xclang" ]; then set -- "$@" -Xclang; xclang=; fi
      set -- "$@" "$arg"
    done
    sum="$( (printf '%s\n' "$@" | sed "s|${CCACHE_BASEDIR:-/nonexistent}|.|g"; "$@" -E -P -o -) | md5sum)" || exit
    printf '%s\n' "$sum" >"$out.sum.tmp" && mv -f "$out.sum.tmp" "$out.sum"
    exit ;;
  *) exec "$@" ;;
esac
rm -f "$out.sum"
"$@" || exit
sum="$(md5sum <"$out")" || exit
printf '%s\n' "$sum" >"$out.sum.tmp" && mv -f "$out.sum.tmp" "$out.sum"

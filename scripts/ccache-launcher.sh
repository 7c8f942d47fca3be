#!/bin/sh
# The compiler launcher (see CMakeLists.txt): runs the compiler through ccache and, when the output is
# a precompiled header (g++ NAME.gch, clang NAME.pch), writes its checksum beside it as NAME.gch.sum
# or NAME.pch.sum. ccache, told to trust that file, hashes the small checksum instead of the header
# itself for every file compiled with it; the headers are about 100 MB each, and hashing one took
# seconds of every cache hit.
# Usage: ccache-launcher.sh CCACHE COMPILER ARG...
out=
prev=
for arg do
  [ "$prev" = -o ] && out="$arg"
  prev="$arg"
done

case "$out" in
  *.pch)
    # clang's precompiled header names the headers it was made from by their full paths and is
    # refused where one is missing, so ccache hands it only to a build in the same folder: every path
    # is hashed as it is. CI builds each clone through one fixed path (.ci/run) and so makes it once.
    # Its checksum is that of its preprocessed text and flags, the same in every clone, so the files
    # compiled with it are shared between clones wherever the header itself was made.
    rm -f "$out.sum"
    env -u CCACHE_BASEDIR -u CCACHE_NOHASHDIR "$@" &
    compiler=$!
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
      if [ -n "$xclang" ]; then
        set -- "$@" -Xclang
        xclang=
        case "$arg" in "${CCACHE_BASEDIR:-/nonexistent}"/*) arg="$(realpath -m --relative-to=. "$arg")" ;; esac
      fi
      set -- "$@" "$arg"
    done
    sum="$( (printf '%s\n' "$@" | sed "s|${CCACHE_BASEDIR:-/nonexistent}|.|g"; "$@" -E -P -o -) | md5sum)"
    summed=$?
    wait "$compiler" || exit
    [ "$summed" = 0 ] || exit "$summed"
    printf '%s\n' "$sum" >"$out.sum.tmp" && mv -f "$out.sum.tmp" "$out.sum"
    exit ;;
esac

# clang is handed its precompiled header as -Xclang arguments, whose paths ccache hashes as they are:
# those inside the source tree are made relative to the build folder (where the compiler runs), so
# that another clone finds the same results. Those inside the build folder itself, all of them in
# practice, lose its name without starting realpath twice for every file compiled.
cd -P . 2>/dev/null
prev=
for arg do
  shift
  if [ "$prev" = -Xclang ]; then
    case "$arg" in
      "$PWD"/*) arg="${arg#"$PWD"/}" ;;
      "${CCACHE_BASEDIR:-/nonexistent}"/*) arg="$(realpath -m --relative-to=. "$arg")" ;;
    esac
  fi
  set -- "$@" "$arg"
  prev="$arg"
done
case "$out" in
  *.gch) ;;
  *) exec "$@" ;;
esac
rm -f "$out.sum"
"$@" || exit
sum="$(md5sum <"$out")" || exit
printf '%s\n' "$sum" >"$out.sum.tmp" && mv -f "$out.sum.tmp" "$out.sum"

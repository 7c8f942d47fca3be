# Sourced at the top of the scripts that need root, before they change folder:
#   . "$(dirname "$0")/as-root.sh"; need_root "REASON" "$@"
# When not root, the calling script runs again under sudo, with its arguments and the settings of
# the build and the tests, after a line that says so.
need_root() {
  local reason="$1"; shift
  [ "$(id -u)" -eq 0 ] && return 0
  local name
  name="$(basename "$0")"
  if ! command -v sudo >/dev/null 2>&1; then
    echo "$name: needs root for $reason, and sudo is not installed: run it as root" >&2
    exit 1
  fi
  echo "$name: needs root for $reason; running it again with sudo" >&2
  exec sudo --preserve-env=ASAN_OPTIONS,UBSAN_OPTIONS,TAVREL_ROOT,CI,CMAKE_BUILD_PARALLEL_LEVEL -- "$0" "$@"
}

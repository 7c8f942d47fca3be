#!/usr/bin/env bash
# Holds the includes to the three layers: the base (the error type, texts and codecs, the error
# codes), the platform (platform/: the only code that calls the system and outside libraries) and
# the core (common/, service/). Exits non-zero, naming each offending line, when
#   - a core file includes a system or outside-library header that is not allowed below;
#   - a platform file includes a core header that is not part of the base;
#   - a base file includes anything of ours outside the base;
#   - a platform header that the core includes pulls in a system or outside-library header;
#   - Qt is included outside manager/, or manager/ includes a system or outside-library header
#     other than Qt's (the manager reaches the system through platform/ like the core).
# The standard C++ headers (<vector>, <cstdint>, ...) are allowed everywhere.
# Usage: scripts/check-layers.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# Our headers that make up the base library: these three and everything in base.
base_headers=(
  base/Exception.h
  base/Strings.h
  base/Utf8.h
)
mapfile -t -O ${#base_headers[@]} base_headers < <(find base -name '*.h' | sort)
# Outside headers the core may include: file and header pattern. Boost's date types and its time
# facet are header-only values with no resource behind them.
core_allowed=(
  "service/mail/DateTime.h <boost/date_time/"
  "service/mail/DateTime.cpp <boost/"
  "service/template/DateFilter.cpp <boost/date_time/"
)
failures=0
fail() {
  echo "check-layers: $1" >&2
  failures=$((failures + 1))
}

is_base() {
  local header="$1" known
  for known in "${base_headers[@]}"; do [ "$header" = "$known" ] && return 0; done
  return 1
}

# A header in angle brackets with a dot or a slash is a system or outside-library header; the
# standard C++ headers have neither.
is_outside() { [[ "$1" == *.* || "$1" == */* ]]; }

core_allows() {
  local file="$1" header="$2" entry
  for entry in "${core_allowed[@]}"; do
    [ "$file" = "${entry%% *}" ] && [[ "<$header>" == "${entry#* }"* ]] && return 0
  done
  return 1
}

# Prints "file<TAB>kind<TAB>header" for every include of the files given; kind is < or ".
includes() {
  grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$@" 2>/dev/null |
    sed -E 's/^([^:]*):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]*)[>"].*/\1\t\2\t\3/'
}

mapfile -t core_files < <(find common service -name '*.h' -o -name '*.cpp' | sort)
mapfile -t platform_files < <(find platform -name '*.h' -o -name '*.cpp' | sort)
manager_files=()
[ -d manager ] && mapfile -t manager_files < <(find manager -name '*.h' -o -name '*.cpp' | sort)

# Qt's headers: <QWidget>, <QtCore/qglobal.h>, ...
is_qt() { [[ "$1" =~ ^Qt?[A-Z] ]]; }

# Qt only in the manager.
while IFS=$'\t' read -r file kind header; do
  if [ "$kind" = "<" ] && is_qt "$header"; then
    fail "$file includes <$header>: Qt is the manager's, in manager/ only"
  fi
done < <(includes "${core_files[@]}" "${platform_files[@]}")

# The manager: Qt and the standard headers; the system through platform/.
if [ ${#manager_files[@]} -gt 0 ]; then
  while IFS=$'\t' read -r file kind header; do
    if [ "$kind" = "<" ] && is_outside "$header" && ! is_qt "$header"; then
      fail "$file includes <$header>: the manager reaches the system through platform/"
    fi
  done < <(includes "${manager_files[@]}")
fi

# The core: outside headers only where allowed.
while IFS=$'\t' read -r file kind header; do
  if [ "$kind" = "<" ] && is_outside "$header" && ! core_allows "$file" "$header"; then
    fail "$file includes <$header>: the system and outside libraries are reached through platform/"
  fi
done < <(includes "${core_files[@]}")

# The platform: nothing of the core but the base.
while IFS=$'\t' read -r file kind header; do
  if [ "$kind" = '"' ] && [[ "$header" == common/* || "$header" == service/* ]] && ! is_base "$header"; then
    fail "$file includes \"$header\": platform/ stands below common/ and service/"
  fi
done < <(includes "${platform_files[@]}")

# The base: nothing of ours outside it.
base_files=()
for header in "${base_headers[@]}"; do
  base_files+=("$header")
  [ -f "${header%.h}.cpp" ] && base_files+=("${header%.h}.cpp")
done
while IFS=$'\t' read -r file kind header; do
  if [ "$kind" = '"' ] && [[ "$header" == */* ]] && ! is_base "$header"; then
    fail "$file includes \"$header\": the base library stands on nothing of ours"
  fi
done < <(includes "${base_files[@]}")

# The platform headers the core sees, and the platform headers they include in turn: only our own
# types, so no system or outside-library header.
declare -A seen=()
queue=()
while IFS=$'\t' read -r file kind header; do
  [ "$kind" = '"' ] && [[ "$header" == platform/* ]] && queue+=("$header")
done < <(includes "${core_files[@]}")
while [ ${#queue[@]} -gt 0 ]; do
  header="${queue[-1]}"
  unset 'queue[-1]'
  [ -n "${seen[$header]:-}" ] && continue
  seen[$header]=1
  [ -f "$header" ] || continue
  while IFS=$'\t' read -r file kind included; do
    if [ "$kind" = "<" ] && is_outside "$included"; then
      fail "$file includes <$included>, and the core includes $header: a platform header shows only our own types"
    elif [ "$kind" = '"' ] && [[ "$included" == platform/* ]]; then
      queue+=("$included")
    fi
  done < <(includes "$header")
done

if [ "$failures" -ne 0 ]; then
  echo "check-layers: $failures include(s) break the layers" >&2
  exit 1
fi
echo "check-layers: the layers hold"

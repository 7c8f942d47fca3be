#!/usr/bin/env bash
# Holds the includes to the layers, each standing only on the ones before it:
#   base/      the error type, texts and their codecs, the error codes;
#   platform/  the only code that calls the system and outside libraries;
#   common/    what the service and the manager share, with the action model and the rules;
#   service/   the engine: mail, templates, printing, the HTML renderer, accounts, the actions' work;
#   the programs: manager/, docspool/, tavrelpdf/, pagespool/, tools/ (tests/ and bench/ may use all).
# One climb is allowed, the one the design makes: the action model and the rules (common/actions/,
# common/rules/) act on the service's message and mail session, service/mail/Message.h and
# service/mail/MailProtocol.h, which themselves include nothing of ours but the base.
# Exits non-zero, naming each offending line, when
#   - a file includes a header of a later layer, but for that climb;
#   - the includes between folders make a cycle;
#   - a base, common or service file includes a system or outside-library header that is not
#     allowed below;
#   - a platform header that common/ or service/ includes pulls in a system or outside-library header;
#   - Qt is included outside manager/, or manager/ includes a system or outside-library header
#     other than Qt's (the manager reaches the system through platform/ like the core).
# The standard C++ headers (<vector>, <cstdint>, ...) are allowed everywhere.
# Usage: scripts/check-layers.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# The layers in order; a folder at the top of the tree is in the layer that names it.
layers=(base platform common service "manager docspool tavrelpdf pagespool tools")
# The allowed climb: who, and what.
climb_from=(common/actions/ common/rules/)
climb_to=(service/mail/Message.h service/mail/MailProtocol.h)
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

# Sets `layer` to the index of the path's layer, empty for a path outside them.
layer_of() {
  local top="${1%%/*}" i folder
  layer=
  for i in "${!layers[@]}"; do
    for folder in ${layers[$i]}; do
      [ "$top" = "$folder" ] && layer=$i && return 0
    done
  done
  return 0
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

is_allowed_climb() {
  local file="$1" header="$2" from to
  for from in "${climb_from[@]}"; do
    [[ "$file" == "$from"* ]] || continue
    for to in "${climb_to[@]}"; do [ "$header" = "$to" ] && return 0; done
  done
  return 1
}

# Prints "file<TAB>kind<TAB>header" for every include of the files given; kind is < or ".
includes() {
  grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$@" 2>/dev/null |
    sed -E 's/^([^:]*):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]*)[>"].*/\1\t\2\t\3/'
}

sources() { find "$@" \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort; }
mapfile -t base_files < <(sources base)
mapfile -t platform_files < <(sources platform)
mapfile -t core_files < <(sources common service)
mapfile -t manager_files < <(sources manager)
# shellcheck disable=SC2046
mapfile -t all_files < <(sources ${layers[*]})

# Qt's headers: <QWidget>, <QtCore/qglobal.h>, ...
is_qt() { [[ "$1" =~ ^Qt?[A-Z] ]]; }

# The order: an include of ours (by its path from the top) never names a later layer; the folders'
# includes make no cycle. Each folder includes itself, so that every folder is in the order.
edges=()
while IFS=$'\t' read -r file kind header; do
  [ "$kind" = '"' ] && [[ "$header" == */* ]] && [ -f "$header" ] || continue
  layer_of "$file"
  from=$layer
  layer_of "$header"
  if [ -n "$layer" ] && [ "$layer" -gt "$from" ] && ! is_allowed_climb "$file" "$header"; then
    fail "$file includes \"$header\": ${layers[$from]%% *}/ stands below ${layers[$layer]%% *}/"
  fi
  edges+=("${file%/*} ${header%/*}")
done < <(includes "${all_files[@]}")
for file in "${all_files[@]}"; do edges+=("${file%/*} ${file%/*}"); done
if ! loop="$(printf '%s\n' "${edges[@]}" | tsort 2>&1 >/dev/null)"; then
  fail "the includes between these folders make a cycle: $(echo "$loop" | sed -n 's/^tsort: //p' | grep -v 'input contains a loop' | sort -u | tr '\n' ' ')"
fi
# The headers of the climb bring nothing of the service with them.
for header in "${climb_to[@]}"; do
  while IFS=$'\t' read -r file kind included; do
    if [ "$kind" = '"' ] && [[ "$included" != base/* ]]; then
      fail "$file includes \"$included\": the action model and the rules include it, so it includes only the base"
    fi
  done < <(includes "$header")
done

# Qt only in the manager.
while IFS=$'\t' read -r file kind header; do
  if [ "$kind" = "<" ] && is_qt "$header"; then
    fail "$file includes <$header>: Qt is the manager's, in manager/ only"
  fi
done < <(includes "${base_files[@]}" "${core_files[@]}" "${platform_files[@]}")

# The manager: Qt and the standard headers; the system through platform/.
if [ ${#manager_files[@]} -gt 0 ]; then
  while IFS=$'\t' read -r file kind header; do
    if [ "$kind" = "<" ] && is_outside "$header" && ! is_qt "$header"; then
      fail "$file includes <$header>: the manager reaches the system through platform/"
    fi
  done < <(includes "${manager_files[@]}")
fi

# The base and the core: outside headers only where allowed.
while IFS=$'\t' read -r file kind header; do
  if [ "$kind" = "<" ] && is_outside "$header" && ! core_allows "$file" "$header"; then
    fail "$file includes <$header>: the system and outside libraries are reached through platform/"
  fi
done < <(includes "${base_files[@]}" "${core_files[@]}")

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

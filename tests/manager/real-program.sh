#!/usr/bin/env bash
# The real tavrel-manager under Xvfb, driven with xdotool:
#  1. a second manager of the same user shows one box "Tavrel Error" and ends with 1;
#  2. a user outside the group tavrel (nobody, through setpriv) gets the clear error in a box and on
#     standard error, ends with 1 and writes nothing;
#  3. help opened at topic 220 shows the page beside the program, also when started from a folder
#     that holds a help/ folder of its own;
#  4. the help window closes with Escape and with Ctrl+W;
#  5. Tools, Open Config Folder on a desktop without xdg-open shows a box (with the folder's path).
# Usage: real-program.sh PATH/TO/tavrel-manager PATH/TO/help
set -euo pipefail
manager="$1"
help="$2"
work="$(mktemp -d /tmp/tavrel-manager-test-XXXXXX)"
chmod 755 "$work"
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A private display; -ac lets the other user connect. -noreset: the server otherwise resets each time
# its last client leaves (between the steps below), and a reset re-creates its socket file when that
# is gone; the display's files in /tmp are shared with X servers of other PID namespaces (test runs
# side by side), which take a number whose lock they cannot see the holder of and remove the files
# as they end, and after such a re-creation no client could connect any more.
exec 3>"$work/display"
Xvfb -displayfd 3 -noreset -ac -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>&1 &
pids+=($!)
deadline=$((SECONDS + 60))
while [ ! -s "$work/display" ] && [ "$SECONDS" -lt "$deadline" ]; do sleep 0.1; done
[ -s "$work/display" ] || fail "Xvfb gave no display"
export DISPLAY=":$(head -n1 "$work/display")"
export QT_QPA_PLATFORM=xcb

# Every wait is bounded by the clock, not by a number of tries: on a loaded machine one xdotool call
# can take seconds, and a count of tries then outlasted the test's own time-out, which ended the
# script without saying what it was waiting for. An X call that never answers ends after 10 s.
x() { timeout 10 xdotool "$@"; }

# Window ids of a title (an exact match), waiting up to 60 s for the first. With `pid`, gives up
# as soon as that process has ended.
wait_window() {
  local title="$1" pid="${2:-}" ids deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    if ids="$(x search --name "^${title}\$" 2>/dev/null)" && [ -n "$ids" ]; then
      echo "$ids"
      return 0
    fi
    if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
      echo "process $pid ended before the window \"$title\" came" >&2
      return 1
    fi
    sleep 0.1
  done
  return 1
}
# Presses Return in a box until its process `pid` has ended (a box found by its title may not take
# keys yet), for up to 60 s.
dismiss() {
  local window="$1" pid="$2" deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$pid" 2>/dev/null || return 0
    x windowfocus "$window" 2>/dev/null || true
    x key --clearmodifiers Return 2>/dev/null || true
    sleep 0.5
  done
}
# Sets `code` to the exit code of a background process, waiting up to 60 s.
wait_exit() {
  local pid="$1" deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$pid" 2>/dev/null && fail "process $pid still runs"
  code=0
  wait "$pid" || code=$?
}

# 1. One manager per user.
export TAVREL_ROOT="$work/root"
mkdir -p "$TAVREL_ROOT"
"$manager" >"$work/first.log" 2>&1 &
first=$!
pids+=("$first")
wait_window 'Tavrel 2\.0 \(1\)' "$first" >/dev/null || { cat "$work/first.log" >&2; fail "the first manager shows no main window"; }
"$manager" >"$work/second.log" 2>&1 &
second=$!
pids+=("$second")
box="$(wait_window 'Tavrel Error' "$second")" || { cat "$work/second.log" >&2; fail "the second manager shows no box"; }
[ "$(echo "$box" | wc -l)" -eq 1 ] || fail "more than one box"
[ "$(x search --name '^Tavrel 2\.0 \(1\)$' | wc -l)" -eq 1 ] || fail "the second manager made a main window"
dismiss "$box" "$second"
wait_exit "$second"
[ "$code" = 1 ] || { cat "$work/second.log" >&2; fail "second manager ended with $code, not 1"; }
kill "$first"
wait "$first" 2>/dev/null || true
echo "ok - a second manager shows one box and ends with 1"

# 2. A user outside the group: the program and its folder must be readable by that user.
program="$work/program"
mkdir -p "$program"
cp "$manager" "$program/tavrel-manager"
chmod -R a+rX "$program"
other="$work/other-root"
mkdir -p "$other"
chmod 755 "$other"
setpriv --reuid=nobody --regid=nogroup --clear-groups \
  env HOME="$work" TAVREL_ROOT="$other" "$program/tavrel-manager" >"$work/nobody.out" 2>"$work/nobody.err" &
refused=$!
pids+=("$refused")
box="$(wait_window 'Tavrel Error' "$refused")" || { cat "$work/nobody.err" >&2; fail "no box for the user outside the group"; }
dismiss "$box" "$refused"
wait_exit "$refused"
[ "$code" = 1 ] || { cat "$work/nobody.err" >&2; fail "the user outside the group ended with $code, not 1"; }
line="$(grep '^tavrel-manager: ' "$work/nobody.err" | grep -v 'QStandardPaths' || true)"
for word in "nobody" "tavrel" "sudo adduser nobody tavrel" "log in again"; do
  echo "$line" | grep -qF "$word" || { cat "$work/nobody.err" >&2; fail "the error does not say \"$word\""; }
done
[ -z "$(find "$other" -mindepth 1 -print -quit)" ] || { find "$other" >&2; fail "the refused manager wrote files"; }
echo "ok - a user outside the group is told why and how, and nothing is written"

# 3. Help beside the program, not in the current folder.
mkdir -p "$program/help" "$work/elsewhere/help"
cp "$help"/*.html "$program/help/"
printf '<html><head><title>Decoy</title></head><body>wrong page</body></html>\n' >"$work/elsewhere/help/220.html"
(cd "$work/elsewhere" && exec "$program/tavrel-manager" --show-help=220) >"$work/help.log" 2>&1 &
helper=$!
pids+=("$helper")
wait_window 'Tavrel Help - Options and forwarding' "$helper" >/dev/null || {
  x search --name '.' getwindowname %@ >&2 || true
  cat "$work/help.log" >&2
  fail "the help window does not show the page beside the program"
}
x search --name 'Decoy' >/dev/null 2>&1 && fail "the help came from the current folder"
kill "$helper"
wait "$helper" 2>/dev/null || true
echo "ok - help topic 220 opens the page beside the program"

# Waits up to 60 s until no window of a title is shown.
wait_gone() {
  local title="$1" deadline=$((SECONDS + 60))
  while [ "$SECONDS" -lt "$deadline" ]; do
    [ -z "$(x search --onlyvisible --name "^${title}\$" 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  return 1
}

# 4. The help window closes from the keyboard; the manager goes on.
for keys in Escape ctrl+w; do
  "$program/tavrel-manager" --show-help=220 >"$work/help-keys.log" 2>&1 &
  helper=$!
  pids+=("$helper")
  window="$(wait_window 'Tavrel Help - Options and forwarding' "$helper")" || { cat "$work/help-keys.log" >&2; fail "no help window"; }
  deadline=$((SECONDS + 60))
  until [ -z "$(x search --onlyvisible --name '^Tavrel Help - Options and forwarding$' 2>/dev/null)" ]; do
    [ "$SECONDS" -lt "$deadline" ] || fail "$keys does not close the help window"
    x windowfocus "$window" 2>/dev/null || true
    x key --clearmodifiers "$keys" 2>/dev/null || true
    sleep 0.5
  done
  kill -0 "$helper" 2>/dev/null || fail "the manager ended with its help window"
  kill "$helper"
  wait "$helper" 2>/dev/null || true
done
echo "ok - the help window closes with Escape and with Ctrl+W"

# 5. No program to open folders: the command says so instead of doing nothing.
mkdir -p "$work/bare-bin"
env PATH="$work/bare-bin" TAVREL_ROOT="$TAVREL_ROOT" "$program/tavrel-manager" >"$work/opener.log" 2>&1 &
manager_pid=$!
pids+=("$manager_pid")
main="$(wait_window 'Tavrel 2\.0 \(1\)' "$manager_pid")" || { cat "$work/opener.log" >&2; fail "no main window"; }
deadline=$((SECONDS + 60))
box=""
while [ -z "$box" ]; do
  [ "$SECONDS" -lt "$deadline" ] || { cat "$work/opener.log" >&2; fail "Open Config Folder shows no box"; }
  x windowfocus "$main" 2>/dev/null || true
  x key --clearmodifiers alt+o 2>/dev/null || true
  sleep 0.3
  x key --clearmodifiers o 2>/dev/null || true
  sleep 0.5
  box="$(x search --onlyvisible --name '^Tavrel$' 2>/dev/null | head -n1 || true)"
done
x windowfocus "$box" 2>/dev/null || true
x key --clearmodifiers Return 2>/dev/null || true
wait_gone 'Tavrel' || fail "the box does not close"
kill "$manager_pid"
wait "$manager_pid" 2>/dev/null || true
echo "ok - Open Config Folder without xdg-open says so in a box"
echo "5 passed, 0 failed"

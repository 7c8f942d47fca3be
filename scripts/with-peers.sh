#!/usr/bin/env bash
# Runs a command with the test peers (Dovecot, CUPS, SMTP, HTTP) started on their standard ports in a
# private network namespace, so runs never clash with each other or with the host, and in a private
# PID namespace whose first process is this script: when it ends, the kernel ends every process still
# in there, so no peer or stray child outlives the run holding descriptors it inherited.
# Each scripts/peers/NAME.sh takes "start DIR" (printing KEY=VALUE lines to export) and "stop DIR".
# Usage: scripts/with-peers.sh COMMAND [ARG...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/as-root.sh"
need_root "the private network, mount and PID namespaces of the test peers" "$@"

if [ -z "${TAVREL_IN_NAMESPACE:-}" ]; then
  # --kill-child: should unshare itself be killed, the namespace goes with it.
  exec unshare --net --mount --propagation private --pid --kill-child --mount-proc \
    env TAVREL_IN_NAMESPACE=1 "$0" "$@"
fi
# As the namespace's first process this shell ignores signals it has no handler for.
trap 'exit 130' INT
trap 'exit 143' TERM

ip link set lo up
work="$(mktemp -d /tmp/tavrel-peers-XXXXXX)"
chmod 755 "$work"
peers=()
for peer in "$here"/peers/*.sh; do
  [ -e "$peer" ] && peers+=("$(basename "$peer" .sh)")
done
stop_all() {
  if [ "$$" = 1 ]; then
    # The namespace's first process ends every other one at once: the peers keep nothing that needs
    # a clean stop, and Dovecot's took over a second. None may be left (a peer that died): not a failure.
    kill -KILL -1 2>/dev/null || true
  else
    # Side by side: each waits for its own server to end. Stopping one that never started is harmless.
    for name in "${peers[@]}"; do
      "$here/peers/$name.sh" stop "$work/$name" >/dev/null 2>&1 &
    done
    wait
  fi
  rm -rf "$work"
}
trap stop_all EXIT

# Starts the named peers side by side, then exports the settings each printed.
start_peers() {
  local name pids=() failed=0
  for name in "$@"; do
    mkdir -p "$work/$name"
    "$here/peers/$name.sh" start "$work/$name" >"$work/$name.env" &
    pids+=($!)
  done
  for ((i=0; i<${#pids[@]}; i++)); do
    if ! wait "${pids[$i]}"; then
      echo "with-peers: ${@:i+1:1} did not start" >&2
      failed=1
    fi
  done
  [ "$failed" = 0 ] || exit 1
  for name in "$@"; do
    while IFS= read -r line; do
      [[ "$line" == *=* ]] && export "$line"
    done <"$work/$name.env"
  done
}
# A peer whose certificate the Dovecot peer's test CA signs (it reads TAVREL_DOVECOT_DIR) starts once
# that CA is there; the others start at once.
first=()
after_ca=()
for name in "${peers[@]}"; do
  if [ "$name" != dovecot ] && grep -q TAVREL_DOVECOT_DIR "$here/peers/$name.sh"; then
    after_ca+=("$name")
  else
    first+=("$name")
  fi
done
start_peers "${first[@]}"
[ ${#after_ca[@]} -eq 0 ] || start_peers "${after_ca[@]}"
# A peer's test CA joins the system's trusted store, in this mount namespace only, so the programs
# under test trust exactly what an installed system trusts, plus the peers.
if [ -n "${TAVREL_TEST_CA:-}" ]; then
  store=/etc/ssl/certs/ca-certificates.crt
  cat "$store" "$TAVREL_TEST_CA" >"$work/ca-certificates.crt"
  mount --bind "$work/ca-certificates.crt" "$store"
fi
export TAVREL_PEERS=1
"$@"

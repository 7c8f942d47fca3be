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
started=()
stop_all() {
  for ((i=${#started[@]}-1; i>=0; i--)); do
    "${started[$i]}" stop "$work/$(basename "${started[$i]}" .sh)" >/dev/null 2>&1 || true
  done
  rm -rf "$work"
}
trap stop_all EXIT

for peer in "$here"/peers/*.sh; do
  [ -e "$peer" ] || continue
  name="$(basename "$peer" .sh)"
  mkdir -p "$work/$name"
  if ! out="$("$peer" start "$work/$name")"; then
    echo "with-peers: $name did not start" >&2
    exit 1
  fi
  started+=("$peer")
  while IFS= read -r line; do
    [[ "$line" == *=* ]] && export "$line"
  done <<<"$out"
done
# A peer's test CA joins the system's trusted store, in this mount namespace only, so the programs
# under test trust exactly what an installed system trusts, plus the peers.
if [ -n "${TAVREL_TEST_CA:-}" ]; then
  store=/etc/ssl/certs/ca-certificates.crt
  cat "$store" "$TAVREL_TEST_CA" >"$work/ca-certificates.crt"
  mount --bind "$work/ca-certificates.crt" "$store"
fi
export TAVREL_PEERS=1
"$@"

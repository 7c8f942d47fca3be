#!/usr/bin/env bash
# Runs a command in a private mount namespace whose passwd and group files name the service's user and
# group tavrel, as installation makes them, so that a test sees root start the service as that user
# without the machine's own accounts being changed. Where they exist already, nothing is added.
# Usage: as-service-user.sh COMMAND [ARG...]   (needs root)
set -euo pipefail
if [ -z "${TAVREL_ACCOUNTS_PRIVATE:-}" ]; then
  exec unshare --mount --propagation private env TAVREL_ACCOUNTS_PRIVATE=1 "$0" "$@"
fi
dir="$(mktemp -d /tmp/tavrel-accounts-XXXXXX)"
trap 'rm -rf "$dir"' EXIT
cp /etc/passwd /etc/group "$dir/"
if ! getent passwd tavrel >/dev/null || ! getent group tavrel >/dev/null; then
  # A system number that neither file uses yet.
  id=999
  while [ "$id" -ge 100 ] && { getent passwd "$id" >/dev/null || getent group "$id" >/dev/null; }; do
    id=$((id - 1))
  done
  if gid="$(getent group tavrel | cut -d: -f3)" && [ -n "$gid" ]; then :; else
    gid="$id"
    echo "tavrel:x:$gid:" >>"$dir/group"
  fi
  getent passwd tavrel >/dev/null ||
    echo "tavrel:x:$id:$gid:Tavrel service:/var/lib/Tavrel:/usr/sbin/nologin" >>"$dir/passwd"
  chmod 644 "$dir/passwd" "$dir/group"
  mount --bind "$dir/passwd" /etc/passwd
  mount --bind "$dir/group" /etc/group
fi
"$@"

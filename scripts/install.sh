#!/usr/bin/env bash
# Builds Tavrel (Release) and installs it on this machine, then prepares what the programs expect to
# find: the group and user tavrel, the data folder, the key of the serial counter, the machine key, and
# the systemd unit. Safe to run again: it makes only what is missing and keeps existing data and keys.
#
# Usage: scripts/install.sh [--root DIR] [--build-dir DIR] [--no-build]
#   --root DIR       install below DIR instead of / (DESTDIR, when set, is the default). The layout
#                    below DIR is the one the programs use with TAVREL_ROOT=DIR. Accounts and systemd
#                    are left alone then.
#   --build-dir DIR  build folder (default build-install)
#   --no-build       install what the build folder already holds (no packages, no build)
set -euo pipefail
cd "$(dirname "$0")/.."

root="${DESTDIR:-/}"
build_dir="build-install"
build=yes
while [ $# -gt 0 ]; do
  case "$1" in
    --root) root="${2:?--root needs a folder}"; shift 2 ;;
    --root=*) root="${1#--root=}"; shift ;;
    --build-dir) build_dir="${2:?--build-dir needs a folder}"; shift 2 ;;
    --build-dir=*) build_dir="${1#--build-dir=}"; shift ;;
    --no-build) build=no; shift ;;
    -h|--help) awk 'NR > 1 && !/^#/ { exit } NR > 1 { sub(/^# ?/, ""); print }' "$0"; exit 0 ;;
    *) echo "install: unknown argument $1" >&2; exit 2 ;;
  esac
done
unset DESTDIR

# The root as an absolute path without a trailing slash; "" stands for the machine itself.
if [ "$root" = "/" ]; then
  base=""
else
  mkdir -p "$root"
  base="$(cd "$root" && pwd -P)"
  [ "$base" = "/" ] && base=""
fi
say() { echo "install: $*"; }

if [ "$build" = yes ]; then
  scripts/install-deps.sh
  cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVREL_BUILD_TESTS=OFF \
    -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
  cmake --build "$build_dir" -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}" --target tavrel-install-set
fi

# The unit starts /usr/sbin/tavrel-service, so the prefix is always /usr.
DESTDIR="$base" cmake --install "$build_dir" --prefix /usr

# Accounts: only on the machine itself. The service runs as the user tavrel (started by systemd or by
# root through tavrel-svc); desktop users in the group tavrel run the manager.
if [ -z "$base" ]; then
  if ! getent group tavrel >/dev/null; then
    groupadd --system tavrel
    say "created the group tavrel"
  fi
  if ! getent passwd tavrel >/dev/null; then
    useradd --system --gid tavrel --home-dir /var/lib/Tavrel --no-create-home \
      --shell /usr/sbin/nologin --comment "Tavrel service" tavrel
    say "created the user tavrel"
  fi
fi

# root:tavrel where the group exists and we may give files away; otherwise the files keep their owner.
share() {
  if [ "$(id -u)" -eq 0 ] && getent group tavrel >/dev/null; then
    chown root:tavrel "$@"
  fi
}
# The service's own: tavrel:tavrel where the user exists (otherwise as share). What a service run as
# root left in the folder is handed over too; links are changed themselves, never followed.
own() {
  if [ "$(id -u)" -eq 0 ] && getent passwd tavrel >/dev/null && getent group tavrel >/dev/null; then
    find "$1" -xdev -user root -exec chown -h tavrel:tavrel {} +
  else
    share "$1"
  fi
}

# The data folder: written by the service, read and written by the manager's users.
install -d -m 2770 "$base/var/lib/Tavrel"
own "$base/var/lib/Tavrel"
# The print template comes with the system and is the administrator's to change afterwards.
if [ -f packaging/template.txt ] && [ ! -e "$base/var/lib/Tavrel/template.txt" ]; then
  install -m 0664 packaging/template.txt "$base/var/lib/Tavrel/template.txt"
  share "$base/var/lib/Tavrel/template.txt"
fi

# The key store: the program opens the key of its serial counter but never creates it.
install -d -m 0755 "$base/var/lib/tavrel-registry" "$base/var/lib/tavrel-registry/Software" \
  "$base/var/lib/tavrel-registry/Software/Kestrane"
install -d -m 2770 "$base/var/lib/tavrel-registry/Software/Kestrane/Tavrel 2"
own "$base/var/lib/tavrel-registry/Software/Kestrane/Tavrel 2"

# The machine key that protects the stored passwords. An existing key is kept: a new one would make
# every stored password unreadable.
install -d -m 0750 "$base/etc/tavrel"
share "$base/etc/tavrel"
key="$base/etc/tavrel/machine.key"
if [ ! -e "$key" ]; then
  fresh="$(mktemp "$base/etc/tavrel/.machine.key.XXXXXX")"
  trap 'rm -f "$fresh"' EXIT
  head -c 32 /dev/urandom >"$fresh"
  chmod 0640 "$fresh"
  share "$fresh"
  # A link never replaces a key that appeared meanwhile.
  if ln "$fresh" "$key" 2>/dev/null; then say "made the machine key $key"; fi
  rm -f "$fresh"
  trap - EXIT
else
  chmod 0640 "$key"
  share "$key"
  if [ "$(stat -c %s "$key")" -ne 32 ]; then
    say "warning: $key is not 32 bytes long; stored passwords cannot be read with it" >&2
  fi
fi

if [ -n "$base" ]; then
  say "installed below $base; run it there with: TAVREL_ROOT=$base $base/usr/sbin/tavrel-svc start"
elif [ -d /run/systemd/system ]; then
  # The manager's users may start the unit (only start it), so Resume works on a stopped service.
  install -D -m 0644 packaging/50-tavrel.rules /etc/polkit-1/rules.d/50-tavrel.rules
  say "members of the group tavrel may start tavrel.service (polkit rule 50-tavrel.rules)"
  # A service that already ran keeps its old program until it is restarted.
  was_active=no
  if systemctl is-active --quiet tavrel.service; then was_active=yes; fi
  systemctl daemon-reload
  systemctl enable --now tavrel.service
  if [ "$was_active" = yes ]; then systemctl restart tavrel.service; fi
  say "the service runs under systemd; see: systemctl status tavrel"
elif /usr/sbin/tavrel-svc status >/dev/null 2>&1; [ "$?" -eq 3 ]; then
  say "systemd is not running here; start the service with: tavrel-svc start"
else
  say "systemd is not running here; restart the service with: tavrel-svc stop && tavrel-svc start"
fi

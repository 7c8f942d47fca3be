#!/usr/bin/env bash
# Tries the package list on a minimal Debian 12: makes a fresh minbase chroot with debootstrap from
# the package sources apt uses on this machine, puts a clone of this repository's committed HEAD in
# it (/root/tavrel), and runs a command there as root with only the mounts the test peers need
# (the chroot bound onto itself, so that its root is a mount point that the peers' private mount
# namespace can make private; /proc; a private /dev/shm; the device nodes are the chroot's own).
# Like an installed system, and unlike a bare debootstrap, it gets an /etc/hosts that names
# localhost and this host. Not run by CI.
# Usage: scripts/minimal-chroot.sh DIR [COMMAND...]   (default COMMAND: scripts/test.sh)
#   DIR must not exist yet, or hold an earlier chroot of this script (it is made anew); keep it
#   outside the repository.
set -euo pipefail
. "$(dirname "$0")/as-root.sh"
need_root "debootstrap and chroot" "$@"
repo="$(cd "$(dirname "$0")/.." && pwd)"
dir="${1:?usage: scripts/minimal-chroot.sh DIR [COMMAND...]}"
shift
[ $# -gt 0 ] || set -- scripts/test.sh
say() { echo "minimal-chroot: $*"; }

case "$(realpath -m "$dir")/" in
  "$repo"/*) echo "minimal-chroot: $dir is inside the repository" >&2; exit 2 ;;
esac
if [ -e "$dir" ]; then
  if [ ! -e "$dir/.tavrel-minimal-chroot" ]; then
    echo "minimal-chroot: $dir exists and is no chroot of this script" >&2
    exit 2
  fi
  # Nothing may still be mounted below it before it goes.
  if findmnt -rn -o TARGET | grep -q "^$(realpath "$dir")/"; then
    echo "minimal-chroot: something is still mounted below $dir" >&2
    exit 2
  fi
  rm -rf --one-file-system "$dir"
fi

command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends debootstrap

# The sources apt uses here: "URI SUITE" of each release, the release itself first.
mapfile -t sources < <(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' 'Identifier: Packages' | sort -u)
release="$(. /etc/os-release && echo "$VERSION_CODENAME")"
mirror=""
for line in "${sources[@]}"; do
  [ "${line#* }" = "$release" ] && mirror="${line%% *}"
done
if [ -z "$mirror" ]; then
  echo "minimal-chroot: no package source of $release in apt's lists; run apt-get update" >&2
  exit 1
fi
say "debootstrap --variant=minbase $release from $mirror"
mkdir -p "$dir"
touch "$dir/.tavrel-minimal-chroot"
debootstrap --variant=minbase "$release" "$dir" "$mirror" >"$dir.debootstrap.log" 2>&1 || {
  tail -n 20 "$dir.debootstrap.log" >&2
  exit 1
}
: >"$dir/etc/apt/sources.list"
for line in "${sources[@]}"; do
  echo "deb ${line%% *} ${line#* } main" >>"$dir/etc/apt/sources.list"
done
cp /etc/resolv.conf "$dir/etc/resolv.conf"
printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' "$(hostname)" \
  >"$dir/etc/hosts"
git clone -q "$repo" "$dir/root/tavrel"

mounted=()
unmount_all() {
  for ((i=${#mounted[@]}-1; i>=0; i--)); do umount -l "${mounted[$i]}" || true; done
}
trap unmount_all EXIT
mount --bind "$dir" "$dir" && mounted+=("$dir")
mount --make-private "$dir"
mount -t proc proc "$dir/proc" && mounted+=("$dir/proc")
mkdir -p "$dir/dev/shm"
mount -t tmpfs -o mode=1777,nosuid,nodev shm "$dir/dev/shm" && mounted+=("$dir/dev/shm")

say "running $* in $dir/root/tavrel"
status=0
chroot "$dir" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin HOME=/root \
  LANG=C.UTF-8 CI="${CI:-}" /bin/bash -c 'cd /root/tavrel && exec "$@"' chroot "$@" || status=$?
say "$* ended with $status"
exit $status

#!/usr/bin/env bash
# Installs every Debian package Tavrel needs to build, run and test. Idempotent: installs only what is
# missing. This file is the single list of dependencies.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config git ccache lld clang libclang-rt-14-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  # the manager benchmark watches the manager's window over X
  libxcb1-dev
  # libraries
  libboost-dev libboost-date-time-dev
  libsodium-dev libsystemd-dev
  libsndfile1-dev libasound2-dev
  libetpan-dev libgmime-3.0-dev libcurl4-gnutls-dev
  libgdk-pixbuf-2.0-dev libcairo2-dev libpango1.0-dev libharfbuzz-dev fonts-liberation2 fontconfig
  # the fallback for Chinese, Japanese and Korean text, which the Latin faces lack (5 MB)
  fonts-wqy-microhei
  libcups2-dev libpoppler-glib-dev libtiff-dev
  qt6-base-dev
  # test peers and tools
  dovecot-imapd dovecot-pop3d
  cups cups-bsd cups-filters cups-client cups-ipp-utils poppler-utils qpdf
  python3-aiosmtpd openssl iproute2 util-linux procps psmisc
  xvfb xauth xdotool
  # systemd-analyze checks the service unit, desktop-file-validate the manager's menu entry; the
  # installed-service test builds the unit's system call filter with libseccomp
  systemd desktop-file-utils libseccomp-dev
  # the system's trusted certificates (TLS accounts, the test peers' CA joins them) and time zones;
  # nothing above pulls them in without the recommended packages
  ca-certificates tzdata
)

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

missing=()
# One query for the whole list: a query per package took seconds on a loaded machine.
declare -A status=()
while IFS=' ' read -r name state; do
  [ -n "$name" ] && status["$name"]="$state"
done < <(dpkg-query -W -f='${Package} ${Status}\n' "${PACKAGES[@]}" 2>/dev/null || true)
for p in "${PACKAGES[@]}"; do
  if [ "${status[$p]:-}" != "install ok installed" ]; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all packages present"
  exit 0
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Package scripts must not start system services on this machine: the tests start their own peers.
policy_created=0
if [ ! -e /usr/sbin/policy-rc.d ]; then
  printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
  $SUDO chmod 755 /usr/sbin/policy-rc.d
  policy_created=1
fi
cleanup() { if [ "$policy_created" = 1 ]; then $SUDO rm -f /usr/sbin/policy-rc.d; fi; }
trap cleanup EXIT

# Fresh lists first: a new machine's lists may be empty, or hold only its release without the
# updates and security suites (a bare debootstrap), whose older cupsd refuses the test peer's
# configuration.
$SUDO apt-get update
$SUDO apt-get install -y --no-install-recommends "${missing[@]}"

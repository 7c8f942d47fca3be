#!/usr/bin/env bash
# The demonstration: sample messages arrive in a private Dovecot, the real service checks the
# account once ("newcheck") and prints each message's body and attachments on a private CUPS. The
# printed jobs are kept as numbered PDF files in demo-output/ (or DEMO_OUTPUT), and their paths and
# the service's log are shown. Exits non-zero when nothing was printed.
# Usage: scripts/demo.sh   (needs root: packages, and the peers' private network namespace)
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/as-root.sh"
need_root "the package installation and the test peers' private network namespace" "$@"
cd "$here/.."

if [ -z "${TAVREL_DEMO_INSIDE:-}" ]; then
  scripts/install-deps.sh
  # What an installation holds and the demonstration's own configuration writer, not the tests.
  scripts/build.sh build --no-tests --target tavrel-install-set --target tavrel-demo-config
  output="${DEMO_OUTPUT:-$PWD/demo-output}"
  mkdir -p "$output"
  rm -f "$output"/[0-9][0-9]-*.pdf
  exec env TAVREL_DEMO_INSIDE=1 DEMO_OUTPUT="$(cd "$output" && pwd)" scripts/with-peers.sh "$here/demo.sh" "$@"
fi

# Inside scripts/with-peers.sh: Dovecot and CUPS run, CUPS_SERVER points at the private cupsd.
export TAVREL_ROOT
TAVREL_ROOT="$(mktemp -d /tmp/tavrel-demo-XXXXXX)"
trap 'rm -rf "$TAVREL_ROOT"' EXIT
printer="$TAVREL_CUPS_PDF_QUEUE"
user=demo
password="demo-$RANDOM$RANDOM"
data="$TAVREL_ROOT/var/lib/Tavrel"
mkdir -p "$data"

echo "demo: sample messages to the IMAP login '$user' on the private Dovecot"
"$TAVREL_DOVECOT_SCRIPT" adduser "$TAVREL_DOVECOT_DIR" "$user" "$password" >/dev/null
for message in scripts/demo-messages/*.eml; do
  echo "  $(basename "$message"): $(grep -m1 '^Subject:' "$message" | tr -d '\r')"
done
"$TAVREL_DOVECOT_SCRIPT" seed "$TAVREL_DOVECOT_DIR" "$user" INBOX scripts/demo-messages/*.eml

echo "demo: account 'Demo mailbox' (IMAP, localhost, TLS) printing body and attachments on $printer"
build/tavrel-demo-config "$user" "$password" "$printer"
cp packaging/template.txt "$data/template.txt"

echo "demo: tavrel-service newcheck"
start=$(date +%s.%N)
status=0
build/tavrel-service newcheck >/dev/null || status=$?
# The service hands its jobs to CUPS and returns; wait until CUPS has passed them all on.
for _ in $(seq 1 300); do
  [ -z "$(lpstat -o 2>/dev/null)" ] && break
  sleep 0.2
done
end=$(date +%s.%N)

# The captured jobs in the order CUPS numbered them.
count=0
while IFS= read -r job; do
  [ -n "$job" ] || continue
  count=$((count + 1))
  title="$(sed -n 's/^title=//p' "${job%.data}.info")"
  safe="$(printf '%s' "$title" | tr -c 'A-Za-z0-9._-' '_' | cut -c1-40)"
  target="$DEMO_OUTPUT/$(printf '%02d' "$count")-$safe.pdf"
  cp "$job" "$target"
  echo "demo: printed $target ($(pdfinfo "$target" 2>/dev/null | sed -n 's/^Pages: *//p') page(s), job '$title')"
done < <(for data in "$TAVREL_CUPS_OUTPUT"/*.data; do
  [ -e "$data" ] || continue
  id="${data##*-}"
  echo "${id%.data} $data"
done | sort -n | cut -d' ' -f2-)

echo "demo: the service's log ($data/log.txt):"
sed 's/^/  /' "$data/log.txt" 2>/dev/null || true
echo "demo: newcheck ended with $status after $(awk "BEGIN { printf \"%.1f\", $end - $start }") s; $count job(s) printed"
[ "$count" -gt 0 ]

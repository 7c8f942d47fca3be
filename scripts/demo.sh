#!/usr/bin/env bash
# The demonstration: sample messages arrive in a private Dovecot, the real service checks the
# account once ("newcheck") and prints each message's body and attachments on a private CUPS. The
# printed jobs are kept as numbered PDF files in demo-output/ (or DEMO_OUTPUT), and their paths and
# the service's log are shown. It then checks its result and exits non-zero when a check fails: the
# number of jobs of each sample message, the HTML message's logo on its page, and every page on the
# queue's paper size.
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

# The captured jobs in the order CUPS numbered them. The service handles the messages one after the
# other and waits for each attachment's program, so a message's body job comes first and its
# attachments' jobs follow it.
count=0
jobs=()
while IFS= read -r job; do
  [ -n "$job" ] || continue
  count=$((count + 1))
  title="$(sed -n 's/^title=//p' "${job%.data}.info")"
  safe="$(printf '%s' "$title" | tr -c 'A-Za-z0-9._-' '_' | cut -c1-40)"
  target="$DEMO_OUTPUT/$(printf '%02d' "$count")-$safe.pdf"
  cp "$job" "$target"
  jobs+=("$title|$target")
  echo "demo: printed $target ($(pdfinfo "$target" 2>/dev/null | sed -n 's/^Pages: *//p') page(s), job '$title')"
done < <(for data in "$TAVREL_CUPS_OUTPUT"/*.data; do
  [ -e "$data" ] || continue
  id="${data##*-}"
  echo "${id%.data} $data"
done | sort -n | cut -d' ' -f2-)

echo "demo: the service's log ($data/log.txt):"
sed 's/^/  /' "$data/log.txt" 2>/dev/null || true
echo "demo: newcheck ended with $status after $(awk "BEGIN { printf \"%.1f\", $end - $start }") s; $count job(s) printed"

# The demonstration checks its own result.
failures=0
fail() { echo "demo: FAILED: $*" >&2; failures=$((failures + 1)); }
[ "$status" -eq 0 ] || fail "newcheck ended with $status"

# The jobs each sample message must give: its body, and each attachment that prints.
declare -A wanted=(
  ["Meeting moved to Thursday"]=1
  ["Our new logo"]=1
  ["Invoice 1042"]=2
  ["Scanned delivery note"]=2
  ["Notes from the call"]=1
)
declare -A given=()
declare -A body_of=()
subject=""
for entry in "${jobs[@]}"; do
  title="${entry%%|*}"
  pdf="${entry#*|}"
  if [ "$title" = "Tavrel Message" ]; then
    subject=""
    text="$(pdftotext "$pdf" - 2>/dev/null | tr -s ' \n' '  ')"
    for candidate in "${!wanted[@]}"; do
      case "$text" in *"$candidate"*) subject="$candidate" ;; esac
    done
    [ -n "$subject" ] || { fail "$pdf is a body job of no sample message"; continue; }
    body_of["$subject"]="$pdf"
  fi
  [ -n "$subject" ] || { fail "$pdf ('$title') comes before any body job"; continue; }
  given["$subject"]=$((${given["$subject"]:-0} + 1))
done
for message in scripts/demo-messages/*.eml; do
  subject="$(sed -n 's/^Subject: //p' "$message" | head -n1 | tr -d '\r')"
  [ -n "${wanted[$subject]:-}" ] || fail "$(basename "$message"): no expected job count in scripts/demo.sh"
done
for subject in "${!wanted[@]}"; do
  [ "${given[$subject]:-0}" -eq "${wanted[$subject]}" ] ||
    fail "'$subject' gave ${given[$subject]:-0} job(s), not ${wanted[$subject]}"
done

# The HTML message's page carries its inline logo: a picture of about its 96 x 48 pixels (drawn at
# the printer's resolution, a pixel or two more).
logo_page="${body_of["Our new logo"]:-}"
if [ -z "$logo_page" ] || ! pdfimages -list "$logo_page" 2>/dev/null |
     awk 'NR > 2 && $3 == "image" && $4 >= 90 && $4 <= 104 && $5 >= 45 && $5 <= 52 { found = 1 } END { exit !found }'; then
  fail "the HTML message's page has no logo (pdfimages -list ${logo_page:-: no page})"
fi

# Every page of every job is on the queue's paper: its media-default, whose name ends in its size
# (iso_a4_210x297mm).
cat >"$TAVREL_ROOT/media.test" <<'EOF'
{
  OPERATION Get-Printer-Attributes
  GROUP operation-attributes-tag
  ATTR charset attributes-charset utf-8
  ATTR naturalLanguage attributes-natural-language en
  ATTR uri printer-uri $uri
  ATTR keyword requested-attributes media-default
  DISPLAY media-default
}
EOF
server="${CUPS_SERVER:-localhost}"
paper="$(ipptool -c "ipp://${server//\//%2F}/printers/$printer" "$TAVREL_ROOT/media.test" 2>/dev/null | tail -n1)"
size="$(printf '%s\n' "$paper" | awk -F_ '{
  d = $NF; unit = d ~ /in$/ ? 72 : 72 / 25.4; sub(/(mm|in)$/, "", d); split(d, wh, "x")
  if (wh[1] > 0 && wh[2] > 0) printf "%.1f %.1f", wh[1] * unit, wh[2] * unit }')"
[ -n "$size" ] || fail "the queue $printer gave no paper size ('$paper')"
if [ -n "$size" ]; then
  for entry in "${jobs[@]}"; do
    pdf="${entry#*|}"
    wrong="$(pdfinfo -f 1 -l 9999 "$pdf" 2>/dev/null | awk -v size="$size" '
      /^Page +[0-9]+ size:/ {
        split(size, want, " ")
        if (($4 - want[1])^2 > 2 || ($6 - want[2])^2 > 2) printf "page %s is %s x %s pt; ", $2, $4, $6
      }')"
    [ -z "$wrong" ] || fail "$pdf: ${wrong}the queue's paper is $paper ($size pt)"
  done
fi

if [ "$failures" -gt 0 ]; then
  echo "demo: $failures check(s) failed" >&2
  exit 1
fi
echo "demo: checked: the jobs of each message, the HTML message's logo, every page on the queue's $paper"

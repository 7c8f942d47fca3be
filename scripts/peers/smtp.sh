#!/usr/bin/env bash
# Test peer: a standing SMTP sink (aiosmtpd) on 127.0.0.1, so that the configuration's default
# server "localhost" works: 25 in clear, 587 with STARTTLS and 465 with TLS, its certificate for
# "localhost" signed by the Dovecot peer's test CA; no authentication.
#   start DIR  starts it and prints the settings to export:
#                TAVREL_SMTP_OUTPUT=DIR/output   where each message lands as N.eml, with its
#                                                envelope in N.from and N.to (N.from written last)
#   stop DIR   stops it.
set -euo pipefail

cmd="${1:-}"
dir="${2:-}"
if [ -z "$cmd" ] || [ -z "$dir" ]; then
  echo "usage: $0 start|stop DIR" >&2
  exit 2
fi
mkdir -p "$dir"
dir="$(cd "$dir" && pwd)"
server="$(cd "$(dirname "$0")/../.." && pwd)/tests/smtp/smtp_server.py"

case "$cmd" in
  start)
    if [ -z "${TAVREL_DOVECOT_DIR:-}" ]; then
      echo "smtp.sh: the test CA of the Dovecot peer is missing (TAVREL_DOVECOT_DIR)" >&2
      exit 1
    fi
    mkdir -p "$dir/output"
    /usr/bin/python3 -W ignore "$server" open 127.0.0.1 "$dir/output" "$TAVREL_DOVECOT_DIR" \
      >"$dir/server.out" 2>"$dir/server.err" </dev/null &
    echo $! >"$dir/server.pid"
    for _ in $(seq 100); do
      if grep -q '^ready$' "$dir/server.out" 2>/dev/null; then
        echo "TAVREL_SMTP_OUTPUT=$dir/output"
        exit 0
      fi
      if ! kill -0 "$(cat "$dir/server.pid")" 2>/dev/null; then break; fi
      sleep 0.1
    done
    echo "smtp.sh: the sink did not start:" >&2
    cat "$dir/server.err" >&2 || true
    exit 1
    ;;
  stop)
    if [ -f "$dir/server.pid" ]; then
      kill "$(cat "$dir/server.pid")" 2>/dev/null || true
      rm -f "$dir/server.pid"
    fi
    ;;
  *)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac

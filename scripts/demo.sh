#!/usr/bin/env bash
# Builds Tavrel and runs the service in the foreground with a private data root, logging to the console.
set -euo pipefail
. "$(dirname "$0")/as-root.sh"
need_root "the package installation" "$@"
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# Only the program the demo runs, not the tests.
scripts/build.sh build --no-tests --target tavrel-service
export TAVREL_ROOT="${TAVREL_ROOT:-$(mktemp -d /tmp/tavrel-demo-XXXXXX)}"
echo "demo: data root $TAVREL_ROOT"
exec build/tavrel-service

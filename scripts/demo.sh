#!/usr/bin/env bash
# Builds Tavrel and runs the service in the foreground with a private data root, logging to the console.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh build
export TAVREL_ROOT="${TAVREL_ROOT:-$(mktemp -d /tmp/tavrel-demo-XXXXXX)}"
echo "demo: data root $TAVREL_ROOT"
exec build/tavrel-service

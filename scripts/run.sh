#!/usr/bin/env bash
# Installs what is needed, builds and starts Tavrick Sync.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh release -DTAVRICK_TESTS=OFF -DTAVRICK_BENCH=OFF
exec build/release/host/Tavrick_Sync "$@"

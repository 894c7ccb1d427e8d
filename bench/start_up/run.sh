#!/usr/bin/env bash
# Start-up benchmark: cold start to the first drawn frame and resident memory 3 s later, the app
# against a bare Qt Widgets window of the same size, in paired runs on a private X display with a
# keyring of its own.  Usage: bench/start_up/run.sh [build dir, default build/bench] [runs]
set -uo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "${1:-$root/build/bench}" && pwd)"
runs="${2:-7}"
source "$root/tests/e2e/e2e_lib.sh"
e2e_start_display
# Nothing answers there: the app makes no network calls that could vary between runs.
export TAVRICK_PROBE_URLS="http://127.0.0.1:9/" TAVRICK_API_BASE_URL="http://127.0.0.1:9"
export TAVRICK_REMOTE_CONFIG_URL="http://127.0.0.1:9" TAVRICK_DOCUMENT_STORE_BASE_URL="http://127.0.0.1:9"
export TAVRICK_APPCAST_BASE_URL="https://127.0.0.1:9"
"$root/tests/keychain/with_keyring.sh" "$build/bench/start_up/start_up_runner" "$build/host/Tavrick_Sync" \
    "$build/bench/start_up/bare_window" "$build/bench/start_up/libfirst_paint_probe.so" "$runs"

#!/usr/bin/env bash
# Starts the app, waits for its main window, checks its size, closes it as a user would and
# expects the process to end by itself with status 0.
set -uo pipefail
app="$1"
source "$(dirname "$0")/e2e_lib.sh"
e2e_start_display
e2e_use_fresh_home
export TAVRICK_PROBE_URLS="http://127.0.0.1:9/" TAVRICK_API_BASE_URL="http://127.0.0.1:9"
export TAVRICK_REMOTE_CONFIG_URL="http://127.0.0.1:9" TAVRICK_DOCUMENT_STORE_BASE_URL="http://127.0.0.1:9"
export TAVRICK_APPCAST_BASE_URL="https://127.0.0.1:9"

QT_QPA_PLATFORM=xcb "$app" >"$e2e_work/app.log" 2>&1 &
pid=$!
e2e_pids+=("$pid")

window="$(e2e_find_window '^Tavrick Sync$' 30)"
[ -n "$window" ] || e2e_fail "no main window appeared: $(cat "$e2e_work/app.log")"
size="$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')"
[ "$size" = "750x600" ] || e2e_fail "main window is $size, not 750x600"
e2e_screenshot "main-window"
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4

e2e_wait_exit "$pid" 10
[ "$e2e_status" -eq 0 ] || e2e_fail "exit status $e2e_status: $(cat "$e2e_work/app.log")"

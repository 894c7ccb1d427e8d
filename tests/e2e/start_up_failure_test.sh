#!/usr/bin/env bash
# Starts the app on a desktop without a session bus (so no keychain): a message window must say
# what to do about the keychain, and closing it must end the process with a non-zero status.
set -uo pipefail
app="$1"
source "$(dirname "$0")/e2e_lib.sh"
e2e_start_display
e2e_use_fresh_home
export TAVRICK_PROBE_URLS="http://127.0.0.1:9/" TAVRICK_API_BASE_URL="http://127.0.0.1:9"
export TAVRICK_REMOTE_CONFIG_URL="http://127.0.0.1:9" TAVRICK_DOCUMENT_STORE_BASE_URL="http://127.0.0.1:9"
export TAVRICK_APPCAST_BASE_URL="https://127.0.0.1:9"
# A bus address that leads nowhere: no session bus, and none started on demand.
export DBUS_SESSION_BUS_ADDRESS="unix:path=$e2e_work/no-bus"

QT_QPA_PLATFORM=xcb "$app" >"$e2e_work/app.log" 2>&1 &
pid=$!
e2e_pids+=("$pid")

window="$(e2e_find_window '^Tavrick Sync could not start$' 30)"
[ -n "$window" ] || e2e_fail "no failure window appeared: $(cat "$e2e_work/app.log")"
e2e_screenshot "failure-window"
kill -0 "$pid" 2>/dev/null || e2e_fail "the process ended while its failure window was up"
grep -q "Keychain" "$e2e_work/app.log" || e2e_fail "the keychain error is not on stderr: $(cat "$e2e_work/app.log")"
xdotool windowactivate --sync "$window" key --clearmodifiers Return

e2e_wait_exit "$pid" 10
[ "$e2e_status" -ne 0 ] || e2e_fail "exit status 0 after a failed start-up"

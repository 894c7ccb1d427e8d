#!/usr/bin/env bash
# "Delete all uploaded .asi files" while one recording cannot be removed (a folder stands where the
# file was): the generic message with the error under DETAILS, the upload keeps its record, and
# the app keeps running.
set -uo pipefail
app="$1"
source "$(dirname "$0")/e2e_lib.sh"
e2e_start_display
e2e_use_fresh_home
e2e_start_cloud "$(dirname "$0")/data/account.json"
e2e_one_sensor_with_recording Tavrick_A1B2 100000
e2e_start_app "$app" "$e2e_work/sensors.json"

e2e_sign_in_to_main_page
e2e_expect_control "Ada Lovelace" 20
e2e_click "Sync"
e2e_click "Uploads"
# The "Uploaded" heading and the check mark of the one upload card under it.
e2e_expect_count "Uploaded" 2 30
recording="$(find "$XDG_DATA_HOME" -name '*.asi' | head -n 1)"
[ -n "$recording" ] || e2e_fail "no recording on disk"
rm "$recording" && mkdir -p "$recording/inside" || e2e_fail "cannot put a folder in place of $recording"

e2e_click "Settings"
e2e_click "Delete all uploaded .asi files"
e2e_click "Yes"
e2e_expect_control "Something unexpected happened. Please try again." 20
e2e_screenshot "generic-message"
e2e_click "DETAILS"
e2e_wait_for 10 sh -c "'$TAVRICK_E2E_DRIVER' '$e2e_socket' names 2>/dev/null | grep -qF '$recording'" ||
    e2e_fail "the details do not name $recording; visible: $(e2e_names)"
e2e_screenshot "details"
kill -0 "$e2e_app_pid" 2>/dev/null || e2e_fail "the app ended: $(tail -n 20 "$e2e_work/app.log")"
xdotool key --clearmodifiers Escape
e2e_click "Uploads"
e2e_expect_control "More for A1B2"
e2e_screenshot "upload-kept"
e2e_close_app

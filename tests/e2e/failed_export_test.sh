#!/usr/bin/env bash
# A save to a place that cannot be written: "Export assignments" to a path whose folder is a file
# shows the generic message with the error under DETAILS, and the app keeps running.
set -uo pipefail
app="$1"
source "$(dirname "$0")/e2e_lib.sh"
e2e_start_display
e2e_use_fresh_home
e2e_start_cloud "$(dirname "$0")/data/account.json"
e2e_start_app "$app"

e2e_sign_in_to_main_page
e2e_click "Settings"
e2e_click "Export assignments"
dialog="$(e2e_find_window "^Save" 20)"
[ -n "$dialog" ] || e2e_fail "no save dialog opened"
e2e_screenshot "save-dialog"
echo "a file, not a folder" >"$e2e_work/not-a-folder"
target="$e2e_work/not-a-folder/assignments.csv"
xdotool windowactivate --sync "$dialog" key --clearmodifiers ctrl+a
xdotool type --delay 10 -- "$target"
xdotool key --clearmodifiers Return

e2e_expect_control "Something unexpected happened. Please try again." 20
e2e_screenshot "generic-message"
e2e_click "DETAILS"
e2e_wait_for 10 sh -c "'$TAVRICK_E2E_DRIVER' '$e2e_socket' names 2>/dev/null | grep -qF '$target'" ||
    e2e_fail "the details do not name $target; visible: $(e2e_names)"
e2e_screenshot "details"
kill -0 "$e2e_app_pid" 2>/dev/null || e2e_fail "the app ended: $(tail -n 20 "$e2e_work/app.log")"
[ "$(cat "$e2e_work/not-a-folder")" = "a file, not a folder" ] || e2e_fail "the file in the way was changed"
e2e_close_app

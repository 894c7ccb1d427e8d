#!/usr/bin/env bash
# The main road with the keyboard alone, as a screen-reader user walks it, once in the window as
# it opens (750 × 600) and once in the smallest (320 × 400): a wrong password and the right one,
# onboarding, assigning a new sensor (Escape leaves the assign screen once), pulling another out in
# the middle of its sync, syncing the new one, its upload and the upload's sheet, the days to keep
# in Settings, and signing out by Tab from the rail. At each step the control that holds the focus,
# as the accessibility tree shows it, must be the expected one and lie whole in sight (no view and
# not the window cuts it); the error bar must be announced; what a screen reader reads besides
# (screen_reader_checks.sh): the drop-downs' values before and after a change, the log-out question
# as a dialog over a page left out of the tree, the error bar's message and DETAILS as its children
# and no control under it; the pulled-out sensor leaves the focus on the list of sensors, never on
# the other sensor's action. Screenshots of the focused controls go to the artefacts.
set -uo pipefail
app="$1"
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/screen_reader_checks.sh"
e2e_start_display
e2e_screen_reader_on
e2e_focus_check=e2e_expect_focus_shown

# Three sensors: C3D4 and E5F6, new, C3D4 with a recording; A1B2, which the account already
# assigns to Ada, is pulled out once it has sent part of its own.
three_sensors() {
    head -c 100000 /dev/urandom >"$e2e_work/recording.bin"
    cat >"$e2e_work/sensors.json" <<EOF
[{"product": "Tavrick_C3D4", "recording": "$e2e_work/recording.bin"},
 {"product": "Tavrick_E5F6"},
 {"product": "Tavrick_A1B2", "generatedRecordingBytes": 400000, "unplugAfterBytes": 100000}]
EOF
}

# Signing in: the app opens on the e-mail field; Return presses the focused Login button.
sign_in() {
    e2e_expect_focus 'EditableText|Email|*' 30
    e2e_type "coach@example.com"
    e2e_key Tab
    e2e_expect_focus 'EditableText|Password|*'
    e2e_type "not-the-password"
    e2e_key Tab
    e2e_expect_focus 'Button|Login|*'
    e2e_screenshot "$size-login-focused"
    e2e_key Return
    e2e_wait_for 20 sh -c "'$TAVRICK_E2E_DRIVER' '$e2e_socket' alerts | grep -q 'The e-mail address or the password is wrong.'" ||
        e2e_fail "the error bar was never announced; alerts: $(e2e_driver alerts)"
    e2e_expect_focus 'Button|Login|*'
    # The error bar's message and DETAILS are its children; it covers nothing; DETAILS is found as the focus.
    e2e_expect_error_bar "The e-mail address or the password is wrong."
    e2e_visit_error_bar_details 'Button|Login|*'
    e2e_key shift+Tab
    e2e_expect_focus 'EditableText|Password|*'
    e2e_key ctrl+a
    e2e_type "demo-Passw0rd"
    e2e_key Tab Return
}

# Onboarding: "Got it" turns the pages; only the page in view is in the tree, its text named by its
# title as the title itself is.
onboarding() {
    local titles=("Tracking your performance" "Assigning sensors to athletes" "Picking an activity"
        "Syncing and viewing your data" "All done!") page
    e2e_expect_focus 'Button|Got it|*' 20
    e2e_expect_no_error_bar # the wrong password is over
    e2e_screenshot "$size-onboarding-focused"
    for ((page = 1; page < ${#titles[@]}; page++)); do
        e2e_expect_count "${titles[$page]}" 0
        e2e_key Return
        e2e_expect_count "${titles[$page]}" 2
        e2e_expect_count "${titles[$((page - 1))]}" 0
    done
    e2e_expect_focus 'Button|Get started|*'
    e2e_key Return
}

# Assigning C3D4 from its card (Escape leaves the assign screen once). The new sensors' cards come
# in the order the bus lists them; once assigned, C3D4's card goes below E5F6's.
assign_a_new_sensor() {
    local c3d4_first
    e2e_expect_focus 'PageTab|Sensors||*selected*' 20
    e2e_screenshot "$size-rail-focused"
    # The drop-downs of the sensors tab read their values; the auto-run action goes back to none.
    e2e_pick_in_dropdown "Current activity" "Running" "Cycling"
    e2e_pick_in_dropdown "Auto-run action" "None" "Sync then erase"
    e2e_pick_in_dropdown "Auto-run action" "Sync then erase" "None"
    e2e_expect_control "Assign" 20
    e2e_key_until Tab 'Button|Assign|*'
    e2e_screenshot "$size-card-action-focused"
    e2e_key Return
    e2e_expect_focus 'Button|Back|*'
    c3d4_first="$(e2e_driver count 'Assign athlete to sensor C3D4')"
    e2e_key Escape
    e2e_expect_focus 'Button|Assign|*'
    [ "$c3d4_first" = 1 ] || e2e_key_until Tab 'Button|Assign|*'
    e2e_key Return
    e2e_expect_control "Assign athlete to sensor C3D4"
    e2e_expect_focus 'Button|Back|*'
    e2e_expect_control "Ben Okafor" 20
    e2e_key_until Tab 'RadioButton|Ben Okafor||checkable'
    e2e_key space
    e2e_expect_focus 'RadioButton|Ben Okafor||checkable checked'
    e2e_screenshot "$size-athlete-focused"
    e2e_key_until Tab 'Button|Assign|*'
    e2e_key Return
    e2e_expect_focus 'Button|Sync|*' 20
    e2e_screenshot "$size-assigned-sync-focused"
}

# The other assigned sensor is pulled out during its sync: its card goes, and the focus with it to
# the list of sensors, not to C3D4's card.
pull_out_mid_sync() {
    e2e_key_until Tab 'Button|Sync|*'
    e2e_key Return
    e2e_wait_for 30 grep -q "Tavrick_A1B2 0x31" "$e2e_work/sensor.log" || e2e_fail "A1B2 was never read"
    e2e_expect_count "Ada Lovelace" 0 30
    e2e_expect_focus '*|Your sensors|*'
    e2e_screenshot "$size-pulled-out-focus"
}

# Syncing C3D4, now the only sensor to sync.
sync_the_new_sensor() {
    e2e_key_until Tab 'Button|Sync|*'
    e2e_key Return
    e2e_wait_for 30 grep -q "Tavrick_C3D4 0x41" "$e2e_work/sensor.log" || e2e_fail "C3D4 was never synced"
}

# The upload and the upload's sheet.
upload_sheet() {
    e2e_key_until shift+Tab 'PageTab|Uploads||'
    e2e_key Return
    e2e_expect_focus 'PageTab|Uploads||*selected*'
    e2e_expect_count "Uploaded" 2 30
    e2e_key_until Tab 'Button|More for C3D4|*'
    e2e_key Return
    e2e_expect_focus 'Button|Download .asi file|*'
    e2e_screenshot "$size-sheet-focused"
    e2e_key Escape
    e2e_expect_focus 'Button|More for C3D4|*'
}

# Settings: the days to keep.
days_to_keep() {
    e2e_key_until shift+Tab 'PageTab|Settings||'
    e2e_key Return
    e2e_expect_focus 'PageTab|Settings||*selected*'
    e2e_pick_in_dropdown "Keep uploaded .asi files" "2 weeks" "1 month"
}

# Signing out: Tab goes on past the end of the tab, round the rail and into the tab again, which
# was left scrolled down to the drop-down. "No" comes first, "Yes" signs out and the log-in screen
# opens on its first field.
sign_out() {
    e2e_key_until Tab 'PageTab|Settings||*selected*' 30
    e2e_key_until Tab 'Button|Log out|*'
    e2e_key Return
    e2e_expect_focus 'Button|No|*'
    e2e_expect_dialog "Are you sure you want to log out?" "Log out"
    e2e_key Tab
    e2e_expect_focus 'Button|Yes|*'
    e2e_screenshot "$size-dialog-focused"
    e2e_key Return
    e2e_expect_focus 'EditableText|Email|*' 20
}

# The whole road in a window of `width` × `height`, from a fresh installation and a fresh cloud.
walk_the_road() {
    size="$1x$2"
    rm -rf "$e2e_work/data" "$e2e_work/config" "$e2e_work/cache" "$e2e_work/sensor.log"
    e2e_use_fresh_home
    e2e_start_cloud "$(dirname "$0")/data/account.json"
    three_sensors
    e2e_start_app "$app" "$e2e_work/sensors.json"
    e2e_resize_app "$1" "$2"
    sign_in
    onboarding
    assign_a_new_sensor
    pull_out_mid_sync
    sync_the_new_sensor
    upload_sheet
    days_to_keep
    sign_out
    e2e_close_app
}

walk_the_road 750 600
walk_the_road 320 400

#!/usr/bin/env bash
# The main road with the keyboard alone, as a screen-reader user walks it: a wrong password and
# the right one, onboarding, assigning a new sensor (Escape leaves the assign screen once), syncing
# it, its upload and the upload's sheet, the days to keep in Settings, and signing out. At each
# step the control that holds the focus, as the accessibility tree shows it, must be the expected
# one; the error bar must be announced. What a screen reader reads besides (screen_reader_checks.sh):
# the drop-downs' values before and after a change, the log-out question as a dialog over a page
# left out of the tree, the error bar's message and DETAILS as its children and no control under
# it. Screenshots of the focused controls go to the artefacts.
set -uo pipefail
app="$1"
source "$(dirname "$0")/e2e_lib.sh"
source "$(dirname "$0")/screen_reader_checks.sh"
e2e_start_display
e2e_use_fresh_home
e2e_start_cloud "$(dirname "$0")/data/account.json"
e2e_one_sensor_with_recording Tavrick_C3D4 100000
e2e_screen_reader_on
e2e_start_app "$app" "$e2e_work/sensors.json"

# Signing in: the app opens on the e-mail field; Return presses the focused Login button.
e2e_expect_focus 'EditableText|Email|*' 30
e2e_type "coach@example.com"
e2e_key Tab
e2e_expect_focus 'EditableText|Password|*'
e2e_type "not-the-password"
e2e_key Tab
e2e_expect_focus 'Button|Login|*'
e2e_screenshot "login-focused"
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

# Onboarding: "Got it" turns the pages; only the page in view is in the tree.
titles=("Tracking your performance" "Assigning sensors to athletes" "Picking an activity"
    "Syncing and viewing your data" "All done!")
e2e_expect_focus 'Button|Got it|*' 20
e2e_expect_no_error_bar # the wrong password is over
e2e_screenshot "onboarding-focused"
for ((page = 1; page < ${#titles[@]}; page++)); do
    e2e_expect_count "${titles[$page]}" 0
    e2e_key Return
    e2e_expect_count "${titles[$page]}" 1
    e2e_expect_count "${titles[$((page - 1))]}" 0
done
e2e_expect_focus 'Button|Get started|*'
e2e_key Return

# The main page opens on its first rail tab.
e2e_expect_focus 'PageTab|Sensors||*selected*' 20
e2e_screenshot "rail-focused"

# The drop-downs of the sensors tab read their values; the auto-run action goes back to none.
e2e_pick_in_dropdown "Current activity" "Running" "Cycling"
e2e_pick_in_dropdown "Auto-run action" "None" "Sync then erase"
e2e_pick_in_dropdown "Auto-run action" "Sync then erase" "None"

# Assigning the new sensor from its card.
e2e_expect_control "Assign" 20
e2e_key_until Tab 'Button|Assign|*'
e2e_screenshot "card-action-focused"
e2e_key Return
e2e_expect_focus 'Button|Back|*'
e2e_key Escape
e2e_expect_focus 'Button|Assign|*'
e2e_key Return
e2e_expect_focus 'Button|Back|*'
e2e_expect_control "Ben Okafor" 20
e2e_key_until Tab 'RadioButton|Ben Okafor||checkable'
e2e_key space
e2e_expect_focus 'RadioButton|Ben Okafor||checkable checked'
e2e_screenshot "athlete-focused"
e2e_key_until Tab 'Button|Assign|*'
e2e_key Return
e2e_expect_focus 'Button|Sync|*' 20

# Syncing it.
e2e_key Return
e2e_wait_for 30 grep -q "Tavrick_C3D4 0x41" "$e2e_work/sensor.log" || e2e_fail "the sensor was never synced"

# Its upload and the upload's sheet.
e2e_key_until shift+Tab 'PageTab|Uploads||'
e2e_key Return
e2e_expect_focus 'PageTab|Uploads||*selected*'
e2e_expect_count "Uploaded" 2 30
e2e_key_until Tab 'Button|More for C3D4|*'
e2e_key Return
e2e_expect_focus 'Button|Download .asi file|*'
e2e_screenshot "sheet-focused"
e2e_key Escape
e2e_expect_focus 'Button|More for C3D4|*'

# Settings: the days to keep.
e2e_key_until shift+Tab 'PageTab|Settings||'
e2e_key Return
e2e_expect_focus 'PageTab|Settings||*selected*'
e2e_pick_in_dropdown "Keep uploaded .asi files" "2 weeks" "1 month"

# Signing out: "No" comes first, "Yes" signs out and the log-in screen opens on its first field.
e2e_key_until shift+Tab 'Button|Log out|*'
e2e_key Return
e2e_expect_focus 'Button|No|*'
e2e_expect_dialog "Are you sure you want to log out?" "Log out"
e2e_key Tab
e2e_expect_focus 'Button|Yes|*'
e2e_screenshot "dialog-focused"
e2e_key Return
e2e_expect_focus 'EditableText|Email|*' 20
e2e_close_app

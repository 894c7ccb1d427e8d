#!/usr/bin/env bash
# Closing the window while a sensor's firmware is being updated asks first; "No" keeps the app
# running, "Yes" ends it within 5 s with status 0 although the firmware tool still runs.
set -uo pipefail
app="$1"
tool="$2"
source "$(dirname "$0")/e2e_lib.sh"
e2e_start_display
e2e_use_fresh_home
# The firmware tool stand-in hangs in its install step, as a slow update would.
mkdir -p "$TAVRICK_EXTERNAL_ASSETS_DIR/assets/executables/linux"
cp "$tool" "$TAVRICK_EXTERNAL_ASSETS_DIR/assets/executables/linux/nrfutil"
export FAKE_TOOL_LOG="$e2e_work/tool.log" FAKE_TOOL_INSTALL_HANG=1
# A real firmware package installed beside the app: the bundled placeholder is never offered.
mkdir -p "$TAVRICK_EXTERNAL_ASSETS_DIR/assets/firmware"
cp "$(dirname "$0")/../data/dfu_package.zip" "$TAVRICK_EXTERNAL_ASSETS_DIR/assets/firmware/appTavrick-0_16_1.zip"
e2e_start_cloud "$(dirname "$0")/data/account.json"
# Older firmware than the package's (0.16.1): the card offers the update.
echo '[{"product": "Tavrick_A1B2", "firmware": "0.1.0", "generatedRecordingBytes": 1024}]' >"$e2e_work/sensors.json"
e2e_start_app "$app" "$e2e_work/sensors.json"

e2e_sign_in_to_main_page
e2e_expect_control "Sensor Update Available" 20
e2e_click "Ada Lovelace"
e2e_expect_control "Updating" 20
e2e_wait_for 20 grep -q "install" "$FAKE_TOOL_LOG" || e2e_fail "the firmware tool never started"

xdotool windowactivate --sync "$(e2e_app_window)" key --clearmodifiers alt+F4
e2e_expect_control "No" 10
e2e_screenshot "quit-question"
e2e_click "No"
e2e_expect_control "Updating" 5
kill -0 "$e2e_app_pid" 2>/dev/null || e2e_fail "the app ended although the user said no"

xdotool windowactivate --sync "$(e2e_app_window)" key --clearmodifiers alt+F4
e2e_click "Yes" 10
e2e_wait_exit "$e2e_app_pid" 5
[ "$e2e_status" -eq 0 ] || e2e_fail "exit status $e2e_status: $(tail -n 20 "$e2e_work/app.log")"

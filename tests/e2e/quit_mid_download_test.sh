#!/usr/bin/env bash
# Closing the window while a sensor is downloading ends the app within 5 s with status 0, and
# the sensor keeps its recording (no erase is sent once quitting began).
set -uo pipefail
app="$1"
source "$(dirname "$0")/e2e_lib.sh"
e2e_start_display
e2e_use_fresh_home
e2e_start_cloud "$(dirname "$0")/data/account.json"
# The sensor stops answering after the first 64 KiB of a 1 MiB recording.
echo '[{"product": "Tavrick_A1B2", "generatedRecordingBytes": 1048576, "stallAfterBytes": 65536}]' \
    >"$e2e_work/sensors.json"
e2e_start_app "$app" "$e2e_work/sensors.json"

e2e_sign_in_to_main_page
e2e_expect_control "Ada Lovelace" 20
e2e_click "Sync"
e2e_expect_control "Syncing" 20
e2e_screenshot "downloading"
e2e_close_app 5
! grep -q "0x41" "$e2e_work/sensor.log" || e2e_fail "the sensor was erased while the app quit"

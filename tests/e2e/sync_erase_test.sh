#!/usr/bin/env bash
# The main road: a sensor assigned in the cloud is synced from its card; the recording leaves the
# sensor (erase) only after the download, the upload shows under "Uploaded", and the fake storage
# received exactly the sensor's bytes, once.
set -uo pipefail
app="$1"
source "$(dirname "$0")/e2e_lib.sh"
e2e_start_display
e2e_use_fresh_home
e2e_start_cloud "$(dirname "$0")/data/account.json"
e2e_one_sensor_with_recording Tavrick_A1B2 300000
e2e_start_app "$app" "$e2e_work/sensors.json"

e2e_sign_in_to_main_page
e2e_expect_control "Ada Lovelace" 20
e2e_screenshot "assigned-sensor"
e2e_click "Sync"
e2e_wait_for 30 grep -q "Tavrick_A1B2 0x41" "$e2e_work/sensor.log" || e2e_fail "the sensor was never erased"
e2e_screenshot "synced"

e2e_click "Uploads"
# The "Uploaded" heading and the check mark of the one upload card under it.
e2e_expect_count "Uploaded" 2 30
e2e_expect_control "More for A1B2"
e2e_screenshot "uploaded"
expected="$(sha256sum "$e2e_work/recording.bin" | cut -d' ' -f1)"
stored="$(e2e_cloud GET /e2e/requests | awk '$1 == "PUT" && $2 ~ "^/storage/" {print $3 " " $4}')"
[ "$stored" = "300000 $expected" ] || e2e_fail "storage received '$stored', not the recording (300000 $expected)"
e2e_close_app

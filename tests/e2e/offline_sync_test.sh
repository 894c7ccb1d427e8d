#!/usr/bin/env bash
# A sync while the network is gone keeps its recording as a failed upload; once the app sees the
# network again it retries that upload exactly once and the storage receives the sensor's bytes.
set -uo pipefail
app="$1"
source "$(dirname "$0")/e2e_lib.sh"
e2e_start_display
e2e_use_fresh_home
e2e_start_cloud "$(dirname "$0")/data/account.json"
e2e_one_sensor_with_recording Tavrick_A1B2 200000
e2e_start_app "$app" "$e2e_work/sensors.json"

e2e_sign_in_to_main_page
e2e_expect_control "Ada Lovelace" 20

# The app probes the network every 30 s: wait for a probe that finds it gone.
probes="$(e2e_cloud_count "HEAD /generate_204")"
e2e_cloud POST /e2e/offline
e2e_wait_for 40 sh -c "[ \$(curl -sf '$TAVRICK_E2E_CLOUD_URL/e2e/requests' | grep -c '^HEAD /generate_204') -gt $probes ]" ||
    e2e_fail "the app never probed the network"
e2e_click "Sync"
e2e_wait_for 30 grep -q "Tavrick_A1B2 0x41" "$e2e_work/sensor.log" || e2e_fail "the sensor was never erased"
e2e_click "Uploads"
e2e_expect_control "Try again" 30
e2e_screenshot "upload-failed-offline"
[ "$(e2e_cloud_count "PUT /storage/")" -eq 0 ] || e2e_fail "storage received a recording while offline"

begins="$(e2e_cloud_count "POST /api/1/upload/begin/")"
e2e_cloud POST /e2e/online
# The "Uploaded" heading and the check mark of the retried upload under it.
e2e_expect_count "Uploaded" 2 45
e2e_expect_count "Try again" 0
e2e_screenshot "uploaded-after-reconnect"
e2e_close_app
# The process has ended: no request can follow.
[ "$(e2e_cloud_count "POST /api/1/upload/begin/")" -eq $((begins + 1)) ] || e2e_fail "the upload was not retried exactly once"
expected="$(sha256sum "$e2e_work/recording.bin" | cut -d' ' -f1)"
stored="$(e2e_cloud GET /e2e/requests | awk '$1 == "PUT" && $2 ~ "^/storage/" {print $3 " " $4}')"
[ "$stored" = "200000 $expected" ] || e2e_fail "storage received '$stored', not the recording (200000 $expected)"

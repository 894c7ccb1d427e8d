#!/usr/bin/env bash
# The document store starts to answer every request with 404 and {"error":{}} (an error without a
# status) while the app follows the assignments: the app shows that the assignments cannot be
# synced, keeps running, and a sync of the assigned sensor still uploads its recording.
set -uo pipefail
app="$1"
source "$(dirname "$0")/e2e_lib.sh"
e2e_start_display
e2e_use_fresh_home
e2e_start_cloud "$(dirname "$0")/data/account.json"
e2e_one_sensor_with_recording Tavrick_A1B2 50000
# The main page reads the document every second instead of every 20.
export TAVRICK_DOCUMENT_STORE_POLL_SECONDS=1
e2e_start_app "$app" "$e2e_work/sensors.json"

e2e_sign_in_to_main_page
e2e_expect_control "Ada Lovelace" 20
curl -sf -X POST --data '{"error":{}}' "$TAVRICK_E2E_CLOUD_URL/e2e/document-store-failure/404" ||
    e2e_fail "the fake cloud did not take the document store's failure"
reads="$(e2e_cloud GET /e2e/document-requests | grep -c '^GET ')"
e2e_wait_for 20 sh -c "[ \"\$(curl -sf '$TAVRICK_E2E_CLOUD_URL/e2e/document-requests' | grep -c '^GET ')\" -gt $reads ]" ||
    e2e_fail "the app did not read the document again"
e2e_expect_control "Failed to sync assignments in the cloud" 20
e2e_screenshot "cannot-sync-assignments"
kill -0 "$e2e_app_pid" 2>/dev/null || e2e_fail "the app ended: $(tail -n 20 "$e2e_work/app.log")"

e2e_click "Sync"
e2e_click "Uploads"
e2e_expect_count "Uploaded" 2 30
e2e_screenshot "uploaded"
[ "$(e2e_cloud_count "PUT /storage/")" -eq 1 ] || e2e_fail "not exactly one upload of the recording"
e2e_close_app

#!/usr/bin/env bash
# A change of an assignment made while the cloud document store answers 503 outlives the store's
# return: once it answers again and the window regains the focus, the cloud and the sensor cards
# both hold the change. One case removes Ada from sensor A1B2 (the sensor sheet), the other moves
# her to sensor C3D4 (the assign screen's "Yes", then "Assign").
set -uo pipefail
app="$1"
source "$(dirname "$0")/e2e_lib.sh"
e2e_start_display

remove_ada() {
    e2e_click "More"
    e2e_click "Unassign athlete from sensor"
}

move_ada_to_c3d4() {
    e2e_click "Assign" # the card of C3D4
    e2e_expect_control "Assign athlete to sensor C3D4"
    e2e_click "Ada Lovelace"
    e2e_expect_control "Ada Lovelace is already assigned to sensor A1B2. Would you like to assign to sensor C3D4 instead?"
    e2e_click "Yes"
    e2e_expect_count "Yes" 0
    e2e_click "Assign"
    e2e_expect_control "Sensors" # the screen closed
}

# The cloud's assignments as "sensor athlete" lines.
cloud_assignments() {
    e2e_cloud GET /e2e/assignments
}

# The window loses the focus to another one and gets it back.
refocus_app() {
    xmessage -center "elsewhere" &
    local other=$!
    e2e_pids+=("$other")
    local window
    window="$(e2e_find_window "^xmessage$" 20)"
    [ -n "$window" ] || e2e_fail "no other window took the focus"
    xdotool windowactivate --sync "$window"
    xdotool windowactivate --sync "$(e2e_app_window)"
    kill "$other" 2>/dev/null
}

# run_case <name> <sensors> <change> <cloud afterwards> <controls named Ada afterwards>
# An assigned card and its title are named after the athlete; an unassigned one after its sensor.
run_case() {
    local name="$1" sensors="$2" change="$3" cloud_after="$4" ada_cards="$5"
    echo "case $name"
    rm -rf "$e2e_work/data" "$e2e_work/config" "$e2e_work/cache"
    e2e_use_fresh_home
    e2e_start_cloud "$(dirname "$0")/data/account.json"
    echo "$sensors" >"$e2e_work/sensors.json"
    e2e_start_app "$app" "$e2e_work/sensors.json"
    e2e_sign_in_to_main_page
    e2e_expect_count "Ada Lovelace" 2 # her card and its title
    [ "$(cloud_assignments)" = "A1B2 ath-1" ] || e2e_fail "$name: the cloud does not start with A1B2 ath-1"

    curl -sf -X POST -d '{"error": {"code": 503, "status": "UNAVAILABLE"}}' \
        "$TAVRICK_E2E_CLOUD_URL/e2e/document-store-failure/503" || e2e_fail "the store stays up"
    "$change"
    e2e_expect_control "Failed to sync assignments in the cloud" 20
    e2e_expect_count "Ada Lovelace" "$ada_cards"
    e2e_screenshot "$name-changed-while-unavailable"

    e2e_cloud POST /e2e/document-store-failure/0
    refocus_app
    e2e_wait_for 20 sh -c "[ \"\$(curl -sf '$TAVRICK_E2E_CLOUD_URL/e2e/assignments')\" = '$cloud_after' ]" ||
        e2e_fail "$name: the cloud holds '$(cloud_assignments)', not '$cloud_after'"
    e2e_expect_count "Ada Lovelace" "$ada_cards"
    e2e_expect_count "A1B2" 2 # unassigned
    e2e_screenshot "$name-kept-after-focus"
    e2e_close_app
}

run_case removal '[{"product": "Tavrick_A1B2"}]' remove_ada "" 0
run_case move '[{"product": "Tavrick_A1B2"}, {"product": "Tavrick_C3D4", "serial": "E5F6C3D4"}]' \
    move_ada_to_c3d4 "C3D4 ath-1" 2

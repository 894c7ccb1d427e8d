# Shared set-up of the end-to-end tests, sourced by each test script: a private X display with a
# window manager, throwaway directories, screenshots, xdotool helpers, and the end of everything
# the test started. Every test owns its display, so tests may run in parallel.
#
# Uses: TAVRICK_E2E_ARTEFACTS (where screenshots go), TAVRICK_E2E_SCREENSHOT (the screenshot tool).

e2e_pids=()
e2e_work="$(mktemp -d)"
e2e_shot=0

e2e_cleanup() {
    local pid
    for ((i = ${#e2e_pids[@]} - 1; i >= 0; i--)); do
        pid="${e2e_pids[$i]}"
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    rm -rf "$e2e_work"
}
trap e2e_cleanup EXIT

e2e_fail() {
    echo "FAILED: $*"
    e2e_screenshot "failure"
    exit 1
}

# Polls `command...` every 0.1 s until it succeeds or `seconds` pass.
e2e_wait_for() {
    local seconds="$1"
    shift
    local tries=$((seconds * 10))
    for ((n = 0; n < tries; n++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Starts a private Xvfb (it picks a free display number itself) and openbox on it.
e2e_start_display() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$e2e_work/display" >/dev/null 2>&1 &
    e2e_pids+=($!)
    e2e_wait_for 20 test -s "$e2e_work/display" || e2e_fail "Xvfb did not start"
    export DISPLAY=":$(head -n 1 "$e2e_work/display")"
    openbox >/dev/null 2>&1 &
    e2e_pids+=($!)
    # The window manager closes windows on Alt+F4: wait until it manages the screen.
    e2e_wait_for 20 sh -c "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" ||
        e2e_fail "openbox did not start"
}

# Throwaway data, config and cache directories for the app.
e2e_use_fresh_home() {
    export XDG_DATA_HOME="$e2e_work/data" XDG_CONFIG_HOME="$e2e_work/config" XDG_CACHE_HOME="$e2e_work/cache"
}

# Saves the screen as <artefacts>/<nn>-<name>.png.
e2e_screenshot() {
    [ -n "${TAVRICK_E2E_ARTEFACTS:-}" ] && [ -n "${TAVRICK_E2E_SCREENSHOT:-}" ] && [ -n "${DISPLAY:-}" ] || return 0
    mkdir -p "$TAVRICK_E2E_ARTEFACTS"
    e2e_shot=$((e2e_shot + 1))
    "$TAVRICK_E2E_SCREENSHOT" "$(printf '%s/%02d-%s.png' "$TAVRICK_E2E_ARTEFACTS" "$e2e_shot" "$1")" || true
}

# The id of the first visible window whose title matches `regex`, waiting up to `seconds`.
e2e_find_window() {
    timeout "$2" xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1
}

# Waits up to `seconds` for process `pid` (a child of the test) to end and sets `e2e_status` to its
# exit status; fails when it still runs.
e2e_wait_exit() {
    local pid="$1" seconds="$2"
    e2e_wait_for "$seconds" sh -c "! kill -0 $pid 2>/dev/null" || e2e_fail "process $pid still runs after $seconds s"
    wait "$pid"
    e2e_status=$?
}

# ---- The fake cloud, the app with its simulated sensors, and the accessible-name driver ----
# Uses TAVRICK_E2E_CLOUD_SERVER, TAVRICK_E2E_PRELOAD and TAVRICK_E2E_DRIVER (set by CMake).

# Starts the fake cloud seeded from `seed.json` and exports the overrides that point the app at it.
e2e_start_cloud() {
    "$TAVRICK_E2E_CLOUD_SERVER" "$1" "$e2e_work/cloud.env" >"$e2e_work/cloud.log" 2>&1 &
    e2e_pids+=($!)
    e2e_wait_for 20 test -s "$e2e_work/cloud.env" || e2e_fail "the fake cloud did not start: $(cat "$e2e_work/cloud.log")"
    source "$e2e_work/cloud.env"
}

# Sends a control request to the fake cloud: e2e_cloud POST /e2e/offline
e2e_cloud() {
    curl -sf -X "$1" "$TAVRICK_E2E_CLOUD_URL$2"
}

# Starts the app `$1` with the simulated sensors of `sensors.json` (optional) and the driver.
# The app's output goes to $e2e_work/app.log, every sensor command to $e2e_work/sensor.log.
e2e_start_app() {
    local app="$1" sensors="${2:-}"
    e2e_socket="$e2e_work/driver.socket"
    TAVRICK_E2E_DRIVER_SOCKET="$e2e_socket" TAVRICK_E2E_SENSORS="$sensors" \
        TAVRICK_E2E_SENSOR_LOG="$e2e_work/sensor.log" QT_QPA_PLATFORM=xcb \
        LD_PRELOAD="libumockdev-preload.so.0:$TAVRICK_E2E_PRELOAD" "$app" >"$e2e_work/app.log" 2>&1 &
    e2e_app_pid=$!
    e2e_pids+=("$e2e_app_pid")
}

e2e_driver() {
    "$TAVRICK_E2E_DRIVER" "$e2e_socket" "$@" 2>/dev/null
}

# Every accessible name the app shows now (for failure messages).
e2e_names() {
    e2e_driver names
}

# Waits up to `seconds` (default 20) for a visible control named `name`; prints its centre.
e2e_wait_control() {
    local name="$1" seconds="${2:-20}" tries at
    tries=$((seconds * 10))
    for ((n = 0; n < tries; n++)); do
        at="$(e2e_driver find "$name")"
        if [ -n "$at" ] && [ "$at" != "none" ]; then
            echo "$at"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

# Fails unless a control named `name` shows within `seconds`.
e2e_expect_control() {
    e2e_wait_control "$1" "${2:-20}" >/dev/null || e2e_fail "no control named '$1'; visible: $(e2e_names)"
}

# Clicks the control named `name` with the mouse, as a user would.
e2e_click() {
    local at
    at="$(e2e_wait_control "$1" "${2:-20}")" || e2e_fail "nothing to click named '$1'; visible: $(e2e_names)"
    xdotool mousemove --sync ${at% *} ${at#* } click 1
}

# Clicks the field named `name` and types `text` into it.
e2e_type_into() {
    e2e_click "$1"
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 10 -- "$2"
}

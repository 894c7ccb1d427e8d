# Shared set-up of the end-to-end tests, sourced by each test script: a private X display with a
# window manager, throwaway directories, screenshots, xdotool helpers, and the end of everything
# the test started. Every test owns its display, so tests may run in parallel.
#
# Uses: TAVRICK_E2E_ARTEFACTS (where screenshots go), TAVRICK_E2E_SCREENSHOT (the screenshot tool).

e2e_pids=()
e2e_work="$(mktemp -d)"
e2e_shot=0
# Screenshots of an earlier run of the same test would mislead.
[ -n "${TAVRICK_E2E_ARTEFACTS:-}" ] && rm -rf "$TAVRICK_E2E_ARTEFACTS"

e2e_cleanup() {
    local pid i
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
    local tries=$((seconds * 10)) try
    for ((try = 0; try < tries; try++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# Starts a private Xvfb and openbox on it. The display number is drawn at random well above those
# that desktops and xvfb-run take, and drawn again when that one is taken or unusable.
e2e_start_display() {
    local number xvfb attempt
    for ((attempt = 0; attempt < 10; attempt++)); do
        number=$((200 + RANDOM % 3000))
        rm -f "$e2e_work/display"
        Xvfb ":$number" -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$e2e_work/display" \
            >"$e2e_work/xvfb.log" 2>&1 &
        xvfb=$!
        e2e_wait_for 20 sh -c "test -s '$e2e_work/display' || ! kill -0 $xvfb 2>/dev/null"
        if [ -s "$e2e_work/display" ] && DISPLAY=":$number" xdpyinfo >/dev/null 2>&1; then
            e2e_pids+=("$xvfb")
            export DISPLAY=":$number"
            break
        fi
        kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    done
    [ -n "${DISPLAY:-}" ] && [ "$DISPLAY" = ":$number" ] || e2e_fail "no X display could be started: $(cat "$e2e_work/xvfb.log")"
    openbox >"$e2e_work/openbox.log" 2>&1 &
    e2e_pids+=($!)
    # The window manager closes windows on Alt+F4: wait until it manages the screen.
    e2e_wait_for 20 sh -c "xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'" ||
        e2e_fail "openbox did not start on $DISPLAY: $(cat "$e2e_work/openbox.log" "$e2e_work/xvfb.log")"
}

# Throwaway data, config and cache directories for the app. Like a fresh installation, it starts
# with no external assets: no firmware package, only the bundled placeholder.
e2e_use_fresh_home() {
    export XDG_DATA_HOME="$e2e_work/data" XDG_CONFIG_HOME="$e2e_work/config" XDG_CACHE_HOME="$e2e_work/cache"
    export TAVRICK_EXTERNAL_ASSETS_DIR="$e2e_work/assets"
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
    rm -f "$e2e_work/cloud.env" # one of an earlier cloud of the same test would point elsewhere
    "$TAVRICK_E2E_CLOUD_SERVER" "$1" "$e2e_work/cloud.env" >"$e2e_work/cloud.log" 2>&1 &
    e2e_pids+=($!)
    e2e_wait_for 20 test -s "$e2e_work/cloud.env" || e2e_fail "the fake cloud did not start: $(cat "$e2e_work/cloud.log")"
    source "$e2e_work/cloud.env"
}

# Sends a control request to the fake cloud: e2e_cloud POST /e2e/offline
e2e_cloud() {
    curl -sf -X "$1" "$TAVRICK_E2E_CLOUD_URL$2"
}

# Describes one simulated sensor, product `$1`, whose recording is `$2` random bytes kept in
# $e2e_work/recording.bin; the description goes to $e2e_work/sensors.json.
e2e_one_sensor_with_recording() {
    head -c "$2" /dev/urandom >"$e2e_work/recording.bin"
    echo "[{\"product\": \"$1\", \"recording\": \"$e2e_work/recording.bin\"}]" >"$e2e_work/sensors.json"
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
    local name="$1" seconds="${2:-20}" tries at try
    tries=$((seconds * 10))
    for ((try = 0; try < tries; try++)); do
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

# How many requests the fake cloud has seen whose method and path start with the given words,
# e.g. e2e_cloud_count "PUT /storage/".
e2e_cloud_count() {
    e2e_cloud GET /e2e/requests | grep -c "^$1"
}

# The main window of the app started by e2e_start_app.
e2e_app_window() {
    xdotool search --pid "$e2e_app_pid" --onlyvisible --name '^Tavrick Sync$' 2>/dev/null | head -n 1
}

# Closes the app's main window as a user would (Alt+F4 through the window manager) and expects
# the process to end by itself within `seconds` with status 0.
e2e_close_app() {
    local window
    window="$(e2e_app_window)"
    [ -n "$window" ] || e2e_fail "the app has no main window to close"
    xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4
    e2e_wait_exit "$e2e_app_pid" "${1:-5}"
    [ "$e2e_status" -eq 0 ] || e2e_fail "exit status $e2e_status after closing the window: $(tail -n 20 "$e2e_work/app.log")"
}

# Signs in with the account of tests/e2e/data/account.json on the log-in screen and skips
# onboarding, ending on the main page.
e2e_sign_in_to_main_page() {
    e2e_expect_control "Login" 30
    e2e_screenshot "log-in"
    e2e_type_into "Email" "coach@example.com"
    e2e_type_into "Password" "demo-Passw0rd"
    e2e_click "Login"
    e2e_expect_control "Skip" 20
    e2e_screenshot "onboarding"
    e2e_click "Skip"
    e2e_expect_control "Sensors" 20
}

# Waits up to `seconds` until exactly `n` visible controls are named `name`.
e2e_expect_count() {
    local name="$1" n="$2" seconds="${3:-20}"
    e2e_wait_for "$seconds" sh -c "[ \"\$('$TAVRICK_E2E_DRIVER' '$e2e_socket' count '$name' 2>/dev/null)\" = '$n' ]" ||
        e2e_fail "not $n controls named '$name'; visible: $(e2e_names)"
}

# ---- The keyboard alone ----

# Tells the session that a screen reader runs, as one does when it starts: apps started from now
# on report to the accessibility bus (which this starts), and the driver sees their announcements.
e2e_screen_reader_on() {
    gdbus call --session --dest org.a11y.Bus --object-path /org/a11y/bus \
        --method org.freedesktop.DBus.Properties.Set org.a11y.Status ScreenReaderEnabled '<true>' >/dev/null ||
        e2e_fail "the accessibility bus did not start"
}

# The control with the keyboard focus as the accessibility tree shows it: "<role>|<name>|<value>|<states>".
e2e_focus() {
    e2e_driver focus
}

# A check a test runs each time the focus reaches a control in e2e_expect_focus and e2e_key_until
# (a command, e.g. e2e_expect_focus_shown); none by default.
e2e_focus_check=""

# Waits up to `seconds` (default 5) until the focused control lies whole in its window's view:
# no scrolled view and not the window cuts it.
e2e_expect_focus_shown() {
    [ "$(e2e_driver focus-shown)" = whole ] && return 0
    e2e_wait_for "${1:-5}" sh -c "[ \"\$('$TAVRICK_E2E_DRIVER' '$e2e_socket' focus-shown 2>/dev/null)\" = whole ]" ||
        e2e_fail "the focus on '$(e2e_focus)' is out of sight: $(e2e_driver focus-shown)"
}

# Resizes the app's main window to `width` × `height` as a user would and waits until it has taken
# that size (up to 20 s for the window to show).
e2e_resize_app() {
    local width="$1" height="$2" window
    e2e_wait_for 20 sh -c "[ -n \"\$(xdotool search --pid $e2e_app_pid --onlyvisible --name '^Tavrick Sync\$' 2>/dev/null)\" ]" ||
        e2e_fail "the app's window never showed"
    window="$(e2e_app_window)"
    xdotool windowsize --sync "$window" "$width" "$height"
    e2e_wait_for 10 sh -c "xdotool getwindowgeometry '$window' | grep -q 'Geometry: ${width}x${height}\$'" ||
        e2e_fail "the window did not take ${width}x${height}: $(xdotool getwindowgeometry "$window")"
}

# Waits up to `seconds` (default 10) until the focused control matches the glob `pattern`
# (e.g. 'PageTab|Uploads|*selected*').
e2e_expect_focus() {
    local pattern="$1" seconds="${2:-10}" tries try focus
    tries=$((seconds * 10))
    for ((try = 0; try < tries; try++)); do
        focus="$(e2e_focus)"
        # shellcheck disable=SC2053 # a glob on purpose
        if [[ "$focus" == $pattern ]]; then
            $e2e_focus_check
            return 0
        fi
        sleep 0.1
    done
    e2e_fail "the focus is on '$focus', not on '$pattern'"
}

# Presses keys on the app's window, e.g. e2e_key Tab, e2e_key shift+Tab Return.
e2e_key() {
    xdotool key --clearmodifiers --delay 20 "$@"
}

# Types `text` where the focus is.
e2e_type() {
    xdotool type --clearmodifiers --delay 10 -- "$1"
}

# Presses `key` until the focused control matches `pattern`, at most `times` (default 15) times;
# after each press it waits for the focus to move on.
e2e_key_until() {
    local key="$1" pattern="$2" times="${3:-15}" press try before focus
    focus="$(e2e_focus)"
    for ((press = 0; press < times; press++)); do
        before="$focus"
        e2e_key "$key"
        for ((try = 0; try < 20; try++)); do
            focus="$(e2e_focus)"
            [ "$focus" != "$before" ] && break
            sleep 0.05
        done
        $e2e_focus_check
        # shellcheck disable=SC2053 # a glob on purpose
        [[ "$focus" == $pattern ]] && return 0
    done
    e2e_fail "$times presses of $key never reached '$pattern' (last '$focus')"
}

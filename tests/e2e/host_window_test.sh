#!/usr/bin/env bash
# Starts the app, waits for its main window, checks its size, closes it as a user would and
# expects the process to end by itself with status 0.
set -uo pipefail
app="$1"
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "$@"
fi
work="$(mktemp -d)"
wm=""
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null
    [ -n "$wm" ] && kill "$wm" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export TAVRICK_PROBE_URLS="http://127.0.0.1:9/" TAVRICK_API_BASE_URL="http://127.0.0.1:9"
export TAVRICK_REMOTE_CONFIG_URL="http://127.0.0.1:9" TAVRICK_DOCUMENT_STORE_BASE_URL="http://127.0.0.1:9"
export TAVRICK_APPCAST_BASE_URL="https://127.0.0.1:9"
# The first start copies the firmware package, which is not part of the repository: a stand-in.
mkdir -p "$work/assets/assets/firmware"
echo "stand-in package" >"$work/assets/assets/firmware/appTavrick-0_16_1.zip"
export TAVRICK_EXTERNAL_ASSETS_DIR="$work/assets"

openbox >/dev/null 2>&1 &
wm=$!
# The window manager closes the window on Alt+F4; wait until it manages the screen.
for _ in $(seq 1 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    sleep 0.1
done
QT_QPA_PLATFORM=xcb "$app" >"$work/app.log" 2>&1 &
pid=$!

window="$(timeout 30 xdotool search --sync --onlyvisible --name '^Tavrick Sync$' 2>/dev/null | head -n 1)"
if [ -z "$window" ]; then
    echo "no main window appeared"; cat "$work/app.log"; exit 1
fi
size="$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')"
if [ "$size" != "750x600" ]; then
    echo "main window is $size, not 750x600"; exit 1
fi
xdotool windowactivate --sync "$window" key --clearmodifiers alt+F4

for _ in $(seq 1 100); do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
done
if kill -0 "$pid" 2>/dev/null; then
    echo "the process is still running after its window was closed"; exit 1
fi
wait "$pid"
status=$?
pid=""
if [ "$status" -ne 0 ]; then
    echo "exit status $status"; cat "$work/app.log"; exit 1
fi

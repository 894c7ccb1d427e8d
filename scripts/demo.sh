#!/usr/bin/env bash
# Shows the whole app without hardware or a cloud account: starts the loopback fake cloud with a
# demo account and three athletes, two simulated sensors with recordings, and Tavrick Sync pointed
# at them through the build-settings environment overrides, on your desktop. Everything lives in
# throwaway directories (with a keyring of its own) and is gone when the app closes.
# Needs a desktop session (DISPLAY); builds the test support into build/release when it is missing.
set -euo pipefail
cd "$(dirname "$0")/.."
root="$PWD"
build="$root/build/release"
if [ -z "${DISPLAY:-}" ]; then
    echo "demo.sh needs a desktop session (DISPLAY is not set)" >&2
    exit 1
fi
if [ ! -x "$build/tests/e2e/e2e_fake_cloud_server" ]; then
    scripts/setup.sh
    scripts/build.sh release -DTAVRICK_TESTS=ON -DTAVRICK_BENCH=OFF
fi

export TAVRICK_E2E_CLOUD_SERVER="$build/tests/e2e/e2e_fake_cloud_server"
export TAVRICK_E2E_PRELOAD="$build/tests/e2e/libe2e_preload.so"
export TAVRICK_E2E_DRIVER="$build/tests/e2e/e2e_driver_client"
account="$root/tests/e2e/data/account.json"
sensors="$root/tests/e2e/data/demo_sensors.json"

# A throwaway session bus and unlocked keyring; the demo runs inside it. Its HOME is throwaway
# too, so the X authority of the desktop is named explicitly.
export XAUTHORITY="${XAUTHORITY:-$HOME/.Xauthority}"
exec tests/keychain/with_keyring.sh bash -c '
    set -uo pipefail
    source "$0/tests/e2e/e2e_lib.sh"
    e2e_use_fresh_home
    e2e_start_cloud "$1"
    field() { grep -m1 -o "\"$1\": \"[^\"]*\"" "$2" | cut -d\" -f4; }
    echo "Sign in with the demo account: $(field email "$1") / $(field password "$1")"
    e2e_start_app "$0/build/release/host/Tavrick_Sync" "$2"
    wait "$e2e_app_pid"
' "$root" "$account" "$sensors"

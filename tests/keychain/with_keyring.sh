#!/usr/bin/env bash
# Runs the given command inside a new D-Bus session with an unlocked gnome-keyring whose login
# keyring lives in a throwaway HOME.
set -euo pipefail
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME/keyrings" && chmod 700 "$XDG_RUNTIME_DIR"
exec dbus-run-session -- bash -c '
    printf "throwaway" | gnome-keyring-daemon --daemonize --unlock --components=secrets >/dev/null 2>&1
    exec "$@"' keyring "$@"

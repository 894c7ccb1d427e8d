#!/usr/bin/env bash
# Installs the build into a throwaway root and checks what a Debian desktop needs: the executable
# finding its libraries, the udev rule where udev reads it, and the menu entry starting the
# installed executable.
set -uo pipefail
build="$1"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

DESTDIR="$root" cmake --install "$build" --prefix /usr >/dev/null || fail "cmake --install failed"
app="$root/usr/bin/Tavrick_Sync"
[ -x "$app" ] || fail "no executable at /usr/bin/Tavrick_Sync"
for library in libApp.so libAppCore.so; do
    resolved="$(ldd "$app" | sed -n "s/^\s*$library => \(\S*\).*/\1/p")"
    [ "${resolved#"$root"/usr/}" != "$resolved" ] || fail "the installed executable loads $library from '$resolved'"
done
rule="$root/etc/udev/rules.d/70-tavrick-sensor.rules"
grep -q 'ATTRS{idVendor}=="1915", ATTRS{idProduct}=="5203", TAG+="uaccess"' "$rule" || fail "udev rule missing or wrong"
entry="$root/usr/share/applications/tavrick-sync.desktop"
grep -qx 'Exec=Tavrick_Sync' "$entry" || fail "menu entry missing or not starting Tavrick_Sync"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "menu entry does not validate"
fi

#!/usr/bin/env bash
# Installs every Debian 12 package the app, its tests and benchmarks need.
set -euo pipefail
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
$SUDO apt-get update
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y --no-install-recommends \
    cmake ninja-build g++ pkg-config ca-certificates \
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6 qt6-qpa-plugins qcoro-qt6-dev qtkeychain-qt6-dev \
    libgl-dev libvulkan-dev libxkbcommon-dev \
    libusb-1.0-0-dev umockdev libumockdev-dev libglib2.0-dev \
    libssl-dev zlib1g-dev uuid-dev nlohmann-json3-dev \
    libgtest-dev libgmock-dev libbenchmark-dev \
    gnome-keyring dbus dbus-x11 xvfb xauth fonts-roboto python3 python3-cryptography \
    openbox xdotool x11-utils at-spi2-core libglib2.0-bin curl clang-format clang libclang-rt-14-dev

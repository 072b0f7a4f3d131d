#!/usr/bin/env bash
# Installs every Debian package that building, running, testing and benchmarking Tumbra needs.
# Idempotent: installs only what is missing, and refreshes the package lists only then.
set -euo pipefail

packages=(
  # build
  cmake make g++ pkg-config clang clang-format libclang-rt-14-dev shellcheck
  qt6-base-dev qt6-base-dev-tools libqt6opengl6-dev qt6-qpa-plugins
  libgl1-mesa-dev libglu1-mesa-dev libxcb1-dev libxcb-screensaver0-dev libxcb-randr0-dev
  # tests
  googletest libgtest-dev xvfb xauth libgl1-mesa-dri mesa-utils xdotool x11-utils x11-xserver-utils
  suckless-tools faketime libfaketime fonts-dejavu-core fonts-liberation2 procps
  # holding tumbra-xscreensaver-add after each of its steps, from outside
  strace
  # the stand-in session bus of the bus tests
  python3
  # tests of the screen-saver hosts' files and of XScreenSaver running Tumbra
  desktop-file-utils libxml2-utils xscreensaver xscreensaver-gl util-linux passwd
  libxcb-xfixes0-dev
  # a real X server with two monitors on one screen (Xorg with the dummy driver)
  xserver-xorg-core xserver-xorg-video-dummy
  # the Debian package: its build, lintian, and the hosts its test runs it in
  build-essential dpkg-dev debhelper lintian mate-screensaver dbus dbus-x11 libglib2.0-bin
  dconf-gsettings-backend dconf-service
  # benchmarks
  libbenchmark-dev valgrind libxcb-damage0-dev libx11-dev
  # Windows: the cross tool chain (posix threads, which GoogleTest needs), Wine to run and test the
  # program, NSIS for its installer
  g++-mingw-w64-x86-64-posix binutils-mingw-w64-x86-64 mingw-w64-tools wine wine64 nsis
  # Wayland: Qt's Wayland platform, the idle launcher's protocols, and the test compositor with
  # its screenshot and key tools
  qt6-wayland libwayland-dev libwayland-bin wayland-protocols plasma-wayland-protocols
  sway grim wtype
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"

#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need; does nothing when all are present.
set -euo pipefail

packages=(
  g++ cmake ninja-build make pkg-config
  libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri libutfcpp-dev libpng-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb openbox wmctrl xdotool x11-utils glslang-tools strace valgrind
  clang libclang-rt-14-dev
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ "${#missing[@]}" -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  sudo_command=(sudo)
else
  sudo_command=()
fi

echo "Installing missing packages: ${missing[*]}"
"${sudo_command[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${sudo_command[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"

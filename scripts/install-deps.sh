#!/usr/bin/env bash
# Installs the Debian packages that the asked uses need, only those missing; nothing when all are there.
#
#   install-deps.sh run       building the demo alone (make run takes capture, for the watch it falls back to)
#   install-deps.sh capture   the above, and building brelvik-capture and brelvik-preview (with Dear ImGui,
#                             and libsndfile for the maker's music)
#   install-deps.sh video     the above, and ffmpeg for video capture
#   install-deps.sh web       the first, and emscripten for the browser edition
#   install-deps.sh windows   cross-building the Windows edition with mingw-w64, and Wine to run it
#   install-deps.sh release   all the editions, the package's tools, and what checks the files
#   install-deps.sh test      all of the above, and everything the tests run, a browser among it
#   install-deps.sh bench     the above, and gnuplot, which draws the benchmarks' figures
#   install-deps.sh npm       npm, where Node.js came without it
#   install-deps.sh --list SET...      prints the packages of the sets, one per line, installs nothing
#   install-deps.sh --missing SET...   prints those of them that are not installed, installs nothing
set -euo pipefail

# Each set names only what it adds to the sets it builds on.
# The build reads the keys file with the tools' own reader, which nlohmann-json's parser serves.
run_packages=(g++ cmake ninja-build make pkg-config libsdl2-dev libgl-dev libgl1-mesa-dri libutfcpp-dev
  nlohmann-json3-dev)
capture_packages=(libegl-dev libegl-mesa0 libpng-dev libdeflate-dev nlohmann-json3-dev libimgui-dev
  libsndfile1-dev)
video_packages=(ffmpeg)
# Emscripten brings its own clang, node and python; the page is served with that python. The page
# reads the keys file with the tools' parser, whose library is header only.
web_packages=(emscripten nlohmann-json3-dev)
# The Windows edition's compiler (POSIX threads, for std::thread), Wine to run it, zip to pack it;
# utfcpp is header only and taken from the host. The host's own compiler and nlohmann-json build the
# keys table's program, which the cross build runs.
windows_packages=(cmake ninja-build make libutfcpp-dev g++-mingw-w64-x86-64-posix wine64 zip g++
  nlohmann-json3-dev)
test_packages=(
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb openbox wmctrl xdotool x11-utils x11-apps glslang-tools strace valgrind
  clang libclang-rt-14-dev
  chromium firefox-esr nodejs
  slurm-wlm munge parallel openssh-server openssh-client
)
# The package's tools and the release's checks: a clean Debian root, lintian, unpacking, the two
# browsers (Firefox draws WebGL 2 only with a display, hence Xvfb).
release_packages=(dpkg-dev lintian debootstrap unzip xvfb openbox wmctrl x11-utils x11-apps chromium firefox-esr
  nodejs)
# The benchmarks run what the tests run; make bench-plots draws their figures with gnuplot.
bench_packages=(gnuplot-nox)
# For a Node.js that came without npm (Debian's own), which the browser tests' driver comes through.
npm_packages=(npm)
set_names=(run capture video web windows release test bench npm)
declare -A builds_on=([run]="" [capture]="run" [video]="capture" [web]="run" [windows]=""
  [release]="video web windows" [test]="release" [bench]="test" [npm]="")

packages_of_set() {
  local wanted="$1" base
  if [ -z "${builds_on[$wanted]+known}" ]; then
    echo "install-deps.sh: unknown set '$wanted' (sets: ${set_names[*]})" >&2
    return 2
  fi
  for base in ${builds_on[$wanted]}; do packages_of_set "$base" || return 2; done
  local members="${wanted}_packages[@]"
  printf '%s\n' "${!members}"
}

packages_of_sets() {
  local set
  for set in "$@"; do packages_of_set "$set" || return 2; done | awk '!seen[$0]++'
}

is_installed() {
  dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'
}

missing_packages() {
  local package
  for package in "$@"; do
    is_installed "$package" || printf '%s\n' "$package"
  done
}

mode=install
case "${1:-}" in
  --list) mode=list; shift ;;
  --missing) mode=missing; shift ;;
esac
if [ "$#" -eq 0 ]; then
  echo "usage: install-deps.sh [--list | --missing] SET... (sets: ${set_names[*]})" >&2
  exit 2
fi

wanted_text="$(packages_of_sets "$@")" || exit 2
mapfile -t wanted <<<"$wanted_text"
if [ "$mode" = list ]; then
  printf '%s\n' "${wanted[@]}"
  exit 0
fi

missing_text="$(missing_packages "${wanted[@]}")"
missing=()
[ -n "$missing_text" ] && mapfile -t missing <<<"$missing_text"
if [ "$mode" = missing ]; then
  [ "${#missing[@]}" -gt 0 ] && printf '%s\n' "${missing[@]}"
  exit 0
fi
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

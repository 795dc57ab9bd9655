#!/usr/bin/env bash
# Checks each file of dist/ as a downloader would use it, with nothing of the source tree.
#   release-check.sh [--dist FOLDER] [full | short] [build]   short: the video is one second long
#   release-check.sh --root-only     only makes the clean Debian root, where there is none
# The build folder gives the checker's own tools and the release's version: the tests' X session,
# the GL stand-in that serves 16 samples on the software rasteriser, the capture that renders the
# build tree's still. --dist checks another folder than dist/ (the tests of this check do).
set -euo pipefail
cd "$(dirname "$0")/.."
source_root="$PWD"
root_only=0
dist="$source_root/dist"
if [ "${1:-}" = --root-only ]; then root_only=1; shift; fi
if [ "${1:-}" = --dist ]; then dist="$(realpath "$2")"; shift 2; fi
video="${1:-full}"
build="$(realpath "${2:-build}")"
work="$source_root/build-release-check"
pristine="$work/debian-root"
step() { printf '\n== %s\n' "$*"; }
fail() { echo "release-check: $*" >&2; exit 1; }
# A command that fails outside any test of its own still ends the check with a line that says where.
trap 'echo "release-check: line $LINENO failed: $BASH_COMMAND" >&2' ERR
# Every wait is bounded: a program that hangs fails the check instead of holding it.
waited() { local limit="$1"; shift; timeout --kill-after=5 "$limit" "$@"; }

# The clean root, made once with debootstrap and kept; one maker at a time.
make_root() {
  mkdir -p "$work"
  exec 8>"$work/debian-root.lock"
  flock -w 1200 8 || fail "the clean root stays locked"
  if [ ! -f "$pristine/.brelvik-made" ]; then
    rm -rf "$pristine"
    mirror="$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)"
    waited 900 debootstrap --variant=minbase bookworm "$pristine" ${mirror:+"$mirror"} >"$work/debootstrap.log" 2>&1 ||
      fail "debootstrap failed: see $work/debootstrap.log"
    # The host's sources (its updates and security suites among them) in place of debootstrap's one.
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      cp /etc/apt/sources.list.d/debian.sources "$pristine/etc/apt/sources.list.d/"
      rm -f "$pristine/etc/apt/sources.list"
    fi
    waited 300 chroot "$pristine" apt-get update -q >/dev/null || fail "apt-get update failed in the root"
    touch "$pristine/.brelvik-made"
  fi
  exec 8>&-
}

if [ "$root_only" = 1 ]; then
  make_root
  echo "release-check: the clean Debian 12 root is in $pristine"
  exit 0
fi

version="$(cat "$build/version.txt" 2>/dev/null)" || true
[ -n "$version" ] || fail "$build holds no version.txt: is it configured?"
deb="brelvik_${version}_amd64.deb"


# What needs no display, checked before the session starts.
if [ -z "${BRELVIK_RELEASE_CHECK_DISPLAY:-}" ]; then
  step "SHA256SUMS"
  (cd "$dist" && sha256sum --check --strict SHA256SUMS) || fail "SHA256SUMS does not verify"
  for file in "$deb" "brelvik-${version}-windows-x86_64.zip" "brelvik-${version}-web.zip" \
              "brelvik-${version}-1080p60.mp4"; do
    grep -q " $file\$" "$dist/SHA256SUMS" || fail "SHA256SUMS does not name $file"
  done

  step "the package's files"
  contents="$(dpkg-deb -c "$dist/$deb")" || fail "dpkg-deb cannot read $deb"
  for wanted in usr/bin/brelvik usr/bin/brelvik-capture usr/bin/brelvik-preview \
                usr/share/applications/brelvik.desktop usr/share/icons/hicolor/256x256/apps/brelvik.png \
                usr/share/man/man1/brelvik.1.gz usr/share/man/man1/brelvik-capture.1.gz \
                usr/share/man/man1/brelvik-preview.1.gz usr/share/doc/brelvik/copyright \
                usr/share/doc/brelvik/changelog.gz; do
    grep -q " \./$wanted\$" <<<"$contents" || fail "the package holds no /$wanted"
  done
  echo "the programs, the desktop entry, the icon, the manual pages, copyright and changelog.gz"

  step "the Windows zip's folder"
  windows_zip="$dist/brelvik-${version}-windows-x86_64.zip"
  windows_folder="brelvik-${version}-windows-x86_64"
  listing="$(unzip -Z1 "$windows_zip")" || fail "unzip cannot read the Windows zip"
  outside="$(grep -v "^$windows_folder/" <<<"$listing" || true)"
  [ -z "$outside" ] || fail "the Windows zip holds more than the one folder $windows_folder/: $(tr '\n' ' ' <<<"$outside")"
  # What a viewer finds in the folder, and nothing else: the two programs, the shader folder, the
  # README and the licence, with Windows's names.
  top="$(sed -n "s|^$windows_folder/\([^/][^/]*\).*|\1|p" <<<"$listing" | LC_ALL=C sort -u | tr '\n' ' ')"
  for wanted in brelvik.exe brelvik-watch.exe README.txt LICENSE.txt; do
    grep -qx "$windows_folder/$wanted" <<<"$listing" || fail "the Windows zip's folder holds no $wanted"
  done
  [ "$top" = "LICENSE.txt README.txt brelvik-watch.exe brelvik.exe src " ] ||
    fail "the Windows zip's folder holds other than the programs, src, README.txt and LICENSE.txt: $top"
  for shader in "$source_root"/src/tavolune/shaders/*; do
    grep -qx "$windows_folder/src/tavolune/shaders/${shader##*/}" <<<"$listing" ||
      fail "the Windows zip's folder holds no src/tavolune/shaders/${shader##*/}"
  done
  echo "one folder $windows_folder/: brelvik.exe, brelvik-watch.exe, the shaders, README.txt, LICENSE.txt"

  # The rest runs on a private X display with a window manager that has taken on a first window,
  # the tests' own session, which ends with this script.
  session="$build/tests/brelvik_x_session_run"
  [ -x "$session" ] || fail "no $session: build it in $build first"
  exec "$session" 1280 720 env BRELVIK_RELEASE_CHECK_DISPLAY=1 bash "$0" --dist "$dist" "$video" "$build"
fi

mkdir -p "$work"
scratch="$(mktemp -d "$work/scratch.XXXXXX")"
# This run's copy of the clean root, so that two checks can run side by side.
root="$scratch/root"
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  mountpoint -q "$root/proc" 2>/dev/null && umount "$root/proc"
  rm -rf --one-file-system "$scratch"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# First, as a broken program there fails in seconds, where the rest takes a minute.
step "the Windows zip under Wine, on the software rasteriser's 4 samples"
mkdir -p "$scratch/windows"
unzip -q "$dist/brelvik-${version}-windows-x86_64.zip" -d "$scratch/windows"
windows_folder="brelvik-${version}-windows-x86_64"
[ "$(ls -A "$scratch/windows")" = "$windows_folder" ] ||
  fail "the Windows zip does not unpack into the one folder $windows_folder/: $(ls -A "$scratch/windows" | tr '\n' ' ')"
unpacked="$scratch/windows/$windows_folder"
prefix="$build/tests/wine-prefix"
# One Windows program at a time in the prefix, whichever check runs it: the prefix's server keeps
# its desktop on the X display of the program that started it. Its own lock, as wine.sh takes the
# prefix's while it makes the prefix.
exec 7>"$prefix.programs.lock"
flock -w 900 7 || fail "the Wine prefix $prefix stays in use"
# The last holder's server and desktop may outlive it on its X display, which is gone: reached by
# this check's programs on a loaded machine they end them with SIGKILL, so they go first.
"$source_root/tests/windows/wine.sh" "$prefix" --end-session || true
status=0
(cd "$unpacked" && waited 120 "$source_root/tests/windows/wine.sh" "$prefix" ./brelvik.exe) \
  >"$scratch/windows.log" 2>&1 || status=$?
[ "$status" -eq 1 ] || { cat "$scratch/windows.log" >&2; fail "brelvik.exe ended with $status, not 1"; }
grep -q "cannot create the window: the display offers no pixel format with 16 samples per pixel (at most 4)" \
  "$scratch/windows.log" || { cat "$scratch/windows.log" >&2; fail "brelvik.exe did not say why"; }
echo "brelvik.exe starts and fails with the demo's diagnostic"

# brelvik-watch.exe on the same 4 samples, with the tests' GL stand-in only watching (the driver
# answers the pixel-format request as it is made) to note its frames: when each was shown, and the
# time it showed.
frames="$scratch/watch-frames.txt"
# The same moment of the balls, drawn by the watch at 480 x 270 with 4 samples and scaled up, came
# within 46 dB of the capture's still at 1280 x 720 (tests/windows/windows_program_test.cpp); the
# still 100 ms away within 28-30 dB.
watch_psnr=35
(cd "$unpacked" && LD_LIBRARY_PATH="$build/tests/wine-gl" BRELVIK_GL_STANDIN_WATCH_ONLY=1 \
  BRELVIK_GL_STANDIN_FRAMES="$frames" \
  exec timeout --kill-after=5 180 "$source_root/tests/windows/wine.sh" "$prefix" ./brelvik-watch.exe) \
  >"$scratch/watch.log" 2>&1 &
watch=$!
pids+=("$watch")
watch_failed() {
  local status=0
  waited 30 tail --pid="$watch" -f /dev/null || true
  wait "$watch" || status=$?
  cat "$scratch/watch.log" >&2
  fail "brelvik-watch.exe did not play: $1 (status $status)"
}
# Playing: two seconds of its frames, which Wine's start may delay by a minute on a loaded machine.
waited 150 bash -c "until awk 'END { exit !(NR > 0 && \$3 >= 2000) }' '$frames' 2>/dev/null; do
  kill -0 $watch 2>/dev/null || exit 1; sleep 0.2; done" || watch_failed "it showed no 2 seconds of the demo"
geometry="$(xwininfo -name Brelvik 2>/dev/null)" || watch_failed "it shows no window titled Brelvik"
for wanted in "Absolute upper-left X:  0" "Absolute upper-left Y:  0" "Width: 1280" "Height: 720"; do
  grep -q "$wanted\$" <<<"$geometry" || { echo "$geometry" >&2; watch_failed "its window does not cover the screen"; }
done
# Its picture is the demo's: the screen while it plays against the capture's still of each frame
# that may have been shown meanwhile (the last one before, those during, the next one), by PSNR.
# The stand-in's times are the monotonic clock's.
read -r before after < <(python3 -c 'import subprocess, sys, time
before = time.monotonic_ns()
subprocess.run(["xwd", "-root", "-silent", "-out", sys.argv[1]], check=True)
print(before, time.monotonic_ns())' "$scratch/watch.xwd") || fail "xwd cannot take the screen"
candidates="$(awk -v before="$before" -v after="$after" '
  { at[NR] = $1; ms[NR] = $3 + ($2 == "fractals" ? 12000 : 0); if ($1 < before) first = NR }
  END { if (first) for (i = first; i <= NR; ++i) { print ms[i]; if (at[i] > after) break } }' "$frames")"
[ -n "$candidates" ] || watch_failed "no frame of it was shown before its screen was taken"
stills=()
for ms in $candidates; do
  (cd "$source_root" && exec timeout --kill-after=5 120 "$build/brelvik-capture" --at "$ms" \
    --size 1280x720 --out "$scratch/watch-still-$ms.png") >/dev/null 2>&1 &
  stills+=($!)
done
for still in "${stills[@]}"; do wait "$still" || fail "brelvik-capture failed on the watch's times: $(echo $candidates)"; done
best=0
for ms in $candidates; do
  psnr="$(ffmpeg -hide_banner -nostats -i "$scratch/watch.xwd" -i "$scratch/watch-still-$ms.png" \
    -lavfi '[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr' -f null - 2>&1 |
    sed -n 's/.* average:\([0-9.]*\|inf\) .*/\1/p')" || true
  [ "$psnr" != inf ] || psnr=99
  best="$(awk -v a="$best" -v b="${psnr:-0}" 'BEGIN { print (b > a ? b : a) }')"
done
awk -v best="$best" -v least="$watch_psnr" 'BEGIN { exit !(best >= least) }' ||
  watch_failed "its picture is not the demo's: $best dB from the capture's stills at $(echo $candidates) ms, below $watch_psnr dB"
wmctrl -c Brelvik
status=0
waited 60 tail --pid="$watch" -f /dev/null || fail "brelvik-watch.exe did not end after a close request"
wait "$watch" || status=$?
[ "$status" -eq 0 ] || { cat "$scratch/watch.log" >&2; fail "brelvik-watch.exe ended with $status on a close request"; }
[ ! -s "$scratch/watch.log" ] || { cat "$scratch/watch.log" >&2; fail "brelvik-watch.exe said something while playing"; }
# The prefix's server ends a few seconds after its last program, and with it its hold on this display.
WINEPREFIX="$prefix" waited 30 "$(command -v wineserver || echo /usr/lib/wine/wineserver)" -w 2>/dev/null || true
exec 7>&-
echo "brelvik-watch.exe covers the screen, plays the demo's picture ($best dB from the capture's still) and ends with 0 on a close request"

step "the package in a clean Debian 12 root"
make_root
# Each run starts from the root as debootstrap left it; what apt fetched is kept for the next.
cp -a "$pristine" "$root"
# Where this machine lets it: some of what runs there reads /proc, none of it needs it.
mount -t proc proc "$root/proc" 2>/dev/null || echo "(the root runs without /proc: mounting is refused here)"
# A command in the root, with an environment of its own and nothing of the host's.
in_root=(chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8)
cp "$dist/$deb" "$root/tmp/"
"${in_root[@]}" dpkg-query -W -f '${Package}\n' | sort >"$scratch/before"
# Without its recommendations (ffmpeg, for the video): what it depends on must be enough.
waited 600 "${in_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
  --no-install-recommends "/tmp/$deb" \
  >"$scratch/install.log" 2>&1 || { cat "$scratch/install.log" >&2; fail "apt-get install ./$deb failed"; }
"${in_root[@]}" dpkg-query -W -f '${Package}\n' | sort >"$scratch/after"
echo "installed with it: $(comm -13 "$scratch/before" "$scratch/after" | grep -vx brelvik | tr '\n' ' ')"
# Each under its final name only when whole, as another check may be copying the root meanwhile.
for fetched in "$root"/var/cache/apt/archives/*.deb; do
  kept="$pristine/var/cache/apt/archives/${fetched##*/}"
  [ -e "$fetched" ] && [ ! -e "$kept" ] || continue
  cp "$fetched" "$kept.$$.partial" && mv "$kept.$$.partial" "$kept" || rm -f "$kept.$$.partial"
done
[ -x "$root/usr/bin/brelvik" ] || fail "the package installed no brelvik command"
mkdir -p "$root/opt/brelvik-check" "$root/root/elsewhere"
cp "$build/tests/libbrelvik_gl_standin.so" "$root/opt/brelvik-check/"
graphical=(env DISPLAY="$DISPLAY" SDL_VIDEODRIVER=x11)

# First, as it is the quickest to fail where the package carries other pictures than the tree.
step "brelvik-capture --at 20000 there, against the build tree's"
waited 120 "${in_root[@]}" sh -c 'cd /root/elsewhere && brelvik-capture --at 20000 --out /root/still.png' ||
  fail "brelvik-capture failed in the root"
(cd "$source_root" && waited 120 "$build/brelvik-capture" --at 20000 --out "$scratch/tree-still.png")
cmp "$root/root/still.png" "$scratch/tree-still.png" || fail "the installed capture's still differs"
echo "the same still, byte for byte"

step "brelvik from another working directory, 16 samples through the GL stand-in"
"${in_root[@]}" "${graphical[@]}" SDL_OPENGL_LIBRARY=/opt/brelvik-check/libbrelvik_gl_standin.so \
  sh -c 'cd /root/elsewhere && exec brelvik' >"$scratch/demo.log" 2>&1 &
demo=$!
waited 60 bash -c "until xwininfo -name Brelvik >/dev/null 2>&1; do sleep 0.2; done" ||
  { cat "$scratch/demo.log" >&2; fail "the demo showed no window"; }
sleep 1
wmctrl -c Brelvik
status=0
waited 60 tail --pid="$demo" -f /dev/null || fail "the demo did not end after a close request"
wait "$demo" || status=$?
[ "$status" -eq 0 ] || { cat "$scratch/demo.log" >&2; fail "the demo ended with $status"; }
echo "played and ended with 0 on a close request"

step "brelvik-preview --watch there"
waited 120 "${in_root[@]}" "${graphical[@]}" sh -c 'cd /root/elsewhere && exec brelvik-preview --watch' \
  >"$scratch/preview.log" 2>&1 || { cat "$scratch/preview.log" >&2; fail "brelvik-preview --watch failed"; }
echo "played once and ended with 0"

step "apt-get purge"
"${in_root[@]}" dpkg-query -L brelvik >"$scratch/files"
waited 300 "${in_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -q brelvik \
  >"$scratch/purge.log" 2>&1 || { cat "$scratch/purge.log" >&2; fail "apt-get purge failed"; }
left=0
while read -r path; do
  [ -d "$root$path" ] && [ "$(ls -A "$root$path")" ] && continue  # a folder shared with others
  [ -e "$root$path" ] && { echo "left behind: $path" >&2; left=1; }
done <"$scratch/files"
[ "$left" -eq 0 ] || fail "the purge left files of the package behind"
echo "no file of the package is left"
if mountpoint -q "$root/proc"; then umount "$root/proc"; fi

step "the page from a plain static server"
unzip -q "$dist/brelvik-${version}-web.zip" -d "$scratch/web"
python3 -u -m http.server 0 --bind 127.0.0.1 --directory "$scratch/web/brelvik-${version}-web" \
  >"$scratch/server.log" 2>&1 &
pids+=($!)
waited 20 bash -c "until grep -q 'port [0-9]*' '$scratch/server.log'; do sleep 0.1; done" ||
  fail "the static server did not start"
port="$(grep -o 'port [0-9]*' "$scratch/server.log" | head -1 | cut -d' ' -f2)"
waited 180 node "$source_root/tests/web/page_plays.mjs" "http://127.0.0.1:$port/" ||
  fail "the page did not play"

step "brelvik.html from file:// in chromium and in Firefox, and the folder form's words there"
waited 240 node "$source_root/tests/web/one_file_plays.mjs" "$scratch/web" "brelvik-${version}-web" ||
  fail "brelvik.html did not play from file://"

step "the video"
frames=1801
[ "$video" = short ] && frames=61
probe="$(waited 300 ffprobe -v error -count_frames -select_streams v:0 -show_entries \
  stream=nb_read_frames,width,height,r_frame_rate,color_space,color_primaries,color_transfer \
  -of default=noprint_wrappers=1 "$dist/brelvik-${version}-1080p60.mp4")"
for wanted in "nb_read_frames=$frames" width=1920 height=1080 r_frame_rate=60/1 color_space=bt709 \
              color_primaries=bt709 color_transfer=bt709; do
  grep -qx "$wanted" <<<"$probe" || { echo "$probe" >&2; fail "the video is not $wanted"; }
done
echo "$frames frames of 1920 x 1080 at 60 per second, tagged BT.709"

printf '\nrelease-check: every file of dist/ works\n'

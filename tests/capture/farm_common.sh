# What the farm tests share: a scratch folder, checks of a chunked capture against a whole one.
# Sourced by slurm_farm_test.sh and parallel_farm_test.sh, with capture and source set.
set -euo pipefail
scratch="$(mktemp -d /tmp/brelvik-farm-XXXXXX)"
cleanups=()
# Ends the daemon whose pid file is $1, and waits for it to be gone.
stop_daemon() {
  local pid
  pid="$(cat "$1" 2>/dev/null)" || return 0
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.2; done
}
cleanup() {
  local step
  for step in "${cleanups[@]}"; do eval "$step" || true; done
  rm -rf "$scratch"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Waits up to $1 seconds for the command after it to succeed.
wait_for() {
  local limit="$1" waited=0
  shift
  until "$@"; do
    sleep 1
    waited=$((waited + 1))
    [ "$waited" -lt "$limit" ] || return 1
  done
}

# The frames both tests capture, across the switch of scenes at 12 s; and a video long enough
# that its chunks' extra key frames weigh as little as they do in a real one.
range=(--from 11500 --to 12500 --fps 30 --size 160x90)
video_range=(--from 10000 --to 14000 --fps 30 --size 320x180)
first_frame=300
frame_count=121

# The whole capture, PNGs and video, as one run on this machine.
whole_capture() {
  (cd "$source" && "$capture" "${range[@]}" --out "$scratch/whole" 2>/dev/null) || fail "the whole capture failed"
  (cd "$source" && "$capture" "${video_range[@]}" --out "$scratch/whole-video" 2>/dev/null) || fail "the whole capture failed"
  (cd "$source" && "$capture" "${video_range[@]}" --out "$scratch/whole.mp4" 2>/dev/null) || fail "the whole video failed"
}

# The frames in $1 are the whole capture's, byte for byte, and nothing else is there but the
# folder's identity file.
same_frames() {
  local names whole_names
  names="$(cd "$1" && ls -A)"
  whole_names="$(cd "$scratch/whole" && ls -A)"
  [ "$names" = "$(printf '.brelvik-capture\n%s' "$whole_names")" ] ||
    fail "$1 holds other files than the whole capture's: $(echo $names)"
  for name in $whole_names; do
    cmp -s "$1/$name" "$scratch/whole/$name" || fail "$1/$name differs from the whole capture's"
  done
}

# The video's PSNR against the whole capture's PNGs, decoded as BT.709 limited range.
psnr_of() {
  ffmpeg -hide_banner -nostats -i "$1" -framerate 30 -start_number "$first_frame" \
    -i "$scratch/whole-video/frame-%05d.png" -lavfi \
    "[0:v]scale=in_color_matrix=bt709:in_range=tv:out_range=pc,format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr" \
    -f null - 2>&1 | sed -n 's/.*PSNR.* average:\([0-9.]*\).*/\1/p'
}

# The joined video: every frame counted, BT.709 tags, the index first, the whole video's quality.
joined_video_is_whole() {
  local video="$1" counted tags atoms joined whole
  counted="$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$video")"
  [ "$counted" = "$frame_count" ] || fail "$video has $counted frames, not $frame_count"
  tags="$(ffprobe -v error -select_streams v:0 -show_entries stream=color_space,color_primaries,color_transfer,color_range -of csv=p=0 "$video")"
  [ "$tags" = "bt709,tv,bt709,bt709" ] || [ "$tags" = "tv,bt709,bt709,bt709" ] || fail "$video is tagged $tags"
  # +faststart: the index (moov) before the frames (mdat).
  atoms="$(grep -obUaE 'moov|mdat' "$video" | head -2 | cut -d: -f2 | tr '\n' ' ')"
  [ "$atoms" = "moov mdat " ] || fail "$video does not start with its index: $atoms"
  # Decoded from its first frame to its last.
  ffmpeg -v error -i "$video" -f null - || fail "$video does not play through"
  joined="$(psnr_of "$video")"
  whole="$(psnr_of "$scratch/whole.mp4")"
  awk -v j="$joined" -v w="$whole" 'BEGIN { d = j - w; if (d < 0) d = -d; exit !(j != "" && d <= 0.1) }' ||
    fail "$video is $joined dB from the frames, the whole video $whole dB"
  echo "PSNR: joined $joined dB, whole $whole dB"
}

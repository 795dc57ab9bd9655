#!/usr/bin/env bash
# Starts the demo; where the display cannot show it, says after the demo's own line how to watch it.
set -uo pipefail
demo="${1:-./build/brelvik}"

# The demo's diagnostics still reach the terminal as they are written; a copy is kept to read.
diagnostics="$(mktemp "${TMPDIR:-/tmp}/brelvik-run.XXXXXX")"
trap 'rm -f "$diagnostics"' EXIT
"$demo" 2> >(tee "$diagnostics" >&2)
status=$?
wait

if [ "$status" -ne 0 ] && grep -q -e 'samples per pixel' -e 'no multisampled pixel format' "$diagnostics"; then
  cat >&2 <<'HINT'
This display cannot show the demo live with 16 samples, but it can be watched here all the same:
    make watch      # the same picture live, fullscreen, at the sample count the display offers
    make web        # in a browser, on http://127.0.0.1:8000/ (WebGL 2)
    make video      # ./build/brelvik-capture --fps 60 --size 1920x1080 --out brelvik.mp4
HINT
fi
exit "$status"

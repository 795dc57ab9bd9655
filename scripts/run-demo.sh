#!/usr/bin/env bash
# Starts the demo; where the display cannot show it, says after the demo's own line how to watch it.
#   run-demo.sh [DEMO [HINT]]   HINT: the ways to watch it that need no 16 samples
set -uo pipefail
demo="${1:-./build/brelvik}"
hint="${2:-This display cannot show the demo live with 16 samples, but it can be watched here all the same:
    make watch      # the same picture live, fullscreen, at the sample count the display offers
    make web        # in a browser, on http://127.0.0.1:8000/ (WebGL 2)
    make video      # ./build/brelvik-capture --fps 60 --size 1920x1080 --out brelvik.mp4}"

# The demo's diagnostics still reach the terminal as they are written; a copy is kept to read.
diagnostics="$(mktemp "${TMPDIR:-/tmp}/brelvik-run.XXXXXX")"
trap 'rm -f "$diagnostics"' EXIT
"$demo" 2> >(tee "$diagnostics" >&2)
status=$?
wait

if [ "$status" -ne 0 ] && grep -q -e 'samples per pixel' -e 'no multisampled pixel format' "$diagnostics"; then
  printf '%s\n' "$hint" >&2
fi
exit "$status"

#!/usr/bin/env bash
# Starts a checkout's demo (make run) through the launcher built beside it, which names this tree's
# ways to watch the demo where the display cannot give it 16 samples.
#   run-demo.sh [DEMO]
set -uo pipefail
demo="${1:-./build/brelvik}"
launcher="$(dirname "$demo")/brelvik-launch"
# A program with no launcher beside it is not one of this tree's builds: it runs as it is.
[ -x "$launcher" ] || exec "$demo"
exec "$launcher" checkout "$demo"

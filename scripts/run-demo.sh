#!/usr/bin/env bash
# Starts a checkout's demo (make run) through the launcher built beside it, which plays the watch
# mode built beside it too where the display cannot give the demo 16 samples.
#   run-demo.sh [DEMO [OPTION...]]    the options are the launcher's: --demo-only, --from-menu
set -uo pipefail
demo="${1:-./build-tools/brelvik}"
shift || true
launcher="$(dirname "$demo")/brelvik-launch"
# A program with no launcher beside it is not one of this tree's builds: it runs as it is.
[ -x "$launcher" ] || exec "$demo"
exec "$launcher" checkout "$demo" "$@"

#!/usr/bin/env bash
# Runs a Windows program under Wine in the tests' own prefix, which it makes on first use.
#   wine.sh PREFIX PROGRAM [ARGUMENT...]
#   wine.sh PREFIX --end-session    ends the prefix's server and its programs, and waits for them
# Under ctest, which hands each Wine test one of the prefixes of wine_prefixes.json, the prefix is
# PREFIX-ID, ID the one handed; elsewhere PREFIX itself.
# The program replaces this script (exec), so a signal sent to it reaches the program itself.
set -euo pipefail
prefix="$1"
shift
if [ -n "${CTEST_RESOURCE_GROUP_0_WINE_PREFIXES:-}" ]; then
  [[ "$CTEST_RESOURCE_GROUP_0_WINE_PREFIXES" =~ ^id:([0-9]+),slots:1$ ]] || {
    echo "wine.sh: ctest handed no one Wine prefix: $CTEST_RESOURCE_GROUP_0_WINE_PREFIXES" >&2
    exit 1
  }
  prefix="$prefix-${BASH_REMATCH[1]}"
fi
wine="$(command -v wine64 || echo /usr/lib/wine/wine64)"
wineserver="$(command -v wineserver || echo /usr/lib/wine/wineserver)"
export WINEPREFIX="$prefix" WINEDEBUG=-all
# No installer of Wine's own (Mono, Gecko) is asked for while the prefix is made.
export WINEDLLOVERRIDES="mscoree=;mshtml="
if [ "${1:-}" = --end-session ]; then
  timeout 30 "$wineserver" -k 2>/dev/null || true
  exec timeout 30 "$wineserver" -w
fi
mkdir -p "$(dirname "$prefix")"
(
  flock -w 300 9 || { echo "wine.sh: the Wine prefix $prefix stays locked" >&2; exit 1; }
  if [ ! -f "$prefix/system.reg" ]; then
    if ! env -u DISPLAY timeout 180 "$wine" wineboot --init >/dev/null 2>&1 ||
       ! timeout 60 "$wineserver" -w; then
      rm -rf "$prefix"
      echo "wine.sh: cannot make the Wine prefix $prefix" >&2
      exit 1
    fi
  fi
) 9>"$prefix.lock"
exec "$wine" "$@"

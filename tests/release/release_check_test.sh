#!/usr/bin/env bash
# The release check's own test: each fault planted in a copy of dist/ must make it fail, saying why.
#   release_check_test.sh [build]   after make release and make release-check, on their dist/
set -euo pipefail
cd "$(dirname "$0")/../.."
build="${1:-build}"
version="$(cat "$build/version.txt")"
deb="brelvik_${version}_amd64.deb"
[ -f "dist/$deb" ] || { echo "release_check_test: no dist/$deb: make release first" >&2; exit 1; }
mkdir -p build-release-check
work="$(mktemp -d "$PWD/build-release-check/test.XXXXXX")"
trap 'rm -rf "$work"' EXIT
trap 'exit 130' INT TERM

# A fault, the package's file it changes and the line the check must fail with.
shaders=usr/share/brelvik/src/tavolune/shaders
faults=(
  "remove|usr/share/applications/brelvik.desktop|the package holds no /usr/share/applications/brelvik.desktop"
  "remove|usr/share/icons/hicolor/256x256/apps/brelvik.png|the package holds no /usr/share/icons/hicolor/256x256/apps/brelvik.png"
  "remove|usr/share/man/man1/brelvik.1.gz|the package holds no /usr/share/man/man1/brelvik.1.gz"
  "remove|usr/share/man/man1/brelvik-capture.1.gz|the package holds no /usr/share/man/man1/brelvik-capture.1.gz"
  "remove|usr/share/man/man1/brelvik-preview.1.gz|the package holds no /usr/share/man/man1/brelvik-preview.1.gz"
  "remove|usr/share/doc/brelvik/copyright|the package holds no /usr/share/doc/brelvik/copyright"
  "remove|usr/share/doc/brelvik/changelog.gz|the package holds no /usr/share/doc/brelvik/changelog.gz"
  "recolour|$shaders/tav-fractals.frag|the installed capture's still differs"
)

# A copy of dist/ whose package carries the fault, with SHA256SUMS that verify.
planted_dist() {
  local kind="$1" path="$2" copy="$3"
  rm -rf "$copy"
  mkdir -p "$copy/package"
  # Links to the files it keeps; the package and SHA256SUMS are its own.
  cp -l dist/*.zip dist/*.mp4 "$copy/"
  dpkg-deb -R "dist/$deb" "$copy/package"
  [ -e "$copy/package/$path" ] || { echo "release_check_test: the package has no /$path to change" >&2; exit 1; }
  case "$kind" in
    remove) rm "$copy/package/$path" ;;
    # Every fragment's colour halved: a still of the fractal that differs from the tree's.
    recolour)
      grep -q '^}' "$copy/package/$path"
      sed -i '$ s/^}$/    colour.rgb *= 0.5;\n}/' "$copy/package/$path"
      cmp -s "$copy/package/$path" "src/tavolune/shaders/${path##*/}" &&
        { echo "release_check_test: /$path is unchanged" >&2; exit 1; }
      ;;
  esac
  sed -i "\\|/$path\$|d" "$copy/package/DEBIAN/md5sums"
  dpkg-deb -Zgzip -b "$copy/package" "$copy/$deb" >/dev/null
  rm -rf "$copy/package"
  (cd "$copy" && sha256sum -- *.deb *.zip *.mp4 >SHA256SUMS)
}

failed=0
for fault in "${faults[@]}"; do
  IFS='|' read -r kind path line <<<"$fault"
  planted_dist "$kind" "$path" "$work/dist"
  status=0
  timeout --kill-after=5 600 bash scripts/release-check.sh --dist "$work/dist" short "$build" \
    >"$work/check.log" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    echo "FAIL: $kind /$path: the release check passed" >&2
    failed=1
  elif ! grep -qF "release-check: $line" "$work/check.log"; then
    tail -5 "$work/check.log" >&2
    echo "FAIL: $kind /$path: the release check failed ($status) without \"$line\"" >&2
    failed=1
  else
    echo "ok: $kind /$path: $line"
  fi
done
[ "$failed" -eq 0 ] || exit 1
echo "release_check_test: the release check fails on each planted fault"

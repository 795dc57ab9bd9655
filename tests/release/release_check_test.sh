#!/usr/bin/env bash
# The release check's own test: each fault planted in a copy of dist/ must make it fail, saying why.
#   release_check_test.sh [build]   after make release and make release-check, on their dist/
# With RELEASE_CHECK_TEST_ONLY=TEXT, only the faults whose line holds TEXT; with
# RELEASE_CHECK_SCRIPT=PATH (beside scripts/release-check.sh), that check in its place, to see that a
# fault planted in the check itself fails this test.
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
  # The Depends without SDL, which the programs link: in a clean root nothing else brings it.
  "depends|DEBIAN/control|brelvik-capture failed in the root"
)
# The same for the Windows zip: a fault, the file of its folder it changes and the line.
windows_faults=(
  "remove|brelvik-watch.exe|the Windows zip's folder holds no brelvik-watch.exe"
  "remove|README.txt|the Windows zip's folder holds no README.txt"
  "remove|LICENSE.txt|the Windows zip's folder holds no LICENSE.txt"
  "remove|src/tavolune/shaders/tav-fractals.frag|the Windows zip's folder holds no src/tavolune/shaders/tav-fractals.frag"
  "stray|brelvik.exe|the Windows zip holds more than the one folder"
  "truncate|brelvik-watch.exe|brelvik-watch.exe did not play: it showed no 2 seconds of the demo"
  "demo|brelvik-watch.exe|brelvik-watch.exe did not play: it showed no 2 seconds of the demo"
  "recolour|src/tavolune/shaders/tav-balls.frag|brelvik-watch.exe did not play: its picture is not the demo's"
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
    depends)
      grep -q '^Depends:.*libsdl2-2\.0-0' "$copy/package/$path" ||
        { echo "release_check_test: the package's Depends names no libsdl2-2.0-0" >&2; exit 1; }
      sed -i '/^Depends:/ { s/libsdl2-2\.0-0[^,]*, *//; s/, *libsdl2-2\.0-0[^,]*$// }' "$copy/package/$path"
      ! grep -q '^Depends:.*libsdl2' "$copy/package/$path" ||
        { echo "release_check_test: the Depends still names libsdl2" >&2; exit 1; }
      ;;
  esac
  sed -i "\\|/$path\$|d" "$copy/package/DEBIAN/md5sums"
  dpkg-deb -Zgzip -b "$copy/package" "$copy/$deb" >/dev/null
  rm -rf "$copy/package"
  (cd "$copy" && sha256sum -- *.deb *.zip *.mp4 >SHA256SUMS)
}

# A copy of dist/ whose Windows zip carries the fault, with SHA256SUMS that verify.
planted_windows_dist() {
  local kind="$1" path="$2" copy="$3" zip="brelvik-${version}-windows-x86_64.zip"
  local folder="brelvik-${version}-windows-x86_64"
  rm -rf "$copy"
  mkdir -p "$copy/unpacked"
  cp -l dist/*.deb dist/*.mp4 "dist/brelvik-${version}-web.zip" "$copy/"
  unzip -q "dist/$zip" -d "$copy/unpacked"
  local file="$copy/unpacked/$folder/$path"
  [ -e "$file" ] || { echo "release_check_test: the Windows zip has no $path to change" >&2; exit 1; }
  case "$kind" in
    remove) rm "$file" ;;
    # A copy of it beside the folder, as a zip made from the wrong place holds.
    stray) cp "$file" "$copy/unpacked/" ;;
    # Cut short, as an interrupted download leaves it: Windows cannot start it.
    truncate) truncate -s 65536 "$file" ;;
    # The demo in its place: it starts, and on these samples fails at once.
    demo) cp "$copy/unpacked/$folder/brelvik.exe" "$file" ;;
    # Every fragment's colour halved: it plays, other pictures than the demo's.
    recolour)
      grep -q '^}' "$file"
      sed -i '$ s/^}$/    colour.rgb *= 0.5;\n}/' "$file"
      cmp -s "$file" "src/tavolune/shaders/${path##*/}" &&
        { echo "release_check_test: $path is unchanged" >&2; exit 1; }
      ;;
  esac
  (cd "$copy/unpacked" && zip -q -X -r "../$zip" .)
  rm -rf "$copy/unpacked"
  (cd "$copy" && sha256sum -- *.deb *.zip *.mp4 >SHA256SUMS)
}

failed=0
# The check on the copy must fail, with the line.
run_check() {
  local name="$1" line="$2" status=0
  timeout --kill-after=5 600 bash "${RELEASE_CHECK_SCRIPT:-scripts/release-check.sh}" --dist "$work/dist" short "$build" \
    >"$work/check.log" 2>&1 || status=$?
  if [ "$status" -eq 0 ]; then
    echo "FAIL: $name: the release check passed" >&2
    failed=1
  elif ! grep -qF "release-check: $line" "$work/check.log"; then
    tail -5 "$work/check.log" >&2
    echo "FAIL: $name: the release check failed ($status) without \"$line\"" >&2
    failed=1
  else
    echo "ok: $name: $line"
  fi
}
for fault in "${windows_faults[@]}"; do
  IFS='|' read -r kind path line <<<"$fault"
  [[ "$line" == *"${RELEASE_CHECK_TEST_ONLY:-}"* ]] || continue
  planted_windows_dist "$kind" "$path" "$work/dist"
  run_check "the Windows zip: $kind $path" "$line"
done
for fault in "${faults[@]}"; do
  IFS='|' read -r kind path line <<<"$fault"
  [[ "$line" == *"${RELEASE_CHECK_TEST_ONLY:-}"* ]] || continue
  planted_dist "$kind" "$path" "$work/dist"
  run_check "$kind /$path" "$line"
done
[ "$failed" -eq 0 ] || exit 1
echo "release_check_test: the release check fails on each planted fault"

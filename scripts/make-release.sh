#!/usr/bin/env bash
# Builds every file of a release from clean build folders into dist/, with SHA256SUMS over them,
# each with its preset of CMakePresets.json (release, release-windows, release-web).
#   make-release.sh [full | short]   short: a video of one second instead of the whole demo
set -euo pipefail
cd "$(dirname "$0")/.."
video="${1:-full}"
case "$video" in full | short) ;; *) echo "make-release.sh: full or short, not '$video'" >&2; exit 2 ;; esac
jobs="$(nproc)"
werror="${BRELVIK_WARNINGS_AS_ERRORS:-OFF}"
build=build-release
dist=dist
rm -rf "$build" "$dist"
mkdir -p "$build" "$dist"
# The version as CMake's configuration wrote it into a build folder.
version_of() {
  local version
  version="$(cat "$1/version.txt" 2>/dev/null)" || true
  [ -n "$version" ] || { echo "make-release.sh: $1 holds no version.txt: is it configured?" >&2; exit 1; }
  echo "$version"
}

reuse="${BRELVIK_RELEASE_REUSE:-0}"
linux_tree="${BRELVIK_LINUX_DIR:-build}"
windows_tree="${BRELVIK_WINDOWS_DIR:-build-windows}"
web_tree="${BRELVIK_WEB_DIR:-build-web}"

if [ "$reuse" = 1 ]; then
  # The package of the programs just tested, from their build tree's install rules.
  grep -q 'BRELVIK_PACKAGE:BOOL=ON' "$linux_tree/CMakeCache.txt" 2>/dev/null ||
    { echo "make-release.sh: $linux_tree is not configured to package (BRELVIK_PACKAGE)" >&2; exit 1; }
  cmake --build "$linux_tree" -j "$jobs" --target brelvik brelvik-capture brelvik-preview \
    brelvik_package_files >/dev/null
  (cd "$linux_tree" && cpack -G DEB >/dev/null)
  version="$(version_of "$linux_tree")"
  cp "$linux_tree/brelvik_${version}_amd64.deb" "$dist/"
  capture="$linux_tree/brelvik-capture"
else
  # The Debian package, built as Debian builds its own: with its hardening flags.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake --preset release -DBRELVIK_WARNINGS_AS_ERRORS="$werror" >/dev/null
  cmake --build --preset release -j "$jobs"
  (cd "$build/linux" && cpack -G DEB >/dev/null)
  version="$(version_of "$build/linux")"
  cp "$build/linux/brelvik_${version}_amd64.deb" "$dist/"
  capture="$build/linux/brelvik-capture"
fi

# The Windows edition's zip, as make windows makes it.
if [ "$reuse" = 1 ]; then
  [ -f "$windows_tree/brelvik-${version}-windows-x86_64.zip" ] || { echo "make-release.sh: no $windows_tree/brelvik-${version}-windows-x86_64.zip to take" >&2; exit 1; }
  mkdir -p "$build/windows"
  cp "$windows_tree/brelvik-${version}-windows-x86_64.zip" "$build/windows/"
else
  cmake --preset release-windows -DBRELVIK_WARNINGS_AS_ERRORS="$werror" >/dev/null
  cmake --build --preset release-windows -j "$jobs"
  cpack --preset release-windows >/dev/null
fi
cp "$build/windows/brelvik-${version}-windows-x86_64.zip" "$dist/brelvik-${version}-windows-x86_64.zip"

# At the zip's top, a README, brelvik.html (the page in one file, for a double-click) and the licence; beside
# them the page's static folder, in a folder of its own name, for any web server.
web_zip="$build/web-zip"
mkdir -p "$web_zip"
if [ "$reuse" = 1 ]; then
  for file in brelvik.wasm brelvik.html; do
    [ -f "$web_tree/$file" ] || { echo "make-release.sh: no page built in $web_tree to take ($file)" >&2; exit 1; }
  done
  cp -r "$web_tree" "$web_zip/brelvik-${version}-web"
else
  cmake --preset release-web -DBRELVIK_WARNINGS_AS_ERRORS="$werror" >/dev/null
  cmake --build --preset release-web -j "$jobs" >/dev/null
  mv "$build/web" "$web_zip/brelvik-${version}-web"
fi
cp "$web_zip/brelvik-${version}-web/brelvik.html" LICENSE "$web_zip/"
sed "s/@BRELVIK_VERSION@/${version}/g" packaging/web/README.txt >"$web_zip/README.txt"
(cd "$web_zip" && zip -q -X -r "../../$dist/brelvik-${version}-web.zip" README.txt brelvik.html LICENSE "brelvik-${version}-web")

# The whole demo at 1080p60, as make video makes it; run where the shaders are.
span=()
[ "$video" = short ] && span=(--to 1000)
"$capture" --fps 60 --size 1920x1080 "${span[@]}" \
  --overwrite --out "$dist/brelvik-${version}-1080p60.mp4" </dev/null

(cd "$dist" && sha256sum -- *.deb *.zip *.mp4 >SHA256SUMS)
echo "release $version in $dist/:"
(cd "$dist" && ls -l)

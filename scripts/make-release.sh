#!/usr/bin/env bash
# Builds every file of a release from clean build folders into dist/, with SHA256SUMS over them.
#   make-release.sh [full | short]   short: a video of one second instead of the whole demo
set -euo pipefail
cd "$(dirname "$0")/.."
video="${1:-full}"
case "$video" in full | short) ;; *) echo "make-release.sh: full or short, not '$video'" >&2; exit 2 ;; esac
jobs="$(nproc)"
version="$(sed -n 's/^project(brelvik VERSION \([0-9][0-9.]*\) .*/\1/p' CMakeLists.txt)"
[ -n "$version" ] || { echo "make-release.sh: no version in CMakeLists.txt's project()" >&2; exit 1; }
werror="${BRELVIK_WARNINGS_AS_ERRORS:-OFF}"
build=build-release
dist=dist
rm -rf "$build" "$dist"
mkdir -p "$build" "$dist"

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
  cp "$linux_tree/brelvik_${version}_amd64.deb" "$dist/"
  capture="$linux_tree/brelvik-capture"
else
  # The Debian package, built as Debian builds its own: with its hardening flags.
  export DEB_BUILD_MAINT_OPTIONS=hardening=+all
  CFLAGS="$(dpkg-buildflags --get CFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
  LDFLAGS="$(dpkg-buildflags --get LDFLAGS)" \
    cmake -S . -B "$build/linux" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr \
      -DBRELVIK_PACKAGE=ON -DBRELVIK_TESTS=OFF -DBRELVIK_BENCHMARKS=OFF \
      -DBRELVIK_WARNINGS_AS_ERRORS="$werror" >/dev/null
  cmake --build "$build/linux" -j "$jobs"
  (cd "$build/linux" && cpack -G DEB >/dev/null)
  cp "$build/linux/brelvik_${version}_amd64.deb" "$dist/"
  capture="$build/linux/brelvik-capture"
fi

# The Windows edition's zip, as make windows makes it.
if [ "$reuse" = 1 ]; then
  [ -f "$windows_tree/brelvik-windows-x86_64.zip" ] || { echo "make-release.sh: no $windows_tree/brelvik-windows-x86_64.zip to take" >&2; exit 1; }
  mkdir -p "$build/windows"
  cp "$windows_tree/brelvik-windows-x86_64.zip" "$build/windows/"
else
cmake -S . -B "$build/windows" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DBRELVIK_TOOLS=OFF -DBRELVIK_BENCHMARKS=OFF -DBRELVIK_TESTS=OFF \
  -DBRELVIK_WARNINGS_AS_ERRORS="$werror" >/dev/null
cmake --build "$build/windows" -j "$jobs"
fi
cp "$build/windows/brelvik-windows-x86_64.zip" "$dist/brelvik-${version}-windows-x86_64.zip"

# At the zip's top, brelvik.html (the page in one file, for a double-click) and the licence; beside
# them the page's static folder, in a folder of its own name, for any web server.
web_zip="$build/web-zip"
mkdir -p "$web_zip"
if [ "$reuse" = 1 ]; then
  for file in brelvik.wasm brelvik.html; do
    [ -f "$web_tree/$file" ] || { echo "make-release.sh: no page built in $web_tree to take ($file)" >&2; exit 1; }
  done
  cp -r "$web_tree" "$web_zip/brelvik-${version}-web"
else
  make --no-print-directory web-build WEB_DIR="$web_zip/brelvik-${version}-web" \
    WEB_OBJECTS_DIR="$build/web-objects" >/dev/null
fi
cp "$web_zip/brelvik-${version}-web/brelvik.html" LICENSE "$web_zip/"
(cd "$web_zip" && zip -q -X -r "../../$dist/brelvik-${version}-web.zip" brelvik.html LICENSE "brelvik-${version}-web")

# The whole demo at 1080p60, as make video makes it; run where the shaders are.
span=()
[ "$video" = short ] && span=(--to 1000)
"$capture" --fps 60 --size 1920x1080 "${span[@]}" \
  --out "$dist/brelvik-${version}-1080p60.mp4" </dev/null

(cd "$dist" && sha256sum -- *.deb *.zip *.mp4 >SHA256SUMS)
echo "release $version in $dist/:"
(cd "$dist" && ls -l)

#!/bin/sh
# The scenes' cost per pixel as instructions, which repeat exactly on a shared machine where the
# milliseconds do not: callgrind counts what runs in code without an object file (the driver's
# generated shaders) while brelvik-capture draws one still (the frame before it and the still), on
# one thread. A flat fragment shader in a copy of the shader folder gives the floor of each scene.
#
#   sh bench/shader_instructions.sh [build] [size] [time ...]     (from the repository root)
set -eu
build=$(cd "${1:-build}" && pwd)
size=${2:-480x270}
shift 2 2>/dev/null || shift $#
times=${*:-5000 8000 20000 27000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$work/floor/src/tavolune"
cp -r src/tavolune/shaders "$work/floor/src/tavolune/"
for scene in balls fractals; do
    file="$work/floor/src/tavolune/shaders/tav-$scene.frag"
    sed -n '1,/^void main/p' "$file" | sed '$d' > "$file.head"
    {
        cat "$file.head"
        echo 'void main() { colour = vec4(clip_position * 0.5 + 0.5, 0.0, 1.0); }'
    } > "$file"
    rm "$file.head"
done
count() {  # folder, time: millions of instructions in generated code
    (cd "$1" && LP_NUM_THREADS=0 valgrind --tool=callgrind --callgrind-out-file="$work/out" \
        "$build/brelvik-capture" --at "$2" --size "$size" --out "$work/still.png" --overwrite >/dev/null 2>&1)
    callgrind_annotate --threshold=100 "$work/out" |
        awk '/\[\?\?\?\]$/ { gsub(",", "", $1); s += $1 } END { printf "%.2f", s / 1e6 }'
}
echo "| time | shaders (M instructions) | flat floor | × floor |"
echo "|---|---|---|---|"
for at in $times; do
    shaders=$(count . "$at")
    floor=$(count "$work/floor" "$at")
    ratio=$(echo "$shaders $floor" | awk '{ printf "%.2f", $1 / $2 }')
    echo "| $at ms | $shaders | $floor | $ratio |"
done

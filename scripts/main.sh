#!/usr/bin/env bash
# The main job: install what is needed, build the plug-in and the simulated host, and render the bundled examples
# through the plug-in in the simulated host into image files under out/.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
tsy_install_packages

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSY_TESTS=OFF
cmake --build build/release
host=build/release/host/tsyhost
"$host" --self-check

out=out
mkdir -p "$out"
"$host" pattern "$out/input.png" --size 320x240
"$host" pattern "$out/overlay.png" --size 200x300

# Each example once per depth: 8-bit PNG, 16-bit PNG and 32-bit float OpenEXR.
render() {
  local name=$1
  shift
  "$host" render "$@" --input "$out/input.png" --depth 8 --output "$out/$name-8bit.png"
  "$host" render "$@" --input "$out/input.png" --depth 16 --output "$out/$name-16bit.png"
  "$host" render "$@" --input "$out/input.png" --depth 32 --output "$out/$name-32bit.exr"
}
render twirl examples/twirl.pbk --set angle=200 --set radius=110 --set center=160,120
render color-matrix examples/color-matrix.pbk
render box-blur examples/box-blur.pbk --dialog --set size=3
render levels examples/levels.pbk --set mode=1 --set gain=1.2
render blend-blur examples/blend-blur.pbg --layer 1="$out/overlay.png" --set mixAmount=0.5
"$host" render examples/twirl.pbk --input "$out/input.png" --frames 3 --output "$out/twirl-frames.png"
"$host" info examples/levels.pbk

echo
echo "Rendered images are in $(cd "$out" && pwd):"
ls -1 "$out"

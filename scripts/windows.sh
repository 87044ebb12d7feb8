#!/usr/bin/env bash
# The Windows builds: cross-compiles Tessaly (64-bit) and Tessaly_x86 (32-bit) with MinGW-w64, GLEW and TinyXML
# built statically from Debian's source packages, then runs the 64-bit test program under wine64 on a virtual
# display. The 32-bit build is compiled and linked only.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
tsy_install_packages $TSY_WINDOWS_PACKAGES

third_party=$PWD/build/third_party
tsy_fetch_windows_sources "$third_party"

jobs=${TSY_JOBS:-$(nproc)}
cross_build() {
  local dir=$1 toolchain=$2
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/toolchains/$toolchain" \
    -DTSY_GLEW_SOURCE_DIR="$third_party/glew" -DTSY_TINYXML_SOURCE_DIR="$third_party/tinyxml"
  cmake --build "$dir" -j "$jobs"
}

cross_build build/win64 mingw-x86_64.cmake
cross_build build/win32 mingw-i686.cmake
(cd build/win64 && TSY_WINEPREFIX="$PWD/wineprefix" xvfb-run -a -s "-screen 0 640x480x24" \
  ctest --output-on-failure --timeout 300)

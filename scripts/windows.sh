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

# Each deliverable under the name the host loads (.aex), exporting the entry point and carrying its registration
# resource: the 32-bit one is checked here alone, as nothing runs it. grep reads to the end (no -q), so the dumping
# tool never dies of a closed pipe, which pipefail would count as a failure.
check_deliverable() {
  local file=$1 triple=$2
  [ -f "$file" ] || { echo "$file was not built" >&2; return 1; }
  "$triple-objdump" -p "$file" | grep '\] EntryPointFunc$' >/dev/null ||
    { echo "$file exports no EntryPointFunc" >&2; return 1; }
  "$triple-windres" -J coff -O rc -i "$file" | grep '^16000 "PIPL"$' >/dev/null ||
    { echo "$file carries no registration resource" >&2; return 1; }
}

cross_build build/win64 mingw-x86_64.cmake
cross_build build/win32 mingw-i686.cmake
check_deliverable build/win64/plugin/Tessaly.aex x86_64-w64-mingw32
check_deliverable build/win32/plugin/Tessaly_x86.aex i686-w64-mingw32
(cd build/win64 && TSY_WINEPREFIX="$PWD/wineprefix" xvfb-run -a -s "-screen 0 640x480x24" \
  ctest --output-on-failure --timeout 300)

#!/usr/bin/env bash
# All tests: install what is needed, then build and run the suite twice, once plain and once under
# AddressSanitizer and UndefinedBehaviorSanitizer, then build both Windows targets and test the 64-bit one.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
tsy_install_packages
tsy_generate_locales

jobs=$(nproc)
run_suite() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja "$@"
  cmake --build "$dir" -j "$jobs"
  (cd "$dir" && ctest --output-on-failure -j "$jobs" --timeout 300)
}

run_suite build/test -DCMAKE_BUILD_TYPE=RelWithDebInfo
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  run_suite build/asan -DCMAKE_BUILD_TYPE=Debug -DTSY_SANITIZE=ON -DTSY_BENCH=OFF

# The fuzz targets, built with clang's libFuzzer, each run for a bounded time from the seed folders in tests/.
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DTSY_FUZZ=ON -DTSY_TESTS=OFF -DTSY_BENCH=OFF
cmake --build build/fuzz -j "$jobs" --target tsy_fuzzers
(cd build/fuzz && ctest --output-on-failure -L fuzz -j "$jobs")

# The Windows builds: both targets cross-compiled, the 64-bit test program run under Wine.
TSY_JOBS=$jobs bash scripts/windows.sh

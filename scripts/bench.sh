#!/usr/bin/env bash
# The benchmarks: install what is needed, build in release mode, then time frames through the plug-in against the
# hand-written OpenGL baseline and time loading. Every figure is the median of five runs; arguments go to both
# programs (for example --benchmark_filter=twirl).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
tsy_install_packages

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSY_TESTS=OFF
cmake --build build/bench --target bench_frame bench_load
build/bench/bench/bench_frame "$@"
build/bench/bench/bench_load "$@"

#!/usr/bin/env bash
# The benchmarks: install what is needed, build in release mode, then time frames through the plug-in against the
# hand-written OpenGL baseline and time loading. Every figure is the median of five runs. Each frame case runs in a
# process of its own: the plug-in's times depend on how much the process has rendered before (see MB/frame).
# Arguments go to every run (for example --benchmark_min_time=2).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
tsy_install_packages

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSY_TESTS=OFF
cmake --build build/bench --target bench_frame bench_load
frame=build/bench/bench/bench_frame
for case in $("$frame" --benchmark_list_tests | sed -n 's|^plugin/\(.*\)/real_time$|\1|p'); do
  "$frame" --benchmark_filter="^(plugin|baseline)/$case/" "$@"
done
build/bench/bench/bench_load "$@"

#!/usr/bin/env bash
# The benchmarks: install what is needed, build in release mode, then time frames through the plug-in against the
# hand-written OpenGL baseline, render long through the plug-in and through the command-line host, and time
# loading. Every timed figure is the median of five runs. Each frame case runs in a process of its own, so that no
# case renders on a heap another case left behind. Arguments go to every benchmark run (for example
# --benchmark_min_time=2).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
# GNU time measures tsyhost's peak resident memory.
tsy_install_packages time

cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSY_TESTS=OFF
cmake --build build/bench --target bench_frame bench_load tsyhost
frame=build/bench/bench/bench_frame
ratios=build/bench/frames.txt
: >"$ratios"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
for case in $("$frame" --benchmark_list_tests | sed -n 's|^plugin/\(.*\)/real_time$|\1|p'); do
  "$frame" --benchmark_filter="^(plugin|baseline)/$case/" "$@" | tee -a "$ratios"
done
"$frame" --benchmark_filter='^long/' "$@"

# The command-line host's peak resident memory over a long render against a short one of the same frames.
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
peak() {
  /usr/bin/time -f %M build/bench/host/tsyhost render examples/blend-blur.pbg --size 1920x1080 --depth 16 \
    --frames "$1" --output "$out/frame.png" 2>&1 >/dev/null | tail -n 1
}
peak20=$(peak 20)
peak200=$(peak 200)
echo
echo "tsyhost render examples/blend-blur.pbg --size 1920x1080 --depth 16: peak resident memory"
awk -v a="$peak20" -v b="$peak200" 'BEGIN {
  printf "  --frames 20   %8.1f MB\n  --frames 200  %8.1f MB\n  200/20        %8.3f (%s)\n", a / 1024, b / 1024, b / a,
    b <= a * 1.10 ? "within 10%" : "more than 10% above" }'

echo
echo "frames: plug-in and baseline medians (ms), ratios of time and of process CPU time, the plug-in's MB/frame and"
echo "page faults per frame:"
grep -E '^[a-z0-9]+/[^ ]+( +-?[0-9.]+){6}$' "$ratios"
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"

build/bench/bench/bench_load "$@"

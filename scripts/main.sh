#!/usr/bin/env bash
# The main job: install what is needed, build the plug-in and the simulated host, and run the plug-in in it.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/packages.sh
tsy_install_packages

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTSY_TESTS=OFF
cmake --build build/release
build/release/host/tsyhost --self-check

#!/usr/bin/env bash
# Runs a cross-compiled 64-bit Windows program under wine64, on a virtual X display when none is set, in a Wine
# prefix of the build's own (TSY_WINEPREFIX, default build/wineprefix). Used as CMake's cross-compiling emulator.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
export WINEPREFIX=${TSY_WINEPREFIX:-$root/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko installers: the programs need neither, and their prompts would wait for a user.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 640x480x24" "$0" "$@"
fi
mkdir -p "$WINEPREFIX"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  # One prefix set-up at a time when programs start side by side.
  flock "$WINEPREFIX/.tsy-init.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || "$1" wineboot --init' sh "$wine" \
    >/dev/null 2>&1
fi
exec "$wine" "$@"

#!/usr/bin/env bash
# Runs ctest for the mingw32 build under wine: ./scripts/wine-ctest.sh --preset mingw32 [ctest options]
# A persistent wine server is started first, with its services detached from
# CTest's pipes (otherwise CTest waits for them after the tests), and stopped at
# the end. The wine prefix lives in the build folder.
set -euo pipefail
cd "$(dirname "$0")/.."

export WINEPREFIX=${WINEPREFIX:-$PWD/build-mingw32/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
# No Mono or Gecko: console programs need neither, and nothing is downloaded.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
mkdir -p "$WINEPREFIX"

stop() { wineserver -k >/dev/null 2>&1 || true; }
trap stop EXIT
(wineserver -p; wine wineboot) >/dev/null 2>&1 </dev/null

ctest "$@"

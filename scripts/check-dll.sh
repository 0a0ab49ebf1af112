#!/usr/bin/env bash
# Checks the Windows DLLs of a mingw32 build: each exports exactly its listed
# functions (scripts/check-exports.sh) and imports nothing but the system DLLs
# below, which every Windows has. The C runtime is the system's msvcrt.dll; a
# UCRT (api-ms-win-crt-*) or any other import means a changed toolchain or a new
# dependency, and fails here until it is decided on.
# Usage: scripts/check-dll.sh [build folder, default build-mingw32]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-mingw32}
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
allowed=(KERNEL32.DLL MSVCRT.DLL WS2_32.DLL)

status=0
OBJDUMP=$objdump "$root/scripts/check-exports.sh" "$build" || status=1

for list in "$root"/cmake/exports/*.txt; do
  lib=$(basename "$list" .txt)
  dll=$build/bin/$lib.dll
  [[ -f $dll ]] || { echo "$lib: $dll is missing" >&2; status=1; continue; }
  imports=$("$objdump" -p "$dll" | awk '/^[ \t]*DLL Name:/ { print $3 }')
  bad=()
  for name in $imports; do
    upper=${name^^}
    [[ " ${allowed[*]} " == *" $upper "* ]] || bad+=("$name")
  done
  if [[ ${#bad[@]} -eq 0 ]]; then
    echo "$lib: $lib.dll imports only system DLLs: $(echo $imports)"
  else
    echo "$lib: $lib.dll imports ${bad[*]}; only ${allowed[*]} are allowed" >&2
    status=1
  fi
done
exit $status

#!/usr/bin/env bash
# Checks that each deliverable exports exactly the functions listed in
# cmake/exports/<library>.txt (one name a line, '#' starts a comment), on Linux
# (lib<library>.so, nm -D --defined-only) and on Windows (<library>.dll, the
# export table from objdump -p). Prints a diff for each library that differs.
# Usage: scripts/check-exports.sh [build folder, default build]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}

# The binary of a library in the build folder (the wine prefix and GoogleTest skipped).
find_binary() {
  find "$build" \( -name wineprefix -o -name googletest \) -prune -o \
    -type f \( -name "lib$1.so" -o -name "$1.dll" \) -print | head -n 1
}

exported() {
  case $1 in
    *.dll) "$objdump" -p "$1" | awk '
        /^\[Ordinal\/Name Pointer\] Table/ { on = 1; next }
        on && /^[ \t]*\[ *[0-9]+\]/ { print $NF; next }
        on { on = 0 }' ;;
    *) nm -D --defined-only "$1" | awk 'NF >= 3 { print $NF }' ;;
  esac
}

status=0
for list in "$root"/cmake/exports/*.txt; do
  lib=$(basename "$list" .txt)
  binary=$(find_binary "$lib")
  if [[ -z $binary ]]; then
    echo "$lib: no lib$lib.so or $lib.dll under $build" >&2
    status=1
    continue
  fi
  expected=$(sed -e 's/#.*//' -e 's/[[:space:]]//g' "$list" | grep -v '^$' | LC_ALL=C sort -u || true)
  actual=$(exported "$binary" | LC_ALL=C sort -u)
  if [[ "$expected" == "$actual" ]]; then
    echo "$lib: ${binary#"$build"/} exports exactly the $(grep -c . <<<"$expected" || true) listed functions"
  else
    echo "$lib: ${binary#"$build"/} does not export exactly cmake/exports/$lib.txt:" >&2
    diff -u --label "listed in cmake/exports/$lib.txt" --label "exported by ${binary##*/}" \
      <(printf '%s\n' "$expected" | grep -v '^$' || true) \
      <(printf '%s\n' "$actual" | grep -v '^$' || true) >&2 || true
    status=1
  fi
done
exit $status

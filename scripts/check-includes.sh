#!/usr/bin/env bash
# Checks the house of the trading library (Lib/ZQTradeApi):
# - its parts include one another one way only, never in a circle. A part is a
#   header with the source file of the same name; CZQTradeApi's part is
#   ZQTradeApi.h with every source file of the map at the top of that header.
# - that map matches the files: it names every source file that defines
#   CZQTradeApi members and no other, and each member declared under a file's
#   heading in the class is defined in that file (inline members aside).
# Prints what is wrong and fails; prints the parts in include order otherwise.
# Usage: scripts/check-includes.sh [folder, default Lib/ZQTradeApi]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-$root/Lib/ZQTradeApi}
cd "$dir"
status=0

# The map: comment lines "//   ZQSomething.cpp  family".
mapped=$(sed -n 's#^//   \(ZQ[A-Za-z0-9]*\.cpp\) .*#\1#p' ZQTradeApi.h | sort)
defining=$(grep -l 'CZQTradeApi::' -- *.cpp | sort)
if [[ "$mapped" != "$defining" ]]; then
  echo "ZQTradeApi.h's map does not match the files that define CZQTradeApi members:"
  diff <(echo "$mapped") <(echo "$defining") | sed -n 's/^[<>]/  &/p' || true
  status=1
fi

part() {
  local name=${1%.*}
  if [[ $1 == *.cpp ]] && grep -qx "$1" <<<"$mapped"; then name=ZQTradeApi; fi
  echo "$name"
}

# Edges "part included-part" for tsort; every part also stands alone.
edges=$(for file in *.h *.cpp; do
  from=$(part "$file")
  echo "$from $from"
  sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file" | while read -r included; do
    [[ -f $included ]] || continue  # another folder's header
    to=$(part "$included")
    [[ $to == "$from" ]] || echo "$to $from"
  done
done)
if ! order=$(tsort <<<"$edges" 2>&1); then
  echo "the trading library's parts include one another in a circle:"
  grep '^tsort' <<<"$order" | sed 's/^/  /'
  status=1
fi

# Each member under a "// ZQSomething.cpp" heading of the class is defined there.
misplaced=$(awk '
  /^class CZQTradeApi / { inside = 1; next }
  inside && /^};/ { inside = 0 }
  !inside { next }
  /^ *\/\/ ZQ[A-Za-z0-9]*\.cpp/ { match($0, /ZQ[A-Za-z0-9]*\.cpp/); file = substr($0, RSTART, RLENGTH); next }
  /^ *\/\// { next }
  { line = $0; sub(/\/\/.*/, "", line) }
  line ~ /\{/ || line !~ /\(/ { next }
  file != "" {
    sub(/\(.*/, "", line)
    n = split(line, words, /[ \t*&]+/)
    print file, words[n]
  }
' ZQTradeApi.h | while read -r file member; do
  if [[ ! -f $file ]] || ! grep -q "CZQTradeApi::$member(" "$file"; then
    echo "CZQTradeApi::$member is declared under $file but not defined there"
  fi
done)
if [[ -n $misplaced ]]; then
  echo "$misplaced"
  status=1
fi

if [[ $status -eq 0 ]]; then
  echo "trading library parts, each including only those before it:" $order
fi
exit $status

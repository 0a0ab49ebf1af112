#!/usr/bin/env bash
# Builds the libraries and runs the example hosts against the test peers built
# into them (nothing outside this machine is contacted).
set -euo pipefail
cd "$(dirname "$0")"
scripts/deps.sh
cmake --preset default >/dev/null
cmake --build --preset default -j "$(nproc)" >/dev/null
for example in build/examples/*/zq-*; do
  [[ -x $example ]] || continue
  echo "=== ${example##*/}"
  "$example"
done

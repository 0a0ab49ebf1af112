#!/usr/bin/env bash
# Builds and runs every test suite: the default build, then under AddressSanitizer
# with UndefinedBehaviorSanitizer, then ThreadSanitizer, then the 32-bit Windows
# build under wine once it is configured. Pick some with: ./test.sh default asan
set -euo pipefail
cd "$(dirname "$0")"

presets=("$@")
if [[ ${#presets[@]} -eq 0 ]]; then
  presets=(default asan tsan)
  [[ -f cmake/mingw32.cmake ]] && presets+=(mingw32)
fi

windows=
for p in "${presets[@]}"; do [[ $p == mingw32 ]] && windows=windows; done
scripts/deps.sh $windows

jobs=$(nproc)
for preset in "${presets[@]}"; do
  echo "=== $preset: build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs" >/dev/null
  # Each deliverable exports exactly its listed functions (cmake/exports/), and
  # the trading library's parts include one another one way (no circle).
  case $preset in
    default) scripts/check-exports.sh build && scripts/check-includes.sh ;;
    mingw32) scripts/check-dll.sh build-mingw32 ;;
  esac
  echo "=== $preset: tests"
  if [[ $preset == mingw32 ]]; then
    scripts/wine-ctest.sh --preset "$preset" -j "$jobs"
  else
    ctest --preset "$preset" -j "$jobs"
  fi
done
echo "all test suites passed: ${presets[*]}"

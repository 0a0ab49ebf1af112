#!/usr/bin/env bash
# Installs what the build needs on Debian 12, only what is missing.
# Usage: scripts/deps.sh [windows]
set -euo pipefail

packages=(cmake make g++ googletest libgtest-dev libgmock-dev libbenchmark-dev)
if [[ "${1:-}" == windows ]]; then
  packages+=(g++-mingw-w64-i686-posix wine wine32:i386)
fi

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
if printf '%s\n' "${missing[@]}" | grep -q ':i386$'; then
  dpkg --print-foreign-architectures | grep -q i386 || "${sudo[@]}" dpkg --add-architecture i386
fi
echo "installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
# Through env: sudo drops the caller's environment.
"${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"

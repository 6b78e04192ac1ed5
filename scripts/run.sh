#!/usr/bin/env bash
# Builds Quorvan and starts the window. Installs missing packages when run as
# root; otherwise prints the apt-get line to run first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/packages.sh"
# shellcheck disable=SC2086
quorvan_ensure_packages $QUORVAN_BUILD_PACKAGES

build="$root/build/release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORVAN_BUILD_TESTS=OFF >/dev/null
cmake --build "$build"
exec "$build/app/quorvan"

#!/usr/bin/env bash
# Builds Quorvan and starts the window. Installs missing packages when run as
# root; otherwise prints the apt-get line to run first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/packages.sh"
# shellcheck disable=SC2086
quorvan_ensure_packages $QUORVAN_BUILD_PACKAGES

# The configurations are those of CMakePresets.json.
cd "$root"
cmake --preset release >/dev/null
cmake --build --preset release
exec "$root/build/release/app/quorvan"

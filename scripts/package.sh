#!/usr/bin/env bash
# Builds the Debian package build/package/quorvan_<version>_amd64.deb: a
# release build with warnings as errors and Debian's hardening flags, then
# "cpack -G DEB" over the install rules. Reuses the build folder, so a second
# run only rebuilds what changed. Prints the package's path on its last line.
# Installs missing packages when run as root; otherwise prints the apt-get
# line to run first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/packages.sh"
# shellcheck disable=SC2086
quorvan_ensure_packages $QUORVAN_BUILD_PACKAGES $QUORVAN_PACKAGE_PACKAGES

build="$root/build/package"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUORVAN_WARNINGS_AS_ERRORS=ON -DQUORVAN_BUILD_TESTS=OFF -DQUORVAN_BUILD_BENCHMARKS=OFF \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j "$(nproc)"

rm -f "$build"/quorvan_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
packages=("$build"/quorvan_*_amd64.deb)
[ -f "${packages[0]}" ] || { echo "cpack made no package" >&2; exit 1; }
echo "${packages[0]}"

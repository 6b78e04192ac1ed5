#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test: the full
# build (window, command-line tool, benchmarks given a smoke run), then the
# Qt-free code once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# and the fuzz targets, built with clang, each for a fixed number of inputs.
# Installs missing packages when run as root; otherwise prints the apt-get
# line to run first.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/packages.sh"
# shellcheck disable=SC2086
quorvan_ensure_packages $QUORVAN_BUILD_PACKAGES $QUORVAN_TEST_PACKAGES

jobs="$(nproc)"

full="$root/build/test"
cmake -S "$root" -B "$full" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUORVAN_WARNINGS_AS_ERRORS=ON -DQUORVAN_BUILD_TESTS=ON -DQUORVAN_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$full" -j "$jobs"
QT_QPA_PLATFORM=offscreen ctest --test-dir "$full" --output-on-failure --no-tests=error -j "$jobs"

sanitized="$root/build/sanitize"
cmake -S "$root" -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVAN_SANITIZE=ON \
  -DQUORVAN_WARNINGS_AS_ERRORS=ON -DQUORVAN_BUILD_GUI=OFF -DQUORVAN_BUILD_TESTS=ON >/dev/null
cmake --build "$sanitized" -j "$jobs"
ctest --test-dir "$sanitized" --output-on-failure --no-tests=error -j "$jobs"

fuzz="$root/build/fuzz"
cmake -S "$root" -B "$fuzz" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 \
  -DQUORVAN_BUILD_FUZZERS=ON -DQUORVAN_WARNINGS_AS_ERRORS=ON -DQUORVAN_BUILD_GUI=OFF -DQUORVAN_BUILD_TESTS=OFF >/dev/null
cmake --build "$fuzz" -j "$jobs"
ctest --test-dir "$fuzz" --output-on-failure --no-tests=error -j "$jobs"

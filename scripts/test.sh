#!/usr/bin/env bash
# Builds everything with warnings as errors and runs every test: the full
# build (window, command-line tool, benchmarks given a smoke run), then the
# Qt-free code once more under AddressSanitizer and UndefinedBehaviorSanitizer,
# the fuzz targets, built with clang, each for a fixed number of inputs, the
# Debian package (its release build with warnings as errors, checked without
# installing it), and the core as it computes where long double is not the
# x87 format (extended precision in software, on x86-64 and on arm64 under
# qemu-user), its results held against the native build's
# (scripts/test-platforms.sh, beside the sanitizer, fuzz and package stages),
# and the static analysis: clang-tidy on every translation unit as the tidy
# build compiles it, then cppcheck (beside every other stage, from the start).
# Installs missing packages when run as root; otherwise prints the apt-get
# line to run first. The arm64 build's oneTBB is not installed: the other
# platforms' stage downloads it into build/arm64-sysroot
# (scripts/arm64-sysroot.sh), leaving the machine's architectures as they are.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/packages.sh"
# shellcheck disable=SC2086
quorvan_ensure_packages $QUORVAN_BUILD_PACKAGES $QUORVAN_TEST_PACKAGES $QUORVAN_PACKAGE_PACKAGES

jobs="$(nproc)"

# The configurations are those of CMakePresets.json.
cd "$root"
stage() {
  cmake --preset "$1" >/dev/null
  cmake --build --preset "$1" -j "$jobs"
  ctest --preset "$1" -j "$jobs"
}
# The static analysis needs no other build: it starts at once, at a lower
# priority, and takes the cores the stages below leave idle (their links,
# their tests' waits); its output follows at the end.
mkdir -p "$root/build"
tidy_log="$root/build/tidy.log"
setsid nice -n 10 bash -c "set -euo pipefail; $(declare -f stage); jobs=$jobs; stage tidy" >"$tidy_log" 2>&1 &
tidy=$!
trap 'kill -- -"$tidy" 2>/dev/null || true' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
stage test

# The other platforms' results are held against the test build's
# quorvan-sim. They are built and played beside the stages below, whose
# waits (the fuzzers' fixed runs, lintian, the tests under qemu) would
# otherwise leave the cores idle; their output follows at the end. They run
# at a lower priority, so that they take the cores those stages leave and
# do not lengthen them.
platform_log="$root/build/platforms.log"
setsid nice -n 10 "$root/scripts/test-platforms.sh" "$root/build/test/cli/quorvan-sim" >"$platform_log" 2>&1 &
platforms=$!
# Stopped or failed, the script takes these stages with it.
trap 'kill -- -"$platforms" 2>/dev/null || true; kill -- -"$tidy" 2>/dev/null || true' EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

stage sanitize
stage fuzz

# The package's build is also the release check: the -O3 build of
# ./scripts/run.sh with warnings as errors, whose inlining shows GCC warnings
# that the test builds never see.
"$root/scripts/package.sh"
"$root/tests/package/package_test.sh" "$root"/build/package/quorvan_*_amd64.deb

platform_status=0
wait "$platforms" || platform_status=$?
tidy_status=0
wait "$tidy" || tidy_status=$?
trap - EXIT INT TERM
cat "$platform_log"
if [ "$platform_status" -ne 0 ]; then
  echo "the other platforms' builds failed or gave different results (above)" >&2
  exit "$platform_status"
fi
if [ "$tidy_status" -ne 0 ]; then
  # The tidy build prints every command it runs; the findings are the lines
  # of clang-tidy and cppcheck that name a check.
  cat "$tidy_log"
  echo "clang-tidy or cppcheck found something (above; the whole log is $tidy_log)" >&2
  exit "$tidy_status"
fi
echo "clang-tidy and cppcheck: no findings ($tidy_log)"

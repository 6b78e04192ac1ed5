#!/usr/bin/env bash
# Every package that the build and test scripts install or download
# (scripts/packages.sh) is named in the README's Quick start, so that what
# the commands do to the machine is never more than the README says.
#   packages_documented_test.sh <source folder>
set -euo pipefail
source_folder="$(realpath "$1")"
# shellcheck disable=SC1091
source "$source_folder/scripts/packages.sh"
quick_start="$(awk '/^## / { in_section = ($0 == "## Quick start") } in_section' "$source_folder/README.md")"
[ -n "$quick_start" ] || { echo "FAIL: the README has no Quick start" >&2; exit 1; }
status=0
for package in $QUORVAN_BUILD_PACKAGES $QUORVAN_TEST_PACKAGES $QUORVAN_PACKAGE_PACKAGES $QUORVAN_ARM64_PACKAGES; do
  if ! grep -qF "\`$package\`" <<<"$quick_start"; then
    echo "FAIL: $package, which scripts/packages.sh lists, is not named in the README's Quick start" >&2
    status=1
  fi
done
exit "$status"

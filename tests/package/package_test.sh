#!/usr/bin/env bash
# The Debian package as a user gets it: lintian finds no error or warning,
# it holds exactly the expected files, apt can resolve its dependencies, and
# unpacked into a temporary folder its programs run, its manual pages render
# and its metadata validates. Nothing is installed on this machine.
#   package_test.sh <quorvan_VERSION_amd64.deb>
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
package="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

passed=0
failed=0
# check <name> <function>: set -e does not reach into a function run as a
# condition, so every step of a check but its last ends it with "|| return 1".
check() {
  local name="$1"
  shift
  if "$@" >"$work/output" 2>&1; then
    passed=$((passed + 1))
    echo "PASS: $name"
  else
    failed=$((failed + 1))
    echo "FAIL: $name" >&2
    sed 's/^/    /' "$work/output" >&2
  fi
}

project_version() {
  sed -n 's/^project(Quorvan VERSION \([0-9.]*\) .*/\1/p' "$root/CMakeLists.txt"
}

# The name, version and maintainer fields; the version is the project's, and
# the changelog, the AppStream release and the manual pages say the same.
control_fields() {
  local version
  version="$(project_version)"
  [ "$(basename "$package")" = "quorvan_${version}_amd64.deb" ] || { echo "named $(basename "$package")"; return 1; }
  [ "$(dpkg-deb -f "$package" Package)" = quorvan ] || return 1
  [ "$(dpkg-deb -f "$package" Version)" = "$version" ] || { echo "version $(dpkg-deb -f "$package" Version)"; return 1; }
  dpkg-deb -f "$package" Maintainer | grep -q '^the Quorvan developers <' || return 1
  [ "$(dpkg-deb -f "$package" Description | wc -l)" -gt 3 ] || { echo "no long description"; return 1; }
  head -n1 "$root/packaging/changelog" | grep -qF "quorvan ($version)" || { echo "changelog is not at $version"; return 1; }
  grep -qF "<release version=\"$version\"" "$root/packaging/io.github.quorvan.Quorvan.metainfo.xml" ||
    { echo "metainfo has no release $version"; return 1; }
  local page
  for page in "$root"/packaging/man/*.1; do
    grep -q "^\.TH .* \"Quorvan $version\" " "$page" || { echo "$(basename "$page") is not at $version"; return 1; }
  done
}

# Depends comes from dpkg-shlibdeps alone: the C and C++ runtimes, Qt,
# oneTBB and, once a program reads HTML pages, gumbo.
dependencies() {
  local depends
  depends="$(dpkg-deb -f "$package" Depends | tr ',' '\n' | sed 's/^ *//; s/ .*//' | LC_ALL=C sort)"
  echo "$depends"
  local name
  for name in libc6 libstdc++6 libqt6widgets6; do
    grep -qx "$name" <<<"$depends" || { echo "missing $name"; return 1; }
  done
  ! grep -v -E '^(libc6|libgcc-s1|libstdc\+\+6|libqt6[a-z]+6|libtbb[0-9a-z]*|libgumbo1)$' <<<"$depends"
}

file_list() {
  dpkg-deb -c "$package" >"$work/contents"
  awk '$2 != "root/root" { print "not owned by root:", $0; bad = 1 } END { exit bad }' "$work/contents" || return 1
  awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $1, $6 }' "$work/contents" | LC_ALL=C sort -k2 >"$work/files"
  diff -u "$here/expected-files.txt" "$work/files"
}

lintian_clean() {
  lintian --fail-on error,warning "$package"
}

simulated_install() {
  apt-get install -s "$package" >"$work/apt" 2>&1 || { cat "$work/apt"; return 1; }
  grep -q '^Inst quorvan ' "$work/apt" || { cat "$work/apt"; return 1; }
}

unpacked="$work/root"
unpacked_version() {
  local printed
  printed="$("$unpacked/usr/bin/quorvan-sim" --version)"
  echo "$printed"
  [ "$printed" = "quorvan-sim $(project_version)" ]
}

# man warns on stderr about anything it cannot lay out; a page that renders
# cleanly has its sections.
manual_page_renders() {
  local page="$1" title="$2"
  MANWIDTH=80 man --warnings -l "$unpacked/usr/share/man/man1/$page.1.gz" \
    >"$work/page" 2>"$work/page-warnings"
  if [ -s "$work/page-warnings" ]; then
    cat "$work/page-warnings"
    return 1
  fi
  local section
  for section in "$title(1)" NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" EXAMPLES; do
    grep -q "^$section" "$work/page" || { echo "no $section"; return 1; }
  done
}

# The metainfo on its own, then with the desktop entry and icon it names.
metadata_valid() {
  appstreamcli validate --no-net "$unpacked/usr/share/metainfo/io.github.quorvan.Quorvan.metainfo.xml" || return 1
  appstreamcli validate-tree --no-net "$unpacked" || return 1
  desktop-file-validate "$unpacked/usr/share/applications/io.github.quorvan.Quorvan.desktop"
}

check "the package is quorvan at the project's version" control_fields
check "dependencies come from the shared libraries alone" dependencies
check "the package holds exactly the expected files" file_list
check "lintian reports no error or warning" lintian_clean
check "apt resolves every dependency" simulated_install
dpkg -x "$package" "$unpacked"
check "the unpacked quorvan-sim prints its version" unpacked_version
check "quorvan(1) renders" manual_page_renders quorvan QUORVAN
check "quorvan-sim(1) renders" manual_page_renders quorvan-sim QUORVAN-SIM
check "the AppStream metadata and the desktop entry are valid" metadata_valid

echo "package: $passed passed, $failed failed"
[ "$failed" -eq 0 ]

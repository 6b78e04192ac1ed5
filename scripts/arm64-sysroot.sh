#!/usr/bin/env bash
# The arm64 libraries the cross build links beyond those Debian's cross
# compiler brings in /usr/aarch64-linux-gnu: oneTBB and gumbo, each package
# of the same version as the build machine's, so that both builds run the
# same libraries.
# apt downloads the packages with lists, cache and status of its own in the
# build folder and dpkg-deb unpacks them into a sysroot there: the machine's
# dpkg architectures, package lists and packages stay as they are, and no
# root is needed. A sysroot that already holds those versions is kept as it
# is, without a download.
#   scripts/arm64-sysroot.sh [SYSROOT]     (build/arm64-sysroot by default)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/scripts/packages.sh"
sysroot="$(realpath -m "${1:-$root/build/arm64-sysroot}")"

wanted=()
for package in $QUORVAN_ARM64_PACKAGES; do
  native="$package:$(dpkg --print-architecture)"
  if ! version="$(dpkg-query -W -f='${Version}' "$native" 2>/dev/null)" || [ -z "$version" ]; then
    echo "arm64 sysroot: $native is not installed, whose version the arm64 $package follows" >&2
    exit 1
  fi
  wanted+=("$package=$version")
done
stamp="$sysroot/.packages"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$(printf '%s\n' "${wanted[@]}")" ]; then
  exit 0
fi

# apt with arm64 as its only architecture and none of the machine's own
# state: neither dpkg's status and architectures nor apt's lists, cache and
# apt.conf.d (whose update hooks act on the machine). The sources, keys and
# main apt.conf are the machine's, and so are its proxies.
download="$sysroot.download"
rm -rf "$download" "$sysroot.new"
trap 'rm -rf "$download" "$sysroot.new"' EXIT
mkdir -p "$download/lists/partial" "$download/archives/partial" "$download/parts" "$download/debs" "$sysroot.new"
: >"$download/status"
apt=(apt-get -q
  -o APT::Architecture=arm64 -o APT::Architectures=arm64
  -o Dir::State="$download" -o Dir::State::Lists="$download/lists" -o Dir::State::status="$download/status"
  -o Dir::Cache="$download" -o Dir::Cache::Archives="$download/archives"
  -o Dir::Etc::Parts="$download/parts" -o Dir::Bin::dpkg=/bin/false
  -o Acquire::Languages=none -o Debug::NoLocking=1 -o APT::Sandbox::User="$(id -un)")
while read -r name value; do
  value="${value%;}"
  apt+=(-o "$name=${value//\"/}")
done < <(apt-config dump | grep -E '^Acquire::[a-z]+::Proxy ' || true)

echo "arm64 sysroot: downloading ${wanted[*]} into $sysroot" >&2
# A source that does not answer fails the update but may leave the ones
# needed; the download says whether they were.
"${apt[@]}" update >"$download/update.log" 2>&1 || true
if ! (cd "$download/debs" && "${apt[@]}" download "${wanted[@]}") >"$download/download.log" 2>&1; then
  cat "$download/update.log" "$download/download.log" >&2
  echo "arm64 sysroot: could not download ${wanted[*]}: apt's messages are above (no network, or a mirror" >&2
  echo "  that no longer holds these versions: upgrading the machine's packages of those names mends that)" >&2
  exit 1
fi
for deb in "$download/debs"/*.deb; do
  dpkg-deb -x "$deb" "$sysroot.new"
done
printf '%s\n' "${wanted[@]}" >"$sysroot.new/.packages"
rm -rf "$sysroot"
mv "$sysroot.new" "$sysroot"

# Debian packages Quorvan needs, sourced by the build and test scripts.
# Keep each list complete for a fresh Debian 12 machine.
QUORVAN_BUILD_PACKAGES="g++ cmake ninja-build libboost-dev qt6-base-dev qt6-qpa-plugins fonts-dejavu-core fonts-liberation2 libtbb-dev libgumbo-dev pkgconf libjs-chart.js libtomlplusplus-dev"
QUORVAN_TEST_PACKAGES="libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth xdotool nlohmann-json3-dev locales libx11-dev clang-14 libclang-rt-14-dev lintian appstream man-db desktop-file-utils chromium g++-aarch64-linux-gnu qemu-user googletest clang-tidy-14 cppcheck"
# The arm64 libraries of the cross build, beside the cross compiler's:
# scripts/arm64-sysroot.sh unpacks them into the build folder, each in the
# version of the same package installed here (the build packages and theirs
# bring them all), without installing them.
QUORVAN_ARM64_PACKAGES="libtbb-dev libtbb12 libtbbmalloc2 libtbbbind-2-5 libgumbo-dev libgumbo1"
# What scripts/package.sh needs beyond the build: dpkg-shlibdeps, and file,
# by which CPack finds the programs to hand to it.
QUORVAN_PACKAGE_PACKAGES="dpkg-dev file"

# quorvan_ensure_packages <package>...: installs what is missing with apt-get
# when run as root; otherwise prints the exact command, for su and for sudo,
# and fails.
quorvan_ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
  else
    # A Debian installed with a root password has no sudo: both forms, each
    # the same command the root path runs.
    local install="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
    echo "Quorvan needs these Debian packages. Install them as root, then run this again:" >&2
    echo "  su -c '$install'" >&2
    echo "or, where you use sudo:" >&2
    echo "  sudo sh -c '$install'" >&2
    return 1
  fi
}

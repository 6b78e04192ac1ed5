# Cross build for 64-bit ARM Linux with Debian's cross compiler; programs
# built here run under qemu-user with the cross libraries as its root.
# oneTBB and gumbo for arm64 come from the sysroot that
# scripts/arm64-sysroot.sh unpacks into the build folder, not from the
# machine's packages.
#   scripts/arm64-sysroot.sh
#   cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(QUORVAN_ARM64_SYSROOT "${CMAKE_CURRENT_LIST_DIR}/../build/arm64-sysroot"
    CACHE PATH "The arm64 libraries beyond the cross compiler's, as scripts/arm64-sysroot.sh unpacks them")
# The compiler checks read this file again in projects of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES QUORVAN_ARM64_SYSROOT)
get_filename_component(QUORVAN_ARM64_SYSROOT "${QUORVAN_ARM64_SYSROOT}" ABSOLUTE)
if(NOT EXISTS "${QUORVAN_ARM64_SYSROOT}/.packages")
  message(FATAL_ERROR "No arm64 sysroot in ${QUORVAN_ARM64_SYSROOT}: run scripts/arm64-sysroot.sh first")
endif()
set(TBB_DIR "${QUORVAN_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/cmake/TBB")
# pkg-config reads the sysroot's .pc files only, never the machine's, and
# puts the sysroot before the paths they name.
set(ENV{PKG_CONFIG_PATH} "")
set(ENV{PKG_CONFIG_LIBDIR} "${QUORVAN_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${QUORVAN_ARM64_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${QUORVAN_ARM64_SYSROOT}")

# The programs link oneTBB and gumbo by their full paths in the sysroot,
# which CMake writes into their run path; the cross libraries follow there,
# ahead of any arm64 library the machine may have installed, which the
# loader under qemu would otherwise find first.
set(CMAKE_BUILD_RPATH /usr/aarch64-linux-gnu/lib)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /usr/aarch64-linux-gnu)

# Libraries for the target only; headers and CMake packages of header-only
# libraries (Boost, nlohmann-json) are shared with the build machine.
set(CMAKE_FIND_ROOT_PATH "${QUORVAN_ARM64_SYSROOT}" /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

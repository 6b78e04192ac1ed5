# Every intermediate of the simulation carries a 64-bit significand (the x87
# 80-bit format). Where long double is that format, the core computes with
# it; elsewhere, or when QUORVAN_PORTABLE_CORE asks for it, with the same
# format in software (Boost.Multiprecision, header-only) and without the x86
# vector instructions, giving the same results bit for bit.
option(QUORVAN_PORTABLE_CORE
  "Build the core as for a target without the x87 format: extended precision in software, no x86 vector code" OFF)

include(CheckCXXSourceCompiles)
check_cxx_source_compiles("
#include <limits>
static_assert(std::numeric_limits<long double>::digits == 64, \"\");
int main() { return 0; }
" QUORVAN_LONG_DOUBLE_HAS_64_BIT_SIGNIFICAND)

if(QUORVAN_PORTABLE_CORE OR NOT QUORVAN_LONG_DOUBLE_HAS_64_BIT_SIGNIFICAND)
  set(QUORVAN_SOFTWARE_EXTENDED ON)
  find_package(Boost 1.74 REQUIRED)
  message(STATUS "Quorvan: extended precision in software (Boost.Multiprecision ${Boost_VERSION})")
else()
  set(QUORVAN_SOFTWARE_EXTENDED OFF)
endif()

# Every double operation rounds on its own: no fused multiply-add, which
# compilers for some targets (arm64) would otherwise form, changing results.
add_compile_options(-ffp-contract=off)

# quorvan_use_extended(<target>): what a target computing with Extended needs.
function(quorvan_use_extended target)
  if(QUORVAN_SOFTWARE_EXTENDED)
    target_compile_definitions(${target} PUBLIC QUORVAN_SOFTWARE_EXTENDED=1)
    target_link_libraries(${target} PUBLIC Boost::headers)
  endif()
  if(QUORVAN_PORTABLE_CORE)
    target_compile_definitions(${target} PUBLIC QUORVAN_PORTABLE_CORE=1)
  endif()
endfunction()

# Every intermediate of the simulation carries a 64-bit significand; the
# results are only reproducible bit for bit where long double is the x87
# 80-bit format. Refuse any other target up front, with a clear reason.
include(CheckCXXSourceCompiles)
check_cxx_source_compiles("
#include <limits>
static_assert(std::numeric_limits<long double>::digits == 64, \"\");
int main() { return 0; }
" QUORVAN_LONG_DOUBLE_HAS_64_BIT_SIGNIFICAND)
if(NOT QUORVAN_LONG_DOUBLE_HAS_64_BIT_SIGNIFICAND)
  message(FATAL_ERROR
    "Quorvan needs a long double with a 64-bit significand (the x87 80-bit "
    "extended format, as on x86-64 Linux with GCC). This target's long double "
    "differs, so the simulation could not reproduce its results bit for bit.")
endif()

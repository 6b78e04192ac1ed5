#include "simulation/ExtendedArithmetic.h"

#include <cfenv>

namespace quorvan {

void SetUpFloatingPointEnvironment() {
  std::fesetenv(FE_DFL_ENV);
#if defined(__x86_64__) || defined(__i386__)
  // Precision control 64-bit, round to nearest, all exceptions masked. The
  // default environment already says so on Linux; the explicit load keeps a
  // library that changed the control word from changing our results.
  const unsigned short controlWord = 0x037F;
  asm volatile("fldcw %0" : : "m"(controlWord));
#endif
}

}  // namespace quorvan

#include "simulation/InstructionSet.h"

#include "simulation/TargetFeatures.h"

namespace quorvan {

bool MachineHasAvx2() {
#if QUORVAN_USE_AVX2
  // The processor's feature bits as the compiler's runtime reads them,
  // which also asks whether the operating system saves the AVX registers.
  static const bool kHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
  }();
  return kHasAvx2;
#else
  return false;
#endif
}

}  // namespace quorvan

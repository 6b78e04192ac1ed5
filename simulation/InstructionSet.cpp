#include "simulation/InstructionSet.h"

#include "simulation/TargetFeatures.h"

namespace quorvan {

// The processor's feature bits as the compiler's runtime reads them, which
// also asks whether the operating system saves the AVX (and for AVX-512 the
// mask and upper ZMM) registers.

bool MachineHasAvx2() {
#if QUORVAN_USE_AVX2
  static const bool kHasAvx2 = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0 && __builtin_cpu_supports("fma") != 0;
  }();
  return kHasAvx2;
#else
  return false;
#endif
}

bool MachineHasAvx512() {
#if QUORVAN_USE_AVX512
  static const bool kHasAvx512 = [] {
    __builtin_cpu_init();
    return MachineHasAvx2() && __builtin_cpu_supports("avx512f") != 0 && __builtin_cpu_supports("avx512dq") != 0;
  }();
  return kHasAvx512;
#else
  return false;
#endif
}

bool MachineHas(TInstructionSet instructions) {
  switch (instructions) {
    case TInstructionSet::kSse2:
      return true;
    case TInstructionSet::kAvx2:
      return MachineHasAvx2();
    case TInstructionSet::kAvx512:
      break;
  }
  return MachineHasAvx512();
}

const char* InstructionSetName(TInstructionSet instructions) {
  switch (instructions) {
    case TInstructionSet::kSse2:
      return "SSE2";
    case TInstructionSet::kAvx2:
      return "AVX2";
    case TInstructionSet::kAvx512:
      break;
  }
  return "AVX-512";
}

}  // namespace quorvan

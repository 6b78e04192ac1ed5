#pragma once
// The vector instructions the engine's fast paths use: SSE2 on every x86-64
// machine (the plain C++ twins of its loops on other targets and in a
// portable build, TargetFeatures.h), AVX2 with FMA where the processor has
// both. The binary is built for plain x86-64; the AVX2 code is compiled for
// that target function by function and only called after MachineHasAvx2().

namespace quorvan {

enum class TInstructionSet { kSse2, kAvx2 };

// Whether this machine (and its operating system) can run AVX2 and FMA code;
// asked of the processor once.
[[nodiscard]] bool MachineHasAvx2();

// AVX2 where the machine has it, else SSE2.
[[nodiscard]] inline TInstructionSet FastestInstructionSet() {
  return MachineHasAvx2() ? TInstructionSet::kAvx2 : TInstructionSet::kSse2;
}

}  // namespace quorvan

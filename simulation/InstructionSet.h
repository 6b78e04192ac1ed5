#pragma once
// The vector instructions the engine's fast paths use: SSE2 on every x86-64
// machine (the plain C++ twins of its loops on other targets and in a
// portable build, TargetFeatures.h), AVX2 with FMA where the processor has
// both, AVX-512 (F and DQ) beside them where it has that too. The binary is
// built for plain x86-64; the AVX2 and AVX-512 code is compiled for those
// targets function by function and only called after MachineHasAvx2() or
// MachineHasAvx512(). Each set includes the ones before it: a fast path with
// no AVX-512 loop of its own takes its AVX2 loop under kAvx512.

namespace quorvan {

enum class TInstructionSet { kSse2, kAvx2, kAvx512 };

// Whether this machine (and its operating system) can run AVX2 and FMA code;
// asked of the processor once.
[[nodiscard]] bool MachineHasAvx2();

// Whether it can run AVX-512 F and DQ code, and AVX2 and FMA code; asked
// once.
[[nodiscard]] bool MachineHasAvx512();

// The fastest set this machine can run.
[[nodiscard]] inline TInstructionSet FastestInstructionSet() {
  if (MachineHasAvx512()) return TInstructionSet::kAvx512;
  return MachineHasAvx2() ? TInstructionSet::kAvx2 : TInstructionSet::kSse2;
}

// Whether this machine can run the set's code.
[[nodiscard]] bool MachineHas(TInstructionSet instructions);

// "SSE2", "AVX2" or "AVX-512".
[[nodiscard]] const char* InstructionSetName(TInstructionSet instructions);

}  // namespace quorvan

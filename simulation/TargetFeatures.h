#pragma once
// Which of the target's vector instructions the core may use directly. Every
// loop written with them has a plain C++ twin that gives the same values; a
// portable build (QUORVAN_PORTABLE_CORE) takes the twins, as every target
// without these instructions does. AVX2 (with FMA) and AVX-512 are never
// assumed: their loops are compiled for them function by function and chosen
// at run time, where the processor has them (MachineHasAvx2,
// MachineHasAvx512); a portable build and other targets compile none.

#if defined(__SSE2__) && !QUORVAN_PORTABLE_CORE
#define QUORVAN_USE_SSE2 1
#else
#define QUORVAN_USE_SSE2 0
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !QUORVAN_PORTABLE_CORE
#define QUORVAN_USE_AVX2 1
#else
#define QUORVAN_USE_AVX2 0
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) && !QUORVAN_PORTABLE_CORE
#define QUORVAN_USE_AVX512 1
#else
#define QUORVAN_USE_AVX512 0
#endif

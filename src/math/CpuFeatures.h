// The processor: which family the program is built for, and what the one it runs on can do.
//
// TARVO_X86 marks the x86 builds, the only ones that carry x86 intrinsics, AVX2 functions or
// processor queries; every other processor builds the plain and generic-vector forms of the
// same kernels from the same source.
#pragma once

#if defined(__x86_64__) || (defined(__i386__) && defined(__SSE2__))
#define TARVO_X86 1
#endif

// Put in an attribute list: the function is compiled for AVX2 (alone, without FMA, so products
// are rounded before their sums as in the other forms). Elsewhere it is an ordinary function
// over generic vectors that the dispatch never calls.
#if defined(TARVO_X86)
#define TARVO_AVX2 gnu::target("avx2")
#else
#define TARVO_AVX2
#endif

struct TCpuFeatures {
    bool SSE = false;
    bool AVX2 = false;
};

// Asked of the processor on first use and the same for the rest of the process. The vector
// transform runs its wide form where AVX2 is there, its vector form where SSE is and its plain
// form elsewhere; the scene's lighting and culling take eight lanes where AVX2 is there.
const TCpuFeatures& CpuFeatures();

#include "math/CpuFeatures.h"

#if defined(TARVO_X86)
#include <cpuid.h>
#endif

namespace {

TCpuFeatures Detect()
{
    TCpuFeatures features;
#if defined(TARVO_X86)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // __get_cpuid refuses leaves above the maximum that leaf 0 reports.
    features.SSE = __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (edx & bit_SSE) != 0;
    // The library's test also asks whether the system saves the AVX registers.
    __builtin_cpu_init();
    features.AVX2 = __builtin_cpu_supports("avx2") != 0;
#endif
    return features;
}

}  // namespace

const TCpuFeatures& CpuFeatures()
{
    static const TCpuFeatures features = Detect();
    return features;
}

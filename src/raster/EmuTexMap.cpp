/*
 * Builds the map family's routines, one per span behaviour in plain-integer and vector form, and
 * picks one by table lookup, so the flags are decoded per selection and not per pixel.
 */
#include "raster/EmuTexMap.h"

#include "raster/EmuSpanKernel.h"
#include "raster/SpanSelect.h"

namespace {

using namespace EmuSpanDetail;

template <TSpanMember M, bool Simd>
struct TMapEntry {
    static void Run(TPixel* dest, const TPixel* srcBits, int32_t Count, int32_t U, int32_t V, int32_t UStep,
                    int32_t VStep, int32_t srcPitch, TPixel ColorLeft, TPixel ColorRight)
    {
        // A byte pointer, because srcPitch counts bytes; unsigned coordinates, so stepping wraps
        // where signed overflow would be undefined: U 0xFFFF0000 plus UStep 0x10000 gives 0.
        RunSpan<M, Simd>(dest, Count, ColorLeft, ColorRight,
                         TMapFetch{reinterpret_cast<const uint8_t*>(srcBits), static_cast<uint32_t>(U),
                                   static_cast<uint32_t>(V), static_cast<uint32_t>(UStep),
                                   static_cast<uint32_t>(VStep), srcPitch});
    }
};

}  // namespace

template <bool Simd>
TMapSpanProc SelectMapSpanWith(TEmuFlags Flags)
{
    return SpanTable<TMapSpanProc, TMapEntry, Simd>[static_cast<size_t>(SpanMemberIndex(Flags))];
}

template TMapSpanProc SelectMapSpanWith<false>(TEmuFlags Flags);
template TMapSpanProc SelectMapSpanWith<true>(TEmuFlags Flags);

TMapSpanProc SelectMapSpan(TEmuFlags Flags) { return SelectMapSpanWith<true>(Flags); }

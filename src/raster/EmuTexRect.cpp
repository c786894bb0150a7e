/*
 * Builds one rectangle span routine per behaviour and form, then selects by flag word through a
 * table.
 */
#include "raster/EmuTexRect.h"

#include "raster/EmuSpanKernel.h"
#include "raster/SpanSelect.h"

namespace {

using namespace EmuSpanDetail;

template <TSpanMember M, bool Simd>
struct TRectEntry {
    static void Run(TPixel* dest, const TPixel* srcRow, int32_t Count, int32_t U, int32_t UStep,
                    TPixel ColorLeft, TPixel ColorRight)
    {
        RunSpan<M, Simd>(dest, Count, ColorLeft, ColorRight,
                         TRectFetch{srcRow, static_cast<uint32_t>(U), static_cast<uint32_t>(UStep)});
    }
};

}  // namespace

template <bool Simd>
TRectSpanProc SelectRectSpanWith(TEmuFlags Flags)
{
    // SpanMemberIndex masks the flags to bits 0-10, so any word gives an index below 87.
    return SpanTable<TRectSpanProc, TRectEntry, Simd>[static_cast<size_t>(SpanMemberIndex(Flags))];
}

// The template's body is visible only here, so other files link against these two instantiations.
template TRectSpanProc SelectRectSpanWith<false>(TEmuFlags Flags);
template TRectSpanProc SelectRectSpanWith<true>(TEmuFlags Flags);

TRectSpanProc SelectRectSpan(TEmuFlags Flags) { return SelectRectSpanWith<true>(Flags); }

#include "raster/EmuTexRect.h"

#include "raster/EmuSpanKernel.h"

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

TRectSpanProc SelectRectSpan(TEmuFlags Flags)
{
    return SpanTable<TRectSpanProc, TRectEntry, HasSse2>[static_cast<size_t>(SpanMemberIndex(Flags))];
}

TRectSpanProc SelectRectSpanScalar(TEmuFlags Flags)
{
    return SpanTable<TRectSpanProc, TRectEntry, false>[static_cast<size_t>(SpanMemberIndex(Flags))];
}

#include "raster/EmuTexRect.h"

#include "raster/EmuSpanKernel.h"

#include <utility>

namespace {

using namespace EmuSpanDetail;

template <TSpanMember M, bool Simd>
void RectSpan(TPixel* dest, const TPixel* srcRow, int32_t Count, int32_t U, int32_t UStep,
              TPixel ColorLeft, TPixel ColorRight)
{
    const TRectFetch fetch{srcRow, static_cast<uint32_t>(U), static_cast<uint32_t>(UStep)};
#if defined(__SSE2__)
    if constexpr (Simd) {
        Sse2Span<M>(dest, Count, ColorLeft, ColorRight, fetch);
        return;
    }
#endif
    ScalarSpan<M>(dest, Count, ColorLeft, ColorRight, fetch);
}

template <bool Simd, size_t... I>
constexpr std::array<TRectSpanProc, SpanMemberCount> MakeTable(std::index_sequence<I...>)
{
    return {&RectSpan<SpanMembers[I], Simd>...};
}

#if defined(__SSE2__)
constexpr bool HasSse2 = true;
#else
constexpr bool HasSse2 = false;
#endif

constexpr auto FastSpans = MakeTable<HasSse2>(std::make_index_sequence<SpanMemberCount>());
constexpr auto ScalarSpans = MakeTable<false>(std::make_index_sequence<SpanMemberCount>());

}  // namespace

TRectSpanProc SelectRectSpan(TEmuFlags Flags)
{
    return FastSpans[static_cast<size_t>(SpanMemberIndex(Flags))];
}

TRectSpanProc SelectRectSpanScalar(TEmuFlags Flags)
{
    return ScalarSpans[static_cast<size_t>(SpanMemberIndex(Flags))];
}

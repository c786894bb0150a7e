#include "raster/EmuTexMap.h"

#include "raster/EmuSpanKernel.h"

#include <utility>

namespace {

using namespace EmuSpanDetail;

template <TSpanMember M, bool Simd>
void MapSpan(TPixel* dest, const TPixel* srcBits, int32_t Count, int32_t U, int32_t V,
             int32_t UStep, int32_t VStep, int32_t srcPitch, TPixel ColorLeft, TPixel ColorRight)
{
    const TMapFetch fetch{reinterpret_cast<const uint8_t*>(srcBits), static_cast<uint32_t>(U),
                          static_cast<uint32_t>(V), static_cast<uint32_t>(UStep),
                          static_cast<uint32_t>(VStep), srcPitch};
#if defined(__SSE2__)
    if constexpr (Simd) {
        Sse2Span<M>(dest, Count, ColorLeft, ColorRight, fetch);
        return;
    }
#endif
    ScalarSpan<M>(dest, Count, ColorLeft, ColorRight, fetch);
}

template <bool Simd, size_t... I>
constexpr std::array<TMapSpanProc, SpanMemberCount> MakeTable(std::index_sequence<I...>)
{
    return {&MapSpan<SpanMembers[I], Simd>...};
}

#if defined(__SSE2__)
constexpr bool HasSse2 = true;
#else
constexpr bool HasSse2 = false;
#endif

constexpr auto FastSpans = MakeTable<HasSse2>(std::make_index_sequence<SpanMemberCount>());
constexpr auto ScalarSpans = MakeTable<false>(std::make_index_sequence<SpanMemberCount>());

}  // namespace

TMapSpanProc SelectMapSpan(TEmuFlags Flags)
{
    return FastSpans[static_cast<size_t>(SpanMemberIndex(Flags))];
}

TMapSpanProc SelectMapSpanScalar(TEmuFlags Flags)
{
    return ScalarSpans[static_cast<size_t>(SpanMemberIndex(Flags))];
}

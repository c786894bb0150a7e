// A plain per-pixel span written straight from the rules, testing the flag word at every
// pixel. The tests hold the specialised routines against it; the benchmarks use it as the
// baseline the specialised routines must beat.
#pragma once

#include "raster/EmuTypeDef.h"

#include <algorithm>
#include <cstdint>

namespace SpanReference {

// Channel 0 is blue and channel 3 is alpha.
inline uint32_t Channel(TPixel p, int c) { return (p >> (8 * c)) & 255; }
// Nothing is masked here, so a value above 255 would spill into the next channel; callers must
// clamp first.
inline TPixel Make(const uint32_t ch[4]) { return ch[0] | (ch[1] << 8) | (ch[2] << 16) | (ch[3] << 24); }

// One pixel: the texel T (ignored without a texture), the interpolation weight t of this
// pixel, the span's end colours and the destination D.
inline TPixel Pixel(TEmuFlags f, TPixel T, uint32_t t, TPixel left, TPixel right, TPixel D)
{
    const bool noTex = f & efNoTexture;
    uint32_t c[4], s[4], d[4];
    for (int i = 0; i < 4; ++i) {
        // Equal end colours come through unchanged at any weight. At t = 255 the left colour still
        // has weight 1, so 0 to 255 ends at 254.
        c[i] = (Channel(left, i) * (256 - t) + Channel(right, i) * t + 128) >> 8;
        d[i] = Channel(D, i);
    }
    if (noTex) {
        // The colour itself becomes the source, and the invert, diffuse and luminance flags have
        // no effect on it.
        std::copy(c, c + 4, s);
    } else {
        for (int i = 0; i < 4; ++i) {
            s[i] = Channel(T, i);
            // Inverting comes before the diffuse product and includes alpha. Texel 0 with colour
            // 128 gives 255 * 128 >> 8 = 127; the other order would give 255.
            if (f & efInvert)
                s[i] = 255 - s[i];
            if (f & efDiffuse)
                s[i] = (s[i] * c[i]) >> 8;
        }
        // Uses the colours after invert and diffuse. The weights add up to 16 but each term is cut
        // on its own, so white gives 47 + 127 + 79 = 253.
        if ((f & efLumAlpha) && !(f & efCopy))
            s[3] = ((3 * s[0]) >> 4) + ((8 * s[1]) >> 4) + ((5 * s[2]) >> 4);
    }
    uint32_t a = s[3];
    // Follows the luminance step, so a luminance alpha is inverted too.
    if (!noTex && (f & efInvAlpha))
        a = 255 - a;

    uint32_t sa[4], dInv[4], ds[4], out[4];
    for (int i = 0; i < 4; ++i) {
        // Results built only from these two products have alpha 0, while ds and plain d carry the
        // destination's alpha on.
        sa[i] = i == 3 ? 0 : (s[i] * a) >> 8;
        dInv[i] = i == 3 ? 0 : (d[i] * (255 - a)) >> 8;
        ds[i] = (d[i] * s[i]) >> 8;
    }
    const auto sum = [&](const uint32_t* x, const uint32_t* y) {
        for (int i = 0; i < 4; ++i)
            out[i] = std::min<uint32_t>(255, x[i] + y[i]);
    };
    const auto pick = [&](const uint32_t* x) { std::copy(x, x + 4, out); };

    if (f & efCopy) {
        pick(s);
    } else if (f & efAdd) {
        const uint32_t* p = (f & efSrcAlpha) ? sa : s;
        // The order of the tests decides: with efSrcAlpha and no efDestInvAlpha the destination
        // stays whole, even if efDestMultiply is set.
        const uint32_t* q = (f & efDestInvAlpha)                          ? dInv
                            : (f & efSrcAlpha)                            ? d
                            : (!noTex && (f & (efInvAlpha | efLumAlpha))) ? dInv
                            : (f & efDestMultiply)                        ? ds
                                                                          : d;
        sum(p, q);
    } else if (noTex) {
        // Without copy or add the source colour is not written; it can only scale the destination.
        pick((f & efDestInvAlpha) ? dInv : (f & efDestMultiply) ? ds : d);
    } else if (!(f & efInvert)) {
        pick((f & (efDestInvAlpha | efInvAlpha | efLumAlpha)) ? dInv : (f & efDestMultiply) ? ds : d);
    } else {
        // An inverted source multiplies the destination unless efLumAlpha is set; the other
        // destination flags are not looked at.
        pick((f & efLumAlpha) ? dInv : ds);
    }
    return Make(out);
}

// A whole span; texel(i) gives the texel of pixel i.
template <class Texel>
void Span(TEmuFlags f, TPixel* dest, int32_t count, TPixel left, TPixel right, Texel texel)
{
    // The count must be above 0. 65280 is 255 * 256, so the sum of all steps fits in 16 bits and
    // the weight stays within 255.
    const int32_t step = 65280 / count;
    uint16_t acc = 0;
    for (int32_t i = 0; i < count; ++i) {
        acc = static_cast<uint16_t>(acc + step);
        // The texel is not fetched without a texture, so the source pointer may then be null.
        const TPixel T = (f & efNoTexture) ? 0 : texel(i);
        dest[i] = Pixel(f, T, acc >> 8, left, right, dest[i]);
    }
}

inline void RectSpan(TEmuFlags f, TPixel* dest, const TPixel* srcRow, int32_t count, int32_t U, int32_t UStep,
                     TPixel left, TPixel right)
{
    Span(f, dest, count, left, right, [&](int32_t i) {
        // Unsigned arithmetic lets a negative step wrap in a defined way: from 0x30000 with step
        // -0x10000, pixel 2 reads column 1.
        return srcRow[(static_cast<uint32_t>(U) + static_cast<uint32_t>(UStep) * static_cast<uint32_t>(i)) >>
                      16];
    });
}

inline void MapSpan(TEmuFlags f, TPixel* dest, const TPixel* srcBits, int32_t count, int32_t U, int32_t V,
                    int32_t UStep, int32_t VStep, int32_t pitch, TPixel left, TPixel right)
{
    Span(f, dest, count, left, right, [&](int32_t i) {
        const uint32_t u = static_cast<uint32_t>(U) + static_cast<uint32_t>(UStep) * static_cast<uint32_t>(i);
        const uint32_t v = static_cast<uint32_t>(V) + static_cast<uint32_t>(VStep) * static_cast<uint32_t>(i);
        // The pitch is in bytes and a pixel takes four, so a pitch of 256 moves 64 pixels per row.
        return srcBits[(v >> 16) * static_cast<uint32_t>(pitch / 4) + (u >> 16)];
    });
}

}  // namespace SpanReference

// The rasterizer's shared vocabulary: the feature-flag word, the two span-routine types, the
// integer rectangle and quad records, and the selection rule that maps a flag word onto one of
// the 87 distinct span behaviours.
//
// A span behaviour is (source group, combine, alpha kind). Both span families hold one routine
// per behaviour; which behaviour a flag word means is decided here once, so the rectangle and
// the map family can never disagree.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

using TPixel = uint32_t;
using TEmuFlags = uint16_t;

constexpr TEmuFlags efDiffuse = 1;        // modulate the texel by the interpolated colour
constexpr TEmuFlags efInvert = 2;         // 255 - each byte of the texel
constexpr TEmuFlags efInvAlpha = 4;       // the blend factor is 255 - alpha
constexpr TEmuFlags efSrcAlpha = 8;       // the source term is multiplied by the factor
constexpr TEmuFlags efDestInvAlpha = 16;  // the destination term is multiplied by 255 - factor
constexpr TEmuFlags efDestMultiply = 32;  // the destination term is multiplied by the source
constexpr TEmuFlags efCopy = 64;          // write the source value, no blending
constexpr TEmuFlags efAdd = 128;          // source term + destination term, saturated
constexpr TEmuFlags efNoTexture = 512;    // the source value is the interpolated colour
constexpr TEmuFlags efLumAlpha = 1024;    // the texel's alpha becomes its luminance

// The flag word every glyph and image is drawn with: texel x colour, alpha-blended.
constexpr TEmuFlags efBlendDiffuse = efDiffuse | efSrcAlpha | efDestInvAlpha | efAdd;
static_assert(efBlendDiffuse == 153);

// Span contracts (Count >= 1). U, V and the steps are 16.16 texel coordinates that wrap as
// unsigned 32-bit values; srcPitch is in bytes. Routines of the colour group never read the
// source parameters, so they may be null.
using TRectSpanProc = void (*)(TPixel* dest, const TPixel* srcRow, int32_t Count, int32_t U, int32_t UStep,
                               TPixel ColorLeft, TPixel ColorRight);
using TMapSpanProc = void (*)(TPixel* dest, const TPixel* srcBits, int32_t Count, int32_t U, int32_t V,
                              int32_t UStep, int32_t VStep, int32_t srcPitch, TPixel ColorLeft,
                              TPixel ColorRight);

// Integer rectangle; Right and Bottom are exclusive.
struct TRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;
    friend constexpr bool operator==(const TRect&, const TRect&) = default;
};

struct TPoint {
    int32_t X = 0;
    int32_t Y = 0;
    friend constexpr bool operator==(const TPoint&, const TPoint&) = default;
};

// P0 top-left, P1 top-right, P2 bottom-right, P3 bottom-left. The order, not the positions,
// ties a point to its source corner and its colour.
using TQuadPoints = std::array<TPoint, 4>;

// ---------------------------------------------------------------------------------------------
// Span behaviours and the selection rule.

enum class TSpanSource : uint8_t { Texel, Diffuse, Invert, InvertDiffuse, Colour };

// S is the source value, D the destination, A the blend factor; "+" saturates per byte.
enum class TSpanCombine : uint8_t {
    Copy,                  // S
    Keep,                  // D
    DestMultiply,          // D*S
    DestInvAlpha,          // D*(1-A)
    AddDest,               // S + D
    AddDestMultiply,       // S + D*S
    AddDestInvAlpha,       // S + D*(1-A)
    AlphaAddDest,          // S*A + D
    AlphaAddDestInvAlpha,  // S*A + D*(1-A)
};

// Where the factor A comes from. The luminance kinds also replace the texel's alpha.
enum class TSpanAlpha : uint8_t { Alpha, InvAlpha, Lum, InvLum };

struct TSpanMember {
    TSpanSource Source = TSpanSource::Texel;
    TSpanCombine Combine = TSpanCombine::Copy;
    TSpanAlpha Alpha = TSpanAlpha::Alpha;
    friend constexpr bool operator==(const TSpanMember&, const TSpanMember&) = default;
};

constexpr bool UsesTexel(TSpanMember m) { return m.Source != TSpanSource::Colour; }
constexpr bool UsesColour(TSpanMember m)
{
    return m.Source == TSpanSource::Diffuse || m.Source == TSpanSource::InvertDiffuse ||
           m.Source == TSpanSource::Colour;
}
constexpr bool Inverts(TSpanMember m)
{
    return m.Source == TSpanSource::Invert || m.Source == TSpanSource::InvertDiffuse;
}
constexpr bool Modulates(TSpanMember m)
{
    return m.Source == TSpanSource::Diffuse || m.Source == TSpanSource::InvertDiffuse;
}
constexpr bool InvertsFactor(TSpanMember m)
{
    return m.Alpha == TSpanAlpha::InvAlpha || m.Alpha == TSpanAlpha::InvLum;
}
constexpr bool LumFactor(TSpanMember m)
{
    return m.Alpha == TSpanAlpha::Lum || m.Alpha == TSpanAlpha::InvLum;
}

// The selection rule. Bit 8 and bits 11-15 are never read. The alpha kind is reported only
// where the combine reads the factor or the texel's alpha; elsewhere it is Alpha, so that
// flag words with the same behaviour give equal members.
constexpr TSpanMember SpanMemberOf(TEmuFlags flags)
{
    const auto has = [flags](TEmuFlags bit) { return (flags & bit) != 0; };
    const bool textured = !has(efNoTexture);
    const bool invert = textured && has(efInvert);

    TSpanMember m;
    if (!textured)
        m.Source = TSpanSource::Colour;
    else if (invert)
        m.Source = has(efDiffuse) ? TSpanSource::InvertDiffuse : TSpanSource::Invert;
    else
        m.Source = has(efDiffuse) ? TSpanSource::Diffuse : TSpanSource::Texel;

    const TSpanAlpha kind =
        !textured ? TSpanAlpha::Alpha
                  : static_cast<TSpanAlpha>((has(efInvAlpha) ? 1 : 0) + (has(efLumAlpha) ? 2 : 0));
    const bool texelFactor = textured && (has(efInvAlpha) || has(efLumAlpha));

    using C = TSpanCombine;
    if (has(efCopy)) {
        m.Combine = C::Copy;
    } else if (has(efAdd)) {
        const bool scaled = has(efSrcAlpha);
        if (has(efDestInvAlpha))
            m.Combine = scaled ? C::AlphaAddDestInvAlpha : C::AddDestInvAlpha;
        else if (scaled)
            m.Combine = C::AlphaAddDest;
        else if (texelFactor)
            m.Combine = C::AddDestInvAlpha;
        else if (has(efDestMultiply))
            m.Combine = C::AddDestMultiply;
        else
            m.Combine = C::AddDest;
    } else if (!textured) {
        m.Combine = has(efDestInvAlpha) ? C::DestInvAlpha : has(efDestMultiply) ? C::DestMultiply : C::Keep;
    } else if (!invert) {
        m.Combine = (has(efDestInvAlpha) || texelFactor) ? C::DestInvAlpha
                    : has(efDestMultiply)                ? C::DestMultiply
                                                         : C::Keep;
    } else {
        m.Combine = has(efLumAlpha) ? C::DestInvAlpha : C::DestMultiply;
    }

    const bool readsKind = m.Combine == C::DestInvAlpha || m.Combine == C::AddDestInvAlpha ||
                           m.Combine == C::AlphaAddDest || m.Combine == C::AlphaAddDestInvAlpha;
    m.Alpha = readsKind ? kind : TSpanAlpha::Alpha;
    return m;
}

// Every behaviour that some flag word selects, in (source, combine, alpha) order.
constexpr int32_t SpanMemberCount = 87;
constexpr int32_t SpanFlagWords = 2048;  // bits 0-10; the rest never matter

namespace EmuSpanDetail {
constexpr int32_t Key(TSpanMember m)
{
    return (static_cast<int32_t>(m.Source) * 9 + static_cast<int32_t>(m.Combine)) * 4 +
           static_cast<int32_t>(m.Alpha);
}
constexpr int32_t KeyCount = 5 * 9 * 4;

constexpr std::array<bool, KeyCount> Reachable()
{
    std::array<bool, KeyCount> seen{};
    for (int32_t f = 0; f < SpanFlagWords; ++f)
        seen[static_cast<size_t>(Key(SpanMemberOf(static_cast<TEmuFlags>(f))))] = true;
    return seen;
}

constexpr std::array<TSpanMember, SpanMemberCount> Members()
{
    constexpr auto seen = Reachable();
    std::array<TSpanMember, SpanMemberCount> list{};
    size_t n = 0;
    for (int32_t k = 0; k < KeyCount; ++k)
        if (seen[static_cast<size_t>(k)] && n < list.size())
            list[n++] = TSpanMember{static_cast<TSpanSource>(k / 36), static_cast<TSpanCombine>(k / 4 % 9),
                                    static_cast<TSpanAlpha>(k % 4)};
    return list;
}

constexpr int32_t CountReachable()
{
    constexpr auto seen = Reachable();
    int32_t n = 0;
    for (bool s : seen)
        n += s ? 1 : 0;
    return n;
}

// Each flag word's member is looked up by its key, so the rule runs once per flag word: a
// search of the member list for each would take more steps than a compiler allows a constant
// expression (clang stops at about a million).
constexpr std::array<uint8_t, SpanFlagWords> IndexByFlags()
{
    constexpr auto members = Members();
    std::array<uint8_t, KeyCount> indexByKey{};
    for (size_t i = 0; i < members.size(); ++i)
        indexByKey[static_cast<size_t>(Key(members[i]))] = static_cast<uint8_t>(i);
    std::array<uint8_t, SpanFlagWords> table{};
    for (int32_t f = 0; f < SpanFlagWords; ++f)
        table[static_cast<size_t>(f)] =
            indexByKey[static_cast<size_t>(Key(SpanMemberOf(static_cast<TEmuFlags>(f))))];
    return table;
}
}  // namespace EmuSpanDetail

static_assert(EmuSpanDetail::CountReachable() == SpanMemberCount,
              "the selection rule must reach exactly the 87 span behaviours");

inline constexpr std::array<TSpanMember, SpanMemberCount> SpanMembers = EmuSpanDetail::Members();
inline constexpr std::array<uint8_t, SpanFlagWords> SpanIndexByFlags = EmuSpanDetail::IndexByFlags();

// Index of the flag word's behaviour in SpanMembers.
constexpr int32_t SpanMemberIndex(TEmuFlags flags) { return SpanIndexByFlags[flags & (SpanFlagWords - 1)]; }

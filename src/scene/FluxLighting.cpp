// The scene's vertex lighting, written once over lanes of vertices.
#include <algorithm>
#include <bit>
#include <cmath>
#include <type_traits>

#include "math/CpuFeatures.h"
#include "math/Matrices4.h"
#include "math/SimdTypes.h"
#include "scene/FluxLanes.h"
#include "scene/FluxScene.h"

namespace {

// A colour as its four bytes (blue, green, red, alpha), each in a lane value of its own.
template <class L>
struct TLaneColor {
    typename L::U Bytes[4];
};

template <class L>
TLaneColor<L> Unpack(typename L::U colour)
{
    return {{colour & 255, colour >> 8 & 255, colour >> 16 & 255, colour >> 24}};
}

template <class L>
typename L::U Pack(const TLaneColor<L>& c)
{
    return c.Bytes[0] | c.Bytes[1] << 8 | c.Bytes[2] << 16 | c.Bytes[3] << 24;
}

// Per byte (a * b) >> 8, so 255 * 255 gives 254.
template <class L>
TLaneColor<L> Modulate(const TLaneColor<L>& a, const TLaneColor<L>& b)
{
    TLaneColor<L> r;
    for (int i = 0; i < 4; ++i)
        r.Bytes[i] = a.Bytes[i] * b.Bytes[i] >> 8;
    return r;
}

// Per byte min(255, acc + ((c * k) >> 8)), the product taken modulo 2^32: k is a weight of
// 0 ... 255 save where a broken normal makes n . l larger than 1.
template <class L>
void AddScaled(TLaneColor<L>& acc, const TLaneColor<L>& c, typename L::U k)
{
    for (int i = 0; i < 4; ++i) {
        const typename L::U sum = acc.Bytes[i] + (c.Bytes[i] * k >> 8);
        acc.Bytes[i] = sum < 255 ? sum : 255;
    }
}

template <class L>
TLaneColor<L> SplatColor(uint32_t colour)
{
    return Unpack<L>(typename L::U{} + colour);
}

}  // namespace

template <class L>
void TFluxScene::LightWith(const TVector4& eye)
{
    constexpr size_t W = L::Width;
    const int32_t lightCount = Lights.Count();
    for (int32_t u = 0; u < UsedCount; u += static_cast<int32_t>(W)) {
        // A short last group repeats its last vertex and keeps only its own lanes.
        const size_t lanes = std::min(W, static_cast<size_t>(UsedCount - u));
        int32_t index[W];
        for (size_t lane = 0; lane < W; ++lane)
            index[lane] = UsedVertices[static_cast<size_t>(u) + std::min(lane, lanes - 1)];
        const TLaneVector<L> p = Gather<L>(WorldVertices, index), normal = Gather<L>(WorldNormals, index);
        const auto normalLength = Length(normal);
        const TLaneVector<L> n = Normalize(normal, normalLength);
        const TLaneVector<L> toEye = Sub(Splat<L>(eye), p);
        const TLaneVector<L> e = Normalize(toEye, Length(toEye));
        uint32_t baseColours[W];
        for (size_t lane = 0; lane < W; ++lane)
            baseColours[lane] = VertexColors[static_cast<size_t>(index[lane])];
        const TLaneColor<L> base = Unpack<L>(L::MakeU(baseColours));
        TLaneColor<L> acc{};
        for (int32_t k = 0; k < lightCount; ++k) {
            const TFluxLight& light = Lights.Items(k);
            const TLaneVector<L> d = Sub(Splat<L>(light.Position), p);
            const auto distance = Length(d);
            const TLaneVector<L> l = Normalize(d, distance);
            const auto nl = Dot(n, l);
            // The reflection uses the unclamped n . l, so a vertex behind its light can still
            // catch a highlight.
            const TLaneVector<L> reflected = Sub(Scale(n, nl + nl), l);
            const TLaneVector<L> r = Normalize(reflected, Length(reflected));
            const typename L::D s = L::Widen(L::PositivePart(Dot(r, e)));
            const typename L::D s2 = s * s;
            // Out of range, or a normal of no length: nothing from this light, as a weight of 0
            // adds nothing.
            const auto drop = distance >= L::Splat(light.Range) || normalLength == 0;
            const typename L::U diffuse = L::DropWhere(drop, L::Weights(L::Widen(L::PositivePart(nl))));
            // s^4 is rounded to float32 before it is scaled.
            const typename L::U specular = L::DropWhere(drop, L::Weights(L::Widen(L::Narrow(s2 * s2))));
            AddScaled(acc, Modulate(base, SplatColor<L>(light.Diffuse)), diffuse);
            AddScaled(acc, SplatColor<L>(light.Specular), specular);
        }
        uint32_t lit[W];
        L::StoreU(Pack(acc), lit);
        for (size_t lane = 0; lane < lanes; ++lane)
            VertexColors[static_cast<size_t>(index[lane])] = lit[lane];
    }
}

// Everything it calls is inlined, so all of the eight lanes' code is compiled for AVX2, and
// only this function runs it.
[[TARVO_AVX2]] [[gnu::flatten]] void TFluxScene::LightEight(const TVector4& eye)
{
    LightWith<TEightSceneLanes>(eye);
}

void TFluxScene::LightVertices(const TVector4& eye, int lanes)
{
    if (lanes == 8)
        LightEight(eye);
    else if (lanes == 4)
        LightWith<TVectorSceneLanes>(eye);
    else
        LightWith<TPlainSceneLanes>(eye);
}

int TFluxScene::WidestLanes() { return CpuFeatures().AVX2 ? 8 : 4; }

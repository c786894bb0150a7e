// The scene's vertex lighting, written once over lanes of vertices.
#include <algorithm>
#include <cmath>
#include <type_traits>

#include "math/SimdTypes.h"
#include "scene/FluxScene.h"

namespace {

// The lighting works on lanes of vertices: one at a time, or four at once. Both lane types do
// the same IEEE operations in the same order (float where the lighting rounds to float32,
// double where it forms products in double), so they give the same bits.
struct TPlainLanes {
    static constexpr size_t Width = 1;
    using F = float;
    using D = double;
    static F Make(const float* v) { return v[0]; }
    static F Splat(float v) { return v; }
    static void Store(F v, float* out) { out[0] = v; }
    static D Widen(F v) { return v; }
    static F Narrow(D v) { return static_cast<float>(v); }
    static D Sqrt(D v) { return std::sqrt(v); }
    static F ZeroWhereZero(F length, F v) { return length == 0 ? 0.0f : v; }
    // max(v, 0), NaN giving 0: a select, which the compiler keeps free of branches (a branch
    // on the sign of n . l or r . e would mispredict for a good share of the vertices).
    static F PositivePart(F v) { return v > 0 ? v : 0.0f; }
    // Weights from a unit-range value, to the nearest whole number with ties to even.
    static void Weights(D v, uint32_t* out) { out[0] = static_cast<uint32_t>(NearestEven(v * 255)); }
};

// Four vertices at once: floats four to a register, doubles two to a register in pairs. Two
// independent halves give the processor twice the work to overlap with the long chains of
// square roots and divisions.
struct TDouble4 {
    f64x2 Lo, Hi;
    friend TDouble4 operator+(const TDouble4& a, const TDouble4& b) { return {a.Lo + b.Lo, a.Hi + b.Hi}; }
    friend TDouble4 operator*(const TDouble4& a, const TDouble4& b) { return {a.Lo * b.Lo, a.Hi * b.Hi}; }
};

struct TVectorLanes {
    static constexpr size_t Width = 4;
    using F = f32x4;
    using D = TDouble4;
    static F Make(const float* v) { return LoadUnaligned<f32x4>(v); }
    static F Splat(float v) { return F{v, v, v, v}; }
    static void Store(F v, float* out) { StoreUnaligned(out, v); }
    static D Widen(F v) { return {WidenLow(v), WidenHigh(v)}; }
    static F Narrow(const D& v) { return ::Narrow(v.Lo, v.Hi); }
    static D Sqrt(const D& v) { return {::Sqrt(v.Lo), ::Sqrt(v.Hi)}; }
    static F ZeroWhereZero(F length, F v) { return length == 0 ? F{} : v; }
    static F PositivePart(F v) { return Max(v, F{}); }
    static void Weights(const D& v, uint32_t* out)
    {
        constexpr double magic = 6755399441055744.0;  // as in NearestEven
        using i32x2 = int32_t __attribute__((vector_size(8)));
        const auto rounded = [](f64x2 x) {
            return __builtin_convertvector((x * 255 + magic) - magic, i32x2);
        };
        StoreUnaligned(out, rounded(v.Lo));
        StoreUnaligned(out + 2, rounded(v.Hi));
    }
};

template <class L>
struct TLaneVector {
    typename L::F x, y, z;
};

// Vector4Sub, Vector4Scale, Vector4Length, Vector4Normalize and Vector4Dot, lane by lane.
template <class L>
TLaneVector<L> Sub(const TLaneVector<L>& a, const TLaneVector<L>& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

template <class L>
TLaneVector<L> Scale(const TLaneVector<L>& v, typename L::F s)
{
    return {v.x * s, v.y * s, v.z * s};
}

template <class L>
typename L::F Length(const TLaneVector<L>& v)
{
    const typename L::D x = L::Widen(v.x), y = L::Widen(v.y), z = L::Widen(v.z);
    return L::Narrow(L::Sqrt(x * x + y * y + z * z));
}

// A vector of no length normalises to zero.
template <class L>
TLaneVector<L> Normalize(const TLaneVector<L>& v, typename L::F length)
{
    return {L::ZeroWhereZero(length, v.x / length), L::ZeroWhereZero(length, v.y / length),
            L::ZeroWhereZero(length, v.z / length)};
}

template <class L>
typename L::F Dot(const TLaneVector<L>& a, const TLaneVector<L>& b)
{
    return L::Narrow(L::Widen(a.x) * L::Widen(b.x) + L::Widen(a.y) * L::Widen(b.y) +
                     L::Widen(a.z) * L::Widen(b.z));
}

template <class L>
TLaneVector<L> Gather(const TVectors4& list, const int32_t* indices)
{
    float x[L::Width], y[L::Width], z[L::Width];
    for (size_t lane = 0; lane < L::Width; ++lane) {
        const TVector4& v = *list.Items(indices[lane]);
        x[lane] = v.x;
        y[lane] = v.y;
        z[lane] = v.z;
    }
    return {L::Make(x), L::Make(y), L::Make(z)};
}

template <class L>
TLaneVector<L> Splat(const TVector4& v)
{
    return {L::Splat(v.x), L::Splat(v.y), L::Splat(v.z)};
}

}  // namespace

template <bool Simd>
void TFluxScene::LightVertices(const TVector4& eye)
{
    using L = std::conditional_t<Simd, TVectorLanes, TPlainLanes>;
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
        float normalLengths[W];
        L::Store(normalLength, normalLengths);
        uint32_t acc[W] = {};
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
            uint32_t diffuse[W], specular[W];
            L::Weights(L::Widen(L::PositivePart(nl)), diffuse);
            // s^4 is rounded to float32 before it is scaled.
            L::Weights(L::Widen(L::Narrow(s2 * s2)), specular);
            float distances[W];
            L::Store(distance, distances);
            for (size_t lane = 0; lane < W; ++lane) {
                // Out of range, or a normal of no length: nothing from this light.
                if (distances[lane] >= light.Range || normalLengths[lane] == 0)
                    continue;
                const uint32_t base = VertexColors[static_cast<size_t>(index[lane])];
                acc[lane] = ColorAddScaled(acc[lane], ColorModulate(base, light.Diffuse), diffuse[lane]);
                acc[lane] = ColorAddScaled(acc[lane], light.Specular, specular[lane]);
            }
        }
        for (size_t lane = 0; lane < lanes; ++lane)
            VertexColors[static_cast<size_t>(index[lane])] = acc[lane];
    }
}

template void TFluxScene::LightVertices<false>(const TVector4& eye);
template void TFluxScene::LightVertices<true>(const TVector4& eye);

#include "scene/FluxScene.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#elif defined(__SSE__)
#include <xmmintrin.h>
#endif

#include "scene/FluxMeshes4.h"
#include "surfaces/SystemSurfaces.h"

TFluxScene::TFluxScene() = default;

void TFluxScene::Reserve(int32_t vertices, int32_t faces)
{
    // Doubling keeps the growth to a few steps in a scene's first frames; after those the
    // stores hold every frame's meshes and nothing is allocated.
    const auto target = [](int32_t needed, size_t have) {
        return static_cast<size_t>(std::min(MaxEntries, std::max(needed, static_cast<int32_t>(2 * have))));
    };
    if (static_cast<size_t>(vertices) > VertexColors.size()) {
        const size_t n = target(vertices, VertexColors.size());
        // A mesh with an odd number of vectors also writes the slot after its last one. Grow
        // keeps Count items: the ones the scene holds.
        for (TVectors4* store : {&WorldVertices, &ViewVertices, &WorldNormals}) {
            store->Count = VertexCount;
            store->Grow(static_cast<int32_t>(n) + 1);
        }
        VertexColors.resize(n);
        VertexUsed.resize(n);
        FUsedVertices.resize(n);
    }
    if (static_cast<size_t>(faces) > SceneFaces.size()) {
        const size_t n = target(faces, SceneFaces.size());
        FacePointBuffer.Count = FaceCount;
        FacePointBuffer.Grow(static_cast<int32_t>(n) + 1);
        SortEntries.resize(n);
        FSortScratch.resize(n);
        SceneFaces.resize(n);
    }
}

void TFluxScene::Clear()
{
    VertexCount = 0;
    FaceCount = 0;
}

bool TFluxScene::AddMesh(const TFluxMesh4& mesh, const TMatrix4& world, uint32_t colour)
{
    const int32_t n = mesh.Vertices.Count, faces = mesh.Faces.Count();
    if (n > MaxEntries - VertexCount || faces > MaxEntries - FaceCount || mesh.Normals.Count != n ||
        mesh.FacePoints.Count != faces)
        return false;
    Reserve(VertexCount + n, FaceCount + faces);
    const int32_t v = VertexCount, f = FaceCount;
    TransformVectors4(mesh.Vertices.Items(0), WorldVertices.Items(v), (n + 1) / 2, world);
    TransformVectors4(mesh.FacePoints.Items(0), FacePointBuffer.Items(f), (faces + 1) / 2, world);
    NormalMatrix.LoadRotation(world);
    TransformVectors4(mesh.Normals.Items(0), WorldNormals.Items(v), (n + 1) / 2, *NormalMatrix.Matrix);
    for (int32_t j = 0; j < faces; ++j) {
        const TMeshFace& face = *mesh.Faces.FaceItem(j);
        SceneFaces[static_cast<size_t>(f + j)] = {face.Indices[0] + v, face.Indices[1] + v,
                                                  face.Indices[2] + v, 0};
    }
    std::fill_n(VertexColors.begin() + v, n, colour);
    VertexCount += n;
    FaceCount += faces;
    return true;
}

void TFluxScene::Transform(const TMatrix4& view)
{
    if (VertexCount < 1 || FaceCount < 1)
        return;
    TransformVectors4(WorldVertices.Items(0), ViewVertices.Items(0), (VertexCount + 1) / 2, view);
    TransformVectors4(FacePointBuffer.Items(0), FacePointBuffer.Items(0), (FaceCount + 1) / 2, view);

    std::memset(VertexUsed.data(), 0, static_cast<size_t>(VertexCount));
    for (int32_t i = 0; i < FaceCount; ++i) {
        TSceneFace& face = SceneFaces[static_cast<size_t>(i)];
        const TVector4& a = *ViewVertices.Items(face.A);
        const TVector4& b = *ViewVertices.Items(face.B);
        const TVector4& c = *ViewVertices.Items(face.C);
        // The eye sits at the origin of view space, so C itself points from the eye to the face.
        const bool front = Vector4Dot(c, Vector4Cross(Vector4Sub(c, a), Vector4Sub(c, b))) <= 0;
        // Nothing is clipped: a face reaching depth 1 or nearer is dropped whole. Both tests are
        // made and combined without a branch, which would mispredict on every other face.
        const bool beyond = std::min({a.z, b.z, c.z}) > 1.0f;
        const auto visible = static_cast<uint8_t>(static_cast<uint8_t>(front) & static_cast<uint8_t>(beyond));
        face.Visible = visible;
        VertexUsed[static_cast<size_t>(face.A)] |= visible;
        VertexUsed[static_cast<size_t>(face.B)] |= visible;
        VertexUsed[static_cast<size_t>(face.C)] |= visible;
    }
    // The lighting and the projection walk a list of the used vertices: a test per vertex
    // would mispredict on every other one.
    FUsedCount = 0;
    for (int32_t i = 0; i < VertexCount; ++i) {
        FUsedVertices[static_cast<size_t>(FUsedCount)] = i;
        FUsedCount += VertexUsed[static_cast<size_t>(i)];
    }
    LightVertices(Vector4From3(MatEyePosition(view)));
}

namespace {

// The lighting works on lanes of vertices: one at a time, or four at once in SSE2 registers. Both
// lane types do the same IEEE operations in the same order (float where the lighting rounds to
// float32, double where it forms products in double), so they give the same bits.
struct TScalarLanes {
    static constexpr int Width = 1;
    using F = float;
    using D = double;
    static F Make(const float* v) { return v[0]; }
    static F Splat(float v) { return v; }
    static void Store(F v, float* out) { out[0] = v; }
    static D Widen(F v) { return v; }
    static F Narrow(D v) { return static_cast<float>(v); }
    static D Sqrt(D v) { return std::sqrt(v); }
    static F ZeroWhereZero(F length, F v) { return length == 0 ? 0.0f : v; }
    // max(v, 0), NaN giving 0, kept free of branches: a branch on the sign of n . l or r . e
    // would mispredict for a good share of the vertices.
    static F PositivePart(F v)
    {
#if defined(__SSE__)
        return _mm_cvtss_f32(_mm_max_ss(_mm_set_ss(v), _mm_setzero_ps()));
#else
        return v > 0 ? v : 0.0f;
#endif
    }
    // Weights from a unit-range value, to the nearest whole number with ties to even.
    static void Weights(D v, uint32_t* out) { out[0] = static_cast<uint32_t>(NearestEven(v * 255)); }
};

#if defined(__SSE2__)
// Four vertices at once: floats four to a register, doubles two to a register in pairs. Two
// independent halves give the processor twice the work to overlap with the long chains of
// square roots and divisions.
struct TDouble4 {
    __m128d lo, hi;
    friend TDouble4 operator+(const TDouble4& a, const TDouble4& b)
    {
        return {_mm_add_pd(a.lo, b.lo), _mm_add_pd(a.hi, b.hi)};
    }
    friend TDouble4 operator*(const TDouble4& a, const TDouble4& b)
    {
        return {_mm_mul_pd(a.lo, b.lo), _mm_mul_pd(a.hi, b.hi)};
    }
};

struct TSse2Lanes {
    static constexpr int Width = 4;
    using F = __m128;
    using D = TDouble4;
    static F Make(const float* v) { return _mm_loadu_ps(v); }
    static F Splat(float v) { return _mm_set1_ps(v); }
    static void Store(F v, float* out) { _mm_storeu_ps(out, v); }
    static D Widen(F v) { return {_mm_cvtps_pd(v), _mm_cvtps_pd(_mm_movehl_ps(v, v))}; }
    static F Narrow(const D& v) { return _mm_movelh_ps(_mm_cvtpd_ps(v.lo), _mm_cvtpd_ps(v.hi)); }
    static D Sqrt(const D& v) { return {_mm_sqrt_pd(v.lo), _mm_sqrt_pd(v.hi)}; }
    static F ZeroWhereZero(F length, F v) { return _mm_andnot_ps(_mm_cmpeq_ps(length, _mm_setzero_ps()), v); }
    static F PositivePart(F v) { return _mm_max_ps(v, _mm_setzero_ps()); }
    static void Weights(const D& v, uint32_t* out)
    {
        constexpr double magic = 6755399441055744.0;  // as in NearestEven
        const auto rounded = [](__m128d x) {
            const __m128d scaled = _mm_mul_pd(x, _mm_set1_pd(255));
            return _mm_cvttpd_epi32(_mm_sub_pd(_mm_add_pd(scaled, _mm_set1_pd(magic)), _mm_set1_pd(magic)));
        };
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi64(rounded(v.lo), rounded(v.hi)));
    }
};
#endif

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
    for (int lane = 0; lane < L::Width; ++lane) {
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

template <class L>
void TFluxScene::LightLanes(const TVector4& eye)
{
    constexpr int W = L::Width;
    const int32_t lightCount = Lights.Count();
    for (int32_t u = 0; u < FUsedCount; u += W) {
        // A short last group repeats its last vertex and keeps only its own lanes.
        const int lanes = std::min(W, FUsedCount - u);
        int32_t index[W];
        for (int lane = 0; lane < W; ++lane)
            index[lane] = FUsedVertices[static_cast<size_t>(u + std::min(lane, lanes - 1))];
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
            for (int lane = 0; lane < W; ++lane) {
                // Out of range, or a normal of no length: nothing from this light.
                if (distances[lane] >= light.Range || normalLengths[lane] == 0)
                    continue;
                const uint32_t base = VertexColors[static_cast<size_t>(index[lane])];
                acc[lane] = ColorAddScaled(acc[lane], ColorModulate(base, light.Diffuse), diffuse[lane]);
                acc[lane] = ColorAddScaled(acc[lane], light.Specular, specular[lane]);
            }
        }
        for (int lane = 0; lane < lanes; ++lane)
            VertexColors[static_cast<size_t>(index[lane])] = acc[lane];
    }
}

void TFluxScene::LightVertices(const TVector4& eye)
{
#if defined(__SSE2__)
    if (LightingPath == TLightingPath::Vector) {
        LightLanes<TSse2Lanes>(eye);
        return;
    }
#endif
    LightLanes<TScalarLanes>(eye);
}

// Ascending float order as unsigned order; both zeros map to the same key.
static uint32_t SortKey(float z)
{
    const uint32_t bits = std::bit_cast<uint32_t>(z == 0 ? 0.0f : z);
    return bits & 0x80000000u ? ~bits : bits | 0x80000000u;
}

// When no two visible faces share a depth, every correct sort draws them in the same order, so
// a radix sort of the visible faces alone stands in for the quicksort. Only equal depths (and
// NaNs) need the quicksort itself, whose handling of them depends on every entry.
bool TFluxScene::SortVisibleFaces()
{
    int32_t n = 0;
    for (int32_t i = 0; i < FaceCount; ++i) {
        if (!SceneFaces[static_cast<size_t>(i)].Visible)
            continue;
        const float z = FacePointBuffer.Items(i)->z;
        if (z != z)
            return false;
        FSortScratch[static_cast<size_t>(n++)] = {i, z};
    }
    // Three stable passes of 11, 11 and 10 bits, ending in SortEntries.
    TSortEntry* from = FSortScratch.data();
    TSortEntry* to = SortEntries.data();
    for (const int shift : {0, 11, 22}) {
        uint32_t offsets[2048] = {};
        for (int32_t i = 0; i < n; ++i)
            ++offsets[SortKey(from[i].Z) >> shift & 2047];
        uint32_t sum = 0;
        for (uint32_t& offset : offsets)
            sum += std::exchange(offset, sum);
        for (int32_t i = 0; i < n; ++i)
            to[offsets[SortKey(from[i].Z) >> shift & 2047]++] = from[i];
        std::swap(from, to);
    }
    for (int32_t i = 1; i < n; ++i)
        if (SortEntries[static_cast<size_t>(i)].Z == SortEntries[static_cast<size_t>(i - 1)].Z)
            return false;
    SortCount = n;
    return true;
}

void TFluxScene::QuickSortFaces()
{
    for (int32_t i = 0; i < FaceCount; ++i)
        SortEntries[static_cast<size_t>(i)] = {i, FacePointBuffer.Items(i)->z};
    TSortEntry* entries = SortEntries.data();
    // Quicksort with the middle entry's depth as pivot; invisible faces take part too. Which
    // of the two parts is sorted first does not change the result; recursing into the smaller
    // one bounds the depth.
    const auto sort = [entries](auto& self, int32_t lo, int32_t hi) -> void {
        while (lo < hi) {
            const float pivot = entries[(lo + hi) / 2].Z;
            int32_t i = lo, j = hi;
            do {
                while (entries[i].Z < pivot)
                    ++i;
                while (pivot < entries[j].Z)
                    --j;
                if (i <= j) {
                    std::swap(entries[i], entries[j]);
                    ++i;
                    --j;
                }
            } while (i <= j);
            if (j - lo < hi - i) {
                if (lo < j)
                    self(self, lo, j);
                lo = i;
            } else {
                if (i < hi)
                    self(self, i, hi);
                hi = j;
            }
        }
    };
    sort(sort, 0, FaceCount - 1);
    SortCount = FaceCount;
}

void TFluxScene::Project(const TSystemSurface& target)
{
    const double cx = target.Width * 0.5, cy = target.Height * 0.5;
    // Half the field of view is taken in radians: cot(22.5) = 1.792591 for the usual 45.
    const double q = 1.0 / std::tan(static_cast<double>(FieldOfView * 0.5f));
    const double sx = q * AspectFactor * cx, sy = -q * cy;
    // Only the corners of visible faces are ever drawn, and all of them lie beyond depth 1.
    for (int32_t u = 0; u < FUsedCount; ++u) {
        TVector4& v = *ViewVertices.Items(FUsedVertices[static_cast<size_t>(u)]);
        v.x = static_cast<float>(sx * v.x / v.z + cx);
        v.y = static_cast<float>(sy * v.y / v.z + cy);
    }
}

void TFluxScene::Render(TSystemSurface& target)
{
    if (VertexCount < 1 || FaceCount < 1 || target.Bits() == nullptr)
        return;
    if (!SortVisibleFaces())
        QuickSortFaces();
    Project(target);
    // The clip rectangle is held inside the target, which may be smaller than it.
    const TClipRect clip{std::max(ClipRect.Left, 0), std::max(ClipRect.Top, 0),
                         std::min(ClipRect.Right, target.Width), std::min(ClipRect.Bottom, target.Height)};
    SetRenderTarget(target.Bits(), target.Pitch, clip);
    for (int32_t k = SortCount - 1; k >= 0; --k) {
        const TSceneFace& face = SceneFaces[static_cast<size_t>(SortEntries[static_cast<size_t>(k)].Index)];
        if (!face.Visible)
            continue;
        // Corners go in reverse order: what faces the eye in view space turns the other way on
        // screen, where y points down.
        SetTriangleColors(VertexColors[static_cast<size_t>(face.C)],
                          VertexColors[static_cast<size_t>(face.B)],
                          VertexColors[static_cast<size_t>(face.A)]);
        SetTriangle(*ViewVertices.Items(face.C), *ViewVertices.Items(face.B), *ViewVertices.Items(face.A));
        DrawTriangle();
    }
}

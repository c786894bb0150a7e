#include "scene/FluxScene.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "scene/FluxMeshes4.h"
#include "surfaces/SystemSurfaces.h"

TFluxScene::TFluxScene()
{
    // A mesh with an odd number of vectors also writes the slot after its last one.
    for (TVectors4* store : {&WorldVertices, &ViewVertices, &WorldNormals, &FacePointBuffer})
        store->Grow(MaxEntries + 1);
    VertexColors.resize(MaxEntries);
    VertexUsed.resize(MaxEntries);
    SortEntries.resize(MaxEntries);
    FSortScratch.resize(MaxEntries);
    FUsedVertices.resize(MaxEntries);
    SceneFaces.resize(MaxEntries);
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
    const int32_t v = VertexCount, f = FaceCount;
    TransformVectors4(mesh.Vertices.Items(0), WorldVertices.Items(v), (n + 1) / 2, world);
    TransformVectors4(mesh.FacePoints.Items(0), FacePointBuffer.Items(f), (faces + 1) / 2, world);
    NormalMatrix.LoadRotation(world);
    TransformVectors4(mesh.Normals.Items(0), WorldNormals.Items(v), (n + 1) / 2, *NormalMatrix.Matrix);
    for (int32_t j = 0; j < faces; ++j) {
        const TMeshFace& face = *mesh.Faces.FaceItem(j);
        SceneFaces[static_cast<size_t>(f + j)] = {face.Indices[0] + v, face.Indices[1] + v, face.Indices[2] + v, 0};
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

// Weights from a unit-range float: the value is rounded to float32 before it is scaled, and the
// scaled value goes to the nearest whole number, ties to even.
static uint32_t Weight(float value) { return static_cast<uint32_t>(NearestEven(static_cast<double>(value) * 255)); }

void TFluxScene::LightVertices(const TVector4& eye)
{
    const int32_t lightCount = Lights.Count();
    for (int32_t u = 0; u < FUsedCount; ++u) {
        const int32_t i = FUsedVertices[static_cast<size_t>(u)];
        const TVector4& p = *WorldVertices.Items(i);
        const TVector4& normal = *WorldNormals.Items(i);
        const uint32_t base = VertexColors[static_cast<size_t>(i)];
        uint32_t acc = 0;
        // A vertex whose normal has no length gets nothing from any light.
        if (Vector4Length(normal) != 0) {
            const TVector4 n = Vector4Normalize(normal);
            const TVector4 e = Vector4Normalize(Vector4Sub(eye, p));
            for (int32_t k = 0; k < lightCount; ++k) {
                const TFluxLight& light = Lights.Items(k);
                const TVector4 d = Vector4Sub(light.Position, p);
                if (Vector4Length(d) >= light.Range)
                    continue;
                const TVector4 l = Vector4Normalize(d);
                const float nl = Vector4Dot(n, l);
                acc = ColorAddScaled(acc, ColorModulate(base, light.Diffuse), Weight(std::max(0.0f, nl)));
                // The reflection uses the unclamped n . l, so a vertex behind its light can
                // still catch a highlight.
                const TVector4 r = Vector4Normalize(Vector4Sub(Vector4Scale(n, 2 * nl), l));
                const float re = Vector4Dot(r, e);
                const double s = re > 0 ? re : 0;
                const double s2 = s * s;
                acc = ColorAddScaled(acc, light.Specular, Weight(static_cast<float>(s2 * s2)));
            }
        }
        VertexColors[static_cast<size_t>(i)] = acc;
    }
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
    const TClipRect clip{std::max(ClipRect.Left, 0), std::max(ClipRect.Top, 0), std::min(ClipRect.Right, target.Width),
                         std::min(ClipRect.Bottom, target.Height)};
    SetRenderTarget(target.Bits(), target.Pitch, clip);
    for (int32_t k = SortCount - 1; k >= 0; --k) {
        const TSceneFace& face = SceneFaces[static_cast<size_t>(SortEntries[static_cast<size_t>(k)].Index)];
        if (!face.Visible)
            continue;
        // Corners go in reverse order: what faces the eye in view space turns the other way on
        // screen, where y points down.
        SetTriangleColors(VertexColors[static_cast<size_t>(face.C)], VertexColors[static_cast<size_t>(face.B)],
                          VertexColors[static_cast<size_t>(face.A)]);
        SetTriangle(*ViewVertices.Items(face.C), *ViewVertices.Items(face.B), *ViewVertices.Items(face.A));
        DrawTriangle();
    }
}

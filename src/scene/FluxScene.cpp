#include "scene/FluxScene.h"

// The scene's assembly, culling, projection and drawing. The lighting is in FluxLighting.cpp,
// the depth sort in FluxFaceSort.cpp.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <span>

#include "math/CpuFeatures.h"
#include "math/SimdTypes.h"
#include "scene/FluxLanes.h"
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
        VertexSides.resize(n);
        UsedVertices.resize(n);
        Corners.resize(n);
    }
    if (static_cast<size_t>(faces) > SceneFaces.size()) {
        const size_t n = target(faces, SceneFaces.size());
        FacePointBuffer.Count = FaceCount;
        FacePointBuffer.Grow(static_cast<int32_t>(n) + 1);
        SortEntries.resize(n);
        SortScratch.resize(n);
        FaceRanks.resize(n);
        VisibleFaces.resize(n);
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

void TFluxScene::Transform(const TMatrix4& view) { TransformWith(view, WidestLanes()); }

namespace {

// The sides of the picture a view-space point lies beyond, a bit for each side, with a margin
// of a quarter of the half picture. A point on the left edge of any picture has
// xScale * x = -z (the projection below), so the test needs no picture size; the margin puts a
// point that passes it a pixel or more outside a picture of 8 pixels or more a side, where the
// rasterizer's rounding cannot bring it back.
template <class F, class I>
I SidesBeyond(F x, F y, F z, float xScale, float yScale)
{
    const F reach = z * 1.25f, sx = x * xScale, sy = y * yScale;
    const I none{}, one = none + 1;
    return (sx < -reach ? one : none) | (sx > reach ? one << 1 : none) | (sy < -reach ? one << 2 : none) |
           (sy > reach ? one << 3 : none);
}

// The sides of every vertex, four at a time in vector lanes.
void MarkSides(const TVector4* v, uint8_t* sides, int32_t count, float xScale, float yScale)
{
    int32_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const TVector4 *a = v + i, *b = a + 1, *c = a + 2, *d = a + 3;
        const i32x4 bits =
            SidesBeyond<f32x4, i32x4>(f32x4{a->x, b->x, c->x, d->x}, f32x4{a->y, b->y, c->y, d->y},
                                      f32x4{a->z, b->z, c->z, d->z}, xScale, yScale);
        for (int k = 0; k < 4; ++k)
            sides[i + k] = static_cast<uint8_t>(bits[k]);
    }
    for (; i < count; ++i)
        sides[i] = static_cast<uint8_t>(SidesBeyond<float, int>(v[i].x, v[i].y, v[i].z, xScale, yScale));
}

// cot(FieldOfView / 2): half the field of view is taken in radians, 1.792591 for the usual 45.
double ProjectionScale(float fieldOfView) { return 1.0 / std::tan(static_cast<double>(fieldOfView * 0.5f)); }

}  // namespace

template <class L>
int32_t TFluxScene::CullFaces(int32_t first, int32_t visibleCount)
{
    int32_t a[L::Width], b[L::Width], c[L::Width];
    for (size_t lane = 0; lane < L::Width; ++lane) {
        const TSceneFace& face = SceneFaces[static_cast<size_t>(first) + lane];
        a[lane] = face.A, b[lane] = face.B, c[lane] = face.C;
    }
    const TLaneVector<L> A = Gather<L>(ViewVertices, a), B = Gather<L>(ViewVertices, b),
                         C = Gather<L>(ViewVertices, c);
    // The eye sits at the origin of view space, so C itself points from the eye to the face.
    const auto front = Dot(C, Cross(Sub(C, A), Sub(C, B))) <= typename L::F{};
    // Nothing is clipped: a face reaching depth 1 or nearer is dropped whole. The nearest depth
    // is std::min's: a NaN counts only in the first place.
    auto nearest = A.z;
    nearest = B.z < nearest ? B.z : nearest;
    nearest = C.z < nearest ? C.z : nearest;
    // The tests are made and combined without a branch, which would mispredict on every other
    // face.
    const uint32_t frontAndBeyond = L::Bits(front && nearest > L::Splat(1.0f));
    for (size_t lane = 0; lane < L::Width; ++lane) {
        // A face whose corners all lie beyond one side of the picture draws no pixel: dropped
        // here, its corners are neither lit nor projected and it is not sorted.
        const auto inside = static_cast<uint32_t>((VertexSides[static_cast<size_t>(a[lane])] &
                                                   VertexSides[static_cast<size_t>(b[lane])] &
                                                   VertexSides[static_cast<size_t>(c[lane])]) == 0);
        const auto visible = static_cast<uint8_t>(frontAndBeyond >> lane & inside);
        const int32_t index = first + static_cast<int32_t>(lane);
        SceneFaces[static_cast<size_t>(index)].Visible = visible;
        VisibleFaces[static_cast<size_t>(visibleCount)] = index;
        visibleCount += visible;
    }
    return visibleCount;
}

// Everything it calls is inlined, so all of the eight lanes' code is compiled for AVX2, and
// only this function runs it.
[[TARVO_AVX2]] [[gnu::flatten]] int32_t TFluxScene::CullEight()
{
    int32_t visible = 0;
    for (int32_t first = 0; first + 8 <= FaceCount; first += 8)
        visible = CullFaces<TEightSceneLanes>(first, visible);
    return visible;
}

void TFluxScene::TransformWith(const TMatrix4& view, int lanes)
{
    if (VertexCount < 1 || FaceCount < 1)
        return;
    TransformVectors4(WorldVertices.Items(0), ViewVertices.Items(0), (VertexCount + 1) / 2, view);
    TransformVectors4(FacePointBuffer.Items(0), FacePointBuffer.Items(0), (FaceCount + 1) / 2, view);

    std::memset(VertexUsed.data(), 0, static_cast<size_t>(VertexCount));
    const double q = ProjectionScale(FieldOfView);
    const auto xScale = static_cast<float>(q * AspectFactor), yScale = static_cast<float>(q);
    MarkSides(ViewVertices.Items(0), VertexSides.data(), VertexCount, xScale, yScale);
    // As many faces at a time as the lighting takes vertices, the last few one at a time.
    int32_t visible = 0, first = 0;
    if (lanes == 8) {
        visible = CullEight();
        first = FaceCount / 8 * 8;
    }
    for (; lanes > 1 && first + 4 <= FaceCount; first += 4)
        visible = CullFaces<TVectorSceneLanes>(first, visible);
    for (; first < FaceCount; ++first)
        visible = CullFaces<TPlainSceneLanes>(first, visible);
    VisibleCount = visible;
    // Marked through local pointers: stores of bytes could alias the members.
    uint8_t* usedVertex = VertexUsed.data();
    const TSceneFace* faces = SceneFaces.data();
    for (const int32_t f : std::span(VisibleFaces.data(), static_cast<size_t>(visible))) {
        usedVertex[faces[f].A] = 1;
        usedVertex[faces[f].B] = 1;
        usedVertex[faces[f].C] = 1;
    }
    // The lighting and the projection walk a list of the used vertices: a test per vertex
    // would mispredict on every other one.
    // The count is kept in a local: the scene's own member could alias the list, and would go
    // to memory and back for every vertex.
    int32_t used = 0;
    for (int32_t i = 0; i < VertexCount; ++i) {
        UsedVertices[static_cast<size_t>(used)] = i;
        used += VertexUsed[static_cast<size_t>(i)];
    }
    UsedCount = used;
    LightVertices(Vector4From3(MatEyePosition(view)), lanes);
}

void TFluxScene::Project(const TSystemSurface& target)
{
    const double cx = target.Width * 0.5, cy = target.Height * 0.5;
    const double q = ProjectionScale(FieldOfView);
    const double sx = q * AspectFactor * cx, sy = -q * cy;
    // Only the corners of visible faces are ever drawn, and all of them lie beyond depth 1.
    for (int32_t u = 0; u < UsedCount; ++u) {
        const auto i = static_cast<size_t>(UsedVertices[static_cast<size_t>(u)]);
        TVector4& v = *ViewVertices.Items(static_cast<int32_t>(i));
        v.x = static_cast<float>(sx * v.x / v.z + cx);
        v.y = static_cast<float>(sy * v.y / v.z + cy);
        Corners[i] = ToFixedCorner(v);
    }
}

void TFluxScene::Render(TSystemSurface& target)
{
    if (VertexCount < 1 || FaceCount < 1 || target.Bits() == nullptr)
        return;
    Project(target);
    if (!SortVisibleFaces())
        QuickSortFaces();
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
        SetTriangleCorners(Corners[static_cast<size_t>(face.C)], Corners[static_cast<size_t>(face.B)],
                           Corners[static_cast<size_t>(face.A)]);
        DrawTriangle();
    }
}

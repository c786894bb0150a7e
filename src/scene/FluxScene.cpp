#include "scene/FluxScene.h"

// The scene's assembly, culling, projection and drawing. The lighting is in FluxLighting.cpp,
// the depth sort in FluxFaceSort.cpp.

#include <algorithm>
#include <cmath>
#include <cstring>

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
        UsedVertices.resize(n);
    }
    if (static_cast<size_t>(faces) > SceneFaces.size()) {
        const size_t n = target(faces, SceneFaces.size());
        FacePointBuffer.Count = FaceCount;
        FacePointBuffer.Grow(static_cast<int32_t>(n) + 1);
        SortEntries.resize(n);
        SortScratch.resize(n);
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

void TFluxScene::Transform(const TMatrix4& view) { TransformWith<true>(view); }

template <bool Simd>
void TFluxScene::TransformWith(const TMatrix4& view)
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
    UsedCount = 0;
    for (int32_t i = 0; i < VertexCount; ++i) {
        UsedVertices[static_cast<size_t>(UsedCount)] = i;
        UsedCount += VertexUsed[static_cast<size_t>(i)];
    }
    LightVertices<Simd>(Vector4From3(MatEyePosition(view)));
}

template void TFluxScene::TransformWith<false>(const TMatrix4& view);

void TFluxScene::Project(const TSystemSurface& target)
{
    const double cx = target.Width * 0.5, cy = target.Height * 0.5;
    // Half the field of view is taken in radians: cot(22.5) = 1.792591 for the usual 45.
    const double q = 1.0 / std::tan(static_cast<double>(FieldOfView * 0.5f));
    const double sx = q * AspectFactor * cx, sy = -q * cy;
    // Only the corners of visible faces are ever drawn, and all of them lie beyond depth 1.
    for (int32_t u = 0; u < UsedCount; ++u) {
        TVector4& v = *ViewVertices.Items(UsedVertices[static_cast<size_t>(u)]);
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

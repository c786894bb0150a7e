// Meshes made in memory for the scene tests: single triangles and closed boxes whose faces
// turn their front outwards, that is with (B - A) x (C - A) along the outward normal.
#pragma once

#include <array>
#include <memory>
#include <utility>

#include "scene/FluxMeshes.h"
#include "scene/FluxMeshes4.h"
#include "streams/MemoryStreams.h"

namespace fixtures {

inline TVector3 Cross(TVector3 a, TVector3 b) { return Vector3Cross(a, b); }

// One triangle with the given corners, every normal n, its face point at the centroid.
inline TFluxMesh Triangle(TVector3 a, TVector3 b, TVector3 c, TVector3 n = {0, 0, -1})
{
    TFluxMesh mesh;
    for (const TVector3& p : {a, b, c}) {
        mesh.Vertices.Add(p);
        mesh.Normals.Add(n);
    }
    mesh.FacePoints.Add({(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3});
    mesh.Faces.AddFace({{0, 1, 2}, {7, 8, 9}});
    return mesh;
}

// An axis-aligned box around the origin with half extent h, four vertices per side so that
// each side has its own normal, two triangles per side.
inline TFluxMesh Box(float h)
{
    TFluxMesh mesh;
    const TVector3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int axis = 0; axis < 3; ++axis)
        for (const float sign : {-1.0f, 1.0f}) {
            const TVector3 n = Vector3Scale(axes[axis], sign);
            const TVector3 u = axes[(axis + 1) % 3], w = axes[(axis + 2) % 3];
            const TVector3 centre = Vector3Scale(n, h);
            const int32_t base = mesh.Vertices.Count;
            for (const auto& [su, sw] :
                 {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
                const TVector3 p{centre.x + (u.x * su + w.x * sw) * h, centre.y + (u.y * su + w.y * sw) * h,
                                 centre.z + (u.z * su + w.z * sw) * h};
                mesh.Vertices.Add(p);
                mesh.Normals.Add(n);
            }
            // u x w = n for sign +1; the other side needs the opposite turn.
            const bool flip = sign < 0;
            for (const auto& tri : {std::array{0, 1, 2}, std::array{0, 2, 3}}) {
                TMeshFace face{
                    {base + tri[0], base + (flip ? tri[2] : tri[1]), base + (flip ? tri[1] : tri[2])}, {}};
                mesh.Faces.AddFace(face);
                mesh.FacePoints.Add(centre);
            }
        }
    return mesh;
}

inline std::unique_ptr<TFluxMesh4> Prepared(const TFluxMesh& mesh)
{
    auto prepared = std::make_unique<TFluxMesh4>();
    prepared->Assign(mesh);
    return prepared;
}

inline TMemoryStream Record(const TFluxMesh& mesh)
{
    TMemoryStream stream;
    mesh.SaveToStream(stream);
    stream.Seek(0);
    return stream;
}

}  // namespace fixtures

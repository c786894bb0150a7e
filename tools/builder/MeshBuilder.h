// The six meshes of the show, generated: positions, one outward unit normal per vertex, one
// face point (the centroid) per face, and triangles whose corners run so that
// (B - A) x (C - A) points out of the solid, which is the side the scene keeps when it culls
// faces turned away from the eye. Every mesh is a closed solid.
//
// The records are written by the show's own mesh writer; the 2D points and further vectors it
// carries are left empty, and the three values each face carries beside its corners are 0.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "scene/FluxMeshes.h"

using TMeshVec = std::array<float, 3>;

struct TMeshData {
    std::vector<TMeshVec> Vertices;
    std::vector<TMeshVec> Normals;
    std::vector<TMeshVec> FacePoints;
    std::vector<std::array<int32_t, 3>> Faces;
};

struct TNamedMesh {
    std::string Key;  // record name, e.g. "chamfer1.mesh"
    TMeshData Mesh;
};

// Unit cube centred on the origin (extents -0.5 ... 0.5), flat faces.
TMeshData MakeBox();
// The same cube with its edges and corners cut at `chamfer` from each face, flat faces.
TMeshData MakeChamferBox(double chamfer);
// Sphere of the radius, smooth, `slices` around and `stacks` from pole to pole.
TMeshData MakeSphere(double radius, int32_t slices, int32_t stacks);
// A (p, q) torus knot: its centre line runs `p` times around the axis and `q` times through the
// hole on a torus of the two radii; a round tube of `tubeRadius` with `sides` around it.
TMeshData MakeTorusKnot(int32_t p, int32_t q, double radius, double loopRadius, double tubeRadius,
                        int32_t segments, int32_t sides);
// A tunnel: a thick-walled tube along a gently winding line on the z axis, closed by flat rings
// at both ends; the inner wall faces the bore, where an eye flying through sees it.
TMeshData MakeWormhole(double innerRadius, double outerRadius, double length, int32_t segments,
                       int32_t sides);

// The six meshes the show loads, in its loading order.
std::vector<TNamedMesh> ShowMeshes();

TFluxMesh ToFluxMesh(const TMeshData& mesh);
std::vector<uint8_t> MakeMeshRecord(const TMeshData& mesh);

// TFluxMesh: a mesh as its record holds it. The record is six sections back to back, all
// little-endian, with no header and nothing read after the last:
//   Vertices, Normals (one per vertex), Points (2D), Vectors, FacePoints (one per face: the
//   point whose depth orders the face), Faces.
// Vector sections are an int32 count and x, y, z floats per item, Points an int32 count and
// x, y floats, Faces as TFluxMeshFaces.
#pragma once

#include "math/FluxMatrix.h"
#include "scene/FluxMeshFaces.h"

class TMemoryStream;

// The largest mesh record read from the archive: far above the show's meshes.
constexpr int64_t MaxMeshRecordBytes = int64_t{64} << 20;

class TFluxMesh {
public:
    TVectors3 Vertices;
    TVectors3 Normals;
    TPoints2 Points;
    TVectors3 Vectors;
    TVectors3 FacePoints;
    TFluxMeshFaces Faces;

    // Reads the six sections from the stream's position. False when a section is cut short,
    // a count is negative or beyond the bytes left, or the mesh would make the scene read
    // outside its stores (normals not one per vertex, face points not one per face, a corner
    // index outside the vertex list). After false the mesh must not be used.
    bool LoadFromStream(TMemoryStream& stream);
    // Writes the six sections at the stream's position, the form LoadFromStream reads.
    void SaveToStream(TMemoryStream& stream) const;
    // Whether the counts agree and every corner index names a vertex.
    bool IsConsistent() const;
};

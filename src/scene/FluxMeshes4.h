// TFluxMesh4: a mesh prepared for the scene, its vectors widened to (x, y, z, 1) in 16-byte
// aligned lists that the scene transforms two at a time. Immutable once assigned.
// TFluxMeshes4: the owning list of prepared meshes (the process-wide one is Meshes).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "math/FluxMatrix.h"
#include "scene/FluxMeshFaces.h"

class TFluxMesh;
class TMemoryStream;

class TFluxMesh4 {
public:
    TVectors4 Vertices;
    TVectors4 Normals;
    TPoints2 Points;
    TVectors4 Vectors;
    TVectors4 FacePoints;
    TFluxMeshFaces Faces;

    // Replaces the contents with the mesh's, every vector with w = 1 (normals too).
    void Assign(const TFluxMesh& mesh);
};

class TFluxMeshes4 {
public:
    TFluxMeshes4() = default;
    TFluxMeshes4(const TFluxMeshes4&) = delete;
    TFluxMeshes4& operator=(const TFluxMeshes4&) = delete;

    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // Index of a new, empty mesh at the end.
    int32_t AddNew();
    // The mesh, or null outside 0 … Count - 1.
    TFluxMesh4* Item(int32_t index) const
    {
        return index < 0 || index >= Count() ? nullptr : FItems[static_cast<size_t>(index)].get();
    }
    void RemoveAll() { FItems.clear(); }

    // Loads a mesh record from the stream's start and appends it prepared: its index, in load
    // order, or -1 for a damaged record, which leaves the list unchanged.
    int32_t AddFromStream(TMemoryStream& stream);

private:
    std::vector<std::unique_ptr<TFluxMesh4>> FItems;
};

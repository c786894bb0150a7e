// TMeshFace and TFluxMeshFaces: the triangles of a mesh, the last section of a mesh record
// (a little-endian int32 count, then 24 bytes per face: three corner indices into the
// vertex list, then three values that are carried along and never read).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class TMemoryStream;

struct TMeshFace {
    int32_t Indices[3];  // corners in order; their turn decides which side faces the viewer
    int32_t Extra[3];
};

class TFluxMeshFaces {
public:
    int32_t Count() const { return static_cast<int32_t>(FFaces.size()); }
    // Neither checks the index: callers stay within 0 … Count - 1.
    void GetFace(int32_t index, TMeshFace& face) const { face = FFaces[static_cast<size_t>(index)]; }
    const TMeshFace* FaceItem(int32_t index) const { return &FFaces[static_cast<size_t>(index)]; }
    int32_t AddFace(const TMeshFace& face);
    void Clear() { FFaces.clear(); }

    // Replaces the faces with those of the stream. A count that is negative or larger than
    // the bytes left raises EReadError before anything is allocated.
    void LoadFromStream(TMemoryStream& stream);
    void SaveToStream(TMemoryStream& stream) const;

private:
    std::vector<TMeshFace> FFaces;
};

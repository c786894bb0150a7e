/*
 * Converts loaded meshes to the scene's widened form and keeps them in an owning list. A record
 * goes through a temporary mesh, so an entry is added only after loading and its checks succeed.
 */
#include "scene/FluxMeshes4.h"

#include "scene/FluxMeshes.h"
#include "streams/MemoryStreams.h"

static void Widen(const TVectors3& source, TVectors4& target)
{
    target.Clear();
    target.Grow(source.Count);
    for (int32_t i = 0; i < source.Count; ++i) {
        TVector3 v;
        source.GetItem(i, v);
        target.Add(Vector4From3(v));
    }
}

void TFluxMesh4::Assign(const TFluxMesh& mesh)
{
    Widen(mesh.Vertices, Vertices);
    Widen(mesh.Normals, Normals);
    Widen(mesh.Vectors, Vectors);
    Widen(mesh.FacePoints, FacePoints);
    Points.Clear();
    for (int32_t i = 0; i < mesh.Points.Count; ++i)
        Points.Add(*mesh.Points.Items(i));
    Faces.Clear();
    for (int32_t i = 0; i < mesh.Faces.Count(); ++i)
        Faces.AddFace(*mesh.Faces.FaceItem(i));
}

int32_t TFluxMeshes4::AddNew()
{
    // Each mesh is held by pointer, so its address stays valid when the vector grows, until
    // RemoveAll.
    FItems.push_back(std::make_unique<TFluxMesh4>());
    return Count() - 1;
}

int32_t TFluxMeshes4::AddFromStream(TMemoryStream& stream)
{
    TFluxMesh mesh;
    if (!stream.Seek(0) || !mesh.LoadFromStream(stream))
        return -1;
    const int32_t index = AddNew();
    // Item cannot give null here, as AddNew has just made this index.
    Item(index)->Assign(mesh);
    return index;
}

/*
 * Reads and writes a mesh record section by section and checks a loaded mesh's counts and corner
 * indices. Nothing in the stream marks a section, so loading and saving must keep the same order.
 */
#include "scene/FluxMeshes.h"

#include <new>

#include "streams/MemoryStreams.h"

bool TFluxMesh::LoadFromStream(TMemoryStream& stream)
{
    try {
        Vertices.LoadFromStream(stream);
        Normals.LoadFromStream(stream);
        Points.LoadFromStream(stream);
        Vectors.LoadFromStream(stream);
        FacePoints.LoadFromStream(stream);
        Faces.LoadFromStream(stream);
    } catch (const EReadError&) {
        // The sections read before the failure stay filled, so the mesh may be a mix of new and
        // old contents.
        return false;
    } catch (const std::bad_alloc&) {
        return false;
    }
    return IsConsistent();
}

bool TFluxMesh::IsConsistent() const
{
    // Points and Vectors are not tied to another count. A mesh with all sections empty passes.
    if (Normals.Count != Vertices.Count || FacePoints.Count != Faces.Count())
        return false;
    // With 3 vertices the corners may be 0 to 2; a 3 or a -1 fails the whole mesh.
    for (int32_t i = 0; i < Faces.Count(); ++i)
        for (const int32_t index : Faces.FaceItem(i)->Indices)
            if (index < 0 || index >= Vertices.Count)
                return false;
    return true;
}

static void SaveVectors(TMemoryStream& stream, const TVectors3& list)
{
    stream.Write(&list.Count, sizeof list.Count);
    for (int32_t i = 0; i < list.Count; ++i) {
        TVector3 v;
        list.GetItem(i, v);
        stream.Write(&v, sizeof v);
    }
}

void TFluxMesh::SaveToStream(TMemoryStream& stream) const
{
    SaveVectors(stream, Vertices);
    SaveVectors(stream, Normals);
    stream.Write(&Points.Count, sizeof Points.Count);
    for (int32_t i = 0; i < Points.Count; ++i)
        stream.Write(Points.Items(i), sizeof(TPoint2));
    SaveVectors(stream, Vectors);
    SaveVectors(stream, FacePoints);
    Faces.SaveToStream(stream);
}

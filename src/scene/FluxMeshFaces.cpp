/*
 * Appends triangles to a mesh's face list and moves the list to and from a stream as one raw block
 * behind its int32 count.
 */
#include "scene/FluxMeshFaces.h"

#include "streams/MemoryStreams.h"

static_assert(sizeof(TMeshFace) == 24, "faces are read as six packed 32-bit values");

int32_t TFluxMeshFaces::AddFace(const TMeshFace& face)
{
    FFaces.push_back(face);
    return Count() - 1;
}

void TFluxMeshFaces::LoadFromStream(TMemoryStream& stream)
{
    const int32_t count = ReadInt32(stream);
    // The division counts whole faces: with 47 bytes left, 47 / 24 is 1, so a count of 2 throws
    // and the old faces stay.
    if (count < 0 || count > stream.Remaining() / static_cast<int64_t>(sizeof(TMeshFace)))
        throw EReadError("face count exceeds the stream");
    FFaces.resize(static_cast<size_t>(count));
    if (count > 0)
        stream.ReadBuffer(FFaces.data(),
                          static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(TMeshFace)));
}

void TFluxMeshFaces::SaveToStream(TMemoryStream& stream) const
{
    const int32_t count = Count();
    stream.Write(&count, sizeof count);
    stream.Write(FFaces.data(), static_cast<int64_t>(FFaces.size() * sizeof(TMeshFace)));
}

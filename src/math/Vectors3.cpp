/*
 * Appends vectors or replaces the whole list from a stream, reserving room through Grow before
 * writing.
 */
#include "math/Vectors3.h"

#include "streams/MemoryStreams.h"

static_assert(sizeof(TVector3) == 12, "vectors are read as packed x, y, z floats");

void TVectors3::Grow(int32_t n)
{
    const int32_t capacity = ListCapacityFor(n);
    if (Capacity() < capacity)
        FItems.resize(static_cast<size_t>(capacity));
}

int32_t TVectors3::Add(TVector3 v)
{
    Grow(Count + 1);
    FItems[static_cast<size_t>(Count)] = v;
    return Count++;
}

void TVectors3::LoadFromStream(TMemoryStream& stream)
{
    const int32_t count = ReadInt32(stream);
    if (count < 0 || count > stream.Remaining() / static_cast<int64_t>(sizeof(TVector3)))
        throw EReadError("vector list count exceeds the stream");
    Grow(count);
    if (count > 0)
        stream.ReadBuffer(FItems.data(),
                          static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(TVector3)));
    // Set last, so an exception above leaves the old Count, though a read that fails part-way may
    // already have overwritten items.
    Count = count;
}

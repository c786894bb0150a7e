/*
 * Fills the point list singly or from a stream, reserving room through Grow before any write and
 * changing Count last.
 */
#include "math/Vectors2.h"

#include "streams/MemoryStreams.h"

static_assert(sizeof(TPoint2) == 8, "points are read as packed x, y floats");

void TPoints2::Grow(int32_t n)
{
    const int32_t capacity = ListCapacityFor(n);
    if (Capacity() < capacity)
        FItems.resize(static_cast<size_t>(capacity));
}

int32_t TPoints2::Add(TPoint2 p)
{
    Grow(Count + 1);
    FItems[static_cast<size_t>(Count)] = p;
    return Count++;
}

void TPoints2::LoadFromStream(TMemoryStream& stream)
{
    const int32_t count = ReadInt32(stream);
    // Dividing the bytes left cannot overflow: with 20 left, 20 / 8 = 2, so a count of 3 throws
    // before anything grows.
    if (count < 0 || count > stream.Remaining() / static_cast<int64_t>(sizeof(TPoint2)))
        throw EReadError("point list count exceeds the stream");
    Grow(count);
    if (count > 0)
        stream.ReadBuffer(FItems.data(), static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(TPoint2)));
    Count = count;
}

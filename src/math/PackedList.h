// TPackedList: a growable list of plain records, loaded as stored in a content record (a
// little-endian int32 count, then the records packed back to back).
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "streams/MemoryStreams.h"

// Lists grow in steps of this many items so that loads and per-frame refills rarely reallocate.
constexpr int32_t ListGrowStep = 512;

constexpr int32_t ListCapacityFor(int32_t n)
{
    return n <= 0 ? 0
                  : static_cast<int32_t>((static_cast<int64_t>(n) + ListGrowStep - 1) / ListGrowStep *
                                         ListGrowStep);
}

template <typename T>
class TPackedList {
    static_assert(std::is_trivially_copyable_v<T>, "items are read as their bytes");

public:
    int32_t Count = 0;

    int32_t Capacity() const { return static_cast<int32_t>(FItems.size()); }

    // Makes room for n items (rounded up to the growth step); contents are kept.
    void Grow(int32_t n)
    {
        const int32_t capacity = ListCapacityFor(n);
        if (Capacity() < capacity)
            FItems.resize(static_cast<size_t>(capacity));
    }

    // Appends item and returns its index.
    int32_t Add(T item)
    {
        Grow(Count + 1);
        FItems[static_cast<size_t>(Count)] = item;
        return Count++;
    }

    void Clear() { Count = 0; }

    // Replaces the contents with a count and that many items from the stream. A count that is
    // negative or larger than the bytes left raises EReadError before anything is allocated;
    // the list is then unchanged.
    void LoadFromStream(TMemoryStream& stream)
    {
        const int32_t count = ReadInt32(stream);
        if (count < 0 || count > stream.Remaining() / static_cast<int64_t>(sizeof(T)))
            throw EReadError("list count exceeds the stream");
        Grow(count);
        if (count > 0)
            stream.ReadBuffer(FItems.data(), static_cast<int64_t>(count) * static_cast<int64_t>(sizeof(T)));
        Count = count;
    }

protected:
    std::vector<T> FItems;
};

/*
 * Keeps homogeneous vectors in a byte block aligned by hand; Add goes through Grow, which may
 * replace the block, so item addresses hold only until the next growth.
 */
#include "math/Vectors4.h"

#include <cstring>

static_assert(sizeof(TVector4) == 16, "two vectors fill two 128-bit registers");

void TVectors4::Grow(int32_t n)
{
    const int32_t capacity = ListCapacityFor(n);
    if (capacity <= FCapacity)
        return;
    const size_t bytes = static_cast<size_t>(capacity) * sizeof(TVector4);
    auto block = std::make_unique<std::byte[]>(bytes + 16);  // value-initialised: zeroed
    // The next multiple of 16 strictly above the block's address, so the items always fit.
    const auto address = reinterpret_cast<uintptr_t>(block.get());
    auto* items = reinterpret_cast<TVector4*>(address - address % 16 + 16);
    if (Count > 0)
        std::memcpy(items, FItems, static_cast<size_t>(Count) * sizeof(TVector4));
    // Frees the old block, which FItems still points into, so the copy has to come first.
    FBlock = std::move(block);
    FItems = items;
    FCapacity = capacity;
}

int32_t TVectors4::Add(const TVector4& v)
{
    Grow(Count + 1);
    FItems[Count] = v;
    return Count++;
}

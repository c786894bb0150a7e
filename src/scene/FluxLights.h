// TFluxLight and TFluxLights: the point lights of a scene, and the byte-wise colour operations
// the lighting adds them up with (each works on all four bytes of a colour, alpha included).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "math/Vectors4.h"

struct TFluxLight {
    TVector4 Position;         // world space, w = 1
    int32_t Reserved[2] = {};  // carried in the record, not read by the lighting
    float Range = 0;           // a vertex this far away or farther gets nothing
    uint32_t Diffuse = 0;      // multiplied with the vertex's base colour
    uint32_t Specular = 0;     // added as it is
};

class TFluxLights {
public:
    int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
    // The light itself, to read or change in place; no range test.
    TFluxLight& Items(int32_t index) { return FItems[static_cast<size_t>(index)]; }
    const TFluxLight& Items(int32_t index) const { return FItems[static_cast<size_t>(index)]; }
    int32_t Add(const TFluxLight& light)
    {
        FItems.push_back(light);
        return Count() - 1;
    }
    void Clear() { FItems.clear(); }

private:
    std::vector<TFluxLight> FItems;
};

// Per byte (a * b) >> 8, so 255 * 255 gives 254.
constexpr uint32_t ColorModulate(uint32_t a, uint32_t b)
{
    uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8)
        r |= (((a >> shift & 255) * (b >> shift & 255)) >> 8) << shift;
    return r;
}

// Per byte min(255, acc + ((c * k) >> 8)), k a weight of 0 … 255.
constexpr uint32_t ColorAddScaled(uint32_t acc, uint32_t c, uint32_t k)
{
    uint32_t r = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t sum = (acc >> shift & 255) + (((c >> shift & 255) * k) >> 8);
        r |= (sum < 255 ? sum : 255) << shift;
    }
    return r;
}

// TFluxLight and TFluxLights: the point lights of a scene.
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

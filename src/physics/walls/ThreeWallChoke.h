// TThreeWallChoke: 175 boxes in 25 staggered diagonal layers drop onto the floor and pile up;
// every box shrinks away in the part's last 0.05 orders. The part shows the physics picture.
#pragma once

#include <cstdint>

#include "physics/walls/WallChoke.h"

class TThreeWallChoke : public TWallChoke {
public:
    explicit TThreeWallChoke(TScriptObject* owner);

    void PrepareScene() override;
    // The 25 layers of boxes.
    void BuildBoxes() override;
};

inline constexpr uint32_t ThreeWallColors[6] = {0x00FF0000, 0x0000FF00, 0x00FFFFFF,
                                                0x00FF00FF, 0x000000FF, 0x00FFC000};

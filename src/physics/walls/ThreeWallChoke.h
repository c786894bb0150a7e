// TThreeWallChoke: 175 boxes in 25 staggered diagonal layers drop onto the floor and pile up;
// every box shrinks away in the part's last 0.05 orders. The part shows the physics picture.
#pragma once

#include <cstdint>

#include "scripts/DemoParts.h"

class TThreeWallChoke : public TDemoScript {
public:
    explicit TThreeWallChoke(TScriptObject* owner);

    bool Built = false;

    void Render() override;
    // The boxes come with the part's first frame, drawn or not.
    void SkipFrame(double position) override;
    void Reset() override;
    void PrepareScene() override;

    void BuildStack();
    void BuildOnce();
};

inline constexpr uint32_t ThreeWallColors[6] = {0x00FF0000, 0x0000FF00, 0x00FFFFFF,
                                                0x00FF00FF, 0x000000FF, 0x00FFC000};

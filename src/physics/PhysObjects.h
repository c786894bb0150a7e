// TDemoBox: the box the wall parts throw about. It grows in over its first 16 ticks, starts
// to shrink when the music reaches its death time and, shrunk away 16 ticks later, asks its
// list to free it. It is drawn as the chamfered box mesh into the scene it is given.
#pragma once

#include <cstdint>

#include "physics/TalvexPhysics.h"

class TDemoBox : public TNewtonCustomBox {
public:
    TDemoBox(TNewtonObjects* owner, TVector3 size);

    float DeathTime = 0;      // music position; 0 = never
    int32_t ShrinkLevel = 0;  // 0 … 255
    int32_t GrowLevel = 0;    // 0 … 255

    void Move() override;
    void Draw(TFluxScene& scene, const TMatrix4& world) override;
};

// Draws from the program's one generator for the wall parts: a uniform integer 0 … n - 1, and
// a uniform float in [0, 1) (24 random bits, so it never rounds up to 1).
int32_t RandomBelow(int32_t n);
float RandomUnit();

// TWallChoke: a part that fills the physics world with boxes on its first frame, drawn or not,
// and shows the physics picture while active. What the two wall parts share lives here.
#pragma once

#include <cstdint>

#include "math/Vectors3.h"
#include "scripts/DemoParts.h"

class TDemoBox;

class TWallChoke : public TDemoScript {
public:
    explicit TWallChoke(TScriptObject* owner);

    bool Built = false;

    void Render() override;
    // The boxes come with the part's first frame, drawn or not.
    void SkipFrame(double position) override;
    void Reset() override;

    // The part's first boxes, made once per activation.
    virtual void BuildBoxes() = 0;

private:
    void BuildOnce();
};

// A box of 2 x 2 x 2 in NewtonObjects at position with the mass and death time given.
TDemoBox* AddWallBox(TVector3 position, float mass, float deathTime);
// The death time of a part's boxes: its end less 0.05, so they are gone before the next part.
float WallDeathTime(float endTime);
// One white light up to the left, behind the camera, with the specular colour given.
void SetWallLight(uint32_t specular);
// The physics camera: turned by angle about the world's vertical axis in front of a fixed eye,
// looking at a point that bobs with the part's ticks.
void SetWallCamera(double angle, int32_t ticks);

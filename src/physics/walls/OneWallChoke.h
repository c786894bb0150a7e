// TOneWallChoke: a wall of 42 boxes falls onto the floor, two heavy boxes are fired into it
// from the camera's side and further boxes rain onto it until the part ends; every box
// shrinks away in the part's last 0.05 orders. The part shows the physics picture.
#pragma once

#include <cstdint>

#include "math/Vectors3.h"
#include "scripts/DemoParts.h"

class TDemoBox;

class TOneWallChoke : public TDemoScript {
public:
    explicit TOneWallChoke(TScriptObject* owner);

    bool Built = false;
    bool Shot = false;

    void Render() override;
    // The boxes come with the part's first frame, drawn or not.
    void SkipFrame(double position) override;
    void Reset() override;
    void Process() override;
    void PrepareScene() override;

    void BuildWall();
    void BuildOnce();
    void ShootBoxes();
    void DropBox();
};

inline constexpr uint32_t OneWallColors[3] = {0x00FF0000, 0x0000FF00, 0x00FFFFFF};

// Shared by both wall parts.
// A box of 2 x 2 x 2 in NewtonObjects at position with the mass and death time given.
TDemoBox* AddWallBox(TVector3 position, float mass, float deathTime);
// The death time of a part's boxes: its end less 0.05, so they are gone before the next part.
float WallDeathTime(float endTime);
// One white light up to the left, behind the camera, with the specular colour given.
void SetWallLight(uint32_t specular);
// The physics camera: turned by angle about the world's vertical axis in front of a fixed eye,
// looking at a point that bobs with the part's ticks.
void SetWallCamera(double angle, int32_t ticks);

// TOneWallChoke: a wall of 42 boxes falls onto the floor, two heavy boxes are fired into it
// from the camera's side and further boxes rain onto it until the part ends; every box
// shrinks away in the part's last 0.05 orders. The part shows the physics picture.
#pragma once

#include <cstdint>

#include "physics/walls/WallChoke.h"

class TOneWallChoke : public TWallChoke {
public:
    explicit TOneWallChoke(TScriptObject* owner);

    bool Shot = false;

    void Reset() override;
    void Process() override;
    void PrepareScene() override;

    // The wall of 42 boxes.
    void BuildBoxes() override;
    void ShootBoxes();
    void DropBox();
};

inline constexpr uint32_t OneWallColors[3] = {0x00FF0000, 0x0000FF00, 0x00FFFFFF};

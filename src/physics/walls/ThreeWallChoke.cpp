/*
 * Stacks randomly coloured boxes in slanted layers once per activation and swings the camera
 * around the pile, leaving the build-once logic and the rendering to TWallChoke.
 */
#include "physics/walls/ThreeWallChoke.h"

#include <cmath>
#include <numbers>

#include "globals/Globals.h"
#include "physics/PhysObjects.h"

TThreeWallChoke::TThreeWallChoke(TScriptObject* owner) : TWallChoke(owner) { SetTime(4.0f, 5.0f); }

void TThreeWallChoke::BuildBoxes()
{
    const float deathTime = WallDeathTime(EndTime);
    for (int i = 0; i < 25; ++i)
        for (int j = 0; j < 7; ++j) {
            // Each step of j moves 2 right, 3 up and 1.5 back: layer 0 runs from (-6, 5, -0.5) to
            // (6, 23, 8.5), and the next layer starts 7 higher.
            TDemoBox* box =
                AddWallBox(Vector3(static_cast<float>((j - 3) * 2), static_cast<float>(i * 7 + 5 + j * 3),
                                   static_cast<float>(j * 1.5 - 0.5)),
                           10, deathTime);
            box->Color = ThreeWallColors[RandomBelow(6)];
        }
}

void TThreeWallChoke::PrepareScene()
{
    constexpr double pi = std::numbers::pi;
    SetWallLight(0x00FFFFFF);
    // Swings 72 degrees either way around -36, so from -108 to 36 degrees.
    SetWallCamera(std::sin(Ticks * 0.005 - pi / 4) * pi * 0.4 - pi / 5, Ticks);
}

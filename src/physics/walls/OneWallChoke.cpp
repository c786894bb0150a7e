/*
 * Builds a wall of lightly spinning boxes, then Process fires two heavy boxes once and drops a
 * single box on every fourth tick. All of them go through AddWallBox with one death time taken
 * from EndTime, so boxes added late still vanish with the rest. Shot keeps the volley from
 * repeating, and Reset clears it together with the base class's state.
 */
#include "physics/walls/OneWallChoke.h"

#include <cmath>
#include <numbers>

#include "globals/Globals.h"
#include "physics/PhysObjects.h"

TOneWallChoke::TOneWallChoke(TScriptObject* owner) : TWallChoke(owner) { SetTime(3.0f, 4.0f); }

void TOneWallChoke::Reset()
{
    TWallChoke::Reset();
    Shot = false;
}

void TOneWallChoke::BuildBoxes()
{
    const float deathTime = WallDeathTime(EndTime);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 6; ++j) {
            // Columns run from x = -5 to 5 in steps of 2, so the 2-wide boxes touch; rows are 3.5
            // apart from y = 5 to 26, leaving gaps of 1.5.
            TDemoBox* box =
                AddWallBox(Vector3(static_cast<float>((j - 2.5) * 2), static_cast<float>(i * 3.5 + 5), 0), 10,
                           deathTime);
            box->Color = OneWallColors[i % 3];
            // Separate variables fix the order of the draws, which C++ leaves open for function
            // arguments.
            const float x = RandomUnit(), y = RandomUnit(), z = RandomUnit();
            box->SetOmega(Vector3((x - 0.5f) * 0.5f, (y - 0.5f) * 0.5f, (z - 0.5f) * 0.5f));
        }
}

void TOneWallChoke::ShootBoxes()
{
    const float deathTime = WallDeathTime(EndTime);
    struct TShot {
        TVector3 Position, Omega;
    };
    for (const TShot& shot : {TShot{Vector3(-3, 7, -15), Vector3(25, -25, 25)},
                              TShot{Vector3(3, 4, -15), Vector3(-25, 25, -25)}}) {
        // Six times the mass of a wall box; starting at z = -15 with velocity 40 along z, the shot
        // heads for the wall at z = 0.
        TDemoBox* box = AddWallBox(shot.Position, 60, deathTime);
        box->SetVelocity(Vector3(0, -2, 40));
        box->SetOmega(shot.Omega);
        box->Color = 0xFF0000FF;
    }
}

void TOneWallChoke::DropBox()
{
    const int32_t k = RandomBelow(6);
    const float r = RandomUnit();
    TDemoBox* box =
        AddWallBox(Vector3(static_cast<float>((k - 2.5) * 2), 25, r * 4 - 2), 20, WallDeathTime(EndTime));
    box->SetVelocity(Vector3(0, 0, 0));
    const float x = RandomUnit(), y = RandomUnit(), z = RandomUnit();
    box->SetOmega(Vector3(x * 4, y * 4, z * 4));
    box->Color = OneWallColors[RandomBelow(3)];
}

void TOneWallChoke::Process()
{
    // Compared as 32-bit values: at Elapsed = 0.2 exactly nothing is fired or dropped yet.
    const float elapsed = Elapsed;
    if (elapsed > 0.2f && !Shot) {
        ShootBoxes();
        Shot = true;
    }
    if (elapsed > 0.2f && Ticks % 4 == 0)
        DropBox();
}

void TOneWallChoke::PrepareScene()
{
    SetWallLight(0x00FFE000);
    // The angle swings between -0.4 pi and 0.4 pi, 72 degrees to either side.
    SetWallCamera(std::sin(Ticks * 0.01) * std::numbers::pi * 0.4, Ticks);
}

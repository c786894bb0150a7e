#include "physics/walls/OneWallChoke.h"

#include <cmath>
#include <numbers>

#include "globals/Globals.h"
#include "math/FluxMatrix.h"
#include "physics/PhysObjects.h"
#include "scene/FluxScene.h"
#include "surfaces/SystemSurfaces.h"

TDemoBox* AddWallBox(TVector3 position, float mass, float deathTime)
{
    TDemoBox* box = NewtonObjects->Create<TDemoBox>(Vector3(2, 2, 2));
    box->SetPosition(position);
    box->SetMass(mass);
    box->DeathTime = deathTime;
    return box;
}

float WallDeathTime(float endTime) { return static_cast<float>(static_cast<double>(endTime) - 0.05); }

void SetWallLight(uint32_t specular)
{
    TFluxLight light;
    light.Position = Vector4(20, 20, -20);
    light.Range = 4000.0f;
    light.Diffuse = 0x00FFFFFF;
    light.Specular = specular;
    PhysicsScene->Lights.Clear();
    PhysicsScene->Lights.Add(light);
}

void SetWallCamera(double angle, int32_t ticks)
{
    PhysicsCamera->LoadIdentity();
    PhysicsCamera->RotateY(angle);
    const float targetY = static_cast<float>(5 - 2 * std::sin(ticks * 0.008));
    PhysicsCamera->LookAt(Vector4(5, 10, -15), Vector4(0, targetY, 0), Vector4(0, 1, 0));
}

TOneWallChoke::TOneWallChoke(TScriptObject* owner) : TDemoScript(owner) { SetTime(3.0f, 4.0f); }

void TOneWallChoke::Reset()
{
    Built = false;
    Shot = false;
}

void TOneWallChoke::Render()
{
    if (!IsActive())
        return;
    BuildOnce();
    RenderSurface->CopyFrom(*PhysicsSurface);
}

void TOneWallChoke::SkipFrame(double)
{
    if (IsActive())
        BuildOnce();
}

void TOneWallChoke::BuildOnce()
{
    if (!Built) {
        BuildWall();
        Built = true;
    }
}

void TOneWallChoke::BuildWall()
{
    const float deathTime = WallDeathTime(EndTime);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 6; ++j) {
            TDemoBox* box =
                AddWallBox(Vector3(static_cast<float>((j - 2.5) * 2), static_cast<float>(i * 3.5 + 5), 0), 10,
                           deathTime);
            box->Color = OneWallColors[i % 3];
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
    SetWallCamera(std::sin(Ticks * 0.01) * std::numbers::pi * 0.4, Ticks);
}

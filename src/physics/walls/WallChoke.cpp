/*
 * Holds what the wall parts share: building the boxes once, showing the physics picture, and
 * setting up boxes, light and camera. Render and SkipFrame both pass through BuildOnce, so the
 * simulation gets its boxes even when the first frames are skipped. Built carries that state until
 * Reset clears it.
 */
#include "physics/walls/WallChoke.h"

#include <cmath>

#include "globals/Globals.h"
#include "math/FluxMatrix.h"
#include "physics/PhysObjects.h"
#include "scene/FluxScene.h"
#include "surfaces/SystemSurfaces.h"

TWallChoke::TWallChoke(TScriptObject* owner) : TDemoScript(owner) {}

void TWallChoke::Reset() { Built = false; }

void TWallChoke::Render()
{
    if (!IsActive())
        return;
    BuildOnce();
    RenderSurface->CopyFrom(*PhysicsSurface);
}

void TWallChoke::SkipFrame(double)
{
    if (IsActive())
        BuildOnce();
}

void TWallChoke::BuildOnce()
{
    if (!Built) {
        BuildBoxes();
        Built = true;
    }
}

TDemoBox* AddWallBox(TVector3 position, float mass, float deathTime)
{
    TDemoBox* box = NewtonObjects->Create<TDemoBox>(Vector3(2, 2, 2));
    box->SetPosition(position);
    box->SetMass(mass);
    box->DeathTime = deathTime;
    return box;
}

// 0.05 is subtracted in double and rounded once: an end of 4 gives 3.95.
float WallDeathTime(float endTime) { return static_cast<float>(static_cast<double>(endTime) - 0.05); }

void SetWallLight(uint32_t specular)
{
    TFluxLight light;
    light.Position = Vector4(20, 20, -20);
    light.Range = 4000.0f;
    light.Diffuse = 0x00FFFFFF;
    light.Specular = specular;
    // Without the clear, repeated calls would pile up lights.
    PhysicsScene->Lights.Clear();
    PhysicsScene->Lights.Add(light);
}

void SetWallCamera(double angle, int32_t ticks)
{
    // Starting from identity makes angle absolute rather than added to the previous turn.
    PhysicsCamera->LoadIdentity();
    PhysicsCamera->RotateY(angle);
    // The target's height moves between 3 and 7, starting at 5.
    const float targetY = static_cast<float>(5 - 2 * std::sin(ticks * 0.008));
    PhysicsCamera->LookAt(Vector4(5, 10, -15), Vector4(0, targetY, 0), Vector4(0, 1, 0));
}

/*
 * Fades a box in and out by drawn scale alone: Move steps two levels once per tick and Draw turns
 * them into one factor, while the physics body keeps its full size.
 */
#include "physics/PhysObjects.h"

#include <algorithm>
#include <random>

#include "audio/Dynamic_Bass.h"
#include "globals/Globals.h"
#include "math/FluxMatrix.h"
#include "scene/FluxMeshes4.h"
#include "scene/FluxScene.h"

TDemoBox::TDemoBox(TNewtonObjects* owner, TVector3 size) : TNewtonCustomBox(owner, size) {}

void TDemoBox::Move()
{
    // A box without a death time appears at full size at once.
    GrowLevel = DeathTime != 0 ? std::min(GrowLevel + 16, 255) : 255;
    if (DeathTime != 0 && MusicPosition.load(std::memory_order_relaxed) >= DeathTime) {
        ShrinkLevel = std::min(ShrinkLevel + 16, 255);
        if (ShrinkLevel == 255)
            Kill();
    }
}

void TDemoBox::Draw(TFluxScene& scene, const TMatrix4& world)
{
    if (Color == 0)
        return;
    // A failed mesh load leaves the slot at -1; there is nothing to draw then.
    const TFluxMesh4* mesh = Meshes->Item(MeshChamfer1);
    if (!mesh)
        return;
    SharedMatrix->LoadIdentity();
    if (ShrinkLevel > 0 || GrowLevel < 255) {
        const float s = static_cast<float>((1.0 - ShrinkLevel / 255.0) * (GrowLevel / 255.0));
        SharedMatrix->Scale(s, s, s);
    }
    // Scaled before world is applied, so the box shrinks about its own centre.
    SharedMatrix->Multiply(world);
    scene.AddMesh(*mesh, *SharedMatrix->Matrix, Color);
}

// n must be at least 1: the distribution needs 0 <= n - 1.
int32_t RandomBelow(int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(Random); }

float RandomUnit() { return static_cast<float>(Random() >> 8) * 0x1p-24f; }

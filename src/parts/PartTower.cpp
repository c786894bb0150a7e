/*
 * Draws each frame afresh from Ticks, Pulse and the inherited Energy. Render empties the surface
 * and the scene, has BuildTower fill the scene with boxes, aims the camera and renders last.
 */
#include "parts/PartTower.h"

#include <cmath>
#include <numbers>

#include "globals/Globals.h"
#include "math/Easing.h"
#include "math/FluxMatrix.h"
#include "scene/FluxScene.h"
#include "surfaces/SystemSurfaces.h"

namespace {

constexpr double Pi = std::numbers::pi;

const TCyborgPalette TowerColorsA = {0x00FF0000, 0x0000FF00, 0x00FFFFFF, 0x00FF00FF};
const TCyborgPalette TowerColorsB = {0x00FF0000, 0x0000FF00, 0x00FFFFFF, 0x00FF00FF};
const TPulseStyle TowerStyle{TowerColorsA, TowerColorsB, 0.04, 1.97, true};

constexpr uint32_t TowerColor = 0x000000FF;

}  // namespace

TTowerScript::TTowerScript(TScriptObject* owner) : TPulseScript(owner, TowerStyle) { SetTime(2.0f, 3.0f); }

void TTowerScript::Reset()
{
    Spin = 0;
    // BuildTower multiplies every box scale by Energy, so at 0 the boxes have no size.
    Energy = 0;
}

void TTowerScript::InitScene() { AddCameraLight(0x00FFFFFF); }

void TTowerScript::Render()
{
    if (!IsActive())
        return;
    RenderSurface->Clear(0x00000000);
    Scene->Clear();
    BuildTower();
    const double t = Ticks;
    ViewMatrix->LoadIdentity();
    ViewMatrix->LookAt(Vector4(0, static_cast<float>(16 + 4 * std::cos(0.01 * t)),
                               static_cast<float>(-20 + 4 * std::cos(0.008 * t))),
                       Vector4(0, 6, 0), Vector4(0, 1, 0));
    RenderScene(*RenderSurface);
}

// Four walls of 4 x 8 boxes, a quarter turn apart, each level twisted a little further.
void TTowerScript::BuildTower()
{
    const double t = Ticks;
    const TMatrix4 r0 = MatRotateY(static_cast<float>(static_cast<uint32_t>(Id()) * 0.25 * Pi + t * 0.01431));
    constexpr double n = 20;
    constexpr double step = n * 0.125;
    // Read once, so all boxes of a frame spread alike even if Pulse changes meanwhile. A Pulse of
    // 1 gives 1.5 and moves the walls from 5 to 7.5 units off the axis.
    const double expand = Pulse.load(std::memory_order_relaxed) * 0.5 + 1;

    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 8; ++i) {
            // 0.5 at the bottom and top levels, about 0.07 at the two middle ones, so the size
            // wave runs from mid-height out to both ends.
            const float f = static_cast<float>(std::abs(i - 3.5) / 7);
            const float s = static_cast<float>(SinePulse(static_cast<float>(f - 0.0117 * t)) * 0.75 * Energy);
            const auto scale = static_cast<float>(0.85 * step * s * expand);
            // The twist grows with i: level 0 gets none, level 7 swings up to 0.7 * Pi (126
            // degrees) either way.
            const TMatrix4 rk =
                MatRotateY(static_cast<float>(0.1 * std::sin(0.03 * t) * i * Pi + k * 0.5 * Pi));
            for (int j = 0; j < 4; ++j) {
                const auto a0 = static_cast<float>(std::sin(0.1 * t + j * 0.5 * Pi / 4));
                const auto a1 = static_cast<float>(std::cos(0.1231 * t + i * 0.5 * Pi / 8));
                const auto a2 = static_cast<float>(std::sin(0.08941 * t + j * 0.471 * Pi / 4));
                const auto a3 = static_cast<float>(std::cos(0.09581 * t + i * 0.531 * Pi / 8));
                // A box wobbles about its own centre before this offset moves it out to its wall;
                // rk and r0 follow the move, so they swing it around the tower's axis.
                const TVector3 p{static_cast<float>((j - 1.5) * step * expand),
                                 static_cast<float>((i - 1) * step), static_cast<float>(n * 0.25 * expand)};
                *WorldMatrix->Matrix =
                    Chain({MatScale({scale, scale, scale}), MatRotateY(WobbleAngle(a0, a1)),
                           MatRotateZ(WobbleAngle(a2, a3)), MatTranslate(p), rk, r0});
                AddWorldMesh(MeshChamfer1, TowerColor);
            }
        }
}

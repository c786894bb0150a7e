#include "parts/PartMainstream.h"

#include <algorithm>
#include <cmath>

#include "globals/Globals.h"
#include "math/FluxMatrix.h"
#include "scene/FluxScene.h"

namespace {
constexpr uint32_t KnotColor = 0x00FFFFFF;
}

TMainstreamScript::TMainstreamScript(TScriptObject* owner) : TOrbitTrailScript(owner) { SetTime(5.0f, 7.0f); }

void TMainstreamScript::InitScene() { AddOrbitLights(Lights); }

// The pull-back starts with the part's second order and ends 200 ticks later.
void TMainstreamScript::Process() { Zoom = Elapsed < 1.0f ? 0.0f : std::min(Zoom + 1.0f, 200.0f); }

void TMainstreamScript::Render()
{
    if (!IsActive())
        return;
    const double t = Ticks;
    // Lights 1 and 2 turn with some signs opposite to the elastic part's.
    PlaceOrbitLights(Lights, *WorldMatrix, t, {{{-1, -1, -1}, {1, -1, -1}, {1, -1, -1}}});

    RenderSurface->Clear(0x00000000);
    Scene->Clear();
    WorldMatrix->LoadIdentity();
    WorldMatrix->RotateZ(-t / 13);
    WorldMatrix->RotateX(t / 100);
    AddWorldMesh(MeshLightKnot100, KnotColor);
    WorldMatrix->LoadIdentity();
    WorldMatrix->RotateY(t / 25);
    WorldMatrix->RotateX(-t / 71);
    AddWorldMesh(MeshLightKnot100, KnotColor);

    PlaceCamera();
    RenderScene(Trail.TrailSurface);
    Trail.Shrink(3, 3, 154, 94);
    Trail.Show(*RenderSurface);
}

// A cut every quarter order; a boundary value already selects the later viewpoint.
void TMainstreamScript::PlaceCamera()
{
    const float z = Zoom;
    // Only the fraction counts, so both orders run through the same four views: Elapsed 1.3 gives
    // 0.3, the second one.
    const double q = Elapsed - std::trunc(static_cast<double>(Elapsed));
    TVector4 eye = Vector4(125 - z, -125 - z, 125 + z);
    TVector4 up = Vector4(0, 1, 0);
    if (q < 0.25) {
        eye = Vector4(0, 0, -200 - z);
    } else if (q < 0.5) {
        eye = Vector4(0, -200 - z, 0);
        // This eye looks straight along the y axis, where an up vector of (0, 1, 0) would be
        // parallel to the view and leave LookAt no sideways direction.
        up = Vector4(0, 0, 1);
    } else if (q < 0.75) {
        eye = Vector4(200 + z, 0, 0);
    }
    ViewMatrix->LoadIdentity();
    ViewMatrix->LookAt(eye, Vector4(0, 0, 0), up);
}

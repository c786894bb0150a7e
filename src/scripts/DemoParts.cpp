/*
 * Switches demo parts on and off by the shared MusicPosition and gives 3D parts a way to draw in
 * the common scene. Update runs Process while the position is inside the part's interval, and a
 * single Reset once it is outside. A 3D part places its meshes with AddWorldMesh and then calls
 * RenderScene.
 */
#include "scripts/DemoParts.h"

#include "audio/Dynamic_Bass.h"
#include "globals/Globals.h"
#include "math/FluxMatrix.h"
#include "scene/FluxMeshes4.h"
#include "scene/FluxScene.h"

#include <utility>

TDemoScript::TDemoScript(TScriptObject* owner) : TScriptObject(owner) {}

void TDemoScript::AfterConstruction() { Reset(); }

void TDemoScript::SetTime(float start, float end)
{
    StartTime = start;
    EndTime = end;
}

bool TDemoScript::IsActive() const
{
    const float position = MusicPosition.load(std::memory_order_relaxed);
    return StartTime <= position && position < EndTime;
}

void TDemoScript::Update()
{
    if (IsActive()) {
        Elapsed = MusicPosition.load(std::memory_order_relaxed) - StartTime;
        Process();
        // Counted after Process, which therefore sees 0 on the first active tick after a reset.
        ++Ticks;
        ResetDone = false;
    } else if (!ResetDone) {
        // ResetDone starts out false, so a part that begins inactive is reset here once more after
        // its construction.
        Reset();
        Ticks = 0;
        ResetDone = true;
    }
}

TDemoScript3D::TDemoScript3D(TScriptObject* owner)
    : TDemoScript(owner),
      WorldMatrix(std::make_unique<TFluxMatrix>()),
      ViewMatrix(std::make_unique<TFluxMatrix>()),
      Scene(PhysicsScene)
{
}

// Out of line: the header only declares the matrix and scene classes.
TDemoScript3D::~TDemoScript3D() = default;

void TDemoScript3D::AfterConstruction()
{
    TDemoScript::AfterConstruction();
    InitScene();
}

void TDemoScript3D::AddWorldMesh(int32_t meshIndex, uint32_t colour)
{
    if (const TFluxMesh4* mesh = Meshes ? Meshes->Item(meshIndex) : nullptr)
        Scene->AddMesh(*mesh, *WorldMatrix->Matrix, colour);
}

void TDemoScript3D::RenderScene(TSystemSurface& target)
{
    // The scene keeps the physics' lights between its frames.
    std::swap(Scene->Lights, Lights);
    Scene->Transform(*ViewMatrix->Matrix);
    Scene->Render(target);
    std::swap(Scene->Lights, Lights);
}

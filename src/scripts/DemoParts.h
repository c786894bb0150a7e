// TDemoScript: a demo part, a direct child of ScriptRoot that is active while the music
// position lies in its half-open interval [StartTime, EndTime). All parts live for the whole
// run; when the music loops, they play again from the state their Reset left.
// TDemoScript3D: a part that renders a 3D scene of its own making, with its own lights.
#pragma once

#include <cstdint>
#include <memory>

#include "scene/FluxLights.h"
#include "scripts/DemoScripts.h"

class TFluxMatrix;
class TFluxScene;
class TSystemSurface;

class TDemoScript : public TScriptObject {
public:
    explicit TDemoScript(TScriptObject* owner);

    float EndTime = 0;    // exclusive
    float StartTime = 0;  // inclusive
    int32_t Ticks = 0;    // ticks processed since the part last became active
    float Elapsed = 0;    // MusicPosition - StartTime, refreshed at the start of every active tick
    bool ResetDone = false;

    void SetTime(float start, float end);
    bool IsActive() const;

    // Drives the activity machine; parts put their per-tick work into Process.
    void Update() final;
    void AfterConstruction() override;

    virtual void Reset() {}
    virtual void Process() {}
    // Per-frame set-up of the shared physics scene while active.
    virtual void PrepareScene() {}
    // In place of a frame's Render while the show is brought forward undrawn to the music
    // position: what Render does to the part's own state (the boxes it makes, the pictures it
    // keeps), so that the part stands at the position as if every frame had been drawn.
    virtual void SkipFrame(double /*position*/) {}
    // The part is active and the position lies in this same activation: what it draws now is
    // still part of its picture there.
    bool ShownAt(double position) const { return IsActive() && position < EndTime; }
};

class TDemoScript3D : public TDemoScript {
public:
    explicit TDemoScript3D(TScriptObject* owner);
    ~TDemoScript3D() override;

    // Reset, then InitScene: the most derived ones, once each, before the first tick.
    void AfterConstruction() override;

    // One-time set-up of the scene's lights.
    virtual void InitScene() {}

    // Freed in reverse order of declaration: the view, then the world matrix.
    std::unique_ptr<TFluxMatrix> WorldMatrix;
    std::unique_ptr<TFluxMatrix> ViewMatrix;
    // The part's own lights, set up by InitScene and moved by its ticks and frames.
    TFluxLights Lights;
    // The scene the part draws with: the physics scene, bound before any part is made. Its
    // stores keep the size of the largest frame ever drawn in them, so one scene for everything
    // costs what the busiest frame needs. Sharing holds because each part clears, fills,
    // transforms and draws it within its own Render, and so does the physics in its turn.
    TFluxScene* const Scene;

protected:
    // Adds mesh `meshIndex` of Meshes to Scene, placed by WorldMatrix; a slot that holds no
    // mesh adds nothing.
    void AddWorldMesh(int32_t meshIndex, uint32_t colour);
    // Transforms Scene by ViewMatrix under the part's Lights and draws it into target (which is
    // not cleared first); the scene's own lights are back in place afterwards.
    void RenderScene(TSystemSurface& target);
};

// The physics as the show runs it: one tick of 1/60 s of the wall part at its busiest and of
// the tall stack as it falls, and one frame's drawing of the 175 stack boxes into the physics
// picture.
#include <benchmark/benchmark.h>

#include <memory>

#include "audio/Dynamic_Bass.h"
#include "builder/MeshBuilder.h"
#include "common/ShowStage.h"
#include "physics/PhysObjects.h"
#include "physics/walls/OneWallChoke.h"
#include "physics/walls/ThreeWallChoke.h"
#include "streams/MemoryStreams.h"

namespace {

constexpr float TickMs = 1000.0f / 60;

// The process-wide objects the parts and boxes use, with the show's chamfered box mesh, a
// world and its floor.
class TPhysicsShow {
public:
    TPhysicsShow()
    {
        for (const TNamedMesh& mesh : ShowMeshes())
            if (mesh.Key == "chamfer1.mesh") {
                const std::vector<uint8_t> bytes = MakeMeshRecord(mesh.Mesh);
                TMemoryStream record;
                record.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
                Stage.Set(MeshChamfer1, MeshList.AddFromStream(record));
            }
        Stage.BindRenderSurface();
        Random.seed(1);
        CreatePhysicsWorld(Vector3(200, 200, 200));
        AddFloor(Objects);
    }
    ~TPhysicsShow()
    {
        Objects.FreeAll();
        DestroyPhysicsWorld();
    }

    // One frame and one tick in the controller's order.
    void Frame(TDemoScript& part)
    {
        part.PrepareScene();
        RenderPhysics();
        part.Render();
        StepPhysics(TickMs);
        part.Update();
        Objects.UpdateAll();
    }

    void RenderPhysics()
    {
        PhysicsSurface->Clear(0);
        PhysicsScene->Clear();
        Objects.RenderAll(*PhysicsScene);
        PhysicsScene->Transform(*PhysicsCamera->Matrix);
        PhysicsScene->Render(*PhysicsSurface);
    }

private:
    TShowStage Stage;
    TFluxMeshes4& MeshList = Stage.Bind(Meshes);
    TNewtonObjects& Objects = Stage.BindPhysics();

public:
    TScriptObject Root{nullptr};
};

// Runs `part` from its start for `ticks` frames untimed, then times one physics step.
template <class TPart>
void TickAfter(benchmark::State& state, float start)
{
    const int64_t ticks = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        {
            auto show = std::make_unique<TPhysicsShow>();
            TPart* part = NewScript<TPart>(&show->Root);
            for (int64_t t = 0; t < ticks; ++t) {
                // The tune plays an order in 7.68 s: 460.8 ticks.
                MusicPosition.store(start + static_cast<float>(t) / 460.8f);
                show->Frame(*part);
            }
            state.ResumeTiming();
            StepPhysics(TickMs);
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

// The wall is busiest late in its part: 42 wall boxes, two heavy ones and a box every fourth
// tick raining onto the heap.
void BM_WallTick(benchmark::State& state) { TickAfter<TOneWallChoke>(state, 3.0f); }
BENCHMARK(BM_WallTick)->Arg(60)->Arg(200)->Arg(300)->Arg(430)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_StackTick(benchmark::State& state) { TickAfter<TThreeWallChoke>(state, 4.0f); }
BENCHMARK(BM_StackTick)
    ->Arg(1)
    ->Arg(60)
    ->Arg(120)
    ->Arg(180)
    ->Arg(240)
    ->Arg(360)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

// Drawing every box into the physics picture, once the stack lies on the floor in view.
void BM_RenderStack(benchmark::State& state)
{
    TPhysicsShow show;
    TThreeWallChoke* part = NewScript<TThreeWallChoke>(&show.Root);
    for (int t = 0; t < 300; ++t) {
        MusicPosition.store(4.0f + static_cast<float>(t) / 460.8f);
        show.Frame(*part);
    }
    for (auto _ : state)
        show.RenderPhysics();
    state.counters["faces"] = static_cast<double>(PhysicsScene->FaceCount);
}
BENCHMARK(BM_RenderStack)->Unit(benchmark::kMicrosecond);

}  // namespace

// Transform + Render of the show's heaviest scenes: the opening shell of 98 chamfered boxes
// under one light, and two knots under three lights. Stage figures: AddMesh + Transform with
// and without lights (the difference is the lighting; with the one-vertex lighting lanes
// too), Render with an empty clip rectangle (sort and projection, no filling) and the full
// Render (filling is the difference).
#include <benchmark/benchmark.h>

#include <cmath>
#include <map>
#include <numbers>

#include "WorkCounters.h"
#include "app/ShowSettings.h"
#include "builder/MeshBuilder.h"
#include "scene/FluxMeshes4.h"
#include "scene/FluxScene.h"
#include "scene/FluxSceneLanes.h"
#include "streams/MemoryStreams.h"
#include "surfaces/SystemSurfaces.h"

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// Loads a mesh on the first request for its key and keeps it in function statics, so later builds
// and later benchmarks pay only for a map lookup. A key that matches no show mesh never enters the
// map, and `at` then throws std::out_of_range.
const TFluxMesh4& ShowMesh(const std::string& key)
{
    static TFluxMeshes4 meshes;
    static std::map<std::string, int32_t> indices;
    if (!indices.contains(key))
        for (const TNamedMesh& named : ShowMeshes())
            if (named.Key == key) {
                const std::vector<uint8_t> bytes = MakeMeshRecord(named.Mesh);
                TMemoryStream stream;
                stream.Write(bytes.data(), static_cast<int64_t>(bytes.size()));
                indices[key] = meshes.AddFromStream(stream);
            }
    return *meshes.Item(indices.at(key));
}

// What the timing loop needs from a scene. Lights, aspect and view are set once, in the derived
// constructor, while Build adds only meshes, so it can be repeated after each Scene.Clear()
// without piling up lights.
struct TBenchScene {
    TFluxScene Scene;
    TSystemSurface Target;
    TMatrix4 View = IdentityMatrix;
    int32_t LightCount = 0;

    virtual ~TBenchScene() = default;
    virtual void Build() = 0;
    TBenchScene() { Target.SetSize(RenderWidth, RenderHeight); }
};

// The opening part's shell at a mid-animation tick: 98 boxes, each wobbled, placed and turned.
struct TShellScene : TBenchScene {
    TShellScene()
    {
        Scene.AspectFactor = SceneAspectFactor;
        Scene.Lights.Add({Vector4(20, 20, -20), {0, 0}, 4000.0f, 0x00FFFFFF, 0x00FFE000});
        TFluxMatrix view;
        // The eye stands at about (0, 14.2, -17.2) and looks at the origin.
        view.LookAt(Vector4(0, 12 + 4 * std::cos(1.0f), -20 + 4 * std::cos(0.8f)), ZeroVector4, AxisYVector4);
        View = *view.Matrix;
    }
    void Build() override
    {
        const TFluxMesh4& box = ShowMesh("chamfer1.mesh");
        // The tick is a constant, so every Build yields the same 98 matrices and all iterations do
        // equal work.
        const float t = 100, expand = 1, spacing = 2;
        const TMatrix4 r0 = MatRotateY(0.7f);
        const TMatrix4 scale = MatScale({1.8f, 1.8f, 1.8f});
        // The order of the products matters: scale and both turns come before the translation, so
        // a box wobbles about its own centre, and `after` then swings the placed box about the
        // origin. Each sine and cosine pair sums to within ±2, which limits a turn to 0.2 Pi, or
        // 36 degrees.
        const auto wobble = [&](float i, float j, bool ring, const TVector3& p, const TMatrix4& after) {
            const float a0 = std::sin(0.1f * t + j * 0.5f * Pi / 4),
                        a1 = std::cos(0.1231f * t + i * 0.5f * Pi / 4);
            const float a2 = std::sin(0.08941f * t + j * 0.471f * Pi / 4),
                        a3 = std::cos(0.09581f * t + i * 0.531f * Pi / 4);
            TMatrix4 m = MatMultiply(scale, MatRotateY((a0 + a1) * 0.1f * Pi));
            m = MatMultiply(m, ring ? MatRotateZ((a2 + a3) * 0.1f * Pi) : MatRotateX((a2 + a3) * 0.1f * Pi));
            m = MatMultiply(MatMultiply(m, MatTranslate(p)), after);
            Scene.AddMesh(box, m, 0x00FF0000);
        };
        // Whole numbers as floats: the grid's rows, columns and layers.
        for (float k = 0; k < 2; ++k)
            for (float i = 0; i < 5; ++i)
                for (float j = 0; j < 5; ++j)
                    wobble(i, j, false,
                           {(j - 2) * spacing * expand, (i - 2) * spacing * expand, (k - 0.5f) * 8 * expand},
                           r0);
        // The two 5 by 5 layers above lie at z = -4 and 4 and give 50 boxes; these four sides fill
        // the gap between them with 4 * 4 * 3 = 48 more. A side stands at x = 4 with y from -4 to
        // 2 and z from -2 to 2, then turns by s quarter circles. It leaves out y = 4 because a
        // neighbouring side's first column lands on that corner.
        for (float s = 0; s < 4; ++s)
            for (float i = 0; i < 4; ++i)
                for (float j = 1; j <= 3; ++j)
                    wobble(i, j, true,
                           {8 * 0.5f * expand, (i - 2) * spacing * expand, (j - 2) * spacing * expand},
                           MatMultiply(MatRotateZ(s * Pi / 2), r0));
    }
};

// Two spinning knots seen from 300 units under three orbiting coloured lights.
struct TKnotScene : TBenchScene {
    TKnotScene()
    {
        Scene.AspectFactor = SceneAspectFactor;
        Scene.Lights.Add({Vector4(250, 40, 0), {0, 0}, 4000.0f, 0x00FF0000, 0x00FFBB00});
        Scene.Lights.Add({Vector4(30, 250, 0), {0, 0}, 4000.0f, 0x0000FF00, 0x0000FFAB});
        Scene.Lights.Add({Vector4(-40, 0, 250), {0, 0}, 4000.0f, 0x000000FF, 0x009500FF});
        TFluxMatrix view;
        view.LookAt(Vector4(-300, 0, 0), ZeroVector4, AxisYVector4);
        View = *view.Matrix;
    }
    void Build() override
    {
        const TFluxMesh4& knot = ShowMesh("mediumknot100.mesh");
        TFluxMatrix world;
        // Both knots stay at the origin and differ only in their spin about Z, -7.574 radians here
        // and -12.4 for the second.
        world.RotateZ(-100 * 0.07574);
        world.RotateX(Pi / 2);
        Scene.AddMesh(knot, *world.Matrix, 0x00FFFFFF);
        // The rotations accumulate in `world`, so without this reset the second knot would inherit
        // the first one's turn.
        world.LoadIdentity();
        world.RotateZ(-100 * 0.124);
        world.RotateX(Pi / 2);
        Scene.AddMesh(knot, *world.Matrix, 0x00FFFFFF);
    }
};

// Whole, TransformOnly and the two lighting variants also time Clear and Build, whereas
// RenderNoFill times Render alone. The cost of filling is therefore Whole minus TransformOnly
// minus RenderNoFill.
enum class TStage { Whole, TransformOnly, TransformScalarLighting, TransformUnlit, RenderNoFill };

template <class TScene, TStage Stage>
void BM_Scene(benchmark::State& state)
{
    TScene bench;
    // Clearing once is enough, since Build adds no lights.
    if (Stage == TStage::TransformUnlit)
        bench.Scene.Lights.Clear();
    if (Stage == TStage::RenderNoFill)
        bench.Scene.ClipRect = {0, 0, 0, 0};
    const TWorkCounters work = WorkSnapshot();
    for (auto _ : state) {
        if (Stage == TStage::RenderNoFill) {
            // The scene is rebuilt and transformed with the clock stopped, so only the Render call
            // further down is measured.
            state.PauseTiming();
            bench.Scene.Clear();
            bench.Build();
            bench.Scene.Transform(bench.View);
            state.ResumeTiming();
        } else {
            bench.Scene.Clear();
            bench.Build();
            if (Stage == TStage::TransformScalarLighting)
                TFluxSceneLanes::Transform(bench.Scene, bench.View, 1);
            else
                bench.Scene.Transform(bench.View);
        }
        if (Stage == TStage::Whole || Stage == TStage::RenderNoFill)
            bench.Scene.Render(bench.Target);
        benchmark::ClobberMemory();
    }
    ReportWork(state, work);
    int32_t visible = 0;
    // The scene is cleared before each build, so these figures describe the last iteration's scene
    // and not a sum over all of them.
    for (int32_t i = 0; i < bench.Scene.FaceCount; ++i)
        visible += bench.Scene.SceneFaces[static_cast<size_t>(i)].Visible;
    state.counters["vertices"] = bench.Scene.VertexCount;
    state.counters["faces"] = bench.Scene.FaceCount;
    state.counters["visible"] = visible;
    // This flag multiplies the value by the iteration count and divides by the measured time: 1000
    // faces over 500 iterations in 0.25 s would show as 2 million per second.
    state.counters["faces/s"] = benchmark::Counter(static_cast<double>(bench.Scene.FaceCount),
                                                   benchmark::Counter::kIsIterationInvariantRate);
    state.counters["vertices/s"] = benchmark::Counter(static_cast<double>(bench.Scene.VertexCount),
                                                      benchmark::Counter::kIsIterationInvariantRate);
}

BENCHMARK(BM_Scene<TShellScene, TStage::Whole>);
BENCHMARK(BM_Scene<TShellScene, TStage::TransformOnly>);
BENCHMARK(BM_Scene<TShellScene, TStage::TransformScalarLighting>);
BENCHMARK(BM_Scene<TShellScene, TStage::TransformUnlit>);
BENCHMARK(BM_Scene<TShellScene, TStage::RenderNoFill>);
BENCHMARK(BM_Scene<TKnotScene, TStage::Whole>);
BENCHMARK(BM_Scene<TKnotScene, TStage::TransformOnly>);
BENCHMARK(BM_Scene<TKnotScene, TStage::TransformScalarLighting>);
BENCHMARK(BM_Scene<TKnotScene, TStage::TransformUnlit>);
BENCHMARK(BM_Scene<TKnotScene, TStage::RenderNoFill>);

}  // namespace

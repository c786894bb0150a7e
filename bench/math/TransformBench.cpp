// Vectors per second of the vector-transform paths, on a mesh-sized and a scene-sized array.
#include <benchmark/benchmark.h>

#include <random>

#include "math/FluxMatrix.h"
#include "math/TransformLanes.h"

namespace {

using TTransform = void (*)(const TVector4*, TVector4*, int32_t, const TMatrix4&);

// The routine is a template argument, so each registration below times its own instantiation over
// identical vectors: the fixed seed repeats the same values in every run.
template <TTransform Transform>
void BM_TransformVectors4(benchmark::State& state)
{
    const auto count = static_cast<int32_t>(state.range(0));
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-10, 10);
    TVectors4 source, target;
    for (int32_t i = 0; i < count; ++i)
        source.Add(Vector4(value(random), value(random), value(random)));
    target.Grow(count);
    TFluxMatrix m;
    m.RotateX(0.3);
    m.RotateY(1.1);
    m.Multiply(MatTranslate({1, 2, 30}));
    // Only the wide form is checked. Returning before the loop keeps it from running on a
    // processor without AVX2.
    if (Transform == TransformVectors4Wide && !CpuFeatures().AVX2) {
        state.SkipWithError("the wide form needs AVX2");
        return;
    }
    for (auto _ : state) {
        // The third argument is half the vector count, rounded up: 256 for 512 vectors, 8192 for
        // 16384. The rate below still counts single vectors.
        Transform(source.Items(0), target.Items(0), (count + 1) / 2, *m.Matrix);
        benchmark::DoNotOptimize(target.Items(0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(BM_TransformVectors4<TransformVectors4Wide>)->Arg(512)->Arg(16384);
BENCHMARK(BM_TransformVectors4<TransformVectors4With<true>>)->Arg(512)->Arg(16384);
BENCHMARK(BM_TransformVectors4<TransformVectors4With<false>>)->Arg(512)->Arg(16384);

}  // namespace

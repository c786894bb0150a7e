// The cost of one physics tick of 1/60 s while the tall stack of 175 boxes falls and settles.
#include <benchmark/benchmark.h>

#include "physics/TalvexPhysics.h"

namespace {

// The floor and the tall stack: 25 layers of seven boxes climbing diagonally.
void BuildStack(TNewtonObjects& objects) {
    TNewtonCustomBox* floor = objects.Create<TNewtonCustomBox>(Vector3(400, 1, 400));
    floor->SetPosition(Vector3(0, -1, 0));
    for (int i = 0; i < 25; ++i)
        for (int j = 0; j < 7; ++j) {
            TNewtonCustomBox* box = objects.Create<TNewtonCustomBox>(Vector3(2, 2, 2));
            box->SetPosition(Vector3(static_cast<float>((j - 3) * 2), static_cast<float>(i * 7 + 5 + j * 3),
                                     static_cast<float>(j * 1.5 - 0.5)));
            box->SetMass(10);
        }
}

constexpr float TickMs = 1000.0f / 60;

// One tick after the stack has fallen for state.range(0) ticks.
void BM_StackTickAt(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        CreatePhysicsWorld(Vector3(200, 200, 200));
        auto objects = std::make_unique<TNewtonObjects>();
        BuildStack(*objects);
        for (int64_t t = 0; t < state.range(0); ++t)
            StepPhysics(TickMs);
        state.ResumeTiming();
        StepPhysics(TickMs);
        state.PauseTiming();
        objects.reset();
        DestroyPhysicsWorld();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_StackTickAt)->Arg(0)->Arg(60)->Arg(120)->Arg(180)->Arg(240)->Arg(360)->Arg(600)->Iterations(10)
    ->Unit(benchmark::kMillisecond);

// The whole fall: ten seconds of ticks, reported per tick.
void BM_StackFallPerTick(benchmark::State& state) {
    constexpr int Ticks = 600;
    for (auto _ : state) {
        state.PauseTiming();
        CreatePhysicsWorld(Vector3(200, 200, 200));
        auto objects = std::make_unique<TNewtonObjects>();
        BuildStack(*objects);
        state.ResumeTiming();
        for (int t = 0; t < Ticks; ++t)
            StepPhysics(TickMs);
        state.PauseTiming();
        objects.reset();
        DestroyPhysicsWorld();
        state.ResumeTiming();
    }
    state.counters["per_tick"] = benchmark::Counter(static_cast<double>(state.iterations() * Ticks),
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StackFallPerTick)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

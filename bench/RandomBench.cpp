#include "base/Random.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

// The bare engine, for comparison with the game's draws.
void BM_RandomEngineBaseline(benchmark::State& state)
{
    std::mt19937 engine(5489);
    for (auto _ : state)
        benchmark::DoNotOptimize(engine());
}
BENCHMARK(BM_RandomEngineBaseline);

void BM_RandomInt(benchmark::State& state)
{
    seedRandom(5489);
    for (auto _ : state)
        benchmark::DoNotOptimize(randomInt());
}
BENCHMARK(BM_RandomInt);

void BM_RandomIntInRange(benchmark::State& state)
{
    seedRandom(5489);
    for (auto _ : state)
        benchmark::DoNotOptimize(randomIntInRange(-100, 100));
}
BENCHMARK(BM_RandomIntInRange);

void BM_RandomCanonical(benchmark::State& state)
{
    seedRandom(5489);
    for (auto _ : state)
        benchmark::DoNotOptimize(randomCanonical());
}
BENCHMARK(BM_RandomCanonical);

void BM_RandomFloatInRange(benchmark::State& state)
{
    seedRandom(5489);
    for (auto _ : state)
        benchmark::DoNotOptimize(randomFloatInRange(-32.0f, 32.0f));
}
BENCHMARK(BM_RandomFloatInRange);

// A floor's worth of reseeding: the cost of seedRandom plus the first draw, which regenerates the state.
void BM_RandomSeedAndDraw(benchmark::State& state)
{
    uint32_t seed = 0;
    for (auto _ : state) {
        seedRandom(++seed);
        benchmark::DoNotOptimize(randomInt());
    }
}
BENCHMARK(BM_RandomSeedAndDraw);

} // namespace

#include "base/Random.h"
#include "resources/gfx/Particle.h"
#include "resources/gfx/ParticleLevelInterface.h"
#include "resources/gfx/ParticleSystem.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

// Stepping the level's full pool of 1024 particles: debris that collides with the tiles, drifting smoke
// that does not, and a mix of every kind. Each iteration is one step of the whole pool; records that die are
// replaced at once, so the pool stays full.

namespace {

// A 64 x 32 level with a floor, a few pillars and water in its lower part.
class BenchLevel : public ParticleLevelInterface {
public:
    BenchLevel()
        : solid(static_cast<size_t>(WIDTH * HEIGHT), false)
        , pool(1024, this)
    {
        for (int x = 0; x < WIDTH; ++x)
            solid[index(x, HEIGHT - 4)] = true;
        for (int x = 4; x < WIDTH; x += 8)
            for (int y = HEIGHT - 10; y < HEIGHT - 4; ++y)
                solid[index(x, y)] = true;
    }

    float getGravity() const override { return 0.16f; }
    int getWidthInTiles() const override { return WIDTH; }
    int getHeightInTiles() const override { return HEIGHT; }
    TileFaces getTileFaces(int tileX, int tileY) const override
    {
        TileFaces faces;
        if (solid[index(tileX, tileY)]) {
            faces.solidLeft = !solidAt(tileX - 1, tileY);
            faces.solidTop = !solidAt(tileX, tileY - 1);
            faces.solidRight = !solidAt(tileX + 1, tileY);
            faces.solidBottom = !solidAt(tileX, tileY + 1);
        }
        return faces;
    }
    bool isOpenLeft() const override { return false; }
    bool isOpenRight() const override { return false; }
    bool isTileSolid(float tileX, float tileY) const override
    {
        return solidAt(static_cast<int>(std::floor(tileX)), static_cast<int>(std::floor(tileY)));
    }
    bool isPointInWater(float, float y) const override { return y > (HEIGHT - 6) * 16.f; }
    bool areParticlesEnabled() const override { return true; }
    ParticleSystem* getParticleSystem() override { return &pool; }

    static constexpr int WIDTH = 64;
    static constexpr int HEIGHT = 32;

private:
    size_t index(int x, int y) const { return static_cast<size_t>(y * WIDTH + x); }
    bool solidAt(int x, int y) const { return x >= 0 && x < WIDTH && y >= 0 && y < HEIGHT && solid[index(x, y)]; }

    std::vector<bool> solid;

public:
    ParticleSystem pool;
};

void fill(BenchLevel& level, const std::vector<int>& kinds)
{
    std::size_t next = 0;
    while (level.pool.add(
        64.f + randomFloat() * 900.f, 64.f + randomFloat() * 300.f, kinds[next % kinds.size()], 0, false))
        ++next;
}

void stepFullPool(benchmark::State& state, const std::vector<int>& kinds)
{
    seedRandom(77);
    BenchLevel level;
    fill(level, kinds);
    for (auto _ : state) {
        level.pool.step();
        fill(level, kinds);
        benchmark::DoNotOptimize(level.pool.getParticle(0).x);
    }
    state.SetItemsProcessed(state.iterations() * level.pool.getCapacity());
}

void BM_ParticleStepDebris(benchmark::State& state)
{
    stepFullPool(state, { 0, 14, 30, 35, 41 });
}

void BM_ParticleStepSmoke(benchmark::State& state)
{
    stepFullPool(state, { 5, 8, 15, 43, 45 });
}

void BM_ParticleStepAllKinds(benchmark::State& state)
{
    std::vector<int> kinds;
    for (int kind = 0; kind < Particle::KIND_COUNT; ++kind)
        if (kind != 4) // lives for an hour and would take the pool over
            kinds.push_back(kind);
    stepFullPool(state, kinds);
}

} // namespace

BENCHMARK(BM_ParticleStepDebris);
BENCHMARK(BM_ParticleStepSmoke);
BENCHMARK(BM_ParticleStepAllKinds);

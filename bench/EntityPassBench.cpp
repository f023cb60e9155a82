#include "base/Random.h"
#include "entity/Entity.h"
#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"
#include "level/Level.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

// One entity pass of a busy floor: every entity's step with its tile step, then the collision pass (leaf
// updates, pair cache, overlap tests, doCollision, push-apart of solid pairs).

namespace {

// Wanders at its own speed and turns at the walls of the floor; counts the contacts it is told about.
struct Wanderer : Entity {
    Wanderer(float x, float y, float worldWidth, float worldHeight)
        : Entity(x, EntityType::DOODAD, y, 16.f, 16.f)
        , maxX(worldWidth - 32.f)
        , maxY(worldHeight - 32.f)
    {
    }
    void step() override
    {
        x += vx;
        y += vy;
        if (x < 16.f || x > maxX)
            vx = -vx;
        if (y < 16.f || y > maxY)
            vy = -vy;
    }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { ++contacts; }

    float maxX;
    float maxY;
    std::int64_t contacts = 0;
};

void BM_EntityPass(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    // 4 x 4 rooms of 40 x 30 tiles: 2560 x 1920 pixels, lit throughout.
    Level level(4, 4, 40, 30, 0);
    for (int tx = 0; tx < level.width; ++tx)
        for (int ty = 0; ty < level.height; ++ty)
            level.getTile(tx, ty)->light = 200;
    EntityList entities;
    level.setEntities(&entities);
    bvhTree tree;

    seedRandom(2024);
    const float w = static_cast<float>(level.width) * 16.f;
    const float h = static_cast<float>(level.height) * 16.f;
    std::vector<std::shared_ptr<Wanderer>> wanderers;
    for (int i = 0; i < count; ++i) {
        auto e
            = std::make_shared<Wanderer>(randomFloatInRange(16.f, w - 32.f), randomFloatInRange(16.f, h - 32.f), w, h);
        e->vx = randomFloatInRange(-2.f, 2.f);
        e->vy = randomFloatInRange(-2.f, 2.f);
        e->solid = i % 4 == 0;
        std::shared_ptr<Entity> base = e;
        level.addEntity(base);
        wanderers.push_back(e);
    }
    // Settle the tree and the pair cache first.
    EntityHandler::step(entities, tree, false);
    EntityHandler::collide(entities, tree, {}, false);

    for (auto _ : state) {
        EntityHandler::step(entities, tree, false);
        EntityHandler::collide(entities, tree, {}, false);
    }

    std::int64_t contacts = 0;
    for (const auto& e : wanderers)
        contacts += e->contacts;
    std::size_t pairs = 0;
    for (const auto& r : tree.pairs)
        pairs += r.entityA != nullptr;
    state.counters["cachedPairs"] = static_cast<double>(pairs);
    state.counters["contactsPerPass"]
        = benchmark::Counter(static_cast<double>(contacts), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_EntityPass)->Arg(500)->Arg(2000)->Unit(benchmark::kMicrosecond);

} // namespace

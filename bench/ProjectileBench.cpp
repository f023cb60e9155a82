#include "AllocationCounter.h"

#include "base/Random.h"
#include "combat/CombatKinds.h"
#include "combat/Projectile.h"
#include "entity/Entity.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"
#include "level/Level.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

// A client's step and draw of a busy floor: 200 replicated projectiles among 300 entities. The step is the
// client's pass over replicated entities (each projectile's own frame and contact pass, through the broad-phase
// tree) and the collision pass of its local entities; the draw draws every projectile once.

namespace {

// A target nothing reaches (the benchmark loads no sheets, so a sprite's draw stops before the target).
class NoTarget : public sf::RenderTarget {
public:
    sf::Vector2u getSize() const override { return { 0, 0 }; }
};

// Wanders at its own speed and turns at the walls of the floor.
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
    void doCollision(const std::shared_ptr<Entity>&) override { }

    float maxX;
    float maxY;
};

void BM_ProjectileClientStepAndDraw(benchmark::State& state)
{
    const int projectiles = static_cast<int>(state.range(0));
    const int others = static_cast<int>(state.range(1)) - projectiles;
    Entity::initEntityStringIdentifiers();
    registerCombatKinds();
    // 4 x 4 rooms of 40 x 30 tiles: 2560 x 1920 pixels, lit throughout.
    Level level(4, 4, 40, 30, 0);
    level.isClientSide = true;
    for (int tx = 0; tx < level.width; ++tx)
        for (int ty = 0; ty < level.height; ++ty)
            level.getTile(tx, ty)->light = 200;
    EntityList entities;
    level.setEntities(&entities);
    bvhTree tree;
    // The third argument 0 leaves the level without its tree: each contact pass then walks the whole list.
    level.broadPhase = state.range(2) != 0 ? &tree : nullptr;
    EntityHandler::NetIdMap byNetId;

    seedRandom(2035);
    const float w = static_cast<float>(level.width) * 16.f;
    const float h = static_cast<float>(level.height) * 16.f;
    for (int i = 0; i < others; ++i) {
        std::shared_ptr<Entity> e
            = std::make_shared<Wanderer>(randomFloatInRange(16.f, w - 32.f), randomFloatInRange(16.f, h - 32.f), w, h);
        e->vx = randomFloatInRange(-1.f, 1.f);
        e->vy = randomFloatInRange(-1.f, 1.f);
        level.addEntity(e);
    }
    std::vector<std::shared_ptr<Projectile>> shots;
    for (int i = 0; i < projectiles; ++i) {
        // What the server sends: a giant arrow in flight, which a client copy flies without ending it.
        Projectile sent(randomFloatInRange(64.f, w - 64.f), randomFloatInRange(64.f, h - 64.f),
            randomFloatInRange(-1.5f, 1.5f), randomFloatInRange(-1.5f, 1.5f), Projectile::GIANT_ARROW, 1, 4, 0, nullptr,
            Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
        std::shared_ptr<Entity> made = EntityFactory::getKind(EntityType::PROJECTILE).make(EntityFactory::Making());
        made->networked = true;
        made->netId = i;
        level.addEntity(made);
        auto shot = std::static_pointer_cast<Projectile>(made);
        shot->setEntityState(sent.getEntityState());
        // A sprite to draw. The benchmark loads no sheets, so every draw looks its sheet up again; a mask sheet's
        // look-up copies no name, which keeps the count to what the projectile's own drawing allocates.
        shot->copyWeaponSprite(nullptr);
        byNetId[i] = made;
        shots.push_back(shot);
    }
    NoTarget target;
    // Settle the tree, the pair cache and the contact pass's lists first, so the steps measured are the steady state.
    for (int i = 0; i < 200; ++i) {
        EntityHandler::interpolate(entities, tree, byNetId);
        EntityHandler::collide(entities, tree, {}, true);
    }

    std::uint64_t stepAllocations = 0;
    std::uint64_t drawAllocations = 0;
    std::int64_t quietSteps = 0;
    for (auto _ : state) {
        const std::uint64_t before = benchalloc::count();
        EntityHandler::interpolate(entities, tree, byNetId);
        EntityHandler::collide(entities, tree, {}, true);
        const std::uint64_t stepped = benchalloc::count();
        for (const auto& shot : shots)
            shot->draw(target);
        drawAllocations += benchalloc::count() - stepped;
        stepAllocations += stepped - before;
        quietSteps += stepped == before ? 1 : 0;
    }
    state.counters["alloc-free"] = benchmark::Counter(static_cast<double>(quietSteps), benchmark::Counter::kAvgIterations);
    state.counters["stepAllocations"]
        = benchmark::Counter(static_cast<double>(stepAllocations), benchmark::Counter::kAvgIterations);
    state.counters["drawAllocations"]
        = benchmark::Counter(static_cast<double>(drawAllocations), benchmark::Counter::kAvgIterations);
    for (const std::shared_ptr<Entity>& entity : entities) {
        entity->setLevel(nullptr);
        entity->clearEntityListMark();
    }
}
BENCHMARK(BM_ProjectileClientStepAndDraw)->Args({ 200, 300, 1 })->Args({ 200, 300, 0 })->Unit(benchmark::kMicrosecond);

} // namespace

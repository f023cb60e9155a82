#include "AllocationCounter.h"

#include "base/Random.h"
#include "combat/CombatKinds.h"
#include "combat/Projectile.h"
#include "combat/SpecialEffect.h"
#include "combat/SpellEntity.h"
#include "entity/Entity.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"
#include "level/Level.h"
#include "resources/AssetCatalogue.h"
#include "resources/ResourceManager.h"
#include "resources/gfx/Sprite.h"

#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/Window/Context.hpp>

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// A client's busy fight with spells: 30 live spells of mixed kinds (light beams, lightning beams, mech beams,
// super lasers, bolts from the sky with their lightning, ball lightnings, frost novas, heal circles, rod shots
// and a rift) among 200 replicated projectiles. The step is the client's pass over replicated entities and the
// collision pass; the draw draws every projectile, spell and lightning into an off-screen target with the
// generated art of the spells' sheets (only where there is a display); its allocation count is the spells' and
// the lightnings' alone. The spells' drawing itself allocates nothing once warm: what the count shows is the
// render target's, one allocation each time a draw changes texture from the draw before (a spell of one kind
// after a spell of another, the super laser's head and body, the rift's two textures).

namespace {

// A target nothing reaches, for the step benchmark (no sheets are loaded there).
class NoTarget : public sf::RenderTarget {
public:
    sf::Vector2u getSize() const override { return { 0, 0 }; }
};

struct SheetOfKind {
    int kind;
    const char* sheet;
    int frameWidth;
    int frameHeight;
    int frames;
    int count; // spells of this kind
};

// The kinds of the fight, with the sheet their set-up gives them ("" for none).
constexpr SheetOfKind MIX[] = {
    { SpellEntity::LIGHTBEAM, "", 0, 0, 0, 4 },
    { SpellEntity::LIGHTNINGBEAM, "", 0, 0, 0, 2 },
    { SpellEntity::MECH_BEAM, "monster/boss_mech/beam.png", 16, 16, -1, 2 },
    { SpellEntity::SUPER_LASER, "monster/last_boss/second/beam_top.png", 48, 24, 3, 2 },
    { SpellEntity::LIGHTNING, "", 0, 0, 0, 3 },
    { SpellEntity::BALL_LIGHTNING, "fx/lightning-ball.png", 32, 32, -1, 3 },
    { SpellEntity::FROST_NOVA, "fx/frost_nova_big.png", 150, 150, -1, 3 },
    { SpellEntity::HEAL_CIRCLE, "fx/holy_nova.png", 150, 150, -1, 2 },
    { SpellEntity::ROD_MAGIC, "projectiles/magic-rod.png", 8, 8, 4, 3 },
    { SpellEntity::ROD_WAVE, "projectiles/wave-rod.png", 16, 16, -1, 3 },
    { SpellEntity::METEOR_MARKER, "fx/meteor_indicator.png", 8, 8, -1, 2 },
    { SpellEntity::DIMENSION_RIFT, "monster/last_boss/environment/rift-particle.png", 64, 64, -1, 1 },
};

struct Fight {
    Level level { 4, 4, 40, 30, 0 };
    EntityList entities;
    bvhTree tree;
    EntityHandler::NetIdMap byNetId;
    std::vector<std::shared_ptr<SpellEntity>> spells;
    std::vector<std::shared_ptr<Entity>> drawn; // spells and their lightning
    std::vector<std::shared_ptr<Entity>> shots;

    Fight()
    {
        Entity::initEntityStringIdentifiers();
        registerCombatKinds();
        level.isClientSide = true;
        for (int tx = 0; tx < level.width; ++tx)
            for (int ty = 0; ty < level.height; ++ty)
                level.getTile(tx, ty)->light = 200;
        level.setEntities(&entities);
        level.broadPhase = &tree;
        seedRandom(2036);
        const float w = static_cast<float>(level.width) * 16.f;
        const float h = static_cast<float>(level.height) * 16.f;
        std::int32_t netId = 0;
        for (const SheetOfKind& mix : MIX)
            for (int i = 0; i < mix.count; ++i)
                addSpell(mix, randomFloatInRange(64.f, 600.f), randomFloatInRange(64.f, 300.f), netId++);
        for (int i = 0; i < 200; ++i) {
            // What the server sends: a giant arrow in flight, which a client copy flies without ending it.
            Projectile sent(randomFloatInRange(64.f, w - 64.f), randomFloatInRange(64.f, h - 64.f),
                randomFloatInRange(-1.5f, 1.5f), randomFloatInRange(-1.5f, 1.5f), Projectile::GIANT_ARROW, 1, 4, 0,
                nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
            std::shared_ptr<Entity> made = EntityFactory::getKind(EntityType::PROJECTILE).make(EntityFactory::Making());
            made->networked = true;
            made->netId = netId;
            level.addEntity(made);
            auto shot = std::static_pointer_cast<Projectile>(made);
            shot->setEntityState(sent.getEntityState());
            shot->copyWeaponSprite(nullptr);
            byNetId[netId++] = made;
            shots.push_back(made);
        }
        // Settle the tree and the pair cache first.
        step();
    }
    ~Fight()
    {
        for (const std::shared_ptr<Entity>& entity : entities) {
            entity->setLevel(nullptr);
            entity->clearEntityListMark();
        }
    }

    void addSpell(const SheetOfKind& mix, float x, float y, std::int32_t netId)
    {
        auto spell = std::make_shared<SpellEntity>(mix.kind, 1, x, y, false, nullptr);
        spell->isClientSide = true;
        spell->networked = true;
        spell->netId = netId;
        std::shared_ptr<Entity> entity = spell;
        level.addEntity(entity);
        // What the kind set-up gives the spell, where it has not given it yet.
        if (!spell->sprite && *mix.sheet != '\0')
            spell->sprite = std::make_unique<Sprite>(
                mix.sheet, mix.frameWidth, mix.frameHeight, mix.frames, 4, 0.f, 0.f, true, false, spell);
        spell->alwaysLit = true;
        spell->timerRunning = false;
        switch (mix.kind) {
        case SpellEntity::LIGHTBEAM:
        case SpellEntity::LIGHTNINGBEAM:
            // What the caster sets after adding a beam, and its step's ray (200 pixels, no wall in the way).
            spell->originX = x;
            spell->originY = y;
            spell->beamLength = 200.f;
            spell->beamWidth = 1.f;
            spell->beamAngle = randomFloatInRange(0.f, 6.28f);
            spell->beamEndX = x + 200.f * std::cos(spell->beamAngle);
            spell->beamEndY = y + 200.f * std::sin(spell->beamAngle);
            if (mix.kind == SpellEntity::LIGHTNINGBEAM && !spell->attachedEffect) {
                spell->attachedEffect
                    = std::make_shared<SpecialEffect>(x, y, SpecialEffect::ARC, spell->beamEndX, spell->beamEndY);
                std::shared_ptr<Entity> effect = spell->attachedEffect;
                level.addEntity(effect);
                drawn.push_back(effect);
            }
            break;
        case SpellEntity::MECH_BEAM:
            spell->width = 160.f;
            break;
        case SpellEntity::SUPER_LASER:
            spell->width = 40.f;
            spell->height = 160.f;
            if (!spell->auxSprite)
                spell->auxSprite = std::make_unique<Sprite>(
                    "monster/last_boss/second/beam.png", 48, 16, 3, 4, 0.f, 0.f, true, false, spell);
            break;
        case SpellEntity::LIGHTNING: {
            spell->width = 25.f;
            spell->height = 120.f;
            std::shared_ptr<Entity> bolt
                = std::make_shared<SpecialEffect>(x + 12.5f, y, SpecialEffect::BOLT, x + 12.5f, y + 120.f);
            level.addEntity(bolt);
            drawn.push_back(bolt);
            break;
        }
        case SpellEntity::FROST_NOVA:
        case SpellEntity::HEAL_CIRCLE:
            spell->stage = 20;
            spell->width = spell->height = 100.f;
            break;
        case SpellEntity::METEOR_MARKER:
            spell->width = 48.f;
            spell->height = 12.f;
            break;
        case SpellEntity::DIMENSION_RIFT:
            // The rift half open, with its outline.
            spell->width = 210.f;
            spell->height = 16.f;
            if (spell->riftRing.empty())
                spell->buildRiftOutline();
            break;
        default:
            break;
        }
        spells.push_back(spell);
        drawn.push_back(spell);
    }

    // Keeps every spell in the middle of its life, so that each iteration steps and draws the same fight.
    void rewind()
    {
        for (const auto& spell : spells) {
            spell->timer = spell->timerStart;
            spell->stage = std::min(spell->stage, 20);
            spell->dead = false;
        }
    }

    void step()
    {
        EntityHandler::interpolate(entities, tree, byNetId);
        EntityHandler::collide(entities, tree, {}, true);
        // The heal circle asks to reveal the map around it; the game's exploration pass takes the requests every
        // step, keeping the list's memory.
        level.revealEvents.clear();
    }
};

constexpr int WARM_UP_STEPS = 200;

void BM_SpellStep(benchmark::State& state)
{
    Fight fight;
    // Warm up: the contact pass's lists have grown to the fight's size, so the steps measured are the steady state.
    for (int i = 0; i < WARM_UP_STEPS; ++i) {
        fight.rewind();
        fight.step();
    }
    std::uint64_t allocations = 0;
    std::int64_t quietSteps = 0;
    for (auto _ : state) {
        fight.rewind();
        const std::uint64_t before = benchalloc::count();
        fight.step();
        const std::uint64_t made = benchalloc::count() - before;
        allocations += made;
        quietSteps += made == 0 ? 1 : 0;
    }
    state.counters["stepAllocations"]
        = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["alloc-free"] = benchmark::Counter(static_cast<double>(quietSteps), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SpellStep)->Unit(benchmark::kMicrosecond);

// The run folder's art for the fight, loaded as the game loads it, and an off-screen target.
struct DrawScene {
    std::filesystem::path folder;
    std::filesystem::path previous;
    sf::RenderTexture target;
    void (*finish)() = nullptr;
    bool ready = false;

    DrawScene()
    {
        previous = std::filesystem::current_path();
        folder = std::filesystem::temp_directory_path() / ("tarnvel-spellbench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::error_code failed;
        std::filesystem::create_directory_symlink(std::filesystem::path(TARNVEL_RUN_DIR) / "gfx", folder / "gfx", failed);
        if (failed)
            return;
        std::filesystem::current_path(folder);
        std::vector<AssetTask> tasks;
        for (const SheetOfKind& mix : MIX)
            if (*mix.sheet != '\0')
                tasks.push_back(AssetTask { ResourceTask::IMAGE_WITH_OUTLINE, mix.sheet, "", 0.f, 1.f });
        tasks.push_back(
            AssetTask { ResourceTask::IMAGE_WITH_OUTLINE, "monster/last_boss/second/beam.png", "", 0.f, 1.f });
        for (const char* texture :
            { "monster/last_boss/environment/rift.png", "monster/last_boss/environment/rift-edge.png" })
            tasks.push_back(AssetTask { ResourceTask::REPEATED_TEXTURE, texture, "", 0.f, 1.f });
        ResourceManager::initializeWithTasks(tasks, false, false, false);
        if (!target.create(640, 360))
            return;
        finish = reinterpret_cast<void (*)()>(sf::Context::getFunction("glFinish"));
        ready = true;
    }
    ~DrawScene()
    {
        ResourceManager::cleanUp();
        std::filesystem::current_path(previous);
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

void BM_SpellDraw(benchmark::State& state)
{
    static DrawScene scene;
    if (!scene.ready) {
        state.SkipWithError("the spell sheets or the off-screen target could not be made");
        return;
    }
    Fight fight;
    scene.target.setView(sf::View(sf::FloatRect(0.f, 0.f, 704.f, 396.f)));
    // One draw first: the sheets are looked up by name once.
    for (const std::shared_ptr<Entity>& entity : fight.drawn)
        entity->draw(scene.target);
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        scene.target.clear();
        // The projectiles look their sheet up by name on every draw (the scene loads none): not counted.
        for (const std::shared_ptr<Entity>& shot : fight.shots)
            shot->draw(scene.target);
        const std::uint64_t before = benchalloc::count();
        for (const std::shared_ptr<Entity>& entity : fight.drawn)
            entity->draw(scene.target);
        allocations += benchalloc::count() - before;
        if (scene.finish != nullptr)
            scene.finish();
    }
    state.counters["drawAllocations"]
        = benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

const bool registered = [] {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return false;
    benchmark::RegisterBenchmark("BM_SpellDraw", BM_SpellDraw)->Unit(benchmark::kMicrosecond)->UseRealTime();
    return true;
}();

} // namespace

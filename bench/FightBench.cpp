#include "AllocationCounter.h"
#include "EngineBenchSupport.h"
#include "combat/AttackScriptDatabase.h"
#include "entity/Monster.h"
#include "player/Player.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

// Four players fighting on the first floor among 40 target units: the knight and the rogue swing, the mage charges
// and releases its spell, the ranger shoots. One whole engine step as the client runs it, and the allocations the
// step makes once the fight is under way.

namespace {

using namespace enginebench;

// A target that stands still and takes every hit without dying.
struct TargetDummy : Monster {
    TargetDummy(float px, float py)
        : Monster(px, py, EntityType::GOBLIN, 16.f, 16.f)
    {
        hp = maxHp = 1.0e9f;
        isCreature = true;
    }
    void initSprites() override { }
    void drawSilhouette(sf::RenderTarget&) override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// The attack scripts of the build, loaded once into the scratch folder the engine benchmarks work in.
void ensureAttackScripts()
{
    static const bool loaded = [] {
        std::filesystem::copy_file(std::string(TARNVEL_RUN_DIR) + "/attacks.json", "attacks.json",
            std::filesystem::copy_options::overwrite_existing);
        AttackScriptDatabase::loadScripts();
        return true;
    }();
    (void)loaded;
}

// The button each slot works: pressed for `held` steps out of every `period`.
struct Pattern {
    InputAction action;
    int period;
    int held;
};
constexpr std::array<Pattern, 4> PATTERNS = { {
    { ACTION_MELEE, 24, 2 }, // knight
    { ACTION_MELEE, 16, 2 }, // rogue
    { ACTION_SKILL, 60, 40 }, // mage: charge, then release
    { ACTION_RANGE, 40, 20 }, // ranger: draw, then loose
} };

void setButtons(Input& input, long step)
{
    for (std::size_t slot = 0; slot < PATTERNS.size(); ++slot) {
        const Pattern& p = PATTERNS[slot];
        auto& actions = input.controllers[slot].currentActions;
        actions.reset(p.action);
        if (step % p.period < p.held)
            actions.set(p.action);
    }
}

void BM_FightStepFirstFloor(benchmark::State& state)
{
    ensureWorld();
    ensureAttackScripts();
    GameEngine engine;
    Input input;
    for (std::size_t slot = 0; slot < 4; ++slot)
        input.controllers[slot].enabled = true;
    startParty(engine, 4321);
    engine.loadNextLevel(nullptr);
    if (!engine.currLevel || engine.inIntermission) {
        state.SkipWithError("the first floor was not made");
        return;
    }
    long step = 0;
    // Past the entry fade: the party is in play.
    for (; step < 120; ++step)
        stepRun(engine, input);
    // Ten targets around each player, within reach of swords, spells and arrows.
    int targets = 0;
    for (const auto& player : engine.players) {
        if (!player)
            continue;
        for (int i = 0; i < 10; ++i) {
            const float dx = static_cast<float>((i % 5) * 14 - 28);
            const float dy = static_cast<float>((i / 5) * -18);
            std::shared_ptr<Entity> dummy
                = std::make_shared<TargetDummy>(player->getCenterX() + dx, player->y + player->height - 16.f + dy);
            dummy->team = 1;
            engine.currLevel->addEntity(dummy);
            ++targets;
        }
    }
    // Warm up: every kind of attack has run a few times.
    for (; step < 480; ++step) {
        setButtons(input, step);
        stepRun(engine, input);
    }
    // Players swinging or charging a spell, summed over the measured steps (the figure that shows the party fights).
    int attacks = 0;
    const std::uint64_t allocationsBefore = benchalloc::count();
    std::int64_t steps = 0;
    for (auto _ : state) {
        setButtons(input, step++);
        stepRun(engine, input);
        for (const auto& player : engine.players)
            attacks += player && (player->isAttacking || player->isCasting) ? 1 : 0;
        ++steps;
        benchmark::DoNotOptimize(engine.currLevel.get());
    }
    const std::uint64_t allocations = benchalloc::count() - allocationsBefore;
    state.counters["allocs/step"] = static_cast<double>(allocations) / static_cast<double>(steps > 0 ? steps : 1);
    state.counters["targets"] = static_cast<double>(targets);
    state.counters["fighting/step"] = static_cast<double>(attacks) / static_cast<double>(steps > 0 ? steps : 1);
    state.counters["entities"] = static_cast<double>(engine.entities.size());
}
BENCHMARK(BM_FightStepFirstFloor)->Unit(benchmark::kMicrosecond);

} // namespace

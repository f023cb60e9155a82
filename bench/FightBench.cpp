#include "AllocationCounter.h"
#include "EngineBenchSupport.h"
#include "combat/AttackScriptDatabase.h"
#include "entity/Monster.h"
#include "items/Item.h"
#include "player/Player.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

// Four players fighting on the first floor among 40 target units: the knight and the ranger swing, the rogue draws
// and looses its bow, the mage charges and releases its spell. One whole engine step as the client runs it, and the
// allocations the step makes once the fight is under way.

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

// The attack scripts of the build, loaded once into the scratch folder the engine benchmarks work in. False when
// the build has not written them (the art target makes them).
bool ensureAttackScripts()
{
    static const bool loaded = [] {
        std::error_code failed;
        std::filesystem::copy_file(std::string(TARNVEL_RUN_DIR) + "/attacks.json", "attacks.json",
            std::filesystem::copy_options::overwrite_existing, failed);
        if (failed)
            return false;
        AttackScriptDatabase::loadScripts();
        return true;
    }();
    return loaded;
}

// The button each slot works: pressed for `held` steps out of every `period`.
struct Pattern {
    InputAction action;
    int period;
    int held;
};
constexpr std::array<Pattern, 4> PATTERNS = { {
    { ACTION_MELEE, 24, 2 }, // knight: sword
    { ACTION_RANGE, 40, 20 }, // rogue: draw the bow, then loose
    { ACTION_SKILL, 60, 40 }, // mage: charge, then release
    { ACTION_MELEE, 20, 2 }, // ranger: club (the ranger's kit has no bow)
} };

// The rogue's quiver stays full, so that its bow keeps shooting however long the measurement runs.
void refillArrows(Player& player)
{
    const std::shared_ptr<Item> arrows = player.inventory.getAmmoItem();
    if (arrows && arrows->count < 30)
        arrows->count = 30;
}

void setButtons(GameEngine& engine, Input& input, long step)
{
    if (engine.players.size() > 1 && engine.players[1])
        refillArrows(*engine.players[1]);
    for (std::size_t slot = 0; slot < PATTERNS.size(); ++slot) {
        const Pattern& p = PATTERNS[slot];
        // Last step's buttons become the previous ones, as the input's own update does, so that a press and a
        // release are each seen once.
        auto& controller = input.controllers[slot];
        controller.previousActions = controller.currentActions;
        controller.currentActions.reset(p.action);
        if (step % p.period < p.held)
            controller.currentActions.set(p.action);
    }
}

void BM_FightStepFirstFloor(benchmark::State& state)
{
    ensureWorld();
    if (!ensureAttackScripts()) {
        state.SkipWithError("the build's attacks.json is missing");
        return;
    }
    GameEngine engine;
    Input input;
    if (!enterFirstFloor(engine, input, 4321, state))
        return;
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
        setButtons(engine, input, step);
        stepRun(engine, input);
    }
    // Steps in which each slot's player swings or charges a spell (the figures that show the party fights), and
    // steps that allocated nothing at all (what allocates is then a swing's weapon, a cast's spell, a sound).
    std::array<std::int64_t, PATTERNS.size()> fighting {};
    std::int64_t quietSteps = 0;
    const std::uint64_t allocationsBefore = benchalloc::count();
    std::int64_t steps = 0;
    for (auto _ : state) {
        const std::uint64_t stepStart = benchalloc::count();
        setButtons(engine, input, step++);
        stepRun(engine, input);
        if (benchalloc::count() == stepStart)
            ++quietSteps;
        for (std::size_t slot = 0; slot < fighting.size() && slot < engine.players.size(); ++slot) {
            const auto& player = engine.players[slot];
            fighting[slot] += player && (player->isAttacking || player->isCasting) ? 1 : 0;
        }
        ++steps;
        benchmark::DoNotOptimize(engine.currLevel.get());
    }
    const std::uint64_t allocations = benchalloc::count() - allocationsBefore;
    const double measured = static_cast<double>(steps > 0 ? steps : 1);
    std::int64_t attacks = 0;
    for (const std::int64_t count : fighting)
        attacks += count;
    state.counters["allocs/step"] = static_cast<double>(allocations) / measured;
    state.counters["alloc-free"] = static_cast<double>(quietSteps) / measured;
    state.counters["targets"] = static_cast<double>(targets);
    state.counters["fighting/step"] = static_cast<double>(attacks) / measured;
    constexpr std::array<const char*, PATTERNS.size()> CLASS_NAMES = { "knight", "rogue", "mage", "ranger" };
    for (std::size_t slot = 0; slot < fighting.size(); ++slot)
        state.counters[CLASS_NAMES[slot]] = static_cast<double>(fighting[slot]) / measured;
    state.counters["entities"] = static_cast<double>(engine.entities.size());
}
BENCHMARK(BM_FightStepFirstFloor)->Unit(benchmark::kMicrosecond);

} // namespace

#include "AllocationCounter.h"

#include "base/Log.h"
#include "base/Random.h"
#include "combat/AttackScriptDatabase.h"
#include "combat/Weapon.h"
#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"
#include "level/Level.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "resources/gfx/Sprite.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The attack data: loading the built-in attack file (read at every start) through the attack database, and one
// engine step of four knights swinging their swords in a loop. Each reports its allocations: "allocs" per load,
// "allocs_per_step" per step once the swings have run long enough for every list to reach its size.

namespace {

std::filesystem::path previousFolder;
std::filesystem::path benchFolder;
int previousReportingLevel = 0;

// A scratch folder holding a copy of the built-in attack file as "attacks.json", where the database reads it.
void enterAttackFolder(const benchmark::State&)
{
    std::error_code ec;
    previousFolder = std::filesystem::current_path(ec);
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "tarnvel_attackbench_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) {
        std::perror("AttackBench: mkdtemp");
        std::exit(1);
    }
    benchFolder = pattern;
    std::filesystem::copy_file(
        std::filesystem::path(TARNVEL_RUN_DIR) / "attacks.json", benchFolder / "attacks.json", ec);
    if (ec) {
        std::fprintf(stderr, "AttackBench: no attack file in %s\n", TARNVEL_RUN_DIR);
        std::exit(1);
    }
    std::filesystem::current_path(benchFolder, ec);
    previousReportingLevel = Log::reportingLevel;
    Log::reportingLevel = -1; // the figures are about the attacks, not logging
}

void leaveAttackFolder(const benchmark::State&)
{
    AttackScriptDatabase::clear();
    Log::reportingLevel = previousReportingLevel;
    std::error_code ec;
    std::filesystem::current_path(previousFolder, ec);
    std::filesystem::remove_all(benchFolder, ec);
}

void BM_BuiltInAttackFileLoad(benchmark::State& state)
{
    std::error_code ec;
    const auto bytes = std::filesystem::file_size("attacks.json", ec);
    std::size_t scripts = 0;
    std::size_t weapons = 0;
    const std::uint64_t before = benchalloc::count();
    for (auto _ : state) {
        AttackScriptDatabase::clear();
        AttackScriptDatabase::loadScripts();
        scripts = AttackScriptDatabase::attackScripts().size();
        weapons = AttackScriptDatabase::weaponPropertiesMap().size();
        if (scripts == 0) {
            state.SkipWithError("the attack file did not load");
            break;
        }
    }
    state.counters["allocs"]
        = benchmark::Counter(static_cast<double>(benchalloc::count() - before), benchmark::Counter::kAvgIterations);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
    state.counters["scripts"] = static_cast<double>(scripts);
    state.counters["weapons"] = static_cast<double>(weapons);
}
BENCHMARK(BM_BuiltInAttackFileLoad)
    ->Setup(enterAttackFolder)
    ->Teardown(leaveAttackFolder)
    ->Unit(benchmark::kMillisecond);

// A knight with no drawing and no contacts of its own.
struct BenchKnight : Player {
    using Player::Player;
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

enum class Swing { IDLE, STAB, AFTER_IMAGES };

// A floor with four knights 40 pixels apart, each holding the knight's sword (the stab of the built-in file with
// the "sword" weapon) with its image, as the weapon makes it when it enters a level with the sheet loaded.
struct SwingingKnights {
    explicit SwingingKnights(Swing swing)
        : level(2, 1, 40, 30, 0)
        , swing(swing)
    {
        for (int tx = 0; tx < level.width; ++tx)
            for (int ty = 0; ty < level.height; ++ty)
                level.setTileSolid(tx, ty, ty >= 20, false);
        level.setEntities(&entities);
        for (int i = 0; i < 4; ++i) {
            auto knight = std::make_shared<BenchKnight>(nullptr, 100.f + 40.f * i, 20.f * 16.f - 12.f, CLASS_KNIGHT, 0);
            knight->playerIndex = static_cast<std::uint8_t>(i);
            knight->locallyControlled = true;
            std::shared_ptr<Entity> entity = knight;
            level.addEntity(entity);
            // The stab draws no trail of its own; the sword's spin does. Here the stab leaves one: the script is
            // changed where the attack editor changes it, and the sword takes the changed script.
            AttackScriptDatabase::attackScripts().at("player-stab").useAfterImages = swing == Swing::AFTER_IMAGES;
            auto sword = std::make_shared<Weapon>("player-stab", "sword");
            knight->setCurrentWeapon(sword, nullptr);
            const WeaponProperties& p = *sword->weaponProperties;
            const std::shared_ptr<Entity> owner = sword;
            sword->sprite = std::make_unique<Sprite>(p.spriteSheetName, p.spriteWidth, p.spriteHeight, -1, 0, 0.f, 0.f,
                false, false, std::static_pointer_cast<SpriteEntityInterface>(owner));
            sword->sprite->setFrame(p.spriteFrame);
            sword->sprite->setPaused(true);
            sword->sprite->setOrigin(static_cast<float>(p.spriteWidth) * p.spriteAnchor.x,
                static_cast<float>(p.spriteHeight) * p.spriteAnchor.y);
            knights.push_back(knight);
            swords.push_back(sword);
        }
    }
    ~SwingingKnights()
    {
        for (const auto& entity : entities) {
            entity->setLevel(nullptr);
            entity->clearEntityListMark();
        }
    }

    // One step of the game: each knight's attack code keeps its sword swinging (a new swing as soon as one
    // ends, then the swing's attack step), then the engine's entity and collision passes.
    void step()
    {
        if (swing != Swing::IDLE) {
            for (std::size_t i = 0; i < knights.size(); ++i) {
                Weapon& sword = *swords[i];
                if (!sword.attacking)
                    sword.startSwing(0, false, knights[i]->team, 0.f);
                sword.stepAttack(knights[i]->facingLeft, false);
            }
        }
        EntityHandler::step(entities, tree, false);
        EntityHandler::collide(entities, tree, {}, false);
    }

    EntityList entities;
    Level level;
    Swing swing;
    std::vector<std::shared_ptr<BenchKnight>> knights;
    std::vector<std::shared_ptr<Weapon>> swords;
    bvhTree tree;
};

void enterSwingFolder(const benchmark::State& state)
{
    enterAttackFolder(state);
    AttackScriptDatabase::loadScripts();
}

void BM_FourKnightsSwinging(benchmark::State& state)
{
    seedRandom(2024);
    SwingingKnights world(static_cast<Swing>(state.range(0)));
    // Long enough for a full trail of after-images and for every list to reach its size.
    for (int i = 0; i < 400; ++i)
        world.step();
    const std::uint64_t before = benchalloc::count();
    for (auto _ : state)
        world.step();
    state.counters["allocs_per_step"]
        = benchmark::Counter(static_cast<double>(benchalloc::count() - before), benchmark::Counter::kAvgIterations);
    std::size_t images = 0;
    for (const auto& sword : world.swords)
        images += sword->afterImages.size();
    state.counters["after_images"] = static_cast<double>(images);
    state.counters["entities"] = static_cast<double>(world.entities.size());
}
BENCHMARK(BM_FourKnightsSwinging)
    ->Name("BM_FourKnightsSwinging/holding")
    ->Arg(static_cast<int>(Swing::IDLE))
    ->Setup(enterSwingFolder)
    ->Teardown(leaveAttackFolder);
BENCHMARK(BM_FourKnightsSwinging)
    ->Name("BM_FourKnightsSwinging/stab")
    ->Arg(static_cast<int>(Swing::STAB))
    ->Setup(enterSwingFolder)
    ->Teardown(leaveAttackFolder);
BENCHMARK(BM_FourKnightsSwinging)
    ->Name("BM_FourKnightsSwinging/stab_after_images")
    ->Arg(static_cast<int>(Swing::AFTER_IMAGES))
    ->Setup(enterSwingFolder)
    ->Teardown(leaveAttackFolder);

} // namespace

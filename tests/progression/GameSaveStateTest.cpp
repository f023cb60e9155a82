// A running game saved into a record and rebuilt from it: a real party in the start camp goes into a record,
// through the file's bytes and back into a running intermission; the new-game-plus step of a resume; and a resume
// whose intermission cannot be built leaves no run behind.
#include "progression/save/GameSave.h"

#include "entity/StatusEffect.h"
#include "game/GameEngine.h"
#include "items/Item.h"
#include "level/Act.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "player/Player.h"
#include "resources/ResourceManager.h"
#include "support/EngineTest.h"
#include "ui/PlayerMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t SACK = 230;
constexpr std::int32_t POTION = 12;
constexpr std::int32_t WAND = 68;

class GameSaveStateTest : public EngineTest {
protected:
    static void SetUpTestSuite()
    {
        EngineTest::SetUpTestSuite();
        world = std::make_shared<RoomDatabase>(true, std::string(TARNVEL_RUN_DIR) + "/rooms.json");
    }
    static void TearDownTestSuite() { world.reset(); }
    void SetUp() override
    {
        EngineTest::SetUp();
        ResourceManager::setBuiltInRoomDatabase(world);
    }
    void TearDown() override
    {
        ResourceManager::setBuiltInRoomDatabase(nullptr);
        EngineTest::TearDown();
    }

    // A new run in the start camp with a player of each listed class (7: an empty slot).
    void startRun(std::vector<std::int32_t> classes)
    {
        engine->newGame(std::move(classes), { 1, 0, 2, 0 }, { false });
        ASSERT_NE(engine->currLevel, nullptr);
    }
    std::shared_ptr<Item> makeItem(std::int32_t type, std::int32_t count = 1)
    {
        auto item = std::make_shared<Item>(engine->currLevel.get(), 0.f, 0.f, type, count);
        std::shared_ptr<Entity> entity = item;
        engine->currLevel->addEntity(entity);
        return item;
    }
    // The record read back from the file's bytes, as a load point would offer it.
    static GameSave throughFile(const GameSave& save, const std::string& path)
    {
        GameSave read;
        EXPECT_TRUE(read.loadFromBytes(save.toBytes(), path));
        return read;
    }

    static inline std::shared_ptr<RoomDatabase> world;
};

// A grid cell the slot's record leaves free.
GameSave::GridPosition freeCell(const GameSave::PlayerData& player)
{
    for (std::int32_t column = 0; column < 7; ++column)
        for (std::int32_t row = 0; row < 5; ++row) {
            bool taken = false;
            for (const GameSave::ItemData& item : player.items)
                taken = taken || (item.column == column && item.row == row);
            if (!taken)
                return { column, row };
        }
    return { -1, -1 };
}

TEST_F(GameSaveStateTest, ARunSavedInTheCampComesBackAsItWasInAnIntermission)
{
    startRun({ 0, 7, 2, 4 });
    const std::shared_ptr<Player> knight = engine->players[0];
    const std::shared_ptr<Player> mage = engine->players[2];
    ASSERT_TRUE(knight && mage && engine->players[3]);

    // A sack in a sack holding three potions; fractional health; 100 of 600 steps of an effect left.
    auto outer = makeItem(SACK);
    auto inner = makeItem(SACK);
    inner->addStoredItem(makeItem(POTION, 3));
    outer->addStoredItem(inner);
    ASSERT_TRUE(knight->inventory.pickUp(outer, true, false));
    knight->hp = 37.25f;
    auto effect = std::make_unique<StatusEffect>(knight, STATUS_FEATHERFALL, 600, 1.f);
    effect->remaining = 100;
    knight->addStatusEffect(std::move(effect));
    mage->swapPlayerToSkeleton();

    engine->setLevelArea(ACT_TWO, 4, false);
    engine->gold = 123;
    engine->goldCollected = 40;
    engine->experience = 55;
    engine->runSteps = 4321;
    engine->goldSpentAtShops = 77;
    engine->shopkeepersHostile = true;
    engine->shopkeeperChaseCount = 2;
    engine->levelGenerator.thievesSpawned = 1;
    engine->levelGenerator.fairiesSpawned[1] = true;
    engine->levelGenerator.spawnedBosses.insert(EntityType::BOSS_WORM);
    engine->itemGenerator.usedArtifactNames.insert("Grimfang");

    GameSave saved;
    saved.createSaveState(*engine);
    EXPECT_EQ(saved.gold, 123) << "the gold held, not the gold held plus the banner's recent pick-ups";
    EXPECT_EQ(saved.players[1].playerClass, GameSave::EMPTY_SLOT);
    EXPECT_TRUE(saved.players[2].skeleton);
    ASSERT_EQ(saved.players[0].statusEffects.size(), 1u);
    EXPECT_EQ(saved.players[0].statusEffects[0].totalDuration, 600);

    // The save as a load point offers it, with a wand carrying more charges than its kind holds.
    GameSave chosen = throughFile(saved, "./gamesaves/005");
    const GameSave::GridPosition wandCell = freeCell(chosen.players[0]);
    GameSave::ItemData wand;
    wand.type = WAND;
    wand.column = wandCell.column;
    wand.row = wandCell.row;
    wand.charges = 200;
    chosen.players[0].items.push_back(wand);

    // The load point stands in the camp of a fresh run with a full party.
    startRun({ 1, 1, 1, 1 });
    engine->goldCollected = 40;
    ASSERT_TRUE(chosen.initGameState(*engine));

    ASSERT_NE(engine->currLevel, nullptr);
    EXPECT_TRUE(engine->currLevel->isIntermission);
    EXPECT_TRUE(engine->inIntermission);
    EXPECT_FALSE(engine->runStarting);
    EXPECT_EQ(engine->floorIndex, 5);
    EXPECT_EQ(engine->currLevel->floor, 5);
    EXPECT_EQ(engine->intermissionType, GameEngine::intermissionTypeFor(ACT_TWO, 4, false));
    EXPECT_EQ(engine->gold, 123);
    EXPECT_EQ(engine->goldCollected, 40);
    EXPECT_EQ(engine->currentSave.fullFileName, "./gamesaves/005");
    EXPECT_FALSE(engine->saveChosen);
    EXPECT_EQ(engine->levelGenerator.numPlayers, 3);

    // The empty slot stays empty, and its menu holds nobody.
    EXPECT_EQ(engine->players[1], nullptr);
    EXPECT_EQ(engine->playerMenus[1]->player, nullptr);
    const std::shared_ptr<Player> knightBack = engine->players[0];
    ASSERT_NE(knightBack, nullptr);
    EXPECT_EQ(engine->playerMenus[0]->player, knightBack);
    EXPECT_TRUE(engine->players[2]->isSkeleton);
    EXPECT_EQ(knightBack->hp, 37.25f);
    ASSERT_EQ(knightBack->statusEffects.size(), 1u);
    EXPECT_EQ(knightBack->statusEffects[0]->remaining, 100);
    EXPECT_EQ(knightBack->statusEffects[0]->duration, 100);

    // Both levels of the sacks, each item in its own container.
    const std::shared_ptr<Item> wandBack = knightBack->inventory.items[wandCell.column][wandCell.row];
    ASSERT_NE(wandBack, nullptr);
    EXPECT_LT(wandBack->maxCharges, 200);
    EXPECT_EQ(wandBack->charges, wandBack->maxCharges);
    const auto savedSack = *std::find_if(saved.players[0].items.begin(), saved.players[0].items.end(),
        [](const GameSave::ItemData& item) { return item.type == SACK; });
    const std::shared_ptr<Item> sackBack = knightBack->inventory.items[savedSack.column][savedSack.row];
    ASSERT_TRUE(sackBack && sackBack->itemType == SACK && sackBack->storedItems.size() == 1);
    const std::shared_ptr<Item> innerBack = sackBack->storedItems[0].lock();
    ASSERT_TRUE(innerBack && innerBack->itemType == SACK && innerBack->storedItems.size() == 1);
    const std::shared_ptr<Item> potionBack = innerBack->storedItems[0].lock();
    ASSERT_TRUE(potionBack && potionBack->itemType == POTION);
    EXPECT_EQ(potionBack->count, 3);
    EXPECT_TRUE(potionBack->stored);

    // Saved again, the run writes what it was given: the effect's whole time is now what was left of it, and
    // nothing else changed on the way.
    GameSave again;
    again.createSaveState(*engine);
    again.players[0].items.erase(std::remove_if(again.players[0].items.begin(), again.players[0].items.end(),
                                     [&](const GameSave::ItemData& item) { return item.type == WAND; }),
        again.players[0].items.end());
    GameSave expected = saved;
    expected.players[0].statusEffects[0].totalDuration = 100;
    // The skeleton took its weapon off but kept its melee index past the emptied list: it comes back on its
    // bare hands.
    ASSERT_TRUE(saved.players[2].meleeQuickslots.empty());
    expected.players[2].meleeWeaponIndex = 0;
    for (std::size_t slot = 0; slot < GameSave::SLOT_COUNT; ++slot)
        EXPECT_EQ(again.players[slot], expected.players[slot]) << "slot " << slot;
    EXPECT_EQ(again.generatorState, saved.generatorState);
    EXPECT_EQ(again.sessionSets, saved.sessionSets);
    EXPECT_EQ(again.levelAct, ACT_TWO);
    EXPECT_EQ(again.levelFloor, 4);
    EXPECT_EQ(again.gold, 123);
    EXPECT_EQ(again.runTally, 4321);
    EXPECT_EQ(again.killCounter, 55);
    EXPECT_EQ(again.goldSpentAtShops, 77);
    EXPECT_TRUE(again.shopkeeperChase);
    EXPECT_EQ(again.shopkeepersChasing, 2);
    EXPECT_EQ(again.shopkeepersSpawned, 0);
}

struct ResetCase {
    bool resetAtSave;
    bool newGamePlus;
    bool announced;
    std::int32_t nextFloor;
};

TEST_F(GameSaveStateTest, ARunSavedAtTheStartOfANewGamePlusCycleBeginsItAgain)
{
    const ResetCase cases[] = {
        { true, true, true, 0 },
        // The generator's reset alone starts no new cycle: the floors go on.
        { true, false, false, 3 },
        { false, true, false, 3 },
    };
    for (const ResetCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "reset " << c.resetAtSave << " new game plus " << c.newGamePlus);
        startRun({ 0 });
        GameSave save;
        save.createSaveState(*engine);
        save.levelAct = ACT_ONE;
        save.levelFloor = 2;
        save.generatorState.spawnedBosses = { static_cast<std::uint8_t>(EntityType::BOSS_GOLEM) };
        save.generatorWasResetAtSave = c.resetAtSave;
        save.newGamePlus = c.newGamePlus;
        const std::size_t linesBefore = logLines().size();
        ASSERT_TRUE(save.initGameState(*engine));

        const std::vector<std::string> lines = logLines();
        const bool announced = std::any_of(lines.begin() + static_cast<std::ptrdiff_t>(linesBefore), lines.end(),
            [](const std::string& line) { return line.find("Triggering NEW GAME PLUS") != std::string::npos; });
        EXPECT_EQ(announced, c.announced);
        EXPECT_EQ(engine->floorIndex, c.nextFloor);
        // The reset starts the bosses of the run over.
        EXPECT_EQ(engine->levelGenerator.spawnedBosses.empty(), c.resetAtSave);
        EXPECT_EQ(engine->levelGenerator.newGamePlus, c.resetAtSave);
    }
}

TEST_F(GameSaveStateTest, AStackPastTheLargestComesBackAsTheLargestAndSaysSo)
{
    startRun({ 0 });
    GameSave saved;
    saved.createSaveState(*engine);
    // The save as a load point offers it, with bundles of arrows no game makes.
    GameSave chosen = throughFile(saved, "./gamesaves/006");
    struct Case {
        std::int32_t count, restored;
    };
    const Case cases[] = { { 65535, 65535 }, { 65536, 65535 }, { 2147483647, 65535 } };
    std::vector<GameSave::GridPosition> cells;
    for (const Case& c : cases) {
        GameSave::ItemData arrows;
        arrows.type = 3;
        arrows.count = c.count;
        const GameSave::GridPosition cell = freeCell(chosen.players[0]);
        arrows.column = cell.column;
        arrows.row = cell.row;
        chosen.players[0].items.push_back(arrows);
        cells.push_back(cell);
    }
    startRun({ 0 });
    ASSERT_TRUE(chosen.initGameState(*engine));
    const std::shared_ptr<Player> player = engine->players[0];
    ASSERT_NE(player, nullptr);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const std::shared_ptr<Item> back = player->inventory.items[cells[i].column][cells[i].row];
        ASSERT_NE(back, nullptr) << cases[i].count;
        EXPECT_EQ(back->count, cases[i].restored) << cases[i].count;
    }
    EXPECT_FALSE(logContains("a stack of 65535 items"));
    EXPECT_TRUE(logContains("GameSave::initGameState: a stack of 65536 items of type 3 is restored as 65535"));
    EXPECT_TRUE(logContains("GameSave::initGameState: a stack of 2147483647 items of type 3 is restored as 65535"));
}

TEST_F(GameSaveStateTest, AResumeWithoutAnIntermissionLeavesNoRunBehind)
{
    startRun({ 0 });
    GameSave save;
    save.createSaveState(*engine);

    ResourceManager::setBuiltInRoomDatabase(nullptr);
    EXPECT_FALSE(save.initGameState(*engine));
    EXPECT_TRUE(logContains("GameSave::initGameState: FATAL ERROR: generateIntermissionLevel failed!"));
    EXPECT_EQ(engine->currLevel, nullptr);
    EXPECT_FALSE(engine->gameRunning);
    // The engine's step does nothing without a running game.
    engine->step();
}

} // namespace

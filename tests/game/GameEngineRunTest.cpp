// The engine of a run: clean-up, the custom world's database, a new game's party and start camp, and the level
// change (what goes with the party, the shop tier, floors and intermissions, seeds, the party's places).
#include "game/GameEngine.h"
#include "levelgen/BuiltInWorld.h"

#include "base/Random.h"
#include "entity/EntityTestSupport.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "level/TileGridSupport.h"
#include "monsters/ShopKeeper.h"
#include "objects/Shop.h"
#include "progression/Stats.h"
#include "support/EngineTest.h"
#include "ui/PlayerMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

// A concrete Shop whose ware, step, draw and collision members do nothing. It reports a gold sum
// fixed at construction, so a level change has a known amount to collect from it.
struct TestShop : Shop {
    explicit TestShop(std::int32_t taken)
        : Shop(0.f, 0.f)
        , goldTaken(taken)
    {
    }
    std::int32_t getWareCount() const override { return 0; }
    void activate(const std::shared_ptr<Player>&) override { }
    std::int32_t getGoldTaken() const override { return goldTaken; }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    std::int32_t goldTaken;
};

// A ShopKeeper reduced to the answers a level change asks of it. Whether it is chasing is fixed at
// construction, persists can be set by a test, and hunting records what the engine told it.
struct TestShopKeeper : ShopKeeper {
    explicit TestShopKeeper(bool isChasing)
        : ShopKeeper(0.f, 0.f)
        , chasing(isChasing)
    {
    }
    bool isChasingParty() const override { return chasing; }
    bool persistsAcrossLevels() const override { return persists; }
    // Records the call and nothing else. The flag is never cleared again, so it tells whether the
    // keeper was ever set hunting, not how often.
    void setHunting() override { hunting = true; }
    void becomeHostile(bool) override { }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
    void initSprites() override { }
    void drawSilhouette(sf::RenderTarget&) override { }
    bool chasing;
    bool hunting = false;
    bool persists = false; // stands for a keeper of the level being entered
};

// Differs from a plain TestEntity in this one answer, so a test holding both can put a different
// fate down to persistsAcrossLevels().
struct PersistingEntity : TestEntity {
    bool persistsAcrossLevels() const override { return true; }
};

// Adds builders for levels and players to the shared engine fixture. The engine is held by a
// pointer, which a test may replace when it needs untouched state.
class GameEngineRunTest : public EngineTest {
protected:
    // An open 12 x 8 level; 'E' marks entrances.
    static std::unique_ptr<Level> fixtureLevel(bool intermission, std::vector<std::string> rows = {})
    {
        // No rows means 8 rows of 12 open tiles. Such a level has no 'E' and therefore no
        // entrance, which the placement test relies on.
        if (rows.empty())
            rows = std::vector<std::string>(8, std::string(12, '.'));
        std::unique_ptr<Level> level = makeTileLevel(rows);
        level->isIntermission = intermission;
        return level;
    }
    // A player of the slot in the engine's entity list.
    std::shared_ptr<TestPlayer> addPlayer(std::uint8_t slot, std::uint8_t background = 0)
    {
        // The player goes into both lists: players finds it by slot, entities is what a level
        // change sorts through. The slot is used as an index without a check, so it must be one of
        // the party's slots.
        auto player = std::make_shared<TestPlayer>(slot);
        player->background.type = background;
        engine->players[slot] = player;
        engine->entities.push_back(player);
        return player;
    }
    int count(const std::string& text) const
    {
        // Counts lines that contain the text, so a line holding it twice counts once. The whole
        // log is searched on each call, so messages from earlier steps of a test add up.
        const auto lines = logLines();
        return static_cast<int>(std::count_if(
            lines.begin(), lines.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
};

// ---- The engine object ----

TEST_F(GameEngineRunTest, CleanUpLogsEachKeptLevelAndLeavesFourEmptySlots)
{
    // An engine that holds no levels yet must not report deleting any, nor write the closing line
    // about the kept levels.
    engine->cleanUp();
    EXPECT_EQ(count("Deleting"), 0);
    EXPECT_EQ(count("Finished cleaning up altLevels."), 0);

    // Two kept levels, so that the log has to show both index 0 and index 1 while the closing line
    // still appears once.
    for (int i = 0; i < 2; ++i) {
        auto kept = std::make_unique<GameEngine::AltLevel>();
        kept->level = fixtureLevel(true);
        engine->altLevels.push_back(std::move(kept));
    }
    engine->currLevel = fixtureLevel(false);
    addPlayer(2);
    // This value, the player in slot 2 and the two flags below are set so that the clean-up has
    // something to undo; on a fresh engine the checks could pass without any work being done.
    engine->pieties[3] = 9;
    engine->gameRunning = true;
    engine->gameOver = true;
    engine->cleanUp();

    EXPECT_EQ(count("GameEngine::cleanUpDeleting currLevel..."), 1);
    EXPECT_EQ(count("GameEngine::cleanUpDeleting altLevels[0]..."), 1);
    EXPECT_EQ(count("GameEngine::cleanUpDeleting altLevels[1]..."), 1);
    EXPECT_EQ(count("Finished cleaning up altLevels."), 1);
    EXPECT_EQ(engine->currLevel, nullptr);
    EXPECT_TRUE(engine->altLevels.empty());
    EXPECT_TRUE(engine->entities.empty());
    // Whole vectors are compared, which checks size and content together: four null players, then
    // six zero pieties with the 9 gone from index 3.
    EXPECT_EQ(engine->players, std::vector<std::shared_ptr<Player>>(4));
    EXPECT_EQ(engine->pieties, std::vector<std::int32_t>(6, 0));
    EXPECT_EQ(engine->offeredItemTypes.size(), 6u);
    EXPECT_FALSE(engine->gameRunning);
    EXPECT_FALSE(engine->gameOver);
}

TEST_F(GameEngineRunTest, CustomRoomDatabaseIsSharedWithTheGeneratorAndRemovedByNull)
{
    // This database lives on the stack and was given to the generator directly, not through the
    // engine. Setting null must clear the generator's pointer even so, and must not delete the
    // object.
    RoomDatabase other(true, "other.json");
    engine->levelGenerator.roomDatabase = &other;
    engine->setCustomRoomDatabase(nullptr);
    EXPECT_EQ(engine->levelGenerator.roomDatabase, nullptr);

    // The engine takes ownership of the raw pointer, so the test never deletes it. The second call
    // passes a pointer the engine already owns: releasing the old database first would destroy the
    // one being installed and leave the generator with a dangling pointer.
    auto* custom = new RoomDatabase(false, "custom.json");
    engine->setCustomRoomDatabase(custom);
    engine->setCustomRoomDatabase(custom); // the same world again stays installed
    EXPECT_EQ(engine->customRoomDatabase.get(), custom);
    EXPECT_EQ(engine->levelGenerator.roomDatabase, custom);

    engine->setCustomRoomDatabase(nullptr);
    EXPECT_EQ(engine->customRoomDatabase, nullptr);
    EXPECT_EQ(engine->levelGenerator.roomDatabase, nullptr);
}

// ---- A new game ----

TEST_F(GameEngineRunTest, NewGameMakesAPlayerForEachRealClassBesideTheCampEntrance)
{
    // The position in classes is the party slot. A rejected entry leaves its slot empty and does
    // not move the others up: in the last case slots 0 to 2 stay empty and the skeleton still
    // lands in slot 3.
    struct Case {
        std::vector<std::int32_t> classes;
        std::vector<bool> occupied;
    } cases[] = {
        { { CLASS_ROGUE }, { true, false, false, false } },
        { { CLASS_KNIGHT, CLASS_MAGE }, { true, true, false, false } },
        // Not classes: too high, negative, the menu's "random" entry.
        { { 7, -1, 6, CLASS_SKELETON }, { false, false, false, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.classes.size());
        // The same engine starts all three games with no clean-up in between. The last case
        // therefore also shows that the players of slots 0 and 1 from the game before are gone,
        // and that altLevels does not grow with each new game.
        engine->newGame(c.classes, { 0, 1, 2, 3 }, { false });
        EXPECT_TRUE(engine->gameRunning);
        EXPECT_TRUE(engine->inIntermission);
        EXPECT_TRUE(engine->runStarting);
        EXPECT_EQ(engine->partyLevel, 1);
        EXPECT_EQ(engine->altLevels.size(), 1u);
        // Without a built camp the entrance is tile (0, 0): x = 70 + 15 per slot, y = 5.
        const sf::Vector2i entrance = engine->currLevel && !engine->currLevel->entrances.empty()
            ? engine->currLevel->entrances.front()
            : sf::Vector2i(0, 0);
        for (std::size_t i = 0; i < 4; ++i) {
            const std::shared_ptr<Player>& player = engine->players[i];
            ASSERT_EQ(player != nullptr, c.occupied[i]) << i;
            // Skipping empty slots also keeps c.classes[i] in range below, as the first two cases
            // list fewer than four classes.
            if (!player)
                continue;
            EXPECT_EQ(player->playerClass, c.classes[i]);
            EXPECT_EQ(player->paletteIndex, static_cast<std::int32_t>(i));
            // With the entrance at tile (0, 0), slot 0 stands at x = 70, slot 1 at 85 and slot 3
            // at 115, all at y = 5. An entrance at tile (2, 1) would put slot 0 at (102, 21).
            EXPECT_EQ(player->x, static_cast<float>(entrance.x * 16 + 70 + 15 * static_cast<int>(i)));
            EXPECT_EQ(player->y, static_cast<float>(entrance.y * 16 + 5));
        }
    }
}

TEST_F(GameEngineRunTest, NewGameDrawsBothSeedsAndTakesHardModeUnlessANetworkedClient)
{
    // All three cases ask for hard mode. The networked client comes last, after two games that
    // turned it on, so its false must really be set and cannot be a leftover default.
    struct Case {
        bool networked, clientSide, hard;
    } cases[] = { { false, false, true }, { true, false, true }, { true, true, false } };
    for (const Case& c : cases) {
        engine->setNetworked(c.networked, c.clientSide);
        // The two numbers are drawn here first, then the generator is seeded again so that newGame
        // draws the same ones. This pins the order: item seed first, level seed second, with no
        // other draw before or between them.
        seedRandom(99);
        const std::int32_t itemSeed = randomInt();
        const std::int32_t levelSeed = randomInt();
        seedRandom(99);
        engine->newGame({}, {}, { true });
        EXPECT_EQ(engine->itemSeed, itemSeed);
        EXPECT_EQ(engine->levelSeed, levelSeed);
        EXPECT_EQ(engine->itemGenerator.seed, itemSeed);
        EXPECT_EQ(engine->levelGenerator.hardMode, c.hard);
        EXPECT_EQ(engine->levelGenerator.networked, c.networked);
    }
}

TEST_F(GameEngineRunTest, ALockedBackgroundFallsBackToNone)
{
    // The unlocked pass comes first and leaves 3 behind, so the locked pass shows that both the
    // player's background and the menu's choice are put back to 0.
    for (const bool unlocked : { true, false }) {
        PlayerMenu& menu = *engine->playerMenus[0];
        menu.backgrounds = { { 3, unlocked } };
        menu.backgroundIndex = 0;
        engine->newGame({ CLASS_KNIGHT }, { 0 }, { false });
        ASSERT_TRUE(engine->players[0]);
        EXPECT_EQ(engine->players[0]->background.type, unlocked ? 3 : 0);
        EXPECT_EQ(menu.chosenBackground, unlocked ? 3 : 0);
    }
}

TEST_F(GameEngineRunTest, TheCampIsWalledOffUntilTheTutorialHasBeenSeen)
{
    for (const bool seen : { false, true }) {
        // One recorded death counts as having seen the tutorial.
        Stats::setInteger("deaths", seen ? 1 : 0);
        engine->currLevel = fixtureLevel(true, std::vector<std::string>(4, std::string("......#.")));
        engine->setUpCampExit();
        const Level& level = *engine->currLevel;
        for (int x = 0; x < level.width; ++x)
            for (int y = 0; y < level.height; ++y) {
                // The level is 8 tiles wide, so the wall covers columns 5 to 7 in every row.
                // Column 6 is solid in the fixture itself and stays so in both passes, while 5 and
                // 7 are open once the tutorial has been seen.
                const bool wall = !seen && x >= level.width - 3;
                EXPECT_EQ(level.isTileSolid(x, y), wall || x == 6) << x << "," << y;
            }
    }
}

// ---- The level change ----

TEST_F(GameEngineRunTest, OnlyWhatPersistsGoesWithThePartyAndShopsCountTheirGold)
{
    engine->currLevel = fixtureLevel(false);
    const auto player = addPlayer(0);
    const auto kept = std::make_shared<PersistingEntity>();
    const auto item = std::make_shared<TestItem>();
    const auto other = std::make_shared<TestEntity>();
    // 106 is the smallest sum that reaches tier 2; with 105 the tier would be 1.
    const auto shop = std::make_shared<TestShop>(106);
    for (const std::shared_ptr<Entity>& e : std::vector<std::shared_ptr<Entity>> { kept, item, other, shop })
        engine->entities.push_back(e);
    // Every entity gets a network id, so that the -1 expected on the kept one proves the level
    // change cleared it.
    for (const auto& e : engine->entities)
        e->netId = 5;

    engine->loadNextLevel(fixtureLevel(false));

    // The party's own companions may join the list as the player enters the level; the rest is gone.
    const GameEngine::EntityList& left = engine->entities;
    const auto has
        = [&](const std::shared_ptr<Entity>& e) { return std::find(left.begin(), left.end(), e) != left.end(); };
    EXPECT_TRUE(has(player));
    EXPECT_TRUE(has(kept));
    EXPECT_FALSE(has(item));
    EXPECT_FALSE(has(other));
    EXPECT_FALSE(has(shop));
    // The item is marked dead as well as dropped from the list, so other holders of the pointer
    // can tell that it is gone. The test's own pointer keeps it alive for this check.
    EXPECT_TRUE(item->dead);
    EXPECT_EQ(kept->netId, -1);
    EXPECT_EQ(player->level, engine->currLevel.get());
    EXPECT_EQ(engine->goldSpentAtShops, 106);
    EXPECT_EQ(engine->levelGenerator.shopSpendingTier, 2);
}

TEST_F(GameEngineRunTest, ShopTierIsTheLastThresholdTheSpendingExceeds)
{
    // The comparison is strict: 5 is still tier 0 and 6 is tier 1, 105 is tier 1 and 106 is tier
    // 2. Spending 0 exceeds no threshold and gives back the second argument, here 2.
    const struct {
        std::int32_t spent;
        int tier;
    } cases[] = { { 0, 2 }, { 1, 0 }, { 5, 0 }, { 6, 1 }, { 105, 1 }, { 106, 2 }, { 306, 3 } };
    for (const auto& c : cases)
        EXPECT_EQ(GameEngine::shopTierFor(c.spent, 2), c.tier) << c.spent;
}

TEST_F(GameEngineRunTest, ShopkeepersLeftAngryChaseTheParty)
{
    // A dead keeper makes the others hostile whether or not it was chasing, but does not count as
    // a chaser. A living one matters only if it is chasing, and then does both.
    const struct {
        bool dead, chasing, hostile;
        int chasers;
    } cases[]
        = { { false, false, false, 0 }, { false, true, true, 1 }, { true, true, true, 0 }, { true, false, true, 0 } };
    for (const auto& c : cases) {
        // Hostility and the chaser count last from level to level, so each case needs an engine of
        // its own.
        engine = std::make_unique<GameEngine>();
        // The keeper has to stand on a floor, not at a rest stop, for the next level change to
        // judge it.
        engine->inIntermission = false;
        addPlayer(0);
        auto keeper = std::make_shared<TestShopKeeper>(c.chasing);
        keeper->dead = c.dead;
        engine->entities.push_back(keeper);
        // Into an intermission and out again: the keeper is judged once, on the floor it stood on.
        engine->loadNextLevel(fixtureLevel(true));
        EXPECT_EQ(engine->shopkeepersHostile, c.hostile);
        EXPECT_EQ(engine->shopkeeperChaseCount, c.chasers);
        // Added during the intermission and marked as persisting, so that it is still in the list
        // when the floor is entered. It is not chasing by itself; whatever sets it hunting comes
        // from the engine's memory of the earlier keeper.
        auto nextKeeper = std::make_shared<TestShopKeeper>(false);
        nextKeeper->persists = true;
        engine->entities.push_back(nextKeeper);
        engine->loadNextLevel(fixtureLevel(false));
        // Hunting and the countdown follow the hostility, not the number of chasers: with a dead
        // keeper the count is 0, yet the new keeper hunts and the countdown starts at 180.
        EXPECT_EQ(nextKeeper->hunting, c.hostile);
        EXPECT_EQ(engine->shopkeeperChaseCountdown, c.hostile ? 180 : 0);
    }
}

TEST_F(GameEngineRunTest, TheRunsFirstLevelChangeFixesThePartyAndItsMerchantGold)
{
    addPlayer(0, 6);
    addPlayer(2, 6);
    addPlayer(3, 0);
    engine->runStarting = true;
    engine->characterSelectionOpen = true;
    engine->loadNextLevel(fixtureLevel(false));
    EXPECT_EQ(engine->gold, 50);
    // Slot 1 is empty, so 3 is the number of players present and not the highest slot in use plus
    // one.
    EXPECT_EQ(engine->levelGenerator.numPlayers, 3);
    EXPECT_EQ(engine->playerCount, 3);
    EXPECT_FALSE(engine->runStarting);
    // A hosted game now takes back only players who dropped out.
    EXPECT_FALSE(engine->characterSelectionOpen);
    // Only the run's first level change pays.
    engine->loadNextLevel(fixtureLevel(true));
    EXPECT_EQ(engine->gold, 50);
}

TEST_F(GameEngineRunTest, IntermissionsKeepTheFloorNumberAndTheEnteringPlayers)
{
    const auto player = addPlayer(1);
    engine->inIntermission = true;
    engine->loadNextLevel(fixtureLevel(false));
    EXPECT_EQ(engine->floorIndex, 1);
    EXPECT_FALSE(engine->inIntermission);
    EXPECT_TRUE(player->enteringLevel);
    EXPECT_TRUE(player->inPlay);

    // Cleared by hand, because the floor just entered had set it. If entering an intermission set
    // it again, the last check would fail.
    player->enteringLevel = false;
    engine->loadNextLevel(fixtureLevel(true));
    EXPECT_EQ(engine->floorIndex, 1);
    EXPECT_TRUE(engine->inIntermission);
    EXPECT_FALSE(player->enteringLevel);
}

TEST_F(GameEngineRunTest, PlayersStandAtTheEntrancesOrAtTileMinusOneWithout)
{
    const auto a = addPlayer(0);
    const auto b = addPlayer(2);
    std::vector<std::string> rows(8, std::string(12, '.'));
    auto withEntrance = fixtureLevel(false, rows);
    withEntrance->entrances = { { 3, 5 } };
    engine->loadNextLevel(std::move(withEntrance));
    // A tile is 16 units and the player stands 4 units into it: 3 * 16 + 4 = 52 and 5 * 16 + 4 =
    // 84. With a single entrance both players share the spot, whatever their slots.
    EXPECT_EQ(sf::Vector2f(a->x, a->y), sf::Vector2f(52.f, 84.f));
    EXPECT_EQ(sf::Vector2f(b->x, b->y), sf::Vector2f(52.f, 84.f));

    // No entrance, and a level without any width: the party waits at tile (-1, -1).
    std::vector<std::unique_ptr<Level>> levels;
    levels.push_back(fixtureLevel(false));
    levels.push_back(std::make_unique<Level>(1, 1, 0, 0, 0));
    for (auto& level : levels) {
        engine->loadNextLevel(std::move(level));
        ASSERT_NE(engine->currLevel, nullptr);
        // The same sum for tile -1 gives -16 + 4 = -12 on both axes.
        EXPECT_EQ(sf::Vector2f(a->x, a->y), sf::Vector2f(-12.f, -12.f));
        EXPECT_EQ(sf::Vector2f(b->x, b->y), sf::Vector2f(-12.f, -12.f));
    }
}

TEST_F(GameEngineRunTest, TheSameLevelSeedGivesTheSameFloorAndTheSameNextSeed)
{
    struct Result {
        int width, height;
        std::vector<sf::Vector2i> entrances;
        std::int32_t nextSeed;
    };
    // Plays one level change on an engine of its own and returns what the seed should decide.
    // Everything but threadSeed is the same in both calls.
    const auto play = [&](std::uint32_t threadSeed) {
        GameEngine run;
        run.tutorialDeclined = true;
        run.levelGenerator.roomDatabase = &builtInWorld();
        // Leaving an intermission leads to a floor, which is what gets generated when
        // loadNextLevel is given no level.
        run.inIntermission = true;
        run.levelSeed = 4242;
        // The run's items follow the run's own item seed, as a new game sets it (a floor's shop is stocked from it).
        run.itemGenerator = ItemGenerator(77);
        seedRandom(threadSeed); // where the thread's generator stood does not matter
        run.loadNextLevel(nullptr);
        EXPECT_NE(run.currLevel, nullptr);
        // The seed is read after the load, when the run already holds the one for its next floor.
        // The sizes stay 0 if no level was built; the check above reports that case, since two
        // failed runs would otherwise compare as equal.
        Result result { 0, 0, {}, run.levelSeed };
        if (run.currLevel)
            result = { run.currLevel->width, run.currLevel->height, run.currLevel->entrances, run.levelSeed };
        // Must come after the result is copied, as the clean-up drops currLevel.
        run.cleanUp();
        return result;
    };
    const Result first = play(1);
    const Result second = play(2);
    EXPECT_EQ(first.width, second.width);
    EXPECT_EQ(first.height, second.height);
    EXPECT_EQ(first.entrances, second.entrances);
    EXPECT_EQ(first.nextSeed, second.nextSeed);
    // Equal next seeds would also be found if the seed never moved on, so this rules that out.
    EXPECT_NE(first.nextSeed, 4242);
    EXPECT_EQ(count("generateFloor SEED=4242"), 2);
}

TEST_F(GameEngineRunTest, NoLevelBuiltStopsTheRunWithoutACrash)
{
    // No built-in world is loaded, so the rest stop after a floor cannot be built.
    addPlayer(0);
    engine->levelGenerator.roomDatabase = &builtInWorld();
    engine->gameRunning = true;
    // Coming from a floor with no level given, the engine has to build a rest stop itself, which
    // is the step that fails here.
    engine->inIntermission = false;
    engine->floorIndex = 3;
    engine->loadNextLevel(nullptr);
    EXPECT_EQ(engine->currLevel, nullptr);
    EXPECT_FALSE(engine->gameRunning);
    EXPECT_EQ(count("GameEngine::loadNextLevel: the intermission was not built; the run stops here"), 1);
}

TEST_F(GameEngineRunTest, TransitionStartsTheFadeOutAndTakesThePartyOutOfPlay)
{
    const auto player = addPlayer(0);
    // The carried unit is not in the entity list; the transition can reach it only through the
    // player who carries it.
    player->carriedUnit = std::make_shared<TestUnit>();
    // A time left over from an earlier fade, so that the 0 below shows the fade starting afresh.
    engine->fadeOutRecord.time = 40.f;
    engine->transitionLevel();
    EXPECT_TRUE(engine->fadeOut);
    EXPECT_EQ(engine->fadeOutRecord.time, 0.f);
    EXPECT_FALSE(player->inPlay);
    EXPECT_FALSE(player->carriedUnit->inPlay);
}

} // namespace

// The engine's small services: walking the party, the intermission layout, trading camp levels, the saves handed
// to the camp's load-save point and the rescued fairies at the bonfire.

#include "entity/EntityFactory.h"
#include "game/EngineTestSupport.h"
#include "game/Kinds.h"
#include "level/Act.h"
#include "objects/Bonfire.h"
#include "objects/Fairy.h"
#include "objects/LoadSavePoint.h"
#include "progression/Stats.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Exercises the engine's services around the camp directly, without running the game loop. The
// small types derived from entities, the bonfire and the save point replace stepping, drawing and
// collision with empty bodies, so positions and flags change only through the calls a test makes.
// The fixture registers the game's kinds once for the suite and clears the shared Stats around
// each test. The tests then set up an engine by hand, call one service and check the lists,
// pointers and flags it leaves behind.
struct Scenery : Entity {
    Scenery()
        : Entity(0.f, EntityType::SIGN, 0.f, 16.f, 16.f)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// Its fixed position gives the fairies a known place to stand around, and light does nothing, so
// no player is needed.
struct TestBonfire : Bonfire {
    TestBonfire()
        : Bonfire(200.f, 100.f)
    {
    }
    void light(const std::shared_ptr<Player>&) override { }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// Only the per-frame work is emptied; openMenu, activated and the handling of received saves stay
// those of LoadSavePoint, which is what the test is after.
struct TestSavePoint : LoadSavePoint {
    TestSavePoint()
        : LoadSavePoint(362.f, 320.f)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// The menu's part as the save point sees it.
struct StandInMenu : LoadSaveMenuInterface {
    // Only the open flag is kept, with no window or input behind it.
    void open() override { isOpen = true; }
    void selectPress() override { }
    void selectRelease() override { }
};

// Compares pointers, so two separate Scenery objects never count as the same one.
bool holds(const EntityList& list, const std::shared_ptr<Entity>& entity)
{
    return std::find(list.begin(), list.end(), entity) != list.end();
}

class GameEngineServicesTest : public TempFolderTest {
protected:
    // The fairies at the bonfire are made through the kind table.
    static void SetUpTestSuite()
    {
        // Both calls fill tables that belong to the program rather than to an engine, so once
        // before the first test is enough.
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Stats::reset();
    }
    void TearDown() override
    {
        Stats::reset();
        TempFolderTest::TearDown();
    }

    GameEngine engine;
};

TEST_F(GameEngineServicesTest, ForEachPlayerPassesSlotIndexesAndStopsOnFalse)
{
    seatPlayer(engine, 0);
    // Slot 1 stays empty, so a slot index can be told apart from a running count of players, which
    // would give 0, 1, 2.
    seatPlayer(engine, 2);
    seatPlayer(engine, 3);
    std::vector<unsigned> seen;
    engine.forEachPlayer([&](unsigned slot, std::shared_ptr<Player>) {
        seen.push_back(slot);
        return true;
    });
    EXPECT_EQ(seen, (std::vector<unsigned> { 0, 2, 3 }));
    seen.clear();
    engine.forEachPlayer([&](unsigned slot, std::shared_ptr<Player>) {
        seen.push_back(slot);
        // The callback still sees slot 2, because it records the slot before returning false; only
        // slot 3 is left out.
        return slot != 2;
    });
    EXPECT_EQ(seen, (std::vector<unsigned> { 0, 2 }));
}

TEST_F(GameEngineServicesTest, IntermissionTypeFollowsTheLevelLeft)
{
    struct Case {
        std::int32_t act, floor;
        bool branch;
        int type;
    };
    // Act, floor and branch flag all matter. Act one after floor 2 gives 2 with a branch pending
    // and 1 without, and 0 after floor 1. Act three changes from 7 to 8 between floors 7 and 8,
    // and to 12 when a branch is pending.
    const Case cases[] = {
        { ACT_ONE, 2, true, 2 },
        { ACT_ONE, 2, false, 1 },
        { ACT_ONE, 1, false, 0 },
        { ACT_TWO, 5, true, 6 },
        { ACT_TWO, 4, false, 5 },
        { ACT_THREE, 8, true, 12 },
        { ACT_THREE, 8, false, 8 },
        { ACT_THREE, 7, false, 7 },
        { ACT_FOUR, 11, false, 14 },
        { ACT_FOUR, 10, false, 10 },
        { BRANCH_FOUR, 11, false, 14 },
        { BRANCH_FOUR, 10, false, 7 },
        { BRANCH_ONE, 3, true, 3 },
        { BRANCH_THREE, 9, false, 13 },
        { BRANCH_TWO, 6, false, 7 },
    };
    // One engine serves all rows, so each call has to replace the whole state of the one before,
    // including a branch flag that was true.
    for (const Case& c : cases) {
        engine.setLevelArea(c.act, c.floor, c.branch);
        EXPECT_EQ(engine.intermissionType, c.type) << "act " << c.act << " floor " << c.floor << " " << c.branch;
        EXPECT_EQ(engine.previousAct, c.act);
        EXPECT_EQ(engine.previousFloor, c.floor);
        EXPECT_EQ(engine.branchPending, c.branch);
    }
}

TEST_F(GameEngineServicesTest, HasSeenTutorialAfterStartingItOrDying)
{
    EXPECT_FALSE(GameEngine::hasSeenTutorial());
    Stats::addInteger("deaths", 1);
    EXPECT_TRUE(GameEngine::hasSeenTutorial());
    // Clears the death, so the next result rests on the started tutorial alone.
    Stats::reset();
    Stats::setInteger("started_tutorial", 1);
    EXPECT_TRUE(GameEngine::hasSeenTutorial());
}

TEST_F(GameEngineServicesTest, SwapLevelKeepsThePartyWithTheParty)
{
    Level& first = giveEngineLevel(engine, 0);
    auto player = seatPlayer(engine, 0);
    std::shared_ptr<Entity> firstScenery = std::make_shared<Scenery>();
    first.addEntity(firstScenery);

    // The other side of the camp, set aside with its own scenery.
    auto second = std::make_unique<Level>(1, 1, 20, 12, 0);
    // The owning pointer is moved away below, so the address is kept to recognise the level after
    // the swap.
    Level* secondLevel = second.get();
    engine.altLevels.push_back(std::make_unique<GameEngine::AltLevel>());
    engine.altLevels.back()->level = std::move(second);
    auto secondScenery = std::make_shared<Scenery>();
    // This level is not the current one, so its entities wait in the list stored beside it.
    engine.altLevels.back()->entities.push_back(secondScenery);

    engine.swapLevel();

    ASSERT_EQ(engine.currLevel.get(), secondLevel);
    // A level refers to an entity list it does not own. After the swap the current level must
    // point to the engine's list, and the one set aside to its own, or each would work on the
    // other's entities.
    EXPECT_EQ(engine.currLevel->getEntities(), &engine.entities);
    EXPECT_TRUE(holds(engine.entities, secondScenery));
    EXPECT_TRUE(holds(engine.entities, player));
    EXPECT_FALSE(holds(engine.entities, firstScenery));
    // The player moves along with the party, so its level pointer has to follow.
    EXPECT_EQ(player->level, secondLevel);
    ASSERT_EQ(engine.altLevels.size(), 1u);
    // Ownership changes hands but the Level object stays where it is, so the reference to the
    // first level is still valid.
    EXPECT_EQ(engine.altLevels[0]->level.get(), &first);
    EXPECT_TRUE(holds(engine.altLevels[0]->entities, firstScenery));
    EXPECT_FALSE(holds(engine.altLevels[0]->entities, player));
    EXPECT_EQ(engine.altLevels[0]->level->getEntities(), &engine.altLevels[0]->entities);

    // And back again: each side keeps its own things.
    engine.swapLevel();
    EXPECT_EQ(engine.currLevel.get(), &first);
    EXPECT_TRUE(holds(engine.entities, firstScenery));
    EXPECT_TRUE(holds(engine.entities, player));
    // The player comes after the level's own entities in the list, not just somewhere in it.
    EXPECT_EQ(engine.entities.back(), player);
    EXPECT_TRUE(holds(engine.altLevels[0]->entities, secondScenery));
    EXPECT_FALSE(holds(engine.altLevels[0]->entities, player));
}

TEST_F(GameEngineServicesTest, SavesReachTheCampPointUnlessNoneOrNetworked)
{
    struct Case {
        std::vector<GameSave> saves;
        bool networked;
        bool hasSaves;
        bool menuStaysOpen;
    };
    // An empty list closes the menu of a local game. In a networked one the list still arrives,
    // yet hasSaves stays false and the menu stays open.
    const Case cases[] = {
        { { GameSave {} }, false, true, true },
        { {}, false, false, false },
        { { GameSave {} }, true, false, true },
    };
    for (const Case& c : cases) {
        auto point = std::make_shared<TestSavePoint>();
        point->isClientSide = c.networked;
        point->loadSaveMenu = std::make_shared<StandInMenu>();
        // The menu is opened before the saves arrive, so a closed menu afterwards is the work of
        // loadGameSaveData.
        point->openMenu();
        engine.chosenLoadSavePoint = point;
        engine.loadRequested = true;
        engine.loadGameSaveData(c.saves);
        EXPECT_TRUE(point->savesReceived);
        ASSERT_TRUE(point->m_gameSaveData);
        EXPECT_EQ(point->m_gameSaveData->size(), c.saves.size());
        EXPECT_EQ(point->loadSaveMenu->gameSaveData, point->m_gameSaveData) << "the menu works on the same list";
        EXPECT_EQ(point->hasSaves, c.hasSaves);
        EXPECT_EQ(point->activated(), c.menuStaysOpen);
        // The local pointer still keeps the point alive, so an expired reference means the engine
        // let go of it itself.
        EXPECT_TRUE(engine.chosenLoadSavePoint.expired());
        EXPECT_FALSE(engine.loadRequested);
    }
    // A point that is gone changes nothing but the request.
    engine.loadRequested = true;
    engine.loadGameSaveData({ GameSave {} });
    EXPECT_FALSE(engine.loadRequested);
}

TEST_F(GameEngineServicesTest, RescuedFairiesStandAtTheBonfire)
{
    // A null level is reported in the log and otherwise ignored.
    engine.spawnSavedFairies(nullptr);
    EXPECT_TRUE(logContains("Could not spawn saved fairies, level is null."));

    Level& level = giveEngineLevel(engine);
    // The index in this list is the fairy's variant, so true at 0 and 2 must give variants 0 and
    // 2.
    engine.levelGenerator.rescuedFairies = { true, false, true, false };
    // Without a bonfire nothing is placed.
    engine.spawnSavedFairies(&level);
    EXPECT_TRUE(engine.entities.empty());

    std::shared_ptr<Entity> bonfire = std::make_shared<TestBonfire>();
    level.addEntity(bonfire);
    engine.spawnSavedFairies(&level);

    std::vector<std::int32_t> kinds;
    // The bonfire is in the same list, and the cast below is valid only for fairies, so the type
    // is checked first.
    for (const auto& entity : engine.entities) {
        if (entity->type != EntityType::FAIRY)
            continue;
        const auto& fairy = static_cast<const Fairy&>(*entity);
        kinds.push_back(fairy.variant);
        EXPECT_TRUE(fairy.atIntermission && fairy.rescued);
        // Fairies may stand up to 64 to either side of the bonfire's centre.
        EXPECT_LE(std::abs(fairy.getCenterX() - bonfire->getCenterX()), 64.f);
        // Bottom edges are compared, so a fairy stands on the bonfire's ground whatever the two
        // heights are.
        EXPECT_FLOAT_EQ(fairy.y + fairy.height, bonfire->y + bonfire->height);
    }
    // The order counts too: fairies are added by rising variant, with none for the two not
    // rescued.
    EXPECT_EQ(kinds, (std::vector<std::int32_t> { 0, 2 }));
}

} // namespace

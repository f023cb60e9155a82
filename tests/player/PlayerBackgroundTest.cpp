// A background's set-up counts once per character: through a new game and through players joining at the
// caravan, where the base stats of the whole party are set up again. A background's worn kit works from the run's
// start: the charred cap's flame singes the monsters beside its wearer.
#include "player/Player.h"

#include "base/Random.h"
#include "entity/DamageInfo.h"
#include "entity/EntityHandler.h"
#include "entity/EntityTestSupport.h"
#include "game/GameEngine.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "level/TileGridSupport.h"
#include "progression/Stats.h"
#include "resources/ResourceManager.h"
#include "support/EngineTest.h"
#include "ui/PlayerCustomizeMenu.h"
#include "ui/PlayerMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::uint8_t CHARRED_CAP_BACKGROUND = 5;
constexpr std::uint8_t FARSIGHTED = 8;
constexpr std::uint8_t DEATHS_ACOLYTE = 14;
constexpr std::int32_t BASE_LIGHT_RADIUS = 6;

// The stage level's caravan, as the stage sees it: an entity of its kind in the level.
struct StageCaravan : Entity {
    StageCaravan()
        : Entity(76.f, EntityType::CARAVAN, 285.f, 50.f, 50.f)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// A monster that stands where it is put and keeps the hits it takes.
struct Singed : TestMonster {
    int hurt(DamageInfo& info) override
    {
        hits.push_back(info);
        return TestMonster::hurt(info);
    }
    std::vector<DamageInfo> hits;
};

class PlayerBackgroundTest : public EngineTest {
protected:
    PlayerBackgroundTest()
        : EngineTest(3)
    {
    }
    void TearDown() override
    {
        for (const auto& entity : entities) {
            entity->setLevel(nullptr);
            entity->clearEntityListMark();
        }
        entities.clear();
        EngineTest::TearDown();
    }
    PlayerMenu& menu(int slot) const { return *engine->playerMenus[static_cast<std::size_t>(slot)]; }
    // The slot's menu offers this background alone, chosen.
    void offer(int slot, std::uint8_t background)
    {
        menu(slot).backgrounds = { { background, true } };
        menu(slot).backgroundIndex = 0;
    }
    void expectSetUpOnce(const Player& farsighted, const Player& acolyte)
    {
        EXPECT_EQ(farsighted.lightRadius, BASE_LIGHT_RADIUS + 1);
        EXPECT_TRUE(farsighted.rangedDamageBonus);
        EXPECT_EQ(farsighted.mortalCount, 0);
        EXPECT_EQ(acolyte.lightRadius, BASE_LIGHT_RADIUS);
        EXPECT_EQ(acolyte.mortalCount, 1);
    }

    EntityList entities;
};

TEST_F(PlayerBackgroundTest, ANewGameSetsTheBackgroundUpOnce)
{
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        offer(0, FARSIGHTED);
        offer(1, DEATHS_ACOLYTE);
        engine->newGame({ CLASS_ROGUE, CLASS_KNIGHT }, { 0, 1 }, { false });
        ASSERT_TRUE(engine->players[0] && engine->players[1]);
        EXPECT_EQ(engine->players[0]->background.type, FARSIGHTED);
        expectSetUpOnce(*engine->players[0], *engine->players[1]);
    }
}

TEST_F(PlayerBackgroundTest, TheCharredCapOfANewRunSingesAMonsterBesideItsWearer)
{
    // The game's own rooms build the start camp.
    ResourceManager::setBuiltInRoomDatabase(
        std::make_shared<RoomDatabase>(true, std::string(TARNVEL_RUN_DIR) + "/rooms.json"));
    offer(0, CHARRED_CAP_BACKGROUND);
    engine->newGame({ CLASS_KNIGHT }, { 0 }, { false });
    ResourceManager::setBuiltInRoomDatabase(nullptr);
    const std::shared_ptr<Player> player = engine->players[0];
    ASSERT_TRUE(player && engine->currLevel);
    ASSERT_EQ(player->flameAura, 1) << "the cap is worn from the start";

    auto monster = std::make_shared<Singed>();
    monster->hp = monster->maxHp = 1000.f;
    std::shared_ptr<Entity> added = monster;
    engine->currLevel->addEntity(added);
    // Ten pulses of the flame, the monster kept beside the player wherever the camp lets the player fall.
    for (int i = 0; i < 600; ++i) {
        monster->x = player->getCenterX() + 20.f - monster->width / 2.f;
        monster->y = player->getCenterY() - monster->height / 2.f;
        EntityHandler::step(engine->entities, engine->broadPhaseTree, false);
    }
    ASSERT_FALSE(monster->hits.empty()) << "the flame reached the monster";
    EXPECT_LE(monster->hits.size(), 10u) << "one singe a pulse at most";
    for (const DamageInfo& hit : monster->hits) {
        EXPECT_EQ(hit.damage, 1);
        EXPECT_EQ(hit.type, DamageType::FIRE);
        EXPECT_EQ(hit.instigator, player);
    }
}

TEST_F(PlayerBackgroundTest, PlayersJoiningAtTheCaravanLeaveTheOthersBackgroundsAsTheyWere)
{
    auto* stage = dynamic_cast<PlayerCustomizeMenu*>(engine->playerCustomizeMenu.get());
    ASSERT_NE(stage, nullptr);
    std::unique_ptr<Level> level = makeTileLevel(std::vector<std::string>(30, std::string(40, '.')));
    level->setEntities(&entities);
    std::shared_ptr<Entity> caravan = std::make_shared<StageCaravan>();
    level->addEntity(caravan);
    stage->setCaravan(caravan);
    stage->open(false, 0, false);
    stage->park();

    // Each slot's player-menu action opens its panel; choosing a colour and the action again seat the player.
    const auto join = [&](int slot, std::uint8_t background) {
        menu(slot).toggle();
        engine->creationMenuPressed(slot);
        ASSERT_TRUE(menu(slot).creationPanelOpen);
        // Knight, rogue, mage, knight: a second knight takes the next colour.
        menu(slot).classIndex = slot % 3;
        menu(slot).refreshBackgrounds();
        offer(slot, background);
        menu(slot).creationCursor = { slot / 3, 1 };
        menu(slot).use();
        menu(slot).toggle();
        engine->creationMenuPressed(slot);
        ASSERT_NE(engine->players[static_cast<std::size_t>(slot)], nullptr);
    };
    join(0, FARSIGHTED);
    join(1, DEATHS_ACOLYTE);
    join(2, 0);
    join(3, 0);
    expectSetUpOnce(*engine->players[0], *engine->players[1]);
    engine->leaveCharacterCreation();
    expectSetUpOnce(*engine->players[0], *engine->players[1]);
}

} // namespace

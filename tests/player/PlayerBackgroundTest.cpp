// A background's set-up counts once per character: through a new game and through players joining at the
// caravan, where the base stats of the whole party are set up again.
#include "player/Player.h"

#include "base/Random.h"
#include "game/GameEngine.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "level/TileGridSupport.h"
#include "progression/Stats.h"
#include "support/EngineTest.h"
#include "ui/PlayerCustomizeMenu.h"
#include "ui/PlayerMenu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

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

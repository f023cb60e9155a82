// The character-creation stage with its engine: players join and leave by their slot's player-menu action
// next to the caravan, never share a colour with a player of the same class, leave with their controller, and
// the caravan rolls in and parks.
#include "ui/PlayerCustomizeMenu.h"

#include "base/Random.h"
#include "input/Input.h"
#include "items/Item.h"
#include "level/Level.h"
#include "level/TileGridSupport.h"
#include "player/Player.h"
#include "progression/Stats.h"
#include "ui/PlayerMenu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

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

class CharacterCreationStageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Stats::reset();
        Stats::buildUnlockTable();
        seedRandom(5);
        engine = std::make_unique<GameEngine>();
        stage = dynamic_cast<PlayerCustomizeMenu*>(engine->playerCustomizeMenu.get());
        ASSERT_NE(stage, nullptr);

        level = makeTileLevel(std::vector<std::string>(30, std::string(40, '.')));
        level->setEntities(&entities);
        std::shared_ptr<Entity> entity = caravan = std::make_shared<StageCaravan>();
        level->addEntity(entity);
        stage->setCaravan(caravan);
        stage->open(false, 0, false);
        stage->park();
    }
    void TearDown() override
    {
        engine.reset();
        for (const auto& entity : entities) {
            entity->setLevel(nullptr);
            entity->clearEntityListMark();
        }
        entities.clear();
        Stats::reset();
    }

    // The slot's player-menu action as the engine routes it: the menu toggles, then the stage acts.
    void press(int slot)
    {
        menu(slot).toggle();
        engine->creationMenuPressed(slot);
    }
    // Opens the panel, picks the class (index into the offered list) and colour column, and confirms.
    void join(int slot, int32_t classIndex, int32_t colourColumn)
    {
        press(slot);
        ASSERT_TRUE(menu(slot).creationPanelOpen);
        menu(slot).classIndex = classIndex;
        menu(slot).refreshBackgrounds();
        menu(slot).creationCursor = { colourColumn, 1 };
        menu(slot).use();
        press(slot);
    }
    PlayerMenu& menu(int slot) const { return *engine->playerMenus[static_cast<std::size_t>(slot)]; }
    bool inLevel(const std::shared_ptr<Player>& player) const
    {
        return std::find(entities.begin(), entities.end(), std::static_pointer_cast<Entity>(player)) != entities.end();
    }

    std::unique_ptr<GameEngine> engine;
    PlayerCustomizeMenu* stage = nullptr;
    EntityList entities;
    std::unique_ptr<Level> level;
    std::shared_ptr<StageCaravan> caravan;
};

TEST_F(CharacterCreationStageTest, TwoLocalPlayersEachCreateACharacterAndOneLeavesAgain)
{
    // Slot 1 picks colour 2 for a knight while it is free; then slot 0 joins as a knight in colour 2 first.
    PlayerMenu& second = menu(1);
    press(1);
    second.classIndex = 0;
    second.creationCursor = { 3, 1 };
    second.use();
    EXPECT_EQ(second.colourChoice, 2);
    join(0, 0, 3);
    press(1); // confirmed now: the colour is taken
    join(2, 2, 3); // a mage may wear it

    const auto& players = engine->players;
    ASSERT_TRUE(players[0] && players[1] && players[2]);
    EXPECT_EQ(players[0]->paletteIndex, 2);
    EXPECT_EQ(players[1]->paletteIndex, 3); // moved on past the taken colour
    EXPECT_EQ(menu(1).colourChoice, 3);
    EXPECT_EQ(players[2]->paletteIndex, 2);
    EXPECT_EQ(players[2]->playerClass, CLASS_MAGE);
    EXPECT_EQ(stage->classBySlot, std::vector<int32_t>({ 0, 0, 2, 7 }));
    EXPECT_EQ(stage->colourBySlot, std::vector<int32_t>({ 2, 3, 2, 0 }));
    for (int slot = 0; slot < 3; ++slot) {
        const auto& player = players[static_cast<std::size_t>(slot)];
        EXPECT_EQ(menu(slot).player, player);
        EXPECT_EQ(player->playerMenu, engine->playerMenus[static_cast<std::size_t>(slot)]);
        EXPECT_EQ(player->playerIndex, slot);
        EXPECT_TRUE(inLevel(player));
        // Out of the caravan, leaping right and up.
        EXPECT_FALSE(player->onGround);
        EXPECT_FLOAT_EQ(player->vx, 3.6f);
        EXPECT_FLOAT_EQ(player->vy, -2.0f);
    }
    EXPECT_TRUE(menu(0).creationConfirmed);
    EXPECT_FALSE(menu(0).isOpen);

    // The third press takes the character back out of the game, with everything it was made with.
    const std::shared_ptr<Player> leaving = players[0];
    std::vector<std::shared_ptr<Entity>> kit;
    for (const auto& column : leaving->inventory.items)
        for (const std::shared_ptr<Item>& item : column)
            if (item)
                kit.push_back(item);
    ASSERT_FALSE(kit.empty()) << "the knight carries his starting kit";
    EXPECT_TRUE(menu(0).menuKeyLeavesTheCamp());
    press(0);
    EXPECT_FALSE(menu(0).menuKeyLeavesTheCamp());
    for (const std::shared_ptr<Entity>& item : kit) {
        const bool inCamp = std::find(entities.begin(), entities.end(), item) != entities.end();
        EXPECT_TRUE(item->dead || !inCamp) << "an item of the kit stayed in the camp";
    }
    EXPECT_EQ(players[0], nullptr);
    EXPECT_EQ(menu(0).player, nullptr);
    EXPECT_FALSE(menu(0).creationConfirmed);
    EXPECT_EQ(stage->classBySlot[0], 7);
    EXPECT_FALSE(inLevel(leaving));
    EXPECT_EQ(leaving->level, nullptr);
    // Once more: the panel opens again, and no player is made while choosing.
    press(0);
    EXPECT_TRUE(menu(0).creationPanelOpen);
    EXPECT_EQ(players[0], nullptr);
}

TEST_F(CharacterCreationStageTest, AColourWornByTheSameClassCannotBeTakenAndFreeColoursAreDrawn)
{
    join(0, 1, 0); // a rogue in colour 0
    PlayerMenu& chooser = menu(1);
    press(1);
    chooser.classIndex = 1;
    chooser.creationCursor = { 0, 1 };
    EXPECT_FALSE(chooser.selectColour());
    chooser.creationCursor = { 1, 1 };
    EXPECT_TRUE(chooser.selectColour());
    EXPECT_EQ(chooser.colourChoice, 1);
    for (uint32_t seed = 1; seed < 40; ++seed) {
        seedRandom(seed);
        const int32_t free = stage->chooseFreeColour(1, CLASS_ROGUE);
        EXPECT_TRUE(free >= 1 && free <= 3) << free;
    }
}

TEST_F(CharacterCreationStageTest, TheRandomClassMakesARangerWhenAPetTreeWasDrawn)
{
    struct Case {
        std::vector<int32_t> trees;
        bool ranger;
    };
    const Case cases[] = {
        { { 22, 0, 1, 2 }, true },
        { { 3, 24, 5, 11 }, true },
        { { 0, 1, 2, 3 }, false },
        { { 13, 14, 15, 16 }, false },
    };
    for (uint32_t seed = 1; seed <= 8; ++seed) {
        for (const Case& c : cases) {
            seedRandom(seed);
            stage->addRandomizedPlayer(3, level.get(), c.trees);
            const std::shared_ptr<Player> player = engine->players[3];
            ASSERT_NE(player, nullptr);
            if (c.ranger) {
                EXPECT_EQ(player->playerClass, CLASS_RANGER);
            } else { // even while the wildling is locked
                EXPECT_TRUE(player->playerClass >= 0 && player->playerClass <= 3) << player->playerClass;
            }
            EXPECT_EQ(menu(3).player, player);
            EXPECT_TRUE(inLevel(player));
            stage->removePlayer(3, nullptr);
        }
    }
}

TEST_F(CharacterCreationStageTest, AControllerThatLeavesTakesItsPlayerAlong)
{
    join(0, 0, 0);
    join(1, 1, 0);
    press(2); // still choosing
    Input input; // slot 0 enabled, the others not
    stage->step(input);
    EXPECT_FALSE(menu(2).creationPanelOpen);
    EXPECT_FALSE(menu(2).isOpen);
    EXPECT_NE(engine->players[0], nullptr);
    EXPECT_EQ(engine->players[1], nullptr);
    EXPECT_FALSE(menu(1).creationConfirmed);
    EXPECT_TRUE(menu(1).creationMode);
    EXPECT_EQ(menu(1).localPlayerIndex, 1);
}

TEST_F(CharacterCreationStageTest, ANetworkedClientsStageNeverMakesPlayers)
{
    engine->setCreationNetworked(true, true);
    join(0, 0, 0);
    EXPECT_TRUE(menu(0).creationConfirmed);
    EXPECT_EQ(engine->players[0], nullptr);
    stage->requestAddPlayer(0);
    EXPECT_EQ(engine->players[0], nullptr);

    // Leaving the stage level closes the menus and ends creation mode.
    menu(1).toggle();
    engine->leaveCharacterCreation();
    EXPECT_FALSE(menu(1).isOpen);
    EXPECT_TRUE(menu(1).closing);
    EXPECT_FALSE(menu(1).creationPanelOpen);
    for (const auto& each : engine->playerMenus)
        EXPECT_FALSE(each->creationMode);
    engine->closeCharacterCreation();
    EXPECT_FALSE(stage->isStageOpen());
}

TEST_F(CharacterCreationStageTest, TheCaravanRollsInAndParks)
{
    PlayerCustomizeMenu rolling(&engine->players, &engine->playerMenus);
    rolling.setCaravan(caravan);
    Input input;
    for (int i = 0; i < 29; ++i)
        rolling.step(input);
    EXPECT_NEAR(rolling.caravanX, 97.0f - 4.35f, 1e-3f);
    EXPECT_FALSE(rolling.arrived);
    for (int i = 0; i < 200 && !rolling.arrived; ++i)
        rolling.step(input);
    EXPECT_TRUE(rolling.arrived);
    EXPECT_FLOAT_EQ(rolling.caravanX, PlayerCustomizeMenu::PARKED_X);
    EXPECT_FLOAT_EQ(caravan->x, 56.0f + 68.0f);
    EXPECT_FLOAT_EQ(caravan->y, 256.0f + 17.0f);
}

} // namespace

// The ways out show themselves: the camp's exit tiles carry a lit exit door, and a player standing on an exit, or
// kept waiting at a rest stop's way out for the others, shows the way-on icon over the head. Played through the
// engine's own input, step and entity pass, as the client runs them.
#include "entity/Entity.h"
#include "entity/EntityHandler.h"
#include "game/GameEngine.h"
#include "input/Input.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "level/Tile.h"
#include "objects/Doodad.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "progression/Stats.h"
#include "resources/ResourceManager.h"
#include "support/TempFolderTest.h"

#include "base/Random.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

class ExitIndicatorTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Stats::reset();
        Stats::buildUnlockTable();
        world = std::make_shared<RoomDatabase>(true, std::string(TARNVEL_RUN_DIR) + "/rooms.json");
        ResourceManager::setBuiltInRoomDatabase(world);
        seedRandom(5);
        for (InputController& pad : input.controllers)
            pad.enabled = true;
    }
    void TearDown() override
    {
        engine.reset();
        ResourceManager::setBuiltInRoomDatabase(nullptr);
        Stats::reset();
        TempFolderTest::TearDown();
    }

    // One step as the client runs it: each slot's held actions, the engine's rules, the entity pass and the level;
    // the entry fade lets the party in when it ends.
    void step(const std::vector<std::vector<int>>& held = {})
    {
        for (std::size_t slot = 0; slot < engine->players.size(); ++slot) {
            InputController& pad = input.controllers[slot];
            pad.previousActions = pad.currentActions;
            pad.currentActions.reset();
            if (slot < held.size())
                for (const int action : held[slot])
                    pad.currentActions.set(static_cast<std::size_t>(action));
            if (engine->players[slot])
                engine->handlePlayerInput(input, static_cast<int>(slot), static_cast<int>(slot));
        }
        engine->step();
        EntityHandler::step(engine->entities, engine->broadPhaseTree, false);
        EntityHandler::collide(engine->entities, engine->broadPhaseTree, {}, false);
        engine->currLevel->step(nullptr);
        if (engine->fadeIn) {
            engine->fadeInRecord.advance(1.0f);
            if (engine->fadeInRecord.hasEnded()) {
                engine->fadeIn = false;
                engine->forEachPlayer([](unsigned, const std::shared_ptr<Player>& player) {
                    player->enteringLevel = false;
                    player->inPlay = true;
                    return true;
                });
            }
        }
    }
    // Steps with the actions held until the condition holds; whether it did within the limit.
    bool stepUntil(const std::function<bool()>& done, const std::vector<std::vector<int>>& held, int limit)
    {
        for (int i = 0; i < limit && !done(); ++i)
            step(held);
        return done();
    }
    // The exit tiles of the level, (column, row).
    static std::vector<sf::Vector2i> exitTiles(const Level& level)
    {
        std::vector<sf::Vector2i> found;
        for (int x = 0; x < level.width; ++x)
            for (int y = 0; y < level.height; ++y)
                if (level.getTile(x, y)->type == Tile::EXIT)
                    found.emplace_back(x, y);
        return found;
    }
    // The exit doodads standing on the tile.
    static std::vector<std::shared_ptr<Doodad>> exitDoodadsOn(const EntityList& entities, sf::Vector2i tile)
    {
        std::vector<std::shared_ptr<Doodad>> found;
        for (const std::shared_ptr<Entity>& entity : entities)
            if (auto doodad = std::dynamic_pointer_cast<Doodad>(entity); doodad
                && doodad->getDoodadType() == Doodad::DOODAD_EXIT
                && static_cast<int>(std::floor(doodad->getCenterX() / 16.f)) == tile.x
                && static_cast<int>(std::floor(doodad->getCenterY() / 16.f)) == tile.y)
                found.push_back(doodad);
        return found;
    }
    static int column(const Player& player) { return static_cast<int>(std::floor(player.getCenterX() / 16.f)); }

    std::shared_ptr<RoomDatabase> world;
    std::unique_ptr<GameEngine> engine = std::make_unique<GameEngine>();
    Input input;
};

TEST_F(ExitIndicatorTest, ANewcomerSeesTheCampsWayOutAndTheIconWhileStandingOnIt)
{
    // A first game: the camp's far edge is walled off, its exit tile is the way on.
    engine->newGame({ CLASS_KNIGHT }, { 0 }, { false });
    ASSERT_NE(engine->currLevel, nullptr);
    const std::vector<sf::Vector2i> exits = exitTiles(*engine->currLevel);
    ASSERT_EQ(exits.size(), 1u);
    const sf::Vector2i exit = exits.front();
    const std::vector<std::shared_ptr<Doodad>> doodads = exitDoodadsOn(engine->entities, exit);
    ASSERT_EQ(doodads.size(), 1u) << "the camp's exit has its doodad";
    const std::shared_ptr<Doodad> door = doodads.front();
    EXPECT_TRUE(door->isExitLit()) << "the camp's way out is lit before anybody comes near";
    // The camp's other side has its own exit, and a lit door on it.
    ASSERT_FALSE(engine->altLevels.empty());
    const Level& otherSide = *engine->altLevels.back()->level;
    const std::vector<sf::Vector2i> otherExits = exitTiles(otherSide);
    ASSERT_EQ(otherExits.size(), 1u);
    const std::vector<std::shared_ptr<Doodad>> otherDoors
        = exitDoodadsOn(engine->altLevels.back()->entities, otherExits.front());
    ASSERT_EQ(otherDoors.size(), 1u);
    EXPECT_TRUE(otherDoors.front()->isExitLit());

    // The knight walks three tiles left of the exit: no icon.
    const std::shared_ptr<Player> knight = engine->players[0];
    ASSERT_TRUE(stepUntil([&] { return column(*knight) < exit.x - 3; }, { { ACTION_LEFT } }, 600));
    for (int i = 0; i < 20; ++i)
        step();
    EXPECT_FALSE(knight->showTransitionIndicator);
    EXPECT_FALSE(knight->showLockIcon);
    EXPECT_EQ(knight->overheadIndicatorCounter, 0);
    EXPECT_TRUE(door->isBurning()) << "the lit door burns: its light shows the way";

    // Back onto the exit tile; standing there shows the way-on icon (fading in) until the party goes on.
    ASSERT_TRUE(stepUntil([&] { return column(*knight) == exit.x; }, { { ACTION_RIGHT } }, 600));
    ASSERT_TRUE(stepUntil([&] { return knight->showTransitionIndicator; }, {}, 5));
    EXPECT_FALSE(knight->showLockIcon);
    ASSERT_TRUE(stepUntil([&] { return engine->fadeOut; }, {}, 120)) << "standing still takes the knight on";
    EXPECT_TRUE(knight->showTransitionIndicator);
    EXPECT_GT(knight->overheadIndicatorCounter, 20) << "the icon has faded in";
}

TEST_F(ExitIndicatorTest, APlayerWaitingAtTheRestStopsWayOutForTheOthersShowsTheIcon)
{
    // Two returning players: out of the camp, over the first floor, into its rest stop.
    Stats::setInteger("started_tutorial", 1);
    engine->newGame({ CLASS_KNIGHT, CLASS_ROGUE }, { 0, 0 }, { false, false });
    ASSERT_NE(engine->currLevel, nullptr);
    for (int i = 0; i < 2; ++i) {
        engine->fadeOut = false;
        engine->loadNextLevel(nullptr);
        ASSERT_NE(engine->currLevel, nullptr);
    }
    ASSERT_TRUE(engine->inIntermission);
    const float exitLine = static_cast<float>(engine->currLevel->width) * 16.f - 100.f;
    const std::shared_ptr<Player> first = engine->players[0];
    const std::shared_ptr<Player> second = engine->players[1];

    // The first walks past the way out, jumping over what is in the way, and waits there: the icon shows over it
    // alone.
    for (int i = 0; i < 2400 && first->x <= exitLine + 8.f; ++i)
        step({ i % 32 < 12 ? std::vector<int> { ACTION_RIGHT, ACTION_JUMP } : std::vector<int> { ACTION_RIGHT } });
    ASSERT_GT(first->x, exitLine + 8.f);
    step();
    EXPECT_FALSE(engine->fadeOut) << "the party leaves together";
    EXPECT_TRUE(first->showTransitionIndicator);
    EXPECT_FALSE(second->showTransitionIndicator);

    // Walking back, it waits no longer.
    ASSERT_TRUE(stepUntil([&] { return first->x < exitLine - 8.f; }, { { ACTION_LEFT } }, 600));
    step();
    EXPECT_FALSE(first->showTransitionIndicator);
}

} // namespace

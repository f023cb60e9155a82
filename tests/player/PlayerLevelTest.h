#pragma once

#include "support/LeaveWorld.h"
#include "entity/Entity.h"
#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "player/Player.h"
#include "player/PlayerSetup.h"
#include "support/TempFolderTest.h"

#include <memory>

// A level of the test's own with its entity list and broad-phase tree, stepped by the engine's entity pass, and
// players made as the game makes a new character. The entities leave the world before their level goes.
class PlayerLevelTest : public TempFolderTest {
protected:
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
    void TearDown() override
    {
        release();
        TempFolderTest::TearDown();
    }
    // Takes the entities out of the world and drops the level.
    void release()
    {
        leaveWorld(entities);
        level.reset();
        // A new level gets a new broad-phase tree, as in the engine.
        tree = std::make_unique<bvhTree>();
    }
    // One entity pass of the local game: every entity's step, then the contacts.
    void pass()
    {
        EntityHandler::step(entities, *tree, false);
        EntityHandler::collide(entities, *tree, {}, false);
    }
    // A new knight in the level, its controls free.
    std::shared_ptr<Player> newPlayer(float px, float py)
    {
        std::shared_ptr<Player> player = createPlayer(level.get(), px, py, CLASS_KNIGHT, 0, 0);
        player->controlsLocked = false;
        player->spawnLock = false;
        return player;
    }

    EntityList entities;
    std::unique_ptr<bvhTree> tree = std::make_unique<bvhTree>();
    std::unique_ptr<Level> level;
};

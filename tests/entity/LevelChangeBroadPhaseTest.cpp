// The broad phase across a level change: the party leaves the old level's collision tree with it and takes
// fresh leaves in the next one; entities that leave a level without the entity pass give their leaves back.

#include "EntityTestSupport.h"

#include "base/Random.h"
#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"
#include "game/GameEngine.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "level/TileGridSupport.h"
#include "progression/Stats.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// A still object that remembers who touched it.
struct Toucher : TestEntity {
    explicit Toucher(float atX = 0.f, float atY = 0.f)
        : TestEntity(EntityType::BOULDER_BLOCKER, atX, atY)
    {
    }
    void doCollision(const std::shared_ptr<Entity>& other) override { touchedBy.push_back(other.get()); }
    std::vector<const Entity*> touchedBy;
};

class LevelChangeBroadPhaseTest : public EngineTest {
protected:
    // An open floor with one entrance.
    static std::unique_ptr<Level> openLevel()
    {
        std::vector<std::string> rows(8, std::string(12, '.'));
        rows[7] = std::string(12, '#');
        auto level = makeTileLevel(rows);
        level->entrances = { { 3, 5 } };
        return level;
    }

    // A toucher on the player's spot in the current level.
    std::shared_ptr<Toucher> toucherOn(const Entity& spot)
    {
        auto toucher = std::make_shared<Toucher>(spot.x, spot.y);
        std::shared_ptr<Entity> entity = toucher;
        engine->currLevel->addEntity(entity);
        return toucher;
    }

    // One pass of the local game's entity step and collision.
    void pass()
    {
        EntityHandler::step(engine->entities, engine->broadPhaseTree, false);
        EntityHandler::collide(engine->entities, engine->broadPhaseTree, {}, false);
    }
};

TEST_F(LevelChangeBroadPhaseTest, ThePlayerTakesAFreshLeafIntoTheNextLevelAndStillCollides)
{
    auto player = std::make_shared<Player>(nullptr, 0.f, 0.f, CLASS_KNIGHT, 0);
    engine->players[0] = player;
    engine->entities.push_back(player);
    engine->loadNextLevel(openLevel());
    ASSERT_EQ(player->level, engine->currLevel.get());

    // Something before the player in the tree, so that its leaf is not the first one.
    auto first = toucherOn(*player);
    std::swap(engine->entities.front(), engine->entities.back());
    pass();
    ASSERT_NE(player->bvhProxyId, bvhTree::NULL_NODE);
    EXPECT_FALSE(first->touchedBy.empty());

    engine->loadNextLevel(openLevel());
    ASSERT_EQ(player->level, engine->currLevel.get());
    auto next = toucherOn(*player);
    for (int i = 0; i < 3; ++i)
        pass();

    EXPECT_FALSE(logContains("is not the leaf of")) << "the player's leaf of the old level was moved";
    EXPECT_EQ(next->touchedBy.size(), 3u);
    EXPECT_TRUE(engine->broadPhaseTree.isLeafInUse(player->bvhProxyId));
    EXPECT_TRUE(engine->broadPhaseTree.validate());
}

TEST_F(LevelChangeBroadPhaseTest, AnEntityThatLeavesItsLevelOutsideThePassGivesItsLeafBack)
{
    // A level set aside takes its entities out of the list without the entity pass: their leaves must neither
    // collide at their old places nor keep them alive.
    EntityList entities;
    bvhTree tree;
    auto level = openLevel();
    level->setEntities(&entities);
    auto stays = std::make_shared<Toucher>(16.f, 16.f);
    auto leaves = std::make_shared<Toucher>(16.f, 16.f);
    for (std::shared_ptr<Entity> e : std::vector<std::shared_ptr<Entity>> { stays, leaves })
        level->addEntity(e);
    EntityHandler::collide(entities, tree, {}, false);
    ASSERT_EQ(stays->touchedBy.size(), 1u);

    leaves->setLevel(nullptr);
    EXPECT_EQ(leaves->bvhProxyId, bvhTree::NULL_NODE);
    entities.pop_back();
    const std::weak_ptr<Entity> gone = leaves;
    leaves.reset();
    EntityHandler::collide(entities, tree, {}, false);
    EXPECT_EQ(stays->touchedBy.size(), 1u);
    EXPECT_TRUE(gone.expired());
    EXPECT_TRUE(tree.validate());
    stays->setLevel(nullptr);
}

} // namespace

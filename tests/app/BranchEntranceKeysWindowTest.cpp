// A knight by keys through the real Client at the branch entrance of each area's floor that has one: the gate
// stays shut to him without a key; with the key a boss drops (it falls at his feet the way a slain boss's does) he
// picks it up, unlocks the gate with the interact key, the chains and the gate play, and he walks through into the
// branch, through the rest stop between: the ruins, the forest temple, the tower and the factory.
// With TARNVEL_SCREENSHOTS set the pictures are saved there.
#include "support/KnightKeysFixture.h"

#include "entity/DamageInfo.h"
#include "entity/EntityType.h"
#include "entity/Monster.h"
#include "items/Item.h"
#include "level/Act.h"
#include "level/Tile.h"
#include "objects/Doodad.h"
#include "player/Player.h"
#include "player/PlayerClass.h"
#include "progression/Stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

class BranchEntranceKeysWindowTest : public KnightKeysFixture {
protected:
    std::shared_ptr<Doodad> branchGate() const
    {
        for (const std::shared_ptr<Entity>& entity : level().getEntitiesOfType(EntityType::DOODAD))
            if (auto doodad = std::dynamic_pointer_cast<Doodad>(entity);
                doodad && doodad->getDoodadType() == Doodad::DOODAD_EXIT_BRANCH)
                return doodad;
        return nullptr;
    }
    std::int32_t gateTileKind() const
    {
        const Tile* tile = level().getTile(level().branchExitX, level().branchExitY);
        return tile != nullptr ? tile->exitKind : -1;
    }
    bool holdsKey() const { return knight()->hasKey(); }
    void interact(const std::string& name) { hold(keyOf(ACTION_INTERACT), 2, name); }
    // The creatures within twelve tiles of the gate fall to the knight's sword first, so that none holds him back
    // while he deals with the gate (a plant's grip keeps him out of any exit).
    void clearAroundGate()
    {
        const float gx = static_cast<float>(level().branchExitX * 16 + 8);
        const float gy = static_cast<float>(level().branchExitY * 16 + 8);
        for (const std::shared_ptr<Entity>& entity : *level().getEntities())
            if (auto creature = std::dynamic_pointer_cast<Monster>(entity); creature && !creature->dead
                && creature->team != knight()->team
                && std::hypot(creature->getCenterX() - gx, creature->getCenterY() - gy) < 192.f) {
                DamageInfo hit(100000, static_cast<int>(DamageType::PHYSICAL), false, knight(), knight());
                creature->hurt(hit);
            }
        advance(30);
    }
};

TEST_F(BranchEntranceKeysWindowTest, AKeyOpensEachAreasGateAndTheKnightWalksIntoItsBranch)
{
    struct Case {
        int floorsBefore;
        std::int32_t branchType;
        const char* name;
    };
    const std::vector<Case> cases = {
        { 1, BRANCH_ONE, "ruins" },
        { 4, BRANCH_TWO, "forest" },
        { 7, BRANCH_THREE, "tower" },
        { 10, BRANCH_FOUR, "factory" },
    };
    Stats::setInteger("started_tutorial", 1);
    client->newGame({ CLASS_KNIGHT, 7, 7, 7 }, { 0, 0, 0, 0 });
    client->titleScreenOpen = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enterFloor(c.floorsBefore, false);
        ASSERT_TRUE(arrived(600));
        knight()->hp = knight()->maxHp = 5000.f;
        ASSERT_GE(level().branchExitX, 0) << "the floor has a branch entrance";
        const std::shared_ptr<Doodad> gate = branchGate();
        ASSERT_NE(gate, nullptr);
        ASSERT_EQ(gateTileKind(), Tile::EXIT_BRANCH_MADE) << "the gate is locked";
        clearAroundGate();

        // He stands in the gate: without a key it stays shut and he stays on this floor.
        const float gateCentre = static_cast<float>(level().branchExitX * 16 + 8);
        const float gateFloor = static_cast<float>(level().branchExitY * 16 + 16);
        standAt(gateCentre, gateFloor);
        ASSERT_FALSE(holdsKey());
        interact(std::string("branch-") + c.name + "-locked");
        step(60, std::string("branch-") + c.name + "-locked");
        EXPECT_EQ(gateTileKind(), Tile::EXIT_BRANCH_MADE);
        EXPECT_FALSE(gate->animating);
        EXPECT_FALSE(level().isBranch);

        // The key falls at his feet as a slain boss's does; he picks it up (down, by the item).
        level().spawnItem(1 /* the treasure key */, knight()->getCenterX(), knight()->y + 4.f);
        ASSERT_TRUE(advanceUntil([&] { return knight()->onGround; }, 120));
        for (int tries = 0; tries < 6 && !holdsKey(); ++tries) {
            hold(keyOf(ACTION_DOWN), 4, std::string("branch-") + c.name + "-key");
            advance(20);
        }
        ASSERT_TRUE(holdsKey()) << "the knight picks up the key";
        standAt(gateCentre, gateFloor);
        step(4, std::string("branch-") + c.name + "-at-gate");

        // The key opens the gate: it is used up, the chains and the gate play and the tile becomes a way in.
        interact(std::string("branch-") + c.name + "-unlock");
        EXPECT_FALSE(holdsKey()) << "the key is used up";
        ASSERT_TRUE(gate->animating || gateTileKind() == Tile::EXIT_BRANCH);
        const sf::Image opening = step(20, std::string("branch-") + c.name + "-opening");
        EXPECT_GT(colours(opening), 20);
        ASSERT_TRUE(advanceUntil([&] { return gateTileKind() == Tile::EXIT_BRANCH || level().isBranch; }, 600))
            << "the gate finishes opening";

        // He walks through: a rest stop first, whose exit leads into the branch.
        standAt(gateCentre, gateFloor);
        ASSERT_TRUE(advanceUntil([&] { return client->gameEngine->inIntermission; }, 900))
            << "the knight walks through the gate";
        EXPECT_TRUE(client->gameEngine->branchPending);
        ASSERT_TRUE(arrived(600));
        settled(30, std::string("branch-") + c.name + "-rest-stop");
        // The rest stop's exit (the level change its fade ends in) leads into the branch.
        client->loadNextLevel();
        ASSERT_NE(client->gameEngine->currLevel, nullptr);
        ASSERT_TRUE(level().isBranch) << "the rest stop's exit leads into the branch";
        EXPECT_EQ(level().levelType, c.branchType);
        ASSERT_TRUE(arrived(600));
        const sf::Image inside = settled(60, std::string("branch-") + c.name + "-inside");
        EXPECT_GT(litShare(inside), 0.1f);
        EXPECT_GT(colours(inside), 40);
    }
}

} // namespace

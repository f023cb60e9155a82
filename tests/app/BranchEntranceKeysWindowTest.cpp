// A knight by keys through the real Client at the branch entrance of each area's floor that has one: the gate
// stays shut to him without a key; with the key a boss drops (it falls at his feet the way a slain boss's does) he
// picks it up, unlocks the gate with the interact key, the chains and the gate play, and he walks through into the
// branch, through the rest stop between: the ruins, the forest temple, the tower and the factory. In the factory
// he fights its mech to the rune orb it leaves.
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

#include <algorithm>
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
    struct Case {
        int floorsBefore;
        std::int32_t branchType;
        const char* name;
    };
    // The knight opens the floor's branch gate with a key a boss left and walks through the rest stop into the
    // branch.
    void walkIntoBranch(const Case& c)
    {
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

        // The key falls at his feet as a slain boss's does; he picks it up (down, by the item). The loot of the
        // creatures cleared from the gate may lie there too and jostle the key aside: once it has come to rest he
        // stands on it.
        const std::shared_ptr<Entity> key
            = level().spawnItem(1 /* the treasure key */, knight()->getCenterX(), knight()->y + 4.f);
        ASSERT_NE(key, nullptr);
        ASSERT_TRUE(advanceUntil([&] { return knight()->onGround; }, 120));
        advance(60);
        for (int tries = 0; tries < 6 && !holdsKey(); ++tries) {
            standAt(key->getCenterX(), key->y + key->height);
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
};

TEST_F(BranchEntranceKeysWindowTest, AKeyOpensEachAreasGateAndTheKnightWalksIntoItsBranch)
{
    const std::vector<Case> cases = {
        { 1, BRANCH_ONE, "ruins" },
        { 4, BRANCH_TWO, "forest" },
        { 7, BRANCH_THREE, "tower" },
        { 10, BRANCH_FOUR, "factory" },
    };
    newKnightRun();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        walkIntoBranch(c);
        if (HasFatalFailure())
            return;
    }
}

// A branch's boss fought to its rune orb: through the factory's gate the knight meets the mech asleep; his blow
// wakes it into the engaged bosses, his blows kill it once, and it leaves a Treasure Key and its rune orb, which
// he picks up.
TEST_F(BranchEntranceKeysWindowTest, TheFactorysMechWakesDiesOnceAndLeavesTheRuneOrbTheKnightTakes)
{
    newKnightRun();
    walkIntoBranch({ 10, BRANCH_FOUR, "factory" });
    ASSERT_FALSE(HasFatalFailure());
    std::shared_ptr<Monster> mech;
    for (const std::shared_ptr<Entity>& entity : level().getEntitiesOfType(EntityType::BOSS_MECH))
        mech = std::dynamic_pointer_cast<Monster>(entity);
    ASSERT_NE(mech, nullptr) << "the factory holds its mech";
    EXPECT_TRUE(level().activeBosses.empty()) << "the mech sleeps until something wakes it";

    knight()->hp = knight()->maxHp = 100000.f;
    const auto strike = [&](int damage) {
        DamageInfo hit(damage, static_cast<int>(DamageType::PHYSICAL), false, knight(), knight());
        mech->hurt(hit);
    };
    strike(1);
    advance(2);
    EXPECT_EQ(level().activeBosses.count(mech), 1u) << "the blow wakes the mech";
    advance(120);
    client->cameraCenter = mech->getCenter();
    settled(2, "branch-factory-mech-awake");
    for (int blow = 0; blow < 400 && !mech->dead; ++blow) {
        strike(25);
        advance(3);
    }
    ASSERT_TRUE(mech->dead);
    advance(180);
    EXPECT_TRUE(level().bossKilled);
    EXPECT_TRUE(level().activeBosses.empty());
    std::shared_ptr<Entity> orb;
    int keys = 0;
    for (const std::shared_ptr<Entity>& entity : level().getEntitiesOfType(EntityType::ITEM)) {
        keys += entity->getItemType() == 1 /* the treasure key */ ? 1 : 0;
        if (entity->getItemType() == 221)
            orb = entity;
    }
    EXPECT_EQ(keys, 1) << "the mech leaves one Treasure Key";
    ASSERT_NE(orb, nullptr) << "the mech leaves its rune orb";

    // The knight takes the orb (down, by the item): it shines about him.
    for (int tries = 0; tries < 6 && !orb->dead; ++tries) {
        standAt(orb->getCenterX(), orb->y + orb->height);
        hold(keyOf(ACTION_DOWN), 4, "branch-factory-orb");
        advance(20);
    }
    const std::vector<bool> held = knight()->getRuneOrbFlags();
    EXPECT_NE(std::find(held.begin(), held.end(), true), held.end()) << "the knight holds the rune orb";
    settled(30, "branch-factory-orb-taken");
}

} // namespace

// How the dog keeps up with its owner: the moves it offers the path service, jumping up to an owner it sees,
// and the teleport of a recall that makes no progress.
#include "character/PetDogWorld.h"
#include "support/PathMoves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

class PetDogFollowTest : public PetDogWorld { };

// ---- The dog's moves ----

TEST_F(PetDogFollowTest, TheDogLeapsUpOntoLedgesAndShelvesAndJumpsAlongClearLinesOnly)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int row;
        int column;
        const char* expected; // sorted: move letter, row, column
    };
    const Case cases[] = {
        { "beside a one-tile step: leaps onto it, leaps up in place, and no jump through the step",
            { "######", "#....#", "#....#", "#....#", "#..#.#", "######" }, 4, 2,
            "J4,1 J4,1 J4,1 J4,1 R3,3 U4,2 U4,2 U4,2 W4,1" },
        { "under a one-way shelf: leaps up onto it and onto its far end",
            { "######", "#....#", "#....#", "#.--.#", "#....#", "######" }, 4, 2,
            "J2,3 J2,3 J2,3 J2,3 J4,1 J4,1 J4,1 J4,1 J4,4 J4,4 J4,4 R2,3 U2,2 U2,2 U2,2 W4,1 W4,3" },
        { "a block over the right-hand arc: no landing beyond it",
            { "######", "#....#", "#....#", "#.#..#", "#....#", "######" }, 4, 1, "R2,2 U4,1 U4,1 U4,1 W4,2" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        build(c.rows);
        ranger(20.f, 20.f);
        PathManager::PathNode from;
        from.row = c.row;
        from.column = c.column;
        EXPECT_EQ(describeMoves(movesOf(*dog, from)), c.expected);
    }
}

TEST_F(PetDogFollowTest, InWaterTheDogSwimsUpAndSideways)
{
    build({ "######", "#....#", "#~~~~#", "#~~~~#", "#~~~~#", "######" });
    level->initWaterFromTiles();
    ranger(20.f, 20.f);
    PathManager::PathNode from;
    from.row = 3;
    from.column = 2;
    EXPECT_EQ(describeMoves(movesOf(*dog, from)), "C2,2 C3,1 C3,3 W4,1 W4,2 W4,3");
}

// ---- Following ----

TEST_F(PetDogFollowTest, AnOwnerInSightOnALedgeIsReachedWithAJumpOfThreePixelsAStep)
{
    build({
        "####################",
        "#..................#",
        "#..................#",
        "#..................#",
        "#..................#",
        "#..................#",
        "#..........#########",
        "####################",
    });
    const auto player = ranger(140.f, 7.f * 16.f - 12.f);
    land();
    player->teleportTo(sf::Vector2f(196.f, 6.f * 16.f - 6.f));
    float fastestRise = 0.f;
    const bool up = stepUntil(150, [&] {
        fastestRise = std::min(fastestRise, dog->vy);
        return dog->onGround && dog->y + dog->height <= 6.f * 16.f + 0.5f;
    });
    EXPECT_TRUE(up) << dog->describeState();
    // The jump's -3.0, less the gravity of the step it was made in.
    EXPECT_NEAR(fastestRise, -3.f + 0.16f, 1e-4f);
    EXPECT_TRUE(dog->path.empty()) << "the owner was in sight: no path";
}

TEST_F(PetDogFollowTest, ARecallThatMakesNoProgressTeleportsTheDogToItsOwnerOnce)
{
    // The owner waits in a sealed room the dog cannot reach.
    build({
        "##############################",
        "#............................#",
        "#............................#",
        "#...................#######..#",
        "#...................#.....#..#",
        "#...................#.....#..#",
        "#...................#.....#..#",
        "##############################",
    });
    const auto player = ranger(23.f * 16.f, 7.f * 16.f - 12.f);
    dog->teleportTo(sf::Vector2f(80.f, 100.f));
    land();
    gameSteps(90);
    EXPECT_GT(dog->pathRequestCount, 80) << dog->describeState();
    EXPECT_EQ(soundCount("misc/teleport.wav"), 0) << "no teleport without a recall";

    whistle(*player);
    ASSERT_TRUE(stepUntil(40, [this] { return soundCount("misc/teleport.wav") == 1; }));
    EXPECT_LE(dog->recallTimer, 139);
    EXPECT_NEAR(dog->getCenterX(), player->getCenterX(), 16.f) << "beside its owner, pushed apart";
    EXPECT_TRUE(dog->teleportedThisRecall);

    // Put out again, it stays out for the rest of this recall however long it tries.
    dog->teleportTo(sf::Vector2f(80.f, 100.f));
    ASSERT_TRUE(stepUntil(160, [this] { return dog->recallTimer == 0; }));
    EXPECT_EQ(soundCount("misc/teleport.wav"), 1);
    EXPECT_LT(dog->getCenterX(), 20.f * 16.f);

    // The next recall may teleport it again.
    whistle(*player);
    EXPECT_TRUE(stepUntil(160, [this] { return soundCount("misc/teleport.wav") == 2; }));
}

TEST_F(PetDogFollowTest, AnOwnerOutOfSightBeyondAOneTileGapIsReachedByThePath)
{
    // The jump over a gap on one floor is a small hop: the dog drops into the gap and leaps out of it.
    build({
        "########################################",
        "#......................................#",
        "#......................................#",
        "#......................................#",
        "#......................................#",
        "#......................................#",
        "##########.#############################",
        "##########.#############################",
        "##########.#############################",
        "########################################",
    });
    const auto player = ranger(22.f * 16.f, 6.f * 16.f - 12.f);
    dog->teleportTo(sf::Vector2f(40.f, 70.f));
    land();
    bool followedAPath = false;
    const bool arrived = stepUntil(400, [&] {
        followedAPath = followedAPath || !dog->path.empty();
        return dog->onGround && dog->getCenterX() > 20.f * 16.f && dog->y + dog->height <= 6.f * 16.f + 0.5f;
    });
    EXPECT_TRUE(arrived) << dog->describeState();
    EXPECT_TRUE(followedAPath) << "the owner was out of sight";
}

} // namespace

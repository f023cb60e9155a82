// The zombie as a floor runs it: made through the kind table, added to a real level with real players, stepped by
// the entity pass and the level (targets, paths); its stat block, its tunnel moves and goals, the whole hunt from
// first sight through the ground to the claw, its corpse, and its replicated state.
#include "base/Random.h"
#include "monsters/Zombie.h"

#include "combat/Weapon.h"
#include "monsters/CaveFloorTest.h"
#include "resources/gfx/Sprite.h"
#include "support/PathMoves.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t GOLD = 0;
constexpr const char* AGGRO_SOUND = "enemy/act3/zombie_aggro.wav";
constexpr const char* HURT_SOUND = "enemy/act3/zombie_hurt.wav";

// Caves are drawn as rows of text, where # is solid, a dot is open and a tile measures 16 x 16
// pixels. Positions are top-left corners and y grows downward, so a body stands on floor row r
// when y plus its height is 16 x r: a knight 12 high at y 36 stands on row 3.
class ZombieTest : public CaveFloorTest {
protected:
    // The sounds list is emptied after the level is made and recording starts last, so the counts
    // from soundsPlayed belong to this cave alone, also in tests that make one cave after another.
    void makeCave(const std::vector<std::string>& rows)
    {
        makeLevel(rows);
        sounds.clear();
        recordSounds();
    }
    std::shared_ptr<Zombie> zombieAt(float px, float py) { return spawn<Zombie>(EntityType::ZOMBIE, px, py); }
};

// ---- Stat block ----

TEST_F(ZombieTest, StatBlockFollowsPartyNewGamePlusAndChampionLast)
{
    struct Case {
        int players;
        bool newGamePlus;
        int champion;
        float hp;
        int baseDamage;
        float speedMin; // the walking pace is drawn; a champion's is fixed
        float speedMax;
        int fire;
        int electric;
        int crushesSpikes;
        const char* palette;
    };
    // The hit points fit a quarter more for each player after the first: 50 x 1.75 = 87.5 for
    // four, 120 x 1.25 = 150 for two in new game plus, 240 x 1.5 = 360 for a champion among three.
    // New game plus also lifts both ends of the pace range by 1.4, from 0.25 to 0.35 and from 0.6
    // to 0.84.
    const Case cases[] = {
        { 1, false, 0, 50.f, 0, 0.25f, 0.6f, -2, -1, 0, "" },
        { 4, false, 0, 87.5f, 0, 0.25f, 0.6f, -2, -1, 0, "" },
        { 2, true, 0, 150.f, 27, 0.35f, 0.84f, -1, 0, 0, "" },
        { 3, false, 1, 360.f, 24, 1.6f, 1.6f, -2, -1, 1, "champion" },
        // The champion's hit points, claw and pace win over new game plus; the resistances stay new game plus's.
        { 1, true, 1, 240.f, 20, 1.6f, 1.6f, -1, 0, 1, "champion" },
    };
    makeCave({ "##########", "#........#", "#........#", "##########" });
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.players << " players, ng+ " << c.newGamePlus << ", champion "
                                        << c.champion);
        // The expected numbers do not depend on the mode, so running each row in both shows that
        // hard mode leaves this stat block alone.
        for (const bool hardMode : { false, true }) {
            level->numPlayers = c.players;
            level->newGamePlus = c.newGamePlus;
            level->hardMode = hardMode;
            const auto zombie = zombieAt(40.f, 34.f);
            if (c.champion != 0) {
                EXPECT_TRUE(zombie->setChampion(c.champion));
            }
            EXPECT_FLOAT_EQ(zombie->hp, c.hp);
            EXPECT_FLOAT_EQ(zombie->maxHp, c.hp);
            EXPECT_EQ(zombie->baseDamage, c.baseDamage);
            EXPECT_GE(zombie->speed, c.speedMin);
            EXPECT_LE(zombie->speed, c.speedMax);
            EXPECT_EQ(zombie->fireResistance, c.fire);
            EXPECT_EQ(zombie->coldResistance, 1);
            EXPECT_EQ(zombie->electricResistance, c.electric);
            EXPECT_EQ(zombie->poisonResistance, 2);
            EXPECT_EQ(zombie->crushesSpikes, c.crushesSpikes);
            EXPECT_FLOAT_EQ(zombie->staggerThreshold, 50.f);
            EXPECT_EQ(zombie->armor, 0);
            EXPECT_EQ(zombie->getPaletteName(), c.palette);
            EXPECT_EQ(zombie->experienceValue, 5);
            EXPECT_FALSE(zombie->removeWhenDead) << "its corpse stays";
            zombie->dead = true;
            zombie->removeWhenDead = true;
        }
    }
}

// ---- Tunnel moves and goals ----

std::string describe(const std::vector<PathManager::PathNode>& nodes)
{
    // The order in which the moves come back does not matter to the test, so they are sorted as
    // text before they are joined: the nodes 3,1 and 2,2 give "2,2 3,1". No nodes give an empty
    // string.
    std::vector<std::string> parts;
    for (const auto& n : nodes)
        parts.push_back(std::to_string(n.row) + "," + std::to_string(n.column));
    std::sort(parts.begin(), parts.end());
    std::ostringstream out;
    for (std::size_t i = 0; i < parts.size(); ++i)
        out << (i != 0 ? " " : "") << parts[i];
    return out.str();
}

TEST_F(ZombieTest, TunnelMovesGoIntoTheGroundThroughItAndEndWhereTheyBreakOut)
{
    // The zombie's own place matters as well as the cell, since the moves out of its start tile
    // differ from those out of another open tile or a solid one. At 34, 33 the zombie starts in
    // row 2, column 2; in the last three caves the cell asked about is not its start.
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        float zombieX; // the zombie's top-left corner (its centre tile is the start)
        float zombieY;
        int row; // the cell asked about
        int column;
        const char* expected; // sorted "row,column"
    };
    // The diagonal rule in the sixth cave, from open tile 2,3: the move to 3,2 is allowed because
    // 2,2 and 3,3, the tiles it passes between, are both solid. Tile 3,4 is refused, though solid
    // itself, because 2,4 beside it is open.
    const Case cases[] = {
        { "standing on ground: straight down only", { "######", "#....#", "#....#", "######" }, 34.f, 33.f, 2, 2,
            "3,2" },
        { "in the air beside a wall: into the wall", { "######", "#....#", "#..#.#", "#....#", "######" }, 33.f, 33.f,
            2, 2, "2,3" },
        { "in the air between two walls: both ways", { "######", "#....#", "##.#.#", "#....#", "######" }, 33.f, 33.f,
            2, 2, "2,1 2,3" },
        { "in the air with nothing solid beside or below: no first move",
            { "######", "#....#", "#....#", "#....#", "######" }, 33.f, 17.f, 1, 2, "" },
        { "inside the ground: every tile around, a diagonal only between two solid sides",
            { "######", "#....#", "##.###", "######", "######" }, 18.f, 17.f, 3, 2, "2,2 3,1 3,3 4,1 4,2 4,3" },
        { "in an open tile: only into solid tiles, a diagonal only between two solid sides",
            { "######", "#.#.##", "#.#..#", "#.####", "######" }, 18.f, 17.f, 2, 3, "2,2 3,2 3,3" },
        { "at the edge of the grid: nothing outside it", { "####", "####", "####" }, 17.f, 2.f, 0, 0, "0,1 1,0 1,1" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        release();
        makeCave(c.rows);
        const auto zombie = zombieAt(c.zombieX, c.zombieY);
        PathManager::PathNode cell;
        cell.row = c.row;
        cell.column = c.column;
        EXPECT_EQ(describe(movesOf(*zombie, cell)), c.expected);
    }
}

TEST_F(ZombieTest, TheTunnelsGoalIsTheOpenTileOnTheFirstGroundUnderTheTarget)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        float targetX; // a knight's top-left corner (8 x 12)
        float targetY;
        int row;
        int column;
    };
    // The knight covers 8 pixels: x 60 to 68 touches columns 3 and 4. Ground one column to the
    // right counts as well: x 50 to 58 lies in column 3 over a gap, and the goal is column 4. With
    // no ground at all the bottom row answers, again one column to the right: x 36 to 44 is column
    // 2 and the goal is column 3.
    const Case cases[] = {
        { "standing on the floor", { "########", "#......#", "#......#", "########" }, 52.f, 36.f, 2, 3 },
        { "high in the air: down to the floor", { "########", "#......#", "#......#", "#......#", "########" }, 52.f,
            18.f, 3, 3 },
        { "straddling a gap: the first column with ground", { "########", "#......#", "#......#", "###.####" }, 60.f,
            36.f, 2, 4 },
        { "over a gap with ground just right of it", { "########", "#......#", "#......#", "#.#.#.##" }, 50.f, 36.f, 2,
            4 },
        { "over a shaft to the bottom row: the bottom row", { "#######", "#.....#", "#.....#", "#.....#" }, 36.f, 18.f,
            3, 3 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        release();
        players.clear();
        makeCave(c.rows);
        const auto zombie = zombieAt(18.f, 18.f);
        const auto player = addPlayer(c.targetX, c.targetY);
        const PathManager::PathNode goal = zombie->getGroundNodeBelow(player);
        EXPECT_EQ(goal.row, c.row);
        EXPECT_EQ(goal.column, c.column);
    }
}

// ---- The hunt ----

TEST_F(ZombieTest, AZombieWatchesTurnsTunnelsUnderAPlayerOnABlockSurfacesAndClaws)
{
    // The walking pace is drawn. Drawn from the first-draw seed, the zombie comes up right under the knight, who
    // stands still, and walks to and fro on his head without reaching up to claw; this seed gives a pace that
    // brings it up beside him.
    seedRandom(1);
    // The block covers columns 8 to 11 and rows 4 and 5, so its top is at y 64 and the floor at y
    // 96. The knight starts at y 52 and, being 12 high, stands on the block; the two solid rows
    // below the floor leave room for a tunnel.
    makeCave({
        "##############",
        "#............#",
        "#............#",
        "#............#",
        "#.......####.#",
        "#.......####.#",
        "##############",
        "##############",
    });
    const auto player = addPlayer(148.f, 52.f);
    const auto zombie = zombieAt(20.f, 82.f);
    gameSteps(3);
    ASSERT_TRUE(zombie->weapon.lock());
    const float playerHp = player->hp;

    bool sawTunnel = false;
    bool hitWhileTunnelling = false;
    bool pushedWhileTunnelling = false;
    bool solidWhileTunnelling = false;
    int hostileAt = -1;
    int steps = 0;
    // Ends with the step in which the knight first loses hit points. The bound of 2400 keeps a
    // zombie that never arrives from hanging the test; the ASSERT on the knight's hit points fails
    // then.
    for (; steps < 2400 && player->hp >= playerHp; ++steps) {
        gameStep();
        if (hostileAt < 0 && zombie->aggroDelay == 0)
            hostileAt = steps;
        // A path with nodes left marks the zombie as tunnelling. The knight's pokes are given in
        // this branch alone, so the test itself never wakes or hurts the zombie above the ground.
        if (!zombie->path.empty()) {
            sawTunnel = true;
            solidWhileTunnelling = solidWhileTunnelling || zombie->solid || zombie->collidesWithTiles;
            EXPECT_EQ(zombie->depth, Zombie::UNDERGROUND_DEPTH);
            // Hits and shoves pass it by while it is under the ground.
            const float hpBefore = zombie->hp;
            DamageInfo poke(5, static_cast<int>(DamageType::PHYSICAL), false, player, player);
            hitWhileTunnelling = hitWhileTunnelling || zombie->hurt(poke) != 0 || zombie->hp != hpBefore;
            const float vxBefore = zombie->vx;
            zombie->applyForce(3.f, -3.f);
            pushedWhileTunnelling = pushedWhileTunnelling || zombie->vx != vxBefore;
            zombie->stun();
            EXPECT_EQ(zombie->hurtTimer, 0) << "no stun underground";
        }
    }
    EXPECT_GE(hostileAt, 110) << "it watched for a while first";
    EXPECT_GE(soundsPlayed(AGGRO_SOUND), 1);
    EXPECT_TRUE(sawTunnel) << "the level's path service dug it a tunnel";
    EXPECT_FALSE(solidWhileTunnelling);
    EXPECT_FALSE(hitWhileTunnelling);
    EXPECT_FALSE(pushedWhileTunnelling);
    ASSERT_LT(player->hp, playerHp) << "the claw landed within " << steps << " steps";
    EXPECT_TRUE(zombie->path.empty());
    EXPECT_LE(zombie->y + zombie->height, 64.f) << "it came up on top of the block";
    EXPECT_TRUE(zombie->solid);
    EXPECT_TRUE(zombie->collidesWithTiles);
    EXPECT_FLOAT_EQ(zombie->alphaFactor, 1.f);
}

TEST_F(ZombieTest, ACalmZombieHitOnceTurnsHostileInItsNextStepWithItsAggroSound)
{
    makeCave({ "################", "#..............#", "#..............#", "################" });
    const auto player = addPlayer(180.f, 36.f);
    const auto zombie = zombieAt(40.f, 34.f);
    // The level's target service answers a lone request within a few steps.
    for (int i = 0; i < 30 && zombie->target != player; ++i)
        gameStep();
    ASSERT_EQ(zombie->target, player);
    // More than 100 steps of waiting are left, so the 1 found after the blows comes from the blows
    // and not from the countdown.
    ASSERT_GT(zombie->aggroDelay, 100);

    struct Hit {
        int damage;
        int hurtSounds;
    };
    int expectedHurtSounds = 0;
    // Both hits count and return 1, but the groan differs: after the blow of 1 point the total of
    // hurt sounds stays 0, after the blow of 4 it is 1.
    for (const Hit hit : { Hit { 1, 0 }, Hit { 4, 1 } }) {
        DamageInfo blow(hit.damage, static_cast<int>(DamageType::PHYSICAL), false, player, player);
        EXPECT_EQ(zombie->hurt(blow), 1);
        expectedHurtSounds += hit.hurtSounds;
        EXPECT_EQ(soundsPlayed(HURT_SOUND), expectedHurtSounds) << "only a hit above 1 point groans";
    }
    // A blow shortens the wait to 1, not to 0. The next step still has to count down to 0, and the
    // sound comes with that step, which is why none has played here.
    EXPECT_EQ(zombie->aggroDelay, 1);
    EXPECT_EQ(soundsPlayed(AGGRO_SOUND), 0);
    gameStep();
    EXPECT_EQ(zombie->aggroDelay, 0);
    EXPECT_EQ(soundsPlayed(AGGRO_SOUND), 1);
}

// ---- Corpse ----

TEST_F(ZombieTest, AKilledZombieLeavesItsLootAndACorpseThatStaysAndTakesNoHits)
{
    makeCave({ "############", "#..........#", "#..........#", "############" });
    const auto player = addPlayer(150.f, 36.f);
    const auto zombie = zombieAt(40.f, 34.f);
    const auto other = zombieAt(44.f, 34.f);
    gameSteps(3);
    EXPECT_TRUE(zombie->ignoresCollisionWith(other)) << "zombies walk through each other";
    EXPECT_FALSE(zombie->ignoresCollisionWith(player));

    // Locked before the kill, and held, so that the claw can still be looked at once its owner is
    // dead, whatever the level does with it.
    const std::shared_ptr<Weapon> claw = zombie->weapon.lock();
    DamageInfo blow(500, static_cast<int>(DamageType::PHYSICAL), false, player, player);
    EXPECT_EQ(zombie->hurt(blow), 1);
    EXPECT_TRUE(zombie->dead);
    EXPECT_GT(countOfType(EntityType::ITEM, GOLD), 0) << "gold for the kill";
    EXPECT_EQ(level->killCounts[EntityType::ZOMBIE], 1);
    EXPECT_TRUE(claw->dead);
    EXPECT_FALSE(zombie->collidesWithEntities);
    EXPECT_FALSE(zombie->solid);
    EXPECT_FALSE(zombie->targetable);

    gameSteps(400);
    EXPECT_TRUE(inLevel(zombie)) << "the corpse is never removed";
    EXPECT_EQ(zombie->currentSprite->getFileName(), "monster/zombie/die.png");
    EXPECT_TRUE(zombie->currentSprite->isFinished());
    EXPECT_EQ(zombie->depth, 0);
    DamageInfo again(500, static_cast<int>(DamageType::PHYSICAL), false, player, player);
    EXPECT_EQ(zombie->hurt(again), 0);
    EXPECT_EQ(level->killCounts[EntityType::ZOMBIE], 1);
}

TEST_F(ZombieTest, AZombieKilledWhileItsTunnelIsBeingPlannedStaysOnTheFloor)
{
    makeCave({
        "##############",
        "#............#",
        "#............#",
        "#............#",
        "#.......####.#",
        "#.......####.#",
        "##############",
        "##############",
    });
    const auto player = addPlayer(148.f, 52.f);
    const auto zombie = zombieAt(100.f, 82.f);
    for (int i = 0; i < 30 && zombie->target != player; ++i)
        gameStep();
    ASSERT_EQ(zombie->target, player);
    // Skips the watching and makes the next path request due at once, so that the request goes out
    // in a step the test controls.
    zombie->aggroDelay = 0;
    zombie->repathTimer = Zombie::REPATH_STEPS;
    // This runs the entity pass and not a whole gameStep, because the request has to be still open
    // when the deadly blow lands.
    pass();
    ASSERT_TRUE(zombie->pathRequestPending) << "the request is queued";
    DamageInfo blow(500, static_cast<int>(DamageType::PHYSICAL), false, player, player);
    ASSERT_EQ(zombie->hurt(blow), 1);
    // Time for the answer to the open request to come back. A corpse that took it would have a
    // path and pass through tiles, and so sink into the ground; the checks below rule that out,
    // with the floor at 6 x 16 = 96.
    gameSteps(60);
    EXPECT_TRUE(zombie->path.empty());
    EXPECT_TRUE(zombie->collidesWithTiles);
    EXPECT_NEAR(zombie->y + zombie->height, 96.f, 0.5f) << "the corpse lies on the floor";
}

// ---- Replicated state ----

TEST_F(ZombieTest, AClientCopyShowsTheStateItReceives)
{
    makeCave({
        "##############",
        "#............#",
        "#............#",
        "#............#",
        "#.......####.#",
        "#.......####.#",
        "##############",
        "##############",
    });
    level->isServerSide = true;
    const auto zombie = zombieAt(100.f, 82.f);
    gameSteps(3);
    struct Case {
        const char* name;
        void (*set)(Zombie&);
        bool hidden;
    };
    // The rows build on one another, since all of them change the same zombie: the wind-up set in
    // the second row still stands in the third, the fourth clears both timers before it digs, and
    // the last takes away the path that the fourth gave.
    const Case cases[] = {
        { "wandering", [](Zombie&) {}, false },
        { "winding up, facing left",
            [](Zombie& z) {
                z.windUpTimer = 9;
                z.facingLeft = true;
            },
            false },
        { "hurt", [](Zombie& z) { z.hurtTimer = 20; }, false },
        { "digging in",
            [](Zombie& z) {
                z.hurtTimer = 0;
                z.windUpTimer = 0;
                PathManager::PathNode a;
                a.row = 6;
                a.column = 7;
                PathManager::PathNode b;
                b.row = 6;
                b.column = 8;
                z.path = { a, b };
                z.onPathReady();
                z.step();
            },
            false },
        { "deep underground",
            [](Zombie& z) {
                // One node reached of three puts the zombie between its way in and its way out,
                // the stretch where it is hidden. In the row before, it is still digging in and
                // can be seen.
                z.nodesReached = 1;
                z.pathLength = 3;
                z.step();
            },
            true },
        { "dead",
            [](Zombie& z) {
                z.path.clear();
                z.dead = true;
            },
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(*zombie);
        zombie->updateSprite();
        const EntityState state = zombie->getEntityState();
        const auto copy = clientCopy<Zombie>(EntityType::ZOMBIE, state);
        EXPECT_EQ(copy->dead, zombie->dead);
        EXPECT_EQ(copy->facingLeft, zombie->facingLeft);
        EXPECT_EQ(copy->hurtTimer > 0, zombie->hurtTimer > 0);
        EXPECT_EQ(copy->windUpTimer, zombie->windUpTimer);
        EXPECT_EQ(copy->diggingIn, zombie->diggingIn);
        EXPECT_EQ(copy->surfacing, zombie->surfacing);
        EXPECT_EQ(copy->hiddenUnderground, c.hidden);
        EXPECT_EQ(copy->solid, zombie->solid);
        EXPECT_EQ(copy->collidesWithTiles, zombie->collidesWithTiles);
        EXPECT_EQ(copy->depth, zombie->path.empty() ? 0 : Zombie::UNDERGROUND_DEPTH);
        EXPECT_FLOAT_EQ(copy->speed, zombie->speed);
        EXPECT_FLOAT_EQ(copy->x, zombie->x);
        EXPECT_FLOAT_EQ(copy->hp, zombie->hp);
        // The copy is checked for the next tile of the tunnel and the one left last, not for a
        // whole path. With the path empty there is no front node to read, hence the condition.
        if (!zombie->path.empty()) {
            EXPECT_EQ(copy->nodeColumn, zombie->path.front().column);
            EXPECT_EQ(copy->nodeRow, zombie->path.front().row);
            EXPECT_EQ(copy->lastNode.row, zombie->lastNode.row);
            EXPECT_EQ(copy->lastNode.column, zombie->lastNode.column);
        }
        copy->updateSprite();
        ASSERT_NE(copy->currentSprite, nullptr);
        EXPECT_EQ(copy->currentSprite->getFileName(), zombie->currentSprite->getFileName());
        copy->dead = true;
        copy->removeWhenDead = true;
    }
}

TEST_F(ZombieTest, ReceivedStatesOutsideTheirRangesAreRefusedAndLogged)
{
    makeCave({ "##########", "#........#", "#........#", "##########" });
    const auto zombie = zombieAt(40.f, 34.f);
    gameSteps(2);
    const EntityState good = zombie->getEntityState();
    const auto copy = clientCopy<Zombie>(EntityType::ZOMBIE, good);
    struct Case {
        const char* name;
        void (*spoil)(EntityState&);
        const char* logged;
    };
    // The level is 10 x 4 tiles. Bit 6 announces a tunnel, and the tile numbers at bits 12 and 22
    // must lie in the level: 900 does not, while 3 and 2 do, so in the second row it is the 700 in
    // flags3 that is refused. Both large numbers stay below 1024 and spill into no neighbouring
    // field. 0xFFFFFFF0 is out of range in either reading, 4294967280 unsigned or -16 signed.
    const Case cases[] = {
        { "a tunnel to a tile outside the level",
            [](EntityState& s) { s.flags |= (1u << 6) | (900u << 12) | (2u << 22); }, "refused a tunnel" },
        { "a tunnel from a tile outside the level",
            [](EntityState& s) {
                s.flags |= (1u << 6) | (3u << 12) | (2u << 22);
                s.flags3 = (700u << 10) | 3u;
            },
            "refused a tunnel" },
        { "a speed that is no number",
            [](EntityState& s) { s.flags2 = std::bit_cast<std::uint32_t>(std::nanf("")); },
            "refused a movement speed" },
        { "a negative speed", [](EntityState& s) { s.flags2 = std::bit_cast<std::uint32_t>(-1.f); },
            "refused a movement speed" },
        { "a wind-up longer than any", [](EntityState& s) { s.flags4 = 0xFFFFFFF0u; }, "refused a wind-up" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EntityState bad = good;
        // Two changes that would be accepted by themselves, a new place and the dead bit. They
        // would show on the copy if the state were applied field by field before the check that
        // refuses it.
        bad.x += 30.f;
        bad.flags |= 1u; // dead
        c.spoil(bad);
        copy->setEntityState(bad);
        EXPECT_TRUE(logContains(std::string("Zombie::setEntityState: ") + c.logged));
        EXPECT_FALSE(copy->dead) << "nothing of the state is taken";
        EXPECT_FLOAT_EQ(copy->x, good.x);
        EXPECT_EQ(copy->depth, 0);
    }
}

} // namespace

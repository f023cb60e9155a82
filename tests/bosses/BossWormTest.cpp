// The worm boss through the game's own step on a small cave cut into thick rock: the chain it makes, its statistics
// for the party, hits forwarded from its body, the chain following the head through the rock, its death and key,
// the brood that wakes it, the swallow a client reports, and its state on the network.

#include "bosses/BossWorm.h"
#include "../monsters/CaveCreatureWorld.h"
#include "bosses/BossReportHooks.h"
#include "entity/StatusEffect.h"
#include "monsters/Crawler.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace {

// Forty tiles by twenty-four of rock with a chamber in the middle (columns 10 to 29, rows 8 to 15).
std::vector<std::string> rockWithChamber()
{
    std::vector<std::string> rows(24, std::string(40, '#'));
    for (int y = 8; y <= 15; ++y)
        for (int x = 10; x <= 29; ++x)
            rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = '.';
    return rows;
}

class BossWormTest : public CaveCreatureWorld {
protected:
    void SetUp() override
    {
        CaveCreatureWorld::SetUp();
        makeCave(rockWithChamber());
    }
    // A head made by the kind table (argument 1) in the rock left of the chamber.
    std::shared_ptr<BossWorm> spawnWorm(float px = 48.f, float py = 160.f)
    {
        return spawn<BossWorm>(EntityType::BOSS_WORM, px, py, 1);
    }
    static float gap(const Entity& a, const Entity& b)
    {
        const sf::Vector2f d = a.getCenter() - b.getCenter();
        return std::sqrt(d.x * d.x + d.y * d.y);
    }
    int keys() const
    {
        int count = 0;
        for (const auto& item : items())
            count += item->getItemType() == 1 ? 1 : 0;
        return count;
    }
    int stepUntilState(const BossWorm& worm, int wanted, int most)
    {
        for (int i = 0; i < most; ++i) {
            if (worm.state == wanted)
                return i;
            step();
        }
        return -1;
    }
};

TEST_F(BossWormTest, ANewHeadMakesTwentySegmentsBehindItInTheLevel)
{
    auto worm = spawnWorm();
    ASSERT_TRUE(worm);
    EXPECT_TRUE(worm->isHead);
    EXPECT_TRUE(worm->isBoss);
    EXPECT_FALSE(worm->removeWhenDead);
    EXPECT_FALSE(worm->hasRumbleSound()) << "no sound plays here; the rumble keeps an empty handle";
    const auto& segments = worm->getSegments();
    ASSERT_EQ(segments.size(), 20u);
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const BossWorm& s = *segments[i];
        EXPECT_FALSE(s.isHead);
        EXPECT_TRUE(inLevel(segments[i]));
        EXPECT_EQ(s.x, worm->x);
        EXPECT_EQ(s.y, worm->y);
        EXPECT_EQ(s.depth, -21 - static_cast<int>(i));
        EXPECT_EQ(s.animFrame, i % 4);
        EXPECT_FALSE(s.detached);
        EXPECT_FALSE(s.collidesWithTiles);
        EXPECT_EQ(s.getHead(), worm);
        EXPECT_EQ(s.getPrevious(), i == 0 ? worm : segments[i - 1]);
    }
    // Both sheets count their frames even without their pictures: the frame formula never meets a count of 0.
    ASSERT_NE(worm->getCurrentSprite(), nullptr);
    EXPECT_EQ(worm->getCurrentSprite()->getFrameCount(), 256);
    EXPECT_EQ(segments[0]->getCurrentSprite()->getFrameCount(), 256);
}

TEST_F(BossWormTest, HitPointsAndContactDamageScaleWithThePartyAndTheSecondPass)
{
    struct Case {
        int players;
        bool secondPass;
        float hp;
        int contact;
    };
    const Case cases[] = {
        { 1, false, 100.f, 3 },
        { 2, false, 125.f, 3 },
        { 4, false, 175.f, 3 },
        { 1, true, 500.f, 10 },
        { 2, true, 625.f, 11 },
        { 4, true, 875.f, 13 },
    };
    for (const Case& c : cases) {
        level->numPlayers = c.players;
        level->newGamePlus = c.secondPass;
        auto worm = spawnWorm();
        EXPECT_FLOAT_EQ(worm->maxHp, c.hp) << c.players << " players, second pass " << c.secondPass;
        EXPECT_FLOAT_EQ(worm->hp, c.hp);
        EXPECT_EQ(worm->contactDamage, c.contact) << c.players << " players, second pass " << c.secondPass;
        EXPECT_FLOAT_EQ(worm->getSegments().back()->maxHp, c.hp) << "the segments carry the same statistics";
    }
}

TEST_F(BossWormTest, AHitOnASegmentReachesTheHeadReduced)
{
    auto worm = spawnWorm();
    auto player = addPlayer(200.f, 200.f);
    struct Case {
        int damage;
        float lost;
        int answer;
    };
    const Case cases[] = { { 150, 1.f, 1 }, { 250, 2.f, 1 }, { 0, 0.f, 0 } };
    for (const Case& c : cases) {
        const float before = worm->hp;
        const sf::Vector2f headBefore(worm->x, worm->y);
        DamageInfo hit(c.damage, static_cast<int>(DamageType::PURE), false, player, player);
        EXPECT_EQ(worm->getSegments()[7]->hurt(hit), c.answer) << c.damage;
        EXPECT_FLOAT_EQ(before - worm->hp, c.lost) << c.damage;
        EXPECT_EQ(sf::Vector2f(worm->x, worm->y), headBefore) << "the head goes back where it was";
    }
    EXPECT_TRUE(worm->activated) << "the landed hits woke it";
    EXPECT_EQ(level->activeBosses.count(worm), 1u);
}

TEST_F(BossWormTest, TheSegmentsFollowTheHeadThroughTheRockALinkApart)
{
    auto worm = spawnWorm();
    steps(400);
    ASSERT_EQ(worm->state, BossWorm::PATROL) << "buried outside any room, the dormant worm patrols";
    EXPECT_FALSE(worm->getPatrolPath().empty());
    const auto& segments = worm->getSegments();
    const sf::Vector2f start(worm->x, worm->y);
    for (int i = 0; i < 300; ++i) {
        step();
        for (std::size_t k = 0; k < segments.size(); ++k) {
            const Entity& front = k == 0 ? static_cast<const Entity&>(*worm) : *segments[k - 1];
            const float d = gap(*segments[k], front);
            ASSERT_GE(d, 6.f) << "segment " << k << " at step " << i;
            ASSERT_LE(d, 10.f) << "segment " << k << " at step " << i;
        }
    }
    EXPECT_GT(std::hypot(worm->x - start.x, worm->y - start.y), 32.f) << "it tunnels on along its loop";
    EXPECT_FALSE(worm->activated) << "patrolling, it harms nobody and stays dormant";
    // On the trail of the link in front, a segment's copy is pushed along by that link's; the head moves itself.
    EXPECT_FALSE(worm->copyCarriedByLink());
    for (const auto& segment : segments)
        EXPECT_TRUE(segment->copyCarriedByLink());
}

TEST_F(BossWormTest, AKillCountsAtOnceAndTheKeyComesWhenTheDeathEnds)
{
    auto worm = spawnWorm();
    auto player = addPlayer(300.f, 220.f);
    steps(60);
    DamageInfo blow(1000, static_cast<int>(DamageType::PURE), false, player, player);
    ASSERT_EQ(worm->hurt(blow), 1);
    EXPECT_TRUE(level->bossKilled) << "the kill counted at the killing hit";
    EXPECT_FALSE(worm->dead) << "the worm lives on until its death ends";
    EXPECT_EQ(keys(), 0);
    DamageInfo again(1000, static_cast<int>(DamageType::PURE), false, player, player);
    EXPECT_EQ(worm->hurt(again), 0) << "hits after the kill are ignored";
    const int toDying = stepUntilState(*worm, BossWorm::DYING, 4000);
    ASSERT_GE(toDying, 0);
    EXPECT_EQ(soundsNamed(BossWorm::DEATH_SOUND), 1);
    steps(119);
    EXPECT_EQ(keys(), 0);
    EXPECT_EQ(level->activeBosses.count(worm), 1u);
    step();
    EXPECT_EQ(keys(), 1);
    EXPECT_TRUE(worm->dead);
    EXPECT_EQ(level->activeBosses.count(worm), 0u);
    for (const auto& segment : worm->getSegments())
        EXPECT_TRUE(segment->dead);
    steps(200);
    EXPECT_EQ(keys(), 1) << "one key only";
    EXPECT_TRUE(inLevel(worm)) << "the dead chain stays as a corpse";
}

// A worm woken while it still falls to its first landing lands, digs in and strikes at the knight, in a chamber
// cut into rock and in a hall that is all room; once it strikes, a killing blow ends it.
TEST_F(BossWormTest, AWormWokenMidFallLandsDigsInAndCanBeKilled)
{
    struct Case {
        const char* where;
        std::vector<std::string> rows;
        sf::Vector2f at;
        sf::Vector2f knight;
    };
    const Case cases[] = {
        { "a chamber in rock", rockWithChamber(), { 300.f, 140.f }, { 380.f, 230.f } },
        { "an open hall", closedCave(60, 20), { 300.f, 60.f }, { 400.f, 270.f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        players.clear();
        release();
        makeCave(c.rows);
        auto worm = spawnWorm(c.at.x, c.at.y);
        auto knight = addPlayer(c.knight.x, c.knight.y);
        knight->hp = knight->maxHp = 1e6f;
        step();
        ASSERT_TRUE(worm->collidesWithTiles) << "still falling";
        DamageInfo graze(1, static_cast<int>(DamageType::PURE), false, knight, knight);
        ASSERT_EQ(worm->hurt(graze), 1);
        EXPECT_TRUE(worm->activated);
        EXPECT_EQ(worm->state, BossWorm::SEEK_GROUND) << "it finishes its landing first";
        const int strike = stepUntilState(*worm, BossWorm::MOVE_TO_TARGET, 1500);
        ASSERT_GE(strike, 0) << "it dug in and came out at the knight";
        DamageInfo blow(1000, static_cast<int>(DamageType::PURE), false, knight, knight);
        ASSERT_EQ(worm->hurt(blow), 1);
        ASSERT_GE(stepUntilState(*worm, BossWorm::DYING, 1200), 0);
        steps(BossWorm::DYING_STEPS + 1);
        EXPECT_TRUE(worm->dead);
        EXPECT_EQ(keys(), 1);
    }
}

TEST_F(BossWormTest, LosingThreeOfItsBroodWakesTheDormantWorm)
{
    auto worm = spawnWorm();
    std::vector<std::shared_ptr<Crawler>> brood;
    for (int i = 0; i < 5; ++i) {
        brood.push_back(spawn<Crawler>(EntityType::CRAWLER, 200.f + 16.f * i, 232.f));
        CrawlerBrood::adopt(worm, brood.back());
    }
    auto player = addPlayer(300.f, 220.f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(worm->activated) << "after " << i << " deaths";
        DamageInfo kill(100, static_cast<int>(DamageType::PURE), false, player, player);
        brood[static_cast<std::size_t>(i)]->hurt(kill);
    }
    EXPECT_TRUE(worm->activated);
    EXPECT_EQ(level->activeBosses.count(worm), 1u);
    EXPECT_EQ(worm->state, BossWorm::FOLLOW_PATH);
}

TEST_F(BossWormTest, TheServerTakesAReportedSwallowOnlyWithinTheWormsReach)
{
    // A low hall (rows 8 to 10), so that the worm comes out of its ceiling right above a knight on its floor.
    release();
    std::vector<std::string> rows(24, std::string(40, '#'));
    for (int y = 8; y <= 10; ++y)
        for (int x = 10; x <= 29; ++x)
            rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)] = '.';
    makeCave(rows);
    level->hardMode = true;
    auto worm = spawnWorm();
    // Two weak knights: one near the hall's left end, one at its far end.
    auto near = addPlayer(200.f, 150.f);
    auto far = addPlayer(440.f, 150.f);
    const auto hook = BossReportHooks::get().wormGrab;
    ASSERT_NE(hook, nullptr);
    near->hp = far->hp = 5.f;
    hook(*worm, near);
    EXPECT_FALSE(near->isGrabbed) << "a worm that does not lunge swallows nobody";

    // Woken, the hard-mode worm lunges once it has burst out near its target.
    DamageInfo graze(1, static_cast<int>(DamageType::PURE), false, near, near);
    worm->hurt(graze);
    ASSERT_GE(stepUntilState(*worm, BossWorm::LUNGE, 6000), 0);
    near->hp = far->hp = 5.f;
    ASSERT_GT(gap(*far, *worm), BossWorm::REPORTED_GRAB_REACH);
    hook(*worm, far);
    EXPECT_FALSE(far->isGrabbed) << "a player far from the head is not taken";
    EXPECT_EQ(worm->getGrabbedPlayer(), nullptr);
    // The worm aims, then lunges at its target: the report comes once the head is within the server's reach.
    for (int i = 0; i < 120 && gap(*near, *worm) > BossWorm::REPORTED_GRAB_REACH && !near->isGrabbed; ++i)
        step();
    ASSERT_EQ(worm->state, BossWorm::LUNGE);
    ASSERT_FALSE(near->isGrabbed);
    hook(*worm, near);
    EXPECT_TRUE(near->isGrabbed);
    EXPECT_EQ(worm->getGrabbedPlayer(), near);
    EXPECT_TRUE(near->hasStatusEffect(STATUS_STUNNED));
    step();
    EXPECT_NEAR(near->getCenterY(), worm->getCenterY() + BossWorm::HELD_BELOW, 0.5f) << "held in the mouth";
    EXPECT_NEAR(near->getCenterX(), worm->getCenterX(), 0.5f);
}

TEST_F(BossWormTest, TheHeadingTravelsAsSixteenBitsRoundTheCircle)
{
    const float pi = std::numbers::pi_v<float>;
    struct Case {
        sf::Vector2f heading;
        std::uint32_t sent;
    };
    const Case cases[] = {
        { { 1.f, 0.f }, 0u },
        { { 0.f, 1.f }, 49151u },
        { { 0.f, -1.f }, 16383u },
        { { -1.f, 0.f }, 32767u },
        // A heading that drifted past unit length is held to acos's domain.
        { { 1.0000005f, -0.f }, 0u },
        { { -1.0000005f, 0.f }, 32767u },
    };
    for (const Case& c : cases) {
        const std::uint32_t sent = BossWorm::encodeHeading(c.heading);
        EXPECT_EQ(sent, c.sent) << c.heading.x << ", " << c.heading.y;
        const sf::Vector2f back = BossWorm::decodeHeading(sent);
        const float length = std::hypot(c.heading.x, c.heading.y);
        EXPECT_NEAR(back.x, c.heading.x / length, 2e-4f);
        EXPECT_NEAR(back.y, c.heading.y / length, 2e-4f);
    }
    // Every heading the sheet draws picks a frame inside the 256 of the sheet.
    for (int k = 0; k < 64; ++k) {
        const float a = 2.f * pi * static_cast<float>(k) / 64.f;
        for (int frame = 0; frame < 4; ++frame) {
            const int f = BossWorm::frameFor(sf::Vector2f(std::cos(a) * 2.f, std::sin(a) * 2.f), frame, 4);
            EXPECT_GE(f, 0);
            EXPECT_LT(f, 256);
        }
    }
}

TEST_F(BossWormTest, ClientCopiesOfTheTwentyOneObjectsFollowTheServersStates)
{
    auto worm = spawnWorm();
    std::vector<std::shared_ptr<BossWorm>> objects { worm };
    for (const auto& segment : worm->getSegments())
        objects.push_back(segment);
    int id = 500;
    for (const auto& object : objects)
        object->netId = id++;
    steps(30);

    // The client finds its copies by the server's ids, as its connection's map of replicated entities does.
    std::unordered_map<std::int32_t, std::shared_ptr<Entity>> copiesById;
    networkClientLevel().entitiesByNetId = &copiesById;
    std::vector<std::shared_ptr<BossWorm>> copies;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        auto copy = networkCopy<BossWorm>(EntityType::BOSS_WORM);
        ASSERT_TRUE(copy);
        EXPECT_FALSE(copy->isHead) << "every copy starts as a segment";
        copy->netId = objects[i]->netId;
        copiesById[copy->netId] = copy;
        copies.push_back(copy);
    }
    for (std::size_t i = 0; i < objects.size(); ++i)
        copies[i]->setEntityState(objects[i]->getEntityState());

    EXPECT_TRUE(copies[0]->isHead);
    EXPECT_EQ(copies[0]->getCurrentSprite()->getFileName(), BossWorm::HEAD_SHEET);
    EXPECT_EQ(copies[0]->state, worm->state);
    EXPECT_NEAR(copies[0]->direction.x, worm->direction.x, 2e-4f);
    EXPECT_NEAR(copies[0]->direction.y, worm->direction.y, 2e-4f);
    for (std::size_t i = 1; i < copies.size(); ++i) {
        EXPECT_FALSE(copies[i]->isHead);
        EXPECT_EQ(copies[i]->getHead(), copies[0]) << i;
        EXPECT_EQ(copies[i]->getPrevious(), copies[i - 1]) << i;
        EXPECT_EQ(copies[i]->depth, objects[i]->depth);
        EXPECT_EQ(copies[i]->x, objects[i]->x) << "an attached segment takes the position exactly";
    }

    // A loose segment closes three quarters of the way; a refused state changes nothing.
    EntityState loose = objects[5]->getEntityState();
    loose.flags &= ~(1u << 7);
    const float from = copies[5]->x;
    loose.x = from + 40.f;
    copies[5]->setEntityState(loose);
    EXPECT_FLOAT_EQ(copies[5]->x, from + 30.f);
    EXPECT_TRUE(copies[5]->detached);
    struct Bad {
        const char* what;
        std::uint32_t flags;
        float x;
        std::uint32_t turn;
    };
    const std::uint32_t good = objects[0]->getEntityState().flags;
    const Bad bad[] = {
        { "state 0", good & ~(0xffu << 16), 10.f, 0u },
        { "state 11", (good & ~(0xffu << 16)) | (11u << 16), 10.f, 0u },
        { "a position that is not a number", good, std::nanf(""), 0u },
        { "a turn beyond the worm's", good, 10.f, std::bit_cast<std::uint32_t>(3.f) },
    };
    for (const Bad& b : bad) {
        EntityState state = objects[0]->getEntityState();
        state.flags = b.flags;
        state.x = b.x;
        state.flags2 = b.turn;
        const float x = copies[0]->x;
        const std::uint8_t s = copies[0]->state;
        copies[0]->setEntityState(state);
        EXPECT_EQ(copies[0]->x, x) << b.what;
        EXPECT_EQ(copies[0]->state, s) << b.what;
    }
    // A link id that names no worm leaves the link as it was.
    EntityState stray = objects[3]->getEntityState();
    stray.flags4 = 12345u;
    copies[3]->setEntityState(stray);
    EXPECT_EQ(copies[3]->getPrevious(), copies[2]);
    // A flip of the shot bit restarts the copy's mouth.
    EntityState shot = objects[0]->getEntityState();
    copies[0]->animFrame = 3;
    shot.flags ^= 1u << 12;
    copies[0]->setEntityState(shot);
    EXPECT_EQ(copies[0]->animFrame, 1);
    EXPECT_TRUE(copies[0]->spitToggle);
    networkClientLevel().entitiesByNetId = nullptr;
}

TEST_F(BossWormTest, TheLoopWrapsTheWallsAndAWrapThatCannotCloseStops)
{
    // The chamber's loop runs round it through the walls, a point every 16 to 32 pixels.
    auto worm = spawnWorm();
    step();
    const auto& loop = worm->getPatrolPath();
    ASSERT_GE(loop.size(), 4u);
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const sf::Vector2f d = loop[(i + 1) % loop.size()] - loop[i];
        EXPECT_LE(std::hypot(d.x, d.y), 32.f) << i;
        EXPECT_TRUE(level->isTileSolid(static_cast<int>(loop[i].x / 16.f), static_cast<int>(loop[i].y / 16.f)));
    }
    // Points in a line that the wrap would go back and forth between for ever: it stops after one lap's worth.
    const std::vector<sf::Vector2f> line = { { 32.f, 0.f }, { 16.f, 0.f }, { 0.f, 0.f } };
    EXPECT_LE(BossWorm::wrapHull(line).size(), line.size() + 1);
    const std::vector<sf::Vector2f> square = { { 0.f, 0.f }, { 16.f, 0.f }, { 16.f, 16.f }, { 0.f, 16.f } };
    EXPECT_EQ(BossWorm::wrapHull(square).size(), 4u);
}

TEST_F(BossWormTest, ALevelWithNoOpenSpaceGivesNoLoopAndTheWormDoesNotHang)
{
    release();
    makeCave(std::vector<std::string>(12, std::string(12, '#')));
    auto worm = spawnWorm(80.f, 80.f);
    steps(20);
    EXPECT_TRUE(worm->getPatrolPath().empty());
    EXPECT_EQ(worm->state, BossWorm::SEEK_GROUND);
}

} // namespace

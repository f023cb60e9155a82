// The tiki man as a forest floor runs it: made through the kind table, added to a real level with a real knight,
// stepped by the entity pass and the level; its stat block, how it keeps its band, laughs and shoots, how it climbs
// the wall it is backed against, how a stun spoils its aim, and the saws a champion walks through.
#include "monsters/TikiMan.h"

#include "base/Random.h"
#include "combat/Projectile.h"
#include "entity/StatusEffect.h"
#include "monsters/CaveFloorTest.h"
#include "objects/SawBlade.h"
#include "player/Player.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

class TikiManTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        seedRandom(11);
    }
    void makeHall()
    {
        release();
        players.clear();
        makeLevel(HALL);
        sounds.clear();
        recordSounds();
    }
    std::shared_ptr<TikiMan> tikiAt(float px) { return spawn<TikiMan>(EntityType::TIKI_MAN, px, FLOOR - 15.f); }
    // The darts in flight that were not seen before (added to `seen`).
    std::vector<std::shared_ptr<Projectile>> newDarts(std::set<Entity*>& seen) const
    {
        std::vector<std::shared_ptr<Projectile>> found;
        for (const auto& e : entities) {
            auto dart = std::dynamic_pointer_cast<Projectile>(e);
            if (dart && dart->projectileType == Projectile::TIKI_DART && seen.insert(dart.get()).second)
                found.push_back(dart);
        }
        return found;
    }
    static float distance(const TikiMan& tiki, const Player& knight)
    {
        return std::hypot(knight.getCenterX() - tiki.getCenterX(), knight.getCenterY() - tiki.getCenterY());
    }

    static inline const std::vector<std::string> HALL = {
        "##############################",
        "#............................#",
        "#............................#",
        "#............................#",
        "#............................#",
        "#............................#",
        "#............................#",
        "##############################",
    };
    static constexpr float FLOOR = 112.f;
};

TEST_F(TikiManTest, StatBlockFollowsPartyAndChampion)
{
    struct Case {
        int players;
        int champion;
        bool newGamePlus;
        float hp;
        int dart;
        int fireResistance;
        const char* palette;
    };
    const Case cases[] = {
        { 1, 0, false, 40.f, 3, 2, "" },
        { 4, 0, false, 70.f, 3, 2, "" },
        { 2, 1, false, 187.5f, 5, 4, "champion" },
        { 4, 1, false, 262.5f, 6, 4, "champion" },
        // It has no new-game-plus values.
        { 1, 0, true, 40.f, 3, 2, "" },
    };
    makeHall();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.players << " players, champion " << c.champion);
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        const auto tiki = tikiAt(100.f);
        if (c.champion != 0) {
            EXPECT_TRUE(tiki->setChampion(c.champion));
        }
        EXPECT_FLOAT_EQ(tiki->hp, c.hp);
        EXPECT_FLOAT_EQ(tiki->maxHp, c.hp);
        EXPECT_EQ(tiki->strengthBonus, c.dart) << "the dart's base damage";
        EXPECT_EQ(tiki->fireResistance, c.fireResistance);
        EXPECT_EQ(tiki->armor, 1);
        EXPECT_EQ(tiki->getPaletteName(), c.palette);
        EXPECT_EQ(tiki->spikeImmune, c.champion > 0);
        EXPECT_EQ(tiki->experienceValue, 3);
        EXPECT_TRUE(tiki->solid);
        EXPECT_FALSE(tiki->removeWhenDead) << "its body stays";
        tiki->dead = true;
        tiki->removeWhenDead = true;
    }
}

// Wherever the knight stands within sight, the tiki man watches it for 60 steps before it is engaged; then it backs
// off from a knight closer than 50 pixels and closes in on one farther than 100, until the knight is inside its band,
// where it laughs and shoots instead. It never touches the knight to hurt it: the knight loses only what darts take.
TEST_F(TikiManTest, EngagedItKeepsTheKnightInItsBandAndLaughsAndShootsThere)
{
    struct Case {
        const char* name;
        float knightOffset;
        int direction; // the way the tiki man goes before the knight is in its band (0: it stays)
    };
    const Case cases[] = {
        { "too close", 30.f, -1 },
        { "in its band", 75.f, 0 },
        { "too far", 120.f, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        makeHall();
        const auto tiki = tikiAt(200.f);
        const auto knight = addPlayer(200.f + 5.5f + c.knightOffset - 4.f, FLOOR - 12.f);
        int engagedAt = -1;
        for (int i = 0; i < 200 && engagedAt < 0; ++i) {
            gameStep();
            if (tiki->sightCounter >= TikiMan::ENGAGED)
                engagedAt = i;
        }
        ASSERT_GE(engagedAt, 58) << "60 steps of watching";
        const float startX = tiki->getCenterX();
        float inBandAt = -1.f;
        std::set<Entity*> seen;
        int darts = 0;
        int dartDamage = 0;
        const float knightHp = knight->hp;
        for (int i = 0; i < 400; ++i) {
            gameStep();
            for (const auto& dart : newDarts(seen)) {
                ++darts;
                dartDamage += dart->damage;
            }
            const float d = distance(*tiki, *knight);
            if (inBandAt < 0.f && d >= TikiMan::TOO_CLOSE && d <= TikiMan::TOO_FAR)
                inBandAt = tiki->getCenterX();
        }
        ASSERT_GE(inBandAt, 0.f) << "it reached its band";
        const float moved = inBandAt - startX;
        // (A knight in its band may have been left by the calm tiki man's stroll: it comes back either way.)
        if (c.direction != 0) {
            EXPECT_GT(moved * static_cast<float>(c.direction), 5.f);
        }
        const float end = distance(*tiki, *knight);
        EXPECT_GE(end, TikiMan::TOO_CLOSE - 4.f);
        EXPECT_LE(end, TikiMan::TOO_FAR + 4.f);
        EXPECT_GE(soundsPlayed("enemy/branch2/tiki_man_laugh.wav"), 1);
        EXPECT_GE(darts, 2);
        EXPECT_EQ(soundsPlayed("enemy/branch2/tiki_man_shoot_dart.wav"), darts);
        EXPECT_GT(knightHp - knight->hp, 0.f) << "darts struck the knight";
        EXPECT_GT(dartDamage, 0);
    }
}

// A shot: the tiki man aims 40 steps with its blowpipe raised, the dart leaves at the fourth frame, and the next shot
// waits 30 to 90 steps after the last frame. Each dart deals its base damage, one less or one more.
TEST_F(TikiManTest, ADartLeavesAfterTheAimAndItsDamageIsTheBaseOrOneAside)
{
    makeHall();
    const auto tiki = tikiAt(200.f);
    addPlayer(280.f, FLOOR - 12.f);
    std::set<Entity*> seen;
    std::set<int> damages;
    int shotStart = -1;
    int shotEnd = -1;
    std::vector<int> aims;
    std::vector<int> pauses;
    for (int i = 0; i < 3000 && damages.size() < 3; ++i) {
        const bool wasShooting = tiki->shooting;
        gameStep();
        if (!wasShooting && tiki->shooting) {
            shotStart = i;
            if (shotEnd >= 0)
                pauses.push_back(i - shotEnd);
        }
        if (wasShooting && !tiki->shooting)
            shotEnd = i;
        for (const auto& dart : newDarts(seen)) {
            aims.push_back(i - shotStart);
            damages.insert(dart->damage);
            EXPECT_FLOAT_EQ(std::fabs(dart->vx), 3.f);
            EXPECT_EQ(dart->team, tiki->team);
            EXPECT_EQ(tiki->getCurrentSprite()->getFrame(), TikiMan::DART_FRAME);
        }
    }
    EXPECT_EQ(damages, (std::set<int> { 2, 3, 4 }));
    ASSERT_FALSE(aims.empty());
    for (int aim : aims)
        EXPECT_GE(aim, TikiMan::AIM_STEPS);
    ASSERT_FALSE(pauses.empty());
    // A laugh or a knight out of sight may hold the next shot back longer.
    for (int pause : pauses)
        EXPECT_GE(pause, 30);
    EXPECT_LE(*std::min_element(pauses.begin(), pauses.end()), 91);
}

// A stun during the aim spoils the shot: no dart, and the next shot waits a fresh cooldown of 30 to 90 steps.
TEST_F(TikiManTest, AStunDuringTheAimCancelsTheShot)
{
    makeHall();
    const auto tiki = tikiAt(200.f);
    addPlayer(280.f, FLOOR - 12.f);
    for (int i = 0; i < 300 && !(tiki->shooting && tiki->shootTimer == TikiMan::AIM_STEPS - 10); ++i)
        gameStep();
    ASSERT_TRUE(tiki->shooting);
    std::set<Entity*> seen;
    newDarts(seen);
    tiki->stun();
    gameStep();
    EXPECT_FALSE(tiki->shooting);
    EXPECT_EQ(tiki->shootTimer, 0);
    EXPECT_GE(tiki->shotCooldown, 29);
    EXPECT_LE(tiki->shotCooldown, 90);
    EXPECT_TRUE(tiki->isStunned());
    for (int i = 0; i < TikiMan::STUN_STEPS - 2; ++i) {
        gameStep();
        EXPECT_TRUE(newDarts(seen).empty());
    }
}

// Backed against a wall by a knight too close, it jumps up the wall (3 pixels a step, at most 40 pixels); backed
// into the same spot again it stops turning away and faces the knight until the knight is on its other side.
TEST_F(TikiManTest, BackedAgainstAWallItClimbsItAndCorneredItTurnsToFight)
{
    makeHall();
    const auto tiki = tikiAt(18.f);
    addPlayer(48.f, FLOOR - 12.f);
    bool climbed = false;
    float highest = tiki->y;
    bool cornered = false;
    for (int i = 0; i < 900 && !cornered; ++i) {
        gameStep();
        if (tiki->wallJumping) {
            climbed = true;
            EXPECT_TRUE(tiki->vy == TikiMan::WALL_JUMP_SPEED || tiki->onGround || tiki->hitCeiling);
        }
        highest = std::min(highest, tiki->y);
        cornered = tiki->facingLocked;
    }
    gameStep();
    EXPECT_FALSE(tiki->facingLeft) << "cornered, it faces the knight";
    EXPECT_TRUE(climbed);
    EXPECT_LT(highest, FLOOR - 15.f - 20.f) << "it rose up the wall";
    EXPECT_GE(highest, FLOOR - 15.f - TikiMan::WALL_JUMP_RISE - 30.f) << "a jump of 40 pixels, then its fall";
    EXPECT_TRUE(cornered);
}

// A champion takes nothing from the cut of a saw blade or a pendulum axe; an ordinary tiki man is cut.
TEST_F(TikiManTest, AChampionIsNotCutBySawsOrAxes)
{
    for (const int champion : { 0, 1 }) {
        SCOPED_TRACE(champion);
        makeHall();
        const auto tiki = tikiAt(200.f);
        if (champion != 0)
            tiki->setChampion(champion);
        std::shared_ptr<Entity> saw = std::make_shared<SawBlade>(tiki->x, tiki->y);
        level->addEntity(saw);
        const float hp = tiki->hp;
        DamageInfo cut(5, static_cast<int>(DamageType::PHYSICAL), false, saw, nullptr);
        EXPECT_EQ(tiki->hurt(cut), champion != 0 ? 0 : 1);
        if (champion != 0) {
            EXPECT_FLOAT_EQ(tiki->hp, hp);
        } else {
            EXPECT_LT(tiki->hp, hp);
        }
        saw->dead = true;
    }
}

} // namespace

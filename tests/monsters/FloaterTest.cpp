// The final boss's floaters as a floater swarm (the spell) releases and orders them: made through the swarm's hooks,
// added to a real level with a real knight, stepped by the entity pass and the level; their stat block, how three of
// them swing around their swarm, how orders go round them and end, their contact hits, a frozen floater and the
// fading of an orphan.
#include "monsters/Floater.h"

#include "base/Random.h"
#include "combat/SpellEntity.h"
#include "entity/StatusEffect.h"
#include "items/Item.h"
#include "monsters/CaveFloorTest.h"
#include "net/events/NetEvent.h"
#include "player/Player.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

namespace {

const std::vector<std::string> HALL = {
    "########################################",
    "#......................................#",
    "#......................................#",
    "#......................................#",
    "#......................................#",
    "#......................................#",
    "#......................................#",
    "#......................................#",
    "#......................................#",
    "########################################",
};
constexpr float FLOOR = 144.f;
// A knight's body is 8 x 12: standing on the floor its top is here.
constexpr float KNIGHT_Y = FLOOR - 12.f;

float distance(sf::Vector2f a, sf::Vector2f b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

float speedOf(const Entity& e)
{
    return std::hypot(e.vx, e.vy);
}

class FloaterTest : public CaveFloorTest {
protected:
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        seedRandom(31);
    }
    void makeHall(int players = 1, bool hard = false)
    {
        makeLevel(HALL);
        level->numPlayers = players;
        level->hardMode = hard;
        recordSounds();
    }
    // The swarm as the final boss casts it: a "Floater Swarm" of the monsters' team releasing `count` floaters.
    std::shared_ptr<SpellEntity> castSwarm(float cx, float cy, int count)
    {
        auto spell = std::make_shared<SpellEntity>(SpellEntity::FLOATER_SWARM, 1, cx - 8.f, cy - 8.f, false, nullptr);
        std::shared_ptr<Entity> added = spell;
        level->addEntity(added);
        spell->floaterCount = count;
        return spell;
    }
    std::vector<std::shared_ptr<Floater>> floaters() const
    {
        std::vector<std::shared_ptr<Floater>> found;
        for (const auto& e : entities)
            if (e && e->type == EntityType::FLOATER && e->level != nullptr)
                found.push_back(std::static_pointer_cast<Floater>(e));
        return found;
    }
    int particleEvents(int kind) const
    {
        int n = 0;
        for (const auto& e : entities)
            if (auto event = std::dynamic_pointer_cast<NetEvent>(e);
                event && event->kind == NetEvent::KIND_PARTICLES && event->particleKind == kind)
                ++n;
        return n;
    }
};

TEST_F(FloaterTest, StatBlockFollowsPartyAndHardMode)
{
    struct Case {
        int players;
        bool hard;
        float hp;
        float acceleration;
        int damageBonus;
        const char* palette;
    };
    const Case cases[] = {
        { 1, false, 10.f, 0.1f, 5, "" },
        { 4, false, 17.5f, 0.1f, 6, "" },
        { 1, true, 50.f, 0.25f, 5, "white" },
        { 3, true, 75.f, 0.25f, 6, "white" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.players << " players, hard " << c.hard);
        release();
        makeHall(c.players, c.hard);
        const auto swarm = castSwarm(200.f, 60.f, 1);
        gameSteps(62);
        const auto made = floaters();
        ASSERT_EQ(made.size(), 1u);
        const Floater& f = *made.front();
        EXPECT_FLOAT_EQ(f.hp, c.hp);
        EXPECT_FLOAT_EQ(f.maxHp, c.hp);
        EXPECT_FLOAT_EQ(f.acceleration, c.acceleration);
        EXPECT_FLOAT_EQ(f.topSpeed, 2.f);
        EXPECT_EQ(f.strengthBonus, c.damageBonus);
        EXPECT_EQ(f.getPaletteName(), c.palette);
        EXPECT_EQ(f.team, 1);
        EXPECT_FALSE(f.solid) << "never pushed apart from other bodies";
        EXPECT_FALSE(f.collidesWithTiles) << "it flies through walls";
        EXPECT_EQ(f.depth, 98);
        EXPECT_EQ(f.swarm.lock(), swarm);
    }
}

// The swarm's steering with three floaters: released one by one, each swings back and forth through the swarm's
// centre at no more than its top speed, the three apart from each other; idle, they pass through a knight standing
// at the centre without hurting him.
TEST_F(FloaterTest, ThreeIdleFloatersSwingThroughTheirSwarmsCentreAndHurtNobody)
{
    makeHall();
    const auto knight = addPlayer(200.f, KNIGHT_Y);
    gameSteps(3);
    const sf::Vector2f centre = knight->getCenter();
    const auto swarm = castSwarm(centre.x, centre.y, 3);
    gameSteps(125);
    const auto three = floaters();
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(swarm->floaters.size(), 3u);

    const float hpBefore = knight->hp;
    std::vector<int> crossings(3, 0);
    std::vector<float> lastSide(3, 0.f);
    int overlaps = 0;
    float closestPair = 1e9f;
    for (int i = 0; i < 300; ++i) {
        gameStep();
        const sf::Vector2f c = swarm->getCenter();
        for (std::size_t k = 0; k < 3; ++k) {
            const Floater& f = *three[k];
            ASSERT_NE(f.level, nullptr);
            EXPECT_LT(distance(f.getCenter(), c), 64.f) << "floater " << k << " step " << i;
            EXPECT_LE(speedOf(f), 2.f + 1e-4f);
            const float side = f.getCenterX() - c.x;
            if (lastSide[k] != 0.f && side * lastSide[k] < 0.f)
                ++crossings[k];
            if (side != 0.f)
                lastSide[k] = side;
            overlaps += f.intersects(knight) ? 1 : 0;
        }
        closestPair = std::min({ closestPair, distance(three[0]->getCenter(), three[1]->getCenter()),
            distance(three[1]->getCenter(), three[2]->getCenter()) });
    }
    for (std::size_t k = 0; k < 3; ++k)
        EXPECT_GE(crossings[k], 4) << "floater " << k << " swings through the centre";
    EXPECT_GT(overlaps, 0) << "they pass through the knight";
    EXPECT_FLOAT_EQ(knight->hp, hpBefore) << "an idle floater hurts nobody";
    EXPECT_EQ(soundsPlayed("enemy/actFinal/floater_attack.wav"), 0);
}

// Orders go round the swarm's floaters in turn; an ordered floater stops, shrieks, homes in on its target and hurts
// it (1 to 9 with one player, each floater at most once every 30 steps), gurgles once when the order runs out and
// swings back to its swarm. A second order during an attack is taken silently.
TEST_F(FloaterTest, OrdersGoRoundTheSwarmAndEachEndsWithOneGurgle)
{
    makeHall();
    const auto knight = addPlayer(200.f, KNIGHT_Y);
    knight->hp = knight->maxHp = 1000.f;
    const auto swarm = castSwarm(260.f, 100.f, 3);
    gameSteps(130);
    const auto three = floaters();
    ASSERT_EQ(three.size(), 3u);
    sounds.clear();

    std::set<const Floater*> ordered;
    for (int k = 0; k < 3; ++k) {
        swarm->sendNextFloater(knight);
        for (const auto& f : three) {
            if (f->attackTimer > 0 && ordered.insert(f.get()).second) {
                EXPECT_EQ(f->attackTimer, Floater::ORDER_STEPS);
                EXPECT_EQ(f->target, knight);
                EXPECT_FLOAT_EQ(speedOf(*f), 0.f) << "it stops to shriek";
            }
        }
        EXPECT_EQ(ordered.size(), static_cast<std::size_t>(k + 1)) << "each order goes to another floater";
    }
    EXPECT_EQ(soundsPlayed("enemy/actFinal/floater_attack.wav"), 3);
    // All are busy: nobody takes a fourth order.
    swarm->sendNextFloater(knight);
    for (const auto& f : three)
        EXPECT_EQ(f->attackTimer, Floater::ORDER_STEPS);

    // A new order during an attack: no sound, the heading kept.
    gameSteps(5);
    const sf::Vector2f heading(three[0]->vx, three[0]->vy);
    three[0]->attack(Floater::ORDER_STEPS, knight);
    EXPECT_EQ(soundsPlayed("enemy/actFinal/floater_attack.wav"), 3);
    EXPECT_FLOAT_EQ(three[0]->vx, heading.x);
    EXPECT_FLOAT_EQ(three[0]->vy, heading.y);

    std::vector<float> hits;
    float before = knight->hp;
    int closest = 1000;
    for (int i = 0; i < 80; ++i) {
        gameStep();
        if (knight->hp < before)
            hits.push_back(before - knight->hp);
        before = knight->hp;
        closest = std::min(closest, static_cast<int>(distance(three[1]->getCenter(), knight->getCenter())));
        if (i == 64) {
            EXPECT_EQ(soundsPlayed("enemy/actFinal/floater_gurgly.wav"), 2) << "two orders ran out on step 65";
        }
    }
    EXPECT_LT(closest, 8) << "an ordered floater reaches its target";
    ASSERT_FALSE(hits.empty());
    // Three floaters for at most 75 steps, each at most once per 30 steps.
    EXPECT_LE(hits.size(), 9u);
    for (const float h : hits) {
        EXPECT_GE(h, 1.f);
        EXPECT_LE(h, 9.f * 3.f);
    }
    EXPECT_EQ(soundsPlayed("enemy/actFinal/floater_gurgly.wav"), 3) << "one gurgle an order";
    for (const auto& f : three)
        EXPECT_TRUE(f->isFree());

    gameSteps(200);
    for (const auto& f : three)
        EXPECT_LT(distance(f->getCenter(), swarm->getCenter()), 64.f) << "back with the swarm";
}

// One floater on one victim: the contact hits of a running order, spared 30 steps after each however long they
// touch; none from a frozen floater, which keeps steering at a quarter of its speed.
TEST_F(FloaterTest, AnOrderedFloaterHitsItsVictimOnceEveryThirtyStepsButNotWhenFrozen)
{
    for (const bool frozen : { false, true }) {
        SCOPED_TRACE(frozen ? "frozen" : "free");
        release();
        players.clear();
        makeHall();
        const auto knight = addPlayer(200.f, KNIGHT_Y);
        knight->hp = knight->maxHp = 1000.f;
        const auto swarm = castSwarm(knight->getCenterX(), knight->getCenterY(), 1);
        gameSteps(62);
        const auto one = floaters();
        ASSERT_EQ(one.size(), 1u);
        Floater& f = *one.front();
        if (frozen) {
            f.inflictStatusEffect(STATUS_FROZEN, 500, 1.f, nullptr);
            gameStep();
            ASSERT_TRUE(f.frozen);
        }
        swarm->sendNextFloater(knight);
        std::vector<int> hitSteps;
        int touching = 0;
        float before = knight->hp;
        for (int i = 0; i < 70; ++i) {
            const sf::Vector2f at = f.getCenter();
            gameStep();
            touching += f.intersects(knight) ? 1 : 0;
            if (frozen) {
                EXPECT_NEAR(distance(at, f.getCenter()), 0.25f * speedOf(f), 1e-3f);
            }
            if (knight->hp < before) {
                hitSteps.push_back(i);
                EXPECT_LE(before - knight->hp, 9.f);
            }
            before = knight->hp;
        }
        if (frozen) {
            EXPECT_TRUE(hitSteps.empty());
        } else {
            ASSERT_FALSE(hitSteps.empty());
            EXPECT_GT(touching, static_cast<int>(hitSteps.size())) << "it touched him longer than it hit him";
            for (std::size_t k = 1; k < hitSteps.size(); ++k)
                EXPECT_GE(hitSteps[k] - hitSteps[k - 1], 30);
        }
    }
}

// A floater whose swarm is gone keeps its heading, speeds up to its top speed and fades out over 60 steps; then it
// leaves without a kill, a sound, particles or gold. One at rest picks a heading first.
TEST_F(FloaterTest, AnOrphanFlysOnFadesOutAndLeavesWithoutDying)
{
    makeHall();
    addPlayer(40.f, KNIGHT_Y);
    const auto swarm = castSwarm(320.f, 60.f, 1);
    gameSteps(100);
    const auto one = floaters();
    ASSERT_EQ(one.size(), 1u);
    const std::shared_ptr<Floater> f = one.front();
    swarm->kill();
    gameStep();
    sounds.clear();
    const float heading = std::atan2(f->vy, f->vx);
    float lastSpeed = speedOf(*f);
    int lastLife = f->lifeTimer;
    for (int i = 0; i < 70 && f->level != nullptr; ++i) {
        gameStep();
        if (f->level == nullptr)
            break;
        EXPECT_NEAR(std::atan2(f->vy, f->vx), heading, 1e-4f);
        EXPECT_NEAR(speedOf(*f), std::min(lastSpeed + 0.1f, 2.f), 1e-4f);
        EXPECT_LE(f->lifeTimer, lastLife);
        lastSpeed = speedOf(*f);
        lastLife = f->lifeTimer;
        if (f->getCurrentSprite() != nullptr) {
            EXPECT_EQ(f->getCurrentSprite()->getColor().a,
                static_cast<int>(std::clamp(f->lifeTimer / 60.f, 0.f, 1.f) * 255.f));
        }
    }
    EXPECT_EQ(f->level, nullptr) << "removed once faded";
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(particleEvents(28), 0);
    EXPECT_TRUE(level->killCounts.empty());
    EXPECT_EQ(countOfType(EntityType::ITEM, Item::GOLD_ITEM_TYPE), 0);

    // Made without a swarm and at rest, a floater picks a heading of its own.
    const auto lone = spawn<Floater>(EntityType::FLOATER, 200.f, 60.f);
    ASSERT_TRUE(lone);
    gameStep();
    EXPECT_NEAR(speedOf(*lone), 0.1f, 1e-5f);
}

// A hit that lands: 5 particles and the hurt sound; a killing one 15 and the death sound, and no coin.
TEST_F(FloaterTest, HitsShowParticlesAndSoundsAndAKillDropsNothing)
{
    makeHall();
    const auto knight = addPlayer(40.f, KNIGHT_Y);
    castSwarm(320.f, 60.f, 1);
    gameSteps(62);
    const std::shared_ptr<Floater> f = floaters().front();
    sounds.clear();
    DamageInfo light(3, static_cast<int>(DamageType::PHYSICAL), false, knight, knight);
    ASSERT_EQ(f->hurt(light), 1);
    EXPECT_EQ(soundsPlayed("enemy/actFinal/floater_hurt.wav"), 1);
    DamageInfo heavy(30, static_cast<int>(DamageType::PHYSICAL), false, knight, knight);
    ASSERT_EQ(f->hurt(heavy), 1);
    EXPECT_TRUE(f->dead);
    EXPECT_EQ(soundsPlayed("enemy/actFinal/floater_die.wav"), 1);
    int five = 0, fifteen = 0;
    for (const auto& e : entities)
        if (auto event = std::dynamic_pointer_cast<NetEvent>(e); event && event->particleKind == 28) {
            five += event->particleCount == 5 ? 1 : 0;
            fifteen += event->particleCount == 15 ? 1 : 0;
        }
    EXPECT_EQ(five, 1);
    EXPECT_EQ(fifteen, 1);
    gameSteps(3);
    EXPECT_EQ(f->level, nullptr);
    EXPECT_EQ(level->killCounts[EntityType::FLOATER], 1);
    EXPECT_EQ(countOfType(EntityType::ITEM, Item::GOLD_ITEM_TYPE), 0) << "no gold";
}

} // namespace

// The mech as the game runs it: made by its kind line in a closed hall with two lifts made by theirs and real
// knights, stepped by the entity pass and the level's step. Its statistics by party size, its wake, its rage below
// half its hit points, the hits it makes a sound for, the fight through lifts, beam and sparks, the small mechs of
// hard mode, its death with key, rune orb and the opened arena, and its copies on a client.

#include "support/BossFight.h"

#include "base/Random.h"
#include "bosses/BossKit.h"
#include "bosses/BossMech.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "entity/bvhTree.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "objects/Platform.h"
#include "player/Player.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

// Forty tiles wide and 76 high, closed all round, as tall as the built-in arena's level so that the opening's
// tiles and chest lie inside; the floor's top at y = 1200.
std::vector<std::string> hall()
{
    return closedHall(40, 76);
}
constexpr float FLOOR_Y = 1200.f;

class BossMechTest : public BossFightTest {
protected:
    void SetUp() override
    {
        BossFightTest::SetUp();
        seedRandom(66);
        freshHall();
    }
    void freshHall()
    {
        // The arena is lit: creatures see only in light.
        litHall(hall());
        sounds.clear();
        // The sounds it plays are heard here, then made as the game makes them.
        level->makeSoundEvent
            = [this, made = level->makeSoundEvent](const std::string& name, sf::Vector2f at, std::uint8_t who) {
                  sounds.push_back(name);
                  return made ? made(name, at, who) : std::shared_ptr<Entity>();
              };
    }
    std::vector<std::string> sounds;
    template <class T> std::shared_ptr<T> make(EntityType type, float px, float py, std::int32_t argument = 0)
    {
        return byKindLine<T>(type, px, py, argument);
    }
    // The mech on the floor in the middle of the hall.
    std::shared_ptr<BossMech> mech() { return make<BossMech>(EntityType::BOSS_MECH, 296.f, FLOOR_Y - 30.f); }
    // A lift resting on the floor at each side, as the arena has them.
    void lifts()
    {
        make<Platform>(EntityType::PLATFORM, 64.f, FLOOR_Y - 16.f, Platform::MOVING_VERTICAL);
        make<Platform>(EntityType::PLATFORM, 528.f, FLOOR_Y - 16.f, Platform::MOVING_VERTICAL);
    }
    std::shared_ptr<Player> knight(float px) { return BossFightTest::knight(px, FLOOR_Y); }
    int blow(Unit& victim, const std::shared_ptr<Player>& by, int damage, DamageType type = DamageType::PURE)
    {
        return landBlow(victim, by, damage, type);
    }
    int soundsNamed(const std::string& name) const { return timesHeard(sounds, name); }

    BossKillCount statistics { "BossMech" };
};

TEST_F(BossMechTest, ItsStatisticsScaleWithThePartyAndHardModeDarkensIt)
{
    struct Case {
        int players;
        bool hard;
        float hp;
        int damage;
    };
    const Case cases[]
        = { { 1, false, 420.f, 10 }, { 2, false, 525.f, 11 }, { 4, false, 735.f, 13 }, { 1, true, 420.f, 10 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + (c.hard ? " hard" : ""));
        freshHall();
        level->numPlayers = c.players;
        level->hardMode = c.hard;
        const auto m = mech();
        ASSERT_TRUE(m);
        EXPECT_FLOAT_EQ(m->hp, c.hp);
        EXPECT_FLOAT_EQ(m->maxHp, c.hp);
        EXPECT_EQ(m->baseDamage, c.damage);
        EXPECT_EQ(m->armor, 7);
        EXPECT_EQ(m->fireResistance, 2);
        EXPECT_EQ(m->coldResistance, 2);
        EXPECT_EQ(m->electricResistance, 1);
        EXPECT_EQ(m->poisonResistance, 4);
        EXPECT_TRUE(m->isBoss);
        EXPECT_FALSE(m->removeWhenDead);
        EXPECT_FALSE(m->setChampion(1));
        EXPECT_TRUE(m->facingLeft) << "it starts walking left";
        EXPECT_TRUE(m->carriesRestingChildren);
        EXPECT_EQ(m->getPaletteName(), c.hard ? "dark" : "");
        EXPECT_FLOAT_EQ(m->currentSpeed(), c.hard ? 2.5f : 1.5f);
    }
}

TEST_F(BossMechTest, ItWakesOnAPlayerInSightOrOnTheFirstLandedHitIntoItsHatchAction)
{
    struct Case {
        const char* what;
        float knightX;
        bool hit;
        bool wakes;
    };
    const Case cases[] = {
        { "a knight four tiles off", 250.f, false, true },
        { "a knight far off", 40.f, false, false },
        { "a blow from afar", 40.f, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshHall();
        const auto m = mech();
        const auto k = knight(c.knightX);
        if (c.hit) {
            ASSERT_EQ(blow(*m, k, 1), 1);
        }
        const bool woke = stepUntil([&] { return m->awake; }, 120);
        EXPECT_EQ(woke, c.wakes);
        EXPECT_EQ(engaged(m), c.wakes);
        if (woke) {
            EXPECT_EQ(m->action, BossMech::SPAWN);
        }
    }
}

// Hits through the real hurt: the rage starts strictly below half, a hit of 1 or of poison makes no sound, and
// poison deals nothing.
TEST_F(BossMechTest, HitsRageStrictlyBelowHalfAndSoundOnlyFromTwoDamage)
{
    struct Case {
        const char* what;
        int damage;
        DamageType type;
        bool hurtSound;
        bool enraged;
    };
    const Case cases[] = {
        { "one point", 1, DamageType::PURE, false, false },
        { "poison", 50, DamageType::POISON, false, false },
        { "two points", 2, DamageType::PURE, true, false },
        { "down to exactly half", 210, DamageType::PURE, true, false },
        { "one below half", 211, DamageType::PURE, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        freshHall();
        const auto m = mech();
        const auto k = knight(40.f);
        const float before = m->hp;
        blow(*m, k, c.damage, c.type);
        EXPECT_EQ(soundsNamed("enemy/branch4/boss_mech_hurt.wav"), c.hurtSound ? 1 : 0);
        EXPECT_EQ(m->enraged, c.enraged);
        EXPECT_EQ(m->hurtTimer, c.hurtSound ? BossMech::HURT_STEPS : 0);
        if (c.type == DamageType::POISON) {
            EXPECT_FLOAT_EQ(m->hp, before);
        }
    }
    // Enraged it walks faster.
    freshHall();
    const auto m = mech();
    blow(*m, knight(40.f), 211);
    gameStep();
    EXPECT_FLOAT_EQ(m->currentSpeed(), 2.f);
}

TEST_F(BossMechTest, TheKillingBlowLeavesKeyAndRuneOrbOnceAndLaterOpensTheArena)
{
    const auto m = mech();
    const auto k = knight(40.f);
    ASSERT_EQ(blow(*m, k, 1), 1);
    gameSteps(2);
    ASSERT_TRUE(engaged(m));
    EXPECT_FALSE(level->getTile(29, 72)->platform);
    ASSERT_EQ(blow(*m, k, 5000), 1);
    EXPECT_TRUE(m->dead);
    EXPECT_EQ(statistics.kills(), 1);
    EXPECT_TRUE(level->bossKilled);
    EXPECT_FALSE(engaged(m));
    EXPECT_EQ(countOfType(EntityType::ITEM, boss::TREASURE_KEY), 1);
    EXPECT_EQ(countOfType(EntityType::ITEM, BossMech::RUNE_ORB), 1);
    EXPECT_FALSE(m->collidesWithEntities);
    EXPECT_GT(m->vx, 0.f) << "the wreck hops back from its left-facing front";
    EXPECT_EQ(blow(*m, k, 5000), 0) << "the wreck takes no more hits";

    gameSteps(BossMech::OPEN_DELAY);
    EXPECT_EQ(countOfType(EntityType::CHEST), 0) << "the arena opens a little later";
    gameSteps(2);
    EXPECT_EQ(countOfType(EntityType::CHEST), 1);
    for (const auto& [tx, ty] : BossMech::OPENED_TILES)
        EXPECT_TRUE(level->getTile(tx, ty)->platform) << tx << "," << ty;
    gameSteps(200);
    EXPECT_EQ(countOfType(EntityType::CHEST), 1) << "opened once";
    EXPECT_EQ(countOfType(EntityType::ITEM, boss::TREASURE_KEY), 1);
    EXPECT_EQ(statistics.kills(), 1);
    EXPECT_EQ(m->level, level.get()) << "the wreck stays";
    EXPECT_FALSE(m->solid);
}

TEST_F(BossMechTest, KilledOnARaisedLiftItsWreckLetsTheLiftsDown)
{
    lifts();
    const auto m = mech();
    const auto k = knight(20.f);
    ASSERT_EQ(blow(*m, k, 1), 1);
    const auto raised = [&] {
        for (const auto& lift : { m->getLeftPlatform(), m->getRightPlatform() })
            if (lift && lift->originY - lift->y > 20.f)
                return true;
        return false;
    };
    ASSERT_TRUE(stepUntil(raised, 6000)) << "it rode a lift up";
    ASSERT_EQ(blow(*m, k, 5000), 1);
    gameSteps(300);
    for (const auto& lift : { m->getLeftPlatform(), m->getRightPlatform() })
        EXPECT_LT(std::fabs(lift->y - lift->originY), 1.5f);
}

TEST_F(BossMechTest, ACustomWorldsArenaIsNeverOpened)
{
    level->isCustomWorld = true;
    const auto m = mech();
    blow(*m, knight(40.f), 5000);
    gameSteps(BossMech::OPEN_DELAY + 30);
    EXPECT_EQ(countOfType(EntityType::CHEST), 0);
    EXPECT_FALSE(level->getTile(29, 72)->platform);
}

// A long fight with both lifts: it patrols, turns, rides a lift up, charges and fires its beam, the lift sweeps it
// up, and sparks go out along walls and floor; in hard mode its hatch lets out at most two small mechs at a time.
TEST_F(BossMechTest, AFightWithLiftsRunsEveryActionFiresTheBeamAndLetsOutSmallMechsOnlyInHardMode)
{
    for (const bool hard : { false, true }) {
        SCOPED_TRACE(hard ? "hard" : "normal");
        freshHall();
        level->hardMode = hard;
        lifts();
        const auto m = mech();
        const auto k = knight(250.f);
        std::set<int> actions;
        std::set<const Entity*> beams;
        int crawlers = 0;
        int mostMinions = 0;
        float highestLift = 0.f;
        bool beamHeld = false;
        for (int i = 0; i < 9000; ++i) {
            gameStep();
            k->hp = k->maxHp;
            actions.insert(m->action);
            beamHeld = beamHeld || m->getBeam() != nullptr;
            int minions = 0;
            for (const auto& e : entities) {
                if (!e || e->dead)
                    continue;
                if (const auto* spell = dynamic_cast<const SpellEntity*>(e.get());
                    spell && spell->spellType == SpellEntity::MECH_BEAM)
                    beams.insert(spell);
                if (const auto* p = dynamic_cast<const Projectile*>(e.get());
                    p && p->projectileType == Projectile::WALL_CRAWLER)
                    ++crawlers;
                minions += e->type == EntityType::MINI_MECH;
            }
            mostMinions = std::max(mostMinions, minions);
            for (const auto& lift : { m->getLeftPlatform(), m->getRightPlatform() })
                if (lift)
                    highestLift = std::max(highestLift, lift->originY - lift->y);
        }
        ASSERT_TRUE(m->getLeftPlatform() && m->getRightPlatform()) << "it took both lifts";
        EXPECT_LT(m->getLeftPlatform()->x, m->getRightPlatform()->x);
        EXPECT_TRUE(m->getLeftPlatform()->driven);
        for (int action = BossMech::IDLE; action < BossMech::ACTION_COUNT; ++action)
            EXPECT_EQ(actions.count(action), 1u) << "action " << action;
        EXPECT_GE(beams.size(), 2u);
        EXPECT_TRUE(beamHeld);
        EXPECT_GT(crawlers, 0);
        EXPECT_GT(highestLift, 40.f) << "a lift carried it up";
        EXPECT_LE(highestLift, 97.f);
        if (hard) {
            EXPECT_GE(mostMinions, 1);
            EXPECT_LE(mostMinions, 2);
        } else {
            EXPECT_EQ(mostMinions, 0);
        }
        EXPECT_FALSE(m->dead);
    }
}

TEST_F(BossMechTest, AGruntThatWalksIntoItIsCrushedAtOnce)
{
    const auto m = mech();
    // Side by side with the mech's left end, overlapping it by a few pixels.
    const auto grunt = make<Monster>(EntityType::MECH_GRUNT, 0.f, 0.f);
    ASSERT_TRUE(grunt);
    grunt->x = m->x - grunt->width + 4.f;
    grunt->y = FLOOR_Y - grunt->height;
    gameSteps(2);
    EXPECT_TRUE(grunt->dead);
    EXPECT_FALSE(m->dead);
}

// The states a fight gives, taken by a client's copy: it packs the same words again and mirrors the action; broken
// numbers, actions outside the machine and beam ids that name no spell are refused or logged.
TEST_F(BossMechTest, ACopyFollowsTheServersStatesAndRefusesBrokenOnes)
{
    lifts();
    const auto m = mech();
    m->netId = 40;
    // A knight by the wall, out of its way, wakes it with a blow.
    const auto k = knight(20.f);
    ASSERT_EQ(blow(*m, k, 1), 1);
    ClientLevel client(nullptr, 40, 76);
    const auto copy = client.copy<BossMech>(EntityType::BOSS_MECH);
    ASSERT_TRUE(copy);
    bvhTree clientTree;
    EntityHandler::NetIdMap byNetId;
    std::set<int> mirrored;
    bool copyHeldBeam = false;
    std::shared_ptr<SpellEntity> beamCopy;
    for (int i = 0; i < 3000; ++i) {
        gameStep();
        k->hp = k->maxHp;
        // The beam reaches the client as an entity of its own, with the server's id (as the connection makes it).
        if (m->getBeam() && !beamCopy) {
            m->getBeam()->netId = 1000;
            beamCopy = client.copy<SpellEntity>(EntityType::SPELL);
            beamCopy->netId = 1000;
            beamCopy->setEntityState(m->getBeam()->getEntityState());
        }
        const EntityState state = m->getEntityState();
        copy->setEntityState(state);
        const EntityState again = copy->getEntityState();
        ASSERT_EQ(again.flags, state.flags) << "step " << i;
        ASSERT_EQ(again.flags4 & 0xffffu, state.flags4 & 0xffffu);
        EntityHandler::interpolate(*client.list, clientTree, byNetId);
        mirrored.insert(copy->action);
        copyHeldBeam = copyHeldBeam || (beamCopy && copy->getBeam() == beamCopy);
    }
    EXPECT_GE(mirrored.size(), 5u);
    EXPECT_TRUE(copyHeldBeam) << "the copy found the beam by its id";
    EXPECT_EQ(client.level->activeBosses.count(copy), 0u) << "a copy never engages by itself";

    // Another kind under a beam's id: a lift's copy.
    const auto lift = client.copy<Platform>(EntityType::PLATFORM);
    lift->netId = 77;
    struct Case {
        const char* what;
        void (*spoil)(EntityState&);
        bool taken;
        const char* logged;
    };
    const Case cases[] = {
        { "an x that is no number", [](EntityState& s) { s.x = std::numeric_limits<float>::quiet_NaN(); }, false, "" },
        { "an action past the machine", [](EntityState& s) { s.flags = 8; }, false, "" },
        { "a beam id naming a lift",
            [](EntityState& s) {
                s.flags2 |= 1u << 11;
                s.flags3 = 77u;
            },
            true, "Received beam net id 77, but entity is not of type SpellEntity." },
        { "a beam id naming nothing",
            [](EntityState& s) {
                s.flags2 |= 1u << 11;
                s.flags3 = 9999u;
            },
            true, "Received beam net id 9999, but entity is null." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto fresh = client.copy<BossMech>(EntityType::BOSS_MECH);
        EntityState state = m->getEntityState();
        state.flags = BossMech::WALK;
        state.flags2 &= ~(1u << 11);
        c.spoil(state);
        fresh->setEntityState(state);
        EXPECT_EQ(fresh->action == BossMech::WALK, c.taken);
        EXPECT_FALSE(fresh->getBeam());
        if (c.logged[0] != '\0') {
            EXPECT_TRUE(logContains(c.logged));
        }
    }
}

} // namespace

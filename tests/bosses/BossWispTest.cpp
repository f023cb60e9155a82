// The wisp boss as the game runs it: made by its kind line in a lit cave with a real knight, stepped by the level's
// step and the entity pass; woken by a player near it or a player's hit, scaled to the party, gathering its wisps and
// throwing them, linked to them by beams in hard mode, killed for one Treasure Key and its coins on the nearest free
// tile, and copied onto a client through its state and its wisps' states.

#include "../monsters/FloorCreatureWorld.h"
#include "support/BossFight.h"

#include "base/Random.h"
#include "bosses/BossWisp.h"
#include "combat/SpellEntity.h"
#include "entity/EntityFactory.h"
#include "monsters/Wisp.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace {

// Thirty tiles wide and fourteen high, closed all round; its floor's top at y = 208.
std::vector<std::string> wispCave()
{
    return closedHall(30, 14);
}
constexpr float FLOOR_Y = 208.f;
constexpr float TWO_PI = 2.f * std::numbers::pi_v<float>;

float manhattan(sf::Vector2f a, sf::Vector2f b)
{
    return std::fabs(a.x - b.x) + std::fabs(a.y - b.y);
}

float lengthOf(sf::Vector2f v)
{
    return std::sqrt(v.x * v.x + v.y * v.y);
}

class BossWispTest : public FloorCreatureWorld {
protected:
    void SetUp() override
    {
        FloorCreatureWorld::SetUp();
        seedRandom(72);
        makeFloor(wispCave());
    }
    void TearDown() override
    {
        if (clientLevel) {
            leaveWorld(clientEntities);
            clientLevel.reset();
        }
        FloorCreatureWorld::TearDown();
    }
    // A wisp boss made by its kind line with its top-left corner at (px, py), added to the level.
    std::shared_ptr<BossWisp> boss(float px, float py)
    {
        return makeByKindLine<BossWisp>(*level, EntityType::BOSS_WISP, px, py);
    }
    // A knight standing on the floor.
    std::shared_ptr<Player> knight(float px)
    {
        auto k = addPlayer(px, FLOOR_Y - 30.f);
        steps(1);
        return k;
    }
    // A hit of the knight's on the boss, as a sword blow lands.
    static int strike(BossWisp& w, const std::shared_ptr<Player>& by, int damage)
    {
        return landBlow(w, by, damage, DamageType::PHYSICAL);
    }
    // Woken by a blow and grown in: the script runs from the next step.
    void wake(BossWisp& w, const std::shared_ptr<Player>& by)
    {
        ASSERT_EQ(strike(w, by, 1), 1);
        steps(BossWisp::WAKE_STEPS);
        ASSERT_EQ(w.wakeTimer, BossWisp::WAKE_STEPS);
    }
    // Steps until the boss holds nine wisps (at most `limit` steps); the steps taken.
    int stepUntilNine(BossWisp& w, int limit = 600)
    {
        int taken = 0;
        while (w.wispFamiliars.size() < BossWisp::MAX_FAMILIARS && taken < limit) {
            steps(1);
            ++taken;
        }
        return taken;
    }
    int keys() const { return keysIn(entities); }
    std::shared_ptr<Entity> key() const
    {
        for (const auto& e : entities)
            if (e && !e->dead && e->getItemType() == 1)
                return e;
        return nullptr;
    }
    bool engaged(const std::shared_ptr<BossWisp>& w) const { return engagedIn(*level, w); }
    bool inLevel(const std::shared_ptr<Entity>& e) const
    {
        return std::find(entities.begin(), entities.end(), e) != entities.end();
    }

    // ---- a client of the game ----
    // A client's level, and the copy its network factory makes of an entity of the server's, numbered as the
    // server numbers what it sends.
    std::shared_ptr<Entity> clientCopy(Entity& original, std::int32_t number)
    {
        if (!clientLevel) {
            clientLevel = makeTileLevel(wispCave());
            clientLevel->isClientSide = true;
            clientLevel->setEntities(&clientEntities);
        }
        original.netId = number;
        EntityState state = original.getEntityState();
        state.number = number;
        std::shared_ptr<Entity> copy = EntityFactory::makeNetworkCopy(original.type, clientLevel.get());
        EXPECT_TRUE(copy);
        clientLevel->addEntity(copy);
        copy->setEntityState(state);
        copy->netId = number;
        return copy;
    }
    EntityList clientEntities;
    std::unique_ptr<Level> clientLevel;
    BossKillCount statistics { "BossWisp" };
};

TEST_F(BossWispTest, StatisticsScaleWithThePartyAndTheSecondCycle)
{
    struct Case {
        int players;
        bool secondCycle;
        bool hard;
        float hp;
        float speed;
        const char* palette;
    };
    const Case cases[] = {
        { 1, false, false, 250.f, 0.3f, "" },
        { 2, false, false, 312.5f, 0.3f, "" },
        { 4, false, true, 437.5f, 0.3f, "evil" },
        { 1, true, false, 750.f, 0.9f, "" },
        { 4, true, true, 1312.5f, 0.9f, "evil" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + (c.secondCycle ? " players, second cycle" : " players"));
        level->numPlayers = c.players;
        level->newGamePlus = c.secondCycle;
        level->hardMode = c.hard;
        const auto w = boss(100.f, 60.f);
        ASSERT_TRUE(w);
        EXPECT_FLOAT_EQ(w->hp, c.hp);
        EXPECT_FLOAT_EQ(w->maxHp, c.hp);
        EXPECT_FLOAT_EQ(w->speed, c.speed);
        EXPECT_EQ(w->armor, 2);
        EXPECT_EQ(w->fireResistance, 1);
        EXPECT_EQ(w->getPaletteName(), c.palette);
        EXPECT_TRUE(w->isBoss);
        EXPECT_FALSE(w->removeWhenDead);
        EXPECT_FALSE(w->setChampion(1));
        // It floats through walls and bodies, is hit through walls and drawn lit over everything.
        EXPECT_FALSE(w->solid);
        EXPECT_FALSE(w->collidesWithTiles);
        EXPECT_TRUE(w->hitThroughWalls);
        EXPECT_TRUE(w->alwaysLit);
        EXPECT_EQ(w->depth, 99);
        EXPECT_FALSE(w->isCreature) << "it is destroyed, not slain";
        EXPECT_FALSE(w->engaged);
        EXPECT_FLOAT_EQ(w->spriteScale(), 0.25f) << "small while dormant";
    }
}

// A player near it (|dx| + |dy| of the centres below 135) or a player's hit wakes it; a monster's hit does not.
TEST_F(BossWispTest, APlayerNearItOrAPlayersHitWakesItButNotAMonstersShot)
{
    struct Case {
        const char* what;
        float knightX;
        bool monsterShot;
        bool knightHit;
        bool wakes;
    };
    // The boss's centre is at (325, 145); a knight at x 240 stands with its centre about 110 from it.
    const Case cases[] = {
        { "a knight within 135", 240.f, false, false, true },
        { "a knight farther off", 60.f, false, false, false },
        { "a monster's shot", 60.f, true, false, false },
        { "the knight's blow", 60.f, false, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        release();
        slots.clear();
        makeFloor(wispCave());
        const auto k = knight(c.knightX);
        const auto w = boss(300.f, 120.f);
        if (c.monsterShot) {
            const std::shared_ptr<Entity> wanderer = Entity::spawnEntity(EntityType::WISP, { Wisp::WANDERER });
            add(wanderer);
            ASSERT_EQ(wanderer->team, 1);
            DamageInfo shot(5, static_cast<int>(DamageType::PHYSICAL), false, wanderer, wanderer);
            EXPECT_EQ(w->hurt(shot), 1);
            EXPECT_LT(w->hp, w->maxHp);
            std::static_pointer_cast<Wisp>(wanderer)->dissipate();
        }
        if (c.knightHit) {
            EXPECT_EQ(strike(*w, k, 1), 1);
        }
        const sf::Vector2f start = w->getCenter();
        float farthest = 0.f;
        for (int i = 0; i < 200 && !w->engaged; ++i) {
            steps(1);
            farthest = std::max(farthest, manhattan(start, w->getCenter()));
        }
        EXPECT_EQ(w->engaged, c.wakes);
        EXPECT_EQ(engaged(w), c.wakes) << "the boss fight is on";
        if (!c.wakes) {
            EXPECT_GT(farthest, 2.f) << "it hovers";
            EXPECT_LT(farthest, 25.f) << "on a small circle";
            EXPECT_FLOAT_EQ(w->spriteScale(), 0.25f);
            continue;
        }
        // It grows in over 120 steps and does nothing else meanwhile.
        const float x = w->x;
        steps(60);
        EXPECT_NEAR(w->spriteScale(), 0.25f + 0.75f * static_cast<float>(w->wakeTimer) / 120.f, 1e-5f);
        EXPECT_GT(w->spriteScale(), 0.5f);
        EXPECT_LT(w->spriteScale(), 0.9f);
        EXPECT_FLOAT_EQ(w->x, x);
        EXPECT_TRUE(w->actions.empty());
        steps(60);
        EXPECT_FLOAT_EQ(w->spriteScale(), 1.f);
        EXPECT_TRUE(w->wispFamiliars.empty());
        steps(1);
        EXPECT_FALSE(w->actions.empty()) << "the script starts";
    }
}

// Nine wisps of the level's own kind, one every 20 steps, bound to it, evenly spaced on an orbit round it that grows
// out from its centre.
TEST_F(BossWispTest, ItGathersNineWispsOnItsOrbitTwentyStepsApart)
{
    const auto k = knight(60.f);
    const auto w = boss(200.f, 100.f);
    wake(*w, k);
    std::vector<int> summoned;
    for (int step = 1; step <= 400 && w->wispFamiliars.size() < BossWisp::MAX_FAMILIARS; ++step) {
        const std::size_t before = w->wispFamiliars.size();
        steps(1);
        if (w->wispFamiliars.size() > before)
            summoned.push_back(step);
    }
    ASSERT_EQ(summoned.size(), BossWisp::MAX_FAMILIARS);
    EXPECT_EQ(summoned.front(), 22) << "it keeps away and casts for a step each, then summons on the 20th";
    for (std::size_t i = 1; i < summoned.size(); ++i)
        EXPECT_EQ(summoned[i] - summoned[i - 1], 20);
    steps(60);
    const std::vector<std::shared_ptr<Wisp>> wisps = w->familiars();
    ASSERT_EQ(wisps.size(), BossWisp::MAX_FAMILIARS);
    EXPECT_EQ(w->orbitingCount, BossWisp::MAX_FAMILIARS);
    for (std::size_t i = 0; i < wisps.size(); ++i) {
        SCOPED_TRACE(i);
        const Wisp& f = *wisps[i];
        EXPECT_EQ(f.wispKind, Wisp::ENEMY_FAMILIAR);
        EXPECT_EQ(f.team, 1);
        EXPECT_TRUE(inLevel(wisps[i]));
        EXPECT_EQ(f.summonParent.lock(), w);
        EXPECT_TRUE(f.orbiting);
        EXPECT_NEAR(f.orbitRadius, 1.f, 0.01f) << "grown out to the full orbit";
        const float spacing = std::remainder(wisps[(i + 1) % wisps.size()]->orbitAngle - f.orbitAngle, TWO_PI);
        EXPECT_NEAR(std::fabs(spacing), TWO_PI / 9.f, 1e-3f) << "evenly spaced";
        const float reach = lengthOf(f.getCenter() - w->getCenter());
        EXPECT_NEAR(reach, w->orbitRadius * f.orbitRadius + w->orbitWobble, 1.f);
    }
    EXPECT_GT(manhattan(k->getCenter(), w->getCenter()), 80.f) << "it kept away from the knight";
}

// A player standing close (|dx| + |dy| of the centres below 50) keeps it from summoning; nine are all it gathers.
TEST_F(BossWispTest, NoWispIsSummonedWhileAPlayerIsWithin50AndNeverATenth)
{
    struct Case {
        const char* what;
        sf::Vector2f offset;
        std::size_t summoned;
    };
    const Case cases[] = {
        { "45 off", { 30.f, 15.f }, 0 },
        { "50 off", { 35.f, -15.f }, 1 },
        { "far off", { 100.f, 0.f }, 1 },
    };
    const auto k = knight(60.f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const sf::Vector2f at = k->getCenter() + c.offset - sf::Vector2f(BossWisp::SIZE / 2.f, BossWisp::SIZE / 2.f);
        const auto w = boss(at.x, at.y);
        for (int i = 0; i < 30; ++i)
            w->summonWisp(k);
        EXPECT_EQ(w->wispFamiliars.size(), c.summoned);
        EXPECT_EQ(w->actionCounter, c.summoned == 0 ? 30 : 10);
        strike(*w, k, 100000);
    }

    // With nine gathered, a count run up while the knight stood close makes no tenth once it stands back.
    const auto w = boss(300.f, 60.f);
    wake(*w, k);
    ASSERT_LT(stepUntilNine(*w), 600);
    const sf::Vector2f near = k->getCenter() - sf::Vector2f(BossWisp::SIZE / 2.f, BossWisp::SIZE / 2.f);
    w->x = near.x;
    w->y = near.y;
    ASSERT_EQ(w->actionCounter, 0) << "the summoning that gathered the ninth left no count behind";
    for (int i = 0; i < 40; ++i)
        EXPECT_FALSE(w->summonWisp(k));
    w->x += 120.f;
    EXPECT_TRUE(w->summonWisp(k)) << "done";
    EXPECT_EQ(w->wispFamiliars.size(), BossWisp::MAX_FAMILIARS);
    EXPECT_EQ(w->actionCounter, 0);
}

// The first attack after the ninth wisp, through the real step, on many runs: the pattern that throws every wisp
// outwards (after a pulse of the orbit), the one that slows the orbit and throws the wisps at the target one by
// one, and the one that widens the orbit and narrows it again. Thrown wisps dissipate when their time is up.
TEST_F(BossWispTest, ItsPatternsThrowItsWispsOutwardsOrAtTheTargetOrWidenTheOrbit)
{
    struct Release {
        int step = 0;
        int died = -1;
        sf::Vector2f velocity;
        float drawnAngle = 0.f;
        sf::Vector2f towardsTarget;
    };
    struct Pattern {
        std::map<std::int32_t, int> actionSteps;
        std::vector<Release> releases;
        float widest = 0.f;
        float narrowest = 1e9f;
        float finalRadius = 0.f;
        float wobble = 0.f;
        float slowest = 1.f;
        float finalSpeed = 0.f;
        bool has(std::int32_t action) const { return actionSteps.count(action) != 0; }
    };
    bool sawOutward = false;
    bool sawTargeted = false;
    bool sawWidening = false;
    for (int seed = 1; seed <= 40 && !(sawOutward && sawTargeted && sawWidening); ++seed) {
        SCOPED_TRACE(seed);
        release();
        slots.clear();
        seedRandom(static_cast<std::uint32_t>(seed));
        makeFloor(wispCave());
        const auto k = knight(80.f);
        const auto w = boss(260.f, 90.f);
        wake(*w, k);
        ASSERT_LT(stepUntilNine(*w), 600);
        ASSERT_TRUE(w->actions.empty());
        Pattern p;
        std::map<Wisp*, std::shared_ptr<Wisp>> released;
        std::map<Wisp*, std::size_t> releaseIndex;
        bool over = false;
        for (int step = 1; step <= 1200; ++step) {
            std::map<Wisp*, bool> orbitingBefore;
            for (const auto& f : w->familiars())
                orbitingBefore[f.get()] = f->orbiting;
            const std::vector<std::shared_ptr<Wisp>> before = w->familiars();
            const sf::Vector2f knightCentre = k->getCenter();
            // The action the step serves (the planner fills the script in the first of these steps, which serves
            // its approach); the pattern runs until the script is empty.
            const std::int32_t front = w->actions.empty() ? BossWisp::WISP_APPROACH : w->actions.front().type;
            steps(1);
            if (!over) {
                ++p.actionSteps[front];
                p.widest = std::max(p.widest, w->orbitRadius);
                p.narrowest = std::min(p.narrowest, w->orbitRadius);
                p.wobble = std::max(p.wobble, std::fabs(w->orbitWobble));
                p.slowest = std::min(p.slowest, w->orbitSpeed);
                for (const auto& f : before) {
                    if (!orbitingBefore[f.get()] || f->orbiting || released.count(f.get()) != 0 || f->dead)
                        continue;
                    Release r;
                    r.step = step;
                    r.velocity = sf::Vector2f(f->vx, f->vy);
                    r.drawnAngle = f->currentAngle;
                    r.towardsTarget = knightCentre - (f->getCenter() - r.velocity);
                    released[f.get()] = f;
                    releaseIndex[f.get()] = p.releases.size();
                    p.releases.push_back(r);
                }
                if (w->actions.empty()) {
                    over = true;
                    p.finalRadius = w->orbitRadius;
                    p.finalSpeed = w->orbitSpeed;
                }
            }
            bool flying = false;
            for (const auto& [raw, f] : released) {
                Release& r = p.releases[releaseIndex[raw]];
                if (f->dead && r.died < 0)
                    r.died = step;
                flying = flying || r.died < 0;
            }
            if (over && !flying)
                break;
        }
        ASSERT_TRUE(over);
        ASSERT_FALSE(k->dead) << "nine wisps cannot kill a knight at full health";
        EXPECT_EQ(p.actionSteps[BossWisp::WISP_APPROACH], 1) << "every attack begins with an approach";
        EXPECT_GE(p.actionSteps[BossWisp::WISP_WAIT], 40);
        EXPECT_GE(p.narrowest, BossWisp::MIN_ORBIT_RADIUS);
        EXPECT_LE(p.widest, BossWisp::MAX_ORBIT_RADIUS);
        for (const Release& r : p.releases) {
            EXPECT_NEAR(lengthOf(r.velocity), 3.f, 1e-3f);
            EXPECT_GT(r.died, r.step);
        }
        if (p.has(BossWisp::WISP_LAUNCH_ALL) && p.releases.size() >= 3) {
            SCOPED_TRACE("outwards");
            sawOutward = true;
            // A pulse of the orbit first; then every wisp at once along the angle it was drawn at, for 70 steps
            // unless it struck the knight first.
            EXPECT_GT(p.wobble, 13.9f);
            int onTime = 0;
            for (const Release& r : p.releases) {
                EXPECT_EQ(r.step, p.releases.front().step);
                EXPECT_NEAR(r.velocity.x, 3.f * std::cos(r.drawnAngle), 1e-3f);
                EXPECT_NEAR(r.velocity.y, 3.f * std::sin(r.drawnAngle), 1e-3f);
                EXPECT_LE(r.died - r.step, 70);
                onTime += r.died - r.step == 70 ? 1 : 0;
            }
            EXPECT_GE(onTime, static_cast<int>(p.releases.size()) - 2) << "the ones that met nothing";
            EXPECT_EQ(w->moveMode, BossWisp::WISP_MOVE_KEEP_AWAY) << "then it keeps away";
        } else if (p.has(BossWisp::WISP_LAUNCH_AT_TARGET) && p.releases.size() >= 3) {
            SCOPED_TRACE("at the target");
            sawTargeted = true;
            // The orbit slows to a halt, one wisp flies at the knight every 33 steps for at most 100 steps, and
            // the orbit speeds up again.
            EXPECT_FLOAT_EQ(p.slowest, 0.f);
            EXPECT_FLOAT_EQ(p.finalSpeed, 1.f);
            for (std::size_t i = 0; i < p.releases.size(); ++i) {
                const Release& r = p.releases[i];
                if (i > 0) {
                    EXPECT_EQ(r.step - p.releases[i - 1].step, 33);
                }
                const sf::Vector2f u = r.towardsTarget / lengthOf(r.towardsTarget);
                EXPECT_NEAR(r.velocity.x * u.x + r.velocity.y * u.y, 3.f, 0.01f);
                EXPECT_LE(r.died - r.step, 100);
            }
        } else if (p.has(BossWisp::WISP_WIDEN_ORBIT)) {
            SCOPED_TRACE("widening");
            sawWidening = true;
            EXPECT_FLOAT_EQ(p.widest, BossWisp::MAX_ORBIT_RADIUS);
            EXPECT_FLOAT_EQ(p.finalRadius, BossWisp::MIN_ORBIT_RADIUS);
            EXPECT_TRUE(p.releases.empty());
        }
    }
    EXPECT_TRUE(sawOutward);
    EXPECT_TRUE(sawTargeted);
    EXPECT_TRUE(sawWidening);
}

// In hard mode a lightning beam links it to every wisp while it moves; when it stops they end.
TEST_F(BossWispTest, InHardModeABeamLinksItToEveryWispWhileItMoves)
{
    level->hardMode = true;
    const auto k = knight(60.f);
    const auto w = boss(260.f, 90.f);
    EXPECT_EQ(w->getPaletteName(), "evil");
    wake(*w, k);
    ASSERT_LT(stepUntilNine(*w), 600);
    steps(1);
    ASSERT_NE(w->moveMode, BossWisp::WISP_MOVE_STOP) << "it keeps away as it summons";
    ASSERT_EQ(w->beams.size(), BossWisp::MAX_FAMILIARS);
    const std::vector<std::shared_ptr<Wisp>> wisps = w->familiars();
    std::vector<std::shared_ptr<SpellEntity>> linked = w->beams;
    for (std::size_t i = 0; i < linked.size(); ++i) {
        SCOPED_TRACE(i);
        const SpellEntity& beam = *linked[i];
        EXPECT_EQ(beam.spellType, SpellEntity::LIGHTNINGBEAM);
        EXPECT_EQ(beam.caster, w);
        EXPECT_EQ(beam.team, w->team);
        EXPECT_TRUE(inLevel(linked[i]));
        EXPECT_FALSE(beam.dead);
        // From the boss's centre to its wisp (both have moved a little since the boss aimed it).
        const sf::Vector2f from(beam.originX, beam.originY);
        EXPECT_LT(lengthOf(from - w->getCenter()), 1.f);
        const sf::Vector2f to
            = from + beam.beamLength * sf::Vector2f(std::cos(beam.beamAngle), std::sin(beam.beamAngle));
        EXPECT_LT(lengthOf(to - wisps[i]->getCenter()), 4.f);
    }
    // Once it stops (only the outward throw's pattern stops it), the beams end.
    int limit = 3000;
    while (w->moveMode != BossWisp::WISP_MOVE_STOP && --limit > 0)
        steps(1);
    ASSERT_GT(limit, 0);
    steps(1);
    EXPECT_TRUE(w->beams.empty());
    for (const auto& beam : linked)
        EXPECT_TRUE(beam->dead);
}

// The killing blow: one kill, the wisps dissipate at once; 120 steps of glow, then the key on the free tile nearest
// its centre, and the boss is gone.
TEST_F(BossWispTest, TheKillingBlowCountsOnceAndLeavesOneKeyOnTheNearestFreeTile)
{
    enum class KeyAt { CENTRE_TILE, HOLLOW, CENTRE };
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        sf::Vector2f at;
        bool withWisps;
        KeyAt keyAt;
    };
    // Rock with a one-tile hollow at column 14, row 6, and a hall for the knight along the bottom; the boss's centre
    // lies on column 11, row 5, four steps from the hollow and five from the hall.
    std::vector<std::string> hollow(14, std::string(30, '#'));
    hollow[6][14] = '.';
    for (int row = 10; row <= 12; ++row)
        hollow[static_cast<std::size_t>(row)] = "#" + std::string(28, '.') + "#";
    // Rock all round the boss, farther than ten steps to the hall.
    std::vector<std::string> solid(40, std::string(40, '#'));
    for (int row = 36; row <= 38; ++row)
        solid[static_cast<std::size_t>(row)] = "#" + std::string(38, '.') + "#";
    const Case cases[] = {
        { "in the open", wispCave(), { 200.f, 100.f }, true, KeyAt::CENTRE_TILE },
        { "in rock beside a hollow", hollow, { 160.f, 70.f }, false, KeyAt::HOLLOW },
        { "deep in rock", solid, { 300.f, 200.f }, false, KeyAt::CENTRE },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        release();
        slots.clear();
        makeFloor(c.rows);
        const float floorTop = static_cast<float>(c.rows.size() - 1) * 16.f;
        const auto k = addPlayer(40.f, floorTop - 30.f);
        steps(1);
        statistics.reset();
        const auto w = boss(c.at.x, c.at.y);
        wake(*w, k);
        if (c.withWisps) {
            ASSERT_LT(stepUntilNine(*w), 600);
        }
        const std::vector<std::shared_ptr<Wisp>> wisps = w->familiars();
        const sf::Vector2f centre = w->getCenter();
        ASSERT_EQ(strike(*w, k, 5000), 1);
        EXPECT_TRUE(w->dead);
        EXPECT_EQ(statistics.kills(), 1);
        EXPECT_TRUE(level->bossKilled);
        for (const auto& f : wisps)
            EXPECT_TRUE(f->dead) << "its wisps dissipate at once";
        EXPECT_EQ(strike(*w, k, 5000), 0) << "no second death";
        steps(BossWisp::DEATH_STEPS - 1);
        EXPECT_TRUE(inLevel(w)) << "it glows for two seconds";
        EXPECT_EQ(keys(), 0);
        EXPECT_TRUE(engaged(w));
        EXPECT_FLOAT_EQ(w->getCenter().x, centre.x) << "the glowing body stays";
        steps(1);
        EXPECT_FALSE(engaged(w));
        ASSERT_EQ(keys(), 1);
        steps(1);
        EXPECT_FALSE(inLevel(w)) << "and is gone";
        EXPECT_EQ(statistics.kills(), 1);
        const auto k1 = key();
        const sf::Vector2i centreTile(static_cast<int>(centre.x / 16.f), static_cast<int>(centre.y / 16.f));
        switch (c.keyAt) {
        case KeyAt::CENTRE_TILE:
            EXPECT_FLOAT_EQ(k1->x, static_cast<float>(centreTile.x) * 16.f);
            break;
        case KeyAt::HOLLOW:
            EXPECT_EQ(centreTile, sf::Vector2i(11, 5));
            EXPECT_FLOAT_EQ(k1->x, 14.f * 16.f);
            EXPECT_NEAR(k1->y, 6.f * 16.f, 3.f);
            break;
        case KeyAt::CENTRE:
            EXPECT_NEAR(k1->x, centre.x, 1.f);
            break;
        }
        steps(60);
        EXPECT_EQ(keys(), 1);
        // Its coins, like its key, lie where a player reaches them: in the open, or in the hollow beside the rock
        // it died in, not falling through the rock out of the level.
        if (c.keyAt == KeyAt::CENTRE)
            continue;
        int coins = 0;
        for (const auto& e : entities) {
            if (!e || e->dead || e->getItemType() != 0)
                continue;
            ++coins;
            const sf::Vector2f at = e->getCenter();
            EXPECT_FALSE(level->isTileSolid(static_cast<int>(at.x / 16.f), static_cast<int>(at.y / 16.f)))
                << "a coin at " << at.x << ", " << at.y;
            if (c.keyAt == KeyAt::HOLLOW)
                EXPECT_EQ(static_cast<int>(at.x / 16.f), 14) << "in the hollow";
        }
        EXPECT_GE(coins, 1);
    }
}

// The replicated state: a client's copy made from it takes the same look and orbit; states that no authority sends
// are refused whole; the wisps join the copy by their own states and are placed on its orbit.
TEST_F(BossWispTest, ItsStateAndItsWispsReachAClientsCopy)
{
    const auto k = knight(60.f);
    struct Case {
        const char* what;
        void (*shape)(BossWisp&);
    };
    const Case cases[] = {
        { "dormant", [](BossWisp&) {} },
        { "waking",
            [](BossWisp& w) {
                w.engaged = true;
                w.wakeTimer = 60;
            } },
        { "fighting",
            [](BossWisp& w) {
                w.engaged = true;
                w.wakeTimer = 120;
                w.orbitRadius = 72.5f;
                w.orbitWobble = -7.25f;
                w.orbitSpeed = 0.4f;
            } },
        { "dying",
            [](BossWisp& w) {
                w.engaged = true;
                w.wakeTimer = 120;
                w.dead = true;
                w.deathTimer = 50;
            } },
    };
    std::int32_t number = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto w = boss(200.f, 80.f);
        c.shape(*w);
        const EntityState state = w->getEntityState();
        const auto copy = std::dynamic_pointer_cast<BossWisp>(clientCopy(*w, ++number));
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->getEntityState().flags, state.flags);
        EXPECT_EQ(copy->dead, w->dead);
        EXPECT_EQ(copy->engaged, w->engaged);
        EXPECT_EQ(copy->wakeTimer, w->wakeTimer);
        EXPECT_EQ(copy->deathTimer, w->deathTimer);
        EXPECT_FLOAT_EQ(copy->orbitRadius, w->orbitRadius);
        EXPECT_FLOAT_EQ(copy->orbitWobble, w->orbitWobble);
        EXPECT_FLOAT_EQ(copy->orbitSpeed, w->orbitSpeed);
        EXPECT_FLOAT_EQ(copy->x, w->x);
        EXPECT_FLOAT_EQ(copy->hp, w->hp);
        EXPECT_FLOAT_EQ(copy->spriteScale(), w->spriteScale());
        EXPECT_TRUE(clientLevel->activeBosses.empty()) << "a copy never engages by itself";
        strike(*w, k, 100000);
    }

    // A fighting boss with its wisps, and the copies a client makes of them.
    const auto w = boss(260.f, 90.f);
    wake(*w, k);
    ASSERT_LT(stepUntilNine(*w), 600);
    steps(30);
    const auto copy = std::dynamic_pointer_cast<BossWisp>(clientCopy(*w, 50));
    std::vector<std::shared_ptr<Wisp>> copies;
    std::int32_t wispNumber = 60;
    for (const auto& f : w->familiars())
        copies.push_back(std::dynamic_pointer_cast<Wisp>(clientCopy(*f, ++wispNumber)));
    ASSERT_EQ(copy->wispFamiliars.size(), BossWisp::MAX_FAMILIARS) << "bound by the boss's net id";
    for (const auto& f : copies) {
        EXPECT_EQ(f->summonParent.lock(), copy);
        EXPECT_EQ(f->wispKind, Wisp::ENEMY_FAMILIAR);
        EXPECT_TRUE(f->orbiting);
    }
    // Between states the copy draws its wisps halfway to their places on its orbit each step.
    Wisp& first = *copies.front();
    first.x += 8.f;
    first.y -= 4.f;
    const sf::Vector2f before(first.x, first.y);
    copy->interpolate();
    const sf::Vector2f place = copy->getCenter()
        + sf::Vector2f(std::cos(first.currentAngle), std::sin(first.currentAngle))
            * (first.orbitRadius * copy->orbitRadius + copy->orbitWobble)
        - sf::Vector2f(4.f, 4.f);
    EXPECT_GT(lengthOf(place - before), 4.f);
    EXPECT_NEAR(first.x, (before.x + place.x) / 2.f, 0.01f);
    EXPECT_NEAR(first.y, (before.y + place.y) / 2.f, 0.01f);

    // States no authority sends: refused whole, the copy keeps what it had.
    const EntityState good = w->getEntityState();
    struct Refusal {
        const char* what;
        void (*spoil)(EntityState&);
    };
    const Refusal refusals[] = {
        { "a position that is no number", [](EntityState& s) { s.x = std::numeric_limits<float>::quiet_NaN(); } },
        { "an orbit radius that is no number",
            [](EntityState& s) { s.flags2 = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN()); } },
        { "an infinite pulse",
            [](EntityState& s) { s.flags3 = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::infinity()); } },
        { "an orbit radius past its bounds", [](EntityState& s) { s.flags2 = std::bit_cast<std::uint32_t>(500.f); } },
        { "an orbit speed above full", [](EntityState& s) { s.flags4 = std::bit_cast<std::uint32_t>(3.f); } },
        { "a wake timer past its end", [](EntityState& s) { s.flags = (s.flags & 0xff00ffffu) | (200u << 16); } },
        { "a death timer past its start", [](EntityState& s) { s.flags = (s.flags & 0x00ffffffu) | (250u << 24); } },
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        EntityState bad = good;
        bad.y = good.y + 5.f;
        r.spoil(bad);
        const EntityState before = copy->getEntityState();
        copy->setEntityState(bad);
        EXPECT_FLOAT_EQ(copy->y, before.y);
        EXPECT_TRUE(std::isfinite(copy->x));
        EXPECT_EQ(copy->getEntityState().flags, before.flags);
        EXPECT_FLOAT_EQ(copy->orbitRadius, std::bit_cast<float>(before.flags2));
        EXPECT_FLOAT_EQ(copy->orbitSpeed, std::bit_cast<float>(before.flags4));
        EXPECT_LE(copy->spriteScale(), 1.f);
    }

    // A wisp's state that names a coin as its summoner, or places it nowhere, changes nothing of the wisp.
    const std::shared_ptr<Entity> coin = clientLevel->spawnItem(Monster::GOLD_ITEM_TYPE, 100.f, 100.f);
    ASSERT_TRUE(coin);
    coin->netId = 90;
    const auto loose = std::dynamic_pointer_cast<Wisp>(clientCopy(*Entity::spawnEntity(EntityType::WISP, { 3 }), 91));
    ASSERT_TRUE(loose);
    EntityState namingCoin = w->familiars().front()->getEntityState();
    namingCoin.flags2 = 90u;
    namingCoin.flags &= ~Wisp::FLAG_ORBITING;
    loose->setEntityState(namingCoin);
    EXPECT_TRUE(loose->summonParent.expired()) << "a coin summons nothing";
    EntityState nowhere = namingCoin;
    nowhere.x = std::numeric_limits<float>::infinity();
    const float keptX = loose->x;
    loose->setEntityState(nowhere);
    EXPECT_FLOAT_EQ(loose->x, keptX);
}

} // namespace

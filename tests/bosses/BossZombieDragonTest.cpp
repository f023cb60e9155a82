// The undead dragon as the game runs it: made by its kind line in a lit crypt with real knights, stepped by the
// level's step and the entity pass; woken by a knight who lingers near it in sight, scaled to the party, breathing
// its fire attacks, crashing into the rock and killed for one Treasure Key; and copied onto a client through its
// state.

#include "../monsters/FloorCreatureWorld.h"
#include "support/BossFight.h"

#include "base/Random.h"
#include "bosses/BossZombieDragon.h"
#include "combat/Projectile.h"
#include "entity/EntityFactory.h"
#include "entity/StatusEffect.h"
#include "net/events/NetEvent.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// Twenty-four tiles wide and twelve high; its rock two tiles thick all round (the outer ring never breaks, the inner
// one does); the floor's top at y = 160.
const std::vector<std::string>& crypt()
{
    // Built on first use and shared by the tests after that, so a test that needs another shape
    // copies the rows and changes the copy, as the pillar case does.
    static const std::vector<std::string> rows = [] {
        std::vector<std::string> r(12, "##" + std::string(20, '.') + "##");
        // Rows 0, 1, 10 and 11 are solid, which leaves rows 2 to 9 open. With tiles of 16 pixels,
        // row 10 begins at 10 * 16 = 160, the value of FLOOR_Y; change one and the other must
        // follow.
        r[0] = r[1] = r[10] = r[11] = std::string(24, '#');
        return r;
    }();
    return rows;
}
constexpr float FLOOR_Y = 160.f;

class BossZombieDragonTest : public FloorCreatureWorld {
protected:
    void SetUp() override
    {
        FloorCreatureWorld::SetUp();
        // A fixed seed makes the dragon's random choices repeat from run to run, so the step
        // limits in the tests below meet the same fight each time.
        seedRandom(72);
        makeFloor(crypt());
        hearSounds(*level, sounds);
    }
    // The position is the top left corner. The default height sets its feet on the floor; tests
    // that want it airborne pass a smaller py.
    std::shared_ptr<BossZombieDragon> dragon(float px, float py = FLOOR_Y - BossZombieDragon::HEIGHT)
    {
        return makeByKindLine<BossZombieDragon>(*level, EntityType::BOSS_ZOMBIE_DRAGON, px, py);
    }
    // Starts with its top 30 pixels above the floor, so it may need a few steps to settle. Tests
    // that depend on a grounded knight step the level first.
    std::shared_ptr<Player> knight(float px) { return addPlayer(px, FLOOR_Y - 30.f); }
    // The tests read the result as 1 for a blow that landed and 0 for one the dragon ignored.
    int strike(BossZombieDragon& d, const std::shared_ptr<Player>& by, int damage)
    {
        return landBlow(d, by, damage, DamageType::PHYSICAL);
    }
    // A knight's blow wakes it; it flies up off the floor.
    void wake(const std::shared_ptr<BossZombieDragon>& d, const std::shared_ptr<Player>& by)
    {
        // ASSERT macros need a function returning void, and a failure here leaves this helper, not
        // the test that called it. The waking blow also costs the dragon a little health, so
        // baselines are taken after it.
        ASSERT_EQ(strike(*d, by, 1), 1);
        ASSERT_TRUE(d->activated);
    }
    int keys() const { return keysIn(entities); }
    bool engaged(const std::shared_ptr<BossZombieDragon>& d) const { return engagedIn(*level, d); }
    // The fireballs added to the level since the last call.
    std::vector<std::shared_ptr<Projectile>> newFireballs()
    {
        std::vector<std::shared_ptr<Projectile>> found;
        for (const auto& e : entities) {
            // Each entity goes into the set on first sight, fireball or not, and insert reports
            // false from then on. A shot is therefore returned by one call and no later one, even
            // if it stays in the level for many steps.
            if (!e || !seen.insert(e).second)
                continue;
            if (auto shot = std::dynamic_pointer_cast<Projectile>(e);
                shot && shot->projectileType == Projectile::FIREBALL)
                found.push_back(shot);
        }
        return found;
    }
    int screenShakes() const
    {
        return static_cast<int>(std::count_if(entities.begin(), entities.end(), [](const std::shared_ptr<Entity>& e) {
            const auto* event = dynamic_cast<const NetEvent*>(e.get());
            // The magnitude separates this shake from weaker or stronger ones. 15 is exact in a
            // float, so plain equality is enough.
            return event != nullptr && event->kind == NetEvent::KIND_SCREEN_SHAKE && event->shakeMagnitude == 15.f;
        }));
    }
    int soundsNamed(const std::string& name) const { return timesHeard(sounds, name); }
    // Counts the solid tiles of the whole level, walls included, so broken rock shows as a smaller
    // number than before.
    int solidTiles() const
    {
        int n = 0;
        for (int tx = 0; tx < level->width; ++tx)
            for (int ty = 0; ty < level->height; ++ty)
                n += level->isTileSolid(tx, ty) ? 1 : 0;
        return n;
    }
    std::shared_ptr<BossZombieDragon> clientCopy(const EntityState& state)
    {
        return fedClientCopy<BossZombieDragon>(*level, EntityType::BOSS_ZOMBIE_DRAGON, state);
    }

    std::vector<std::string> sounds;
    // Holds the entities themselves and not bare addresses: a removed fireball stays alive here,
    // so a new one can't take its address and pass for already seen. Cleared whenever a test
    // builds a new floor and counts afresh.
    std::set<std::shared_ptr<Entity>> seen;
    BossKillCount statistics { "BossZombieDragon" };
};

TEST_F(BossZombieDragonTest, StatisticsScaleWithThePartyAndTheSecondCycle)
{
    struct Case {
        int players;
        bool secondCycle;
        float hp;
        float damageFactor;
        float speed;
    };
    // Health grows by a quarter and damage by a tenth for each further player, and the second
    // cycle multiplies them by 2 and 2.2. Four players in the second cycle: 250 * 1.75 * 2 = 875
    // and 1.3 * 2.2 = 2.86. Speed ignores the party and doubles from 1.5 to 3.
    const Case cases[] = {
        { 1, false, 250.f, 1.f, 1.5f },
        { 2, false, 312.5f, 1.1f, 1.5f },
        { 4, false, 437.5f, 1.3f, 1.5f },
        { 1, true, 500.f, 2.2f, 3.f },
        { 4, true, 875.f, 2.86f, 3.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.players) + (c.secondCycle ? " players, second cycle" : " players"));
        // Set before the dragon is made, because its numbers are checked straight after creation
        // with no step in between.
        level->numPlayers = c.players;
        level->newGamePlus = c.secondCycle;
        const auto d = dragon(100.f);
        ASSERT_TRUE(d);
        EXPECT_FLOAT_EQ(d->hp, c.hp);
        EXPECT_FLOAT_EQ(d->maxHp, c.hp);
        EXPECT_NEAR(d->damageFactor, c.damageFactor, 1e-5f);
        EXPECT_FLOAT_EQ(d->speed, c.speed);
        EXPECT_EQ(d->fireResistance, 2);
        EXPECT_EQ(d->poisonResistance, 2);
        EXPECT_EQ(d->coldResistance, 1);
        EXPECT_TRUE(d->isBoss);
        EXPECT_FALSE(d->removeWhenDead);
        EXPECT_FALSE(d->isCreature) << "undead: destroyed, not slain";
        // The level is shared by all the cases, so each dragon is retired before the next one is
        // made.
        d->dead = true;
    }
}

// Only the steps a visible knight spends within 80 pixels count toward the 120 that wake it.
TEST_F(BossZombieDragonTest, AKnightLingeringNearInSightWakesItAfterTwoSeconds)
{
    struct Case {
        const char* what;
        float knightX;
        bool wall;
        bool wakes;
    };
    // The dragon stands at x = 200, so a knight at 140 is 60 pixels off, inside the 80, and one at
    // 80 is 120 off, outside it. The third case keeps the near distance and takes away only the
    // sight.
    const Case cases[] = {
        { "in sight, 60 pixels off", 140.f, false, true },
        { "in sight, 120 pixels off", 80.f, false, false },
        { "60 pixels off behind a pillar", 140.f, true, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cases differ in their floor, so each starts over with a new level and without the
        // previous knight's slot.
        release();
        slots.clear();
        std::vector<std::string> rows = crypt();
        if (c.wall)
            for (int row = 2; row < 10; ++row)
                rows[static_cast<std::size_t>(row)][11] = '#';
        makeFloor(rows);
        const auto d = dragon(200.f);
        knight(c.knightX);
        int stepsTaken = 0;
        // The limit of 300 is well past the 120 needed. Cases that must not wake it run all 300
        // steps, so a count that merely ran slower would still be likely to show.
        while (!d->activated && stepsTaken < 300) {
            steps(1);
            ++stepsTaken;
        }
        EXPECT_EQ(d->activated, c.wakes);
        EXPECT_EQ(engaged(d), c.wakes);
        if (c.wakes) {
            EXPECT_GE(stepsTaken, BossZombieDragon::WAKE_STEPS);
            EXPECT_LE(stepsTaken, BossZombieDragon::WAKE_STEPS + 20) << "a few steps for the knight to land";
            EXPECT_TRUE(d->seesStealth);
        } else {
            EXPECT_EQ(d->getCurrentSprite()->getFileName(), "monster/zombie-dragon/inactive.png");
        }
    }
}

// The three fire attacks through the real step, with a knight below it: the ring always fires eight fireballs, the
// volley one every 20 steps; neither before the attack's animation has opened the mouth. In hard mode the large and
// ring fireballs pass through walls and the volley's bounce twice.
TEST_F(BossZombieDragonTest, ItsFireAttacksFollowTheMouthAndHardModeHardensTheFire)
{
    for (const bool hard : { false, true }) {
        SCOPED_TRACE(hard ? "hard mode" : "normal");
        release();
        slots.clear();
        seen.clear();
        makeFloor(crypt());
        level->hardMode = hard;
        const auto k = knight(180.f);
        const auto d = dragon(200.f, 90.f);
        wake(d, k);
        std::map<int, std::vector<int>> shotsPerAttack;
        std::map<int, int> attacks;
        int current = -1;
        int shotsNow = 0;
        for (int i = 0; i < 6000
             && (attacks[BossZombieDragon::RING] < 2 || attacks[BossZombieDragon::VOLLEY] < 2
                 || attacks[BossZombieDragon::SINGLE_FIREBALL] < 2);
             ++i) {
            // Topped up before each step so that the knight outlives a fight of up to 6000 steps
            // and the dragon keeps its target.
            k->heal(1000);
            // The action, timer and mouth are read before the step, since they are what the step
            // acts on. Read afterwards, the timer of a ring's last step would already have run out
            // and the shots would seem to come from no attack.
            const bool running = d->actionTimer > 0;
            const int action = d->action;
            const int timer = d->actionTimer;
            // True on the last two frames of the attack animation: with six frames, on frames 4
            // and 5.
            const bool mouthOpen = d->getAttackSprite()->getFrame() >= d->getAttackSprite()->getFrameCount() - 2;
            steps(1);
            const auto shots = newFireballs();
            // An attack is picked up on the first step that begins with its timer running, and its
            // fireball count restarts from zero there.
            if (running && current < 0) {
                current = action;
                shotsNow = 0;
            }
            if (!shots.empty()) {
                ASSERT_TRUE(running) << "fire only during an attack";
                for (const auto& shot : shots) {
                    EXPECT_TRUE(shot->blueFire);
                    EXPECT_EQ(shot->team, d->team);
                }
            }
            if (action == BossZombieDragon::VOLLEY && running && !shots.empty()) {
                EXPECT_EQ(timer % 20, 0) << "volley shot at timer " << timer;
                EXPECT_TRUE(mouthOpen);
                EXPECT_EQ(shots.size(), 1u);
                EXPECT_EQ(shots.front()->bounces, hard);
                EXPECT_EQ(shots.front()->bounceLimit, hard ? 2 : 0);
            }
            if (action == BossZombieDragon::RING && running && !shots.empty()) {
                EXPECT_EQ(timer, 1) << "the ring leaves as the attack ends";
                for (const auto& shot : shots) {
                    EXPECT_EQ(shot->collidesWithTiles, !hard);
                    // Each curves across the aim to the mirrored side; one sent almost straight at the knight has
                    // nothing to curve and has dropped its steering at its first step.
                    if (shot->steerDirX * shot->steerDirX + shot->steerDirY * shot->steerDirY == 0.f) {
                        const sf::Vector2f toKnight = k->getCenter() - shot->getCenter();
                        // The dot product over both lengths is the cosine of the angle between
                        // flight and aim. cos(0.2) is about 0.98, so a shot passes when it flies
                        // within 0.2 radians, roughly 11 degrees, of the knight.
                        const float along = (shot->vx * toKnight.x + shot->vy * toKnight.y)
                            / std::hypot(shot->vx, shot->vy) / std::hypot(toKnight.x, toKnight.y);
                        EXPECT_GT(along, std::cos(0.2f)) << "an unsteered ring fireball flies at the knight";
                    }
                }
            }
            if (action == BossZombieDragon::SINGLE_FIREBALL && running && !shots.empty()) {
                EXPECT_EQ(timer, 1);
                EXPECT_EQ(shots.front()->collidesWithTiles, !hard);
            }
            // Added before the check for the attack's end: the ring and the single fireball leave
            // on the step that starts at timer 1, the same step that ends the attack, and would
            // otherwise be lost from the tally.
            shotsNow += static_cast<int>(shots.size());
            if (current >= 0 && d->actionTimer == 0) {
                // A dive is followed to its end like the others but kept out of the tallies, which
                // are about fire.
                if (current != BossZombieDragon::DIVE) {
                    shotsPerAttack[current].push_back(shotsNow);
                    ++attacks[current];
                }
                current = -1;
            }
        }
        // The loop may also end at its step limit, and the checks below pass without testing
        // anything on an empty list, so the tallies are asserted first.
        ASSERT_GE(attacks[BossZombieDragon::RING], 2);
        ASSERT_GE(attacks[BossZombieDragon::VOLLEY], 2);
        ASSERT_GE(attacks[BossZombieDragon::SINGLE_FIREBALL], 2);
        for (const int shots : shotsPerAttack[BossZombieDragon::RING])
            EXPECT_EQ(shots, 8);
        for (const int shots : shotsPerAttack[BossZombieDragon::SINGLE_FIREBALL])
            EXPECT_EQ(shots, 1);
        for (const int shots : shotsPerAttack[BossZombieDragon::VOLLEY]) {
            EXPECT_GE(shots, 5);
            EXPECT_LE(shots, 8);
        }
        d->dead = true;
    }
}

// A dive into the wall: the rock it touches breaks, it stops, every grounded knight within 144 pixels is hit and
// stunned for a second, the screen shakes; a knight farther off is spared. Hits during the dive, wind-up included,
// are ignored.
TEST_F(BossZombieDragonTest, ADiveIntoTheWallBreaksTheRockAndStunsTheKnightsNearIt)
{
    const auto nearKnight = knight(250.f);
    const auto farKnight = knight(60.f);
    const auto d = dragon(280.f, 120.f);
    wake(d, nearKnight);
    // Gives the knights time to land, as the crash hits those on the ground. The baselines below
    // come after this, so they hold what the dive alone changes.
    steps(30);
    const int solidBefore = solidTiles();
    const float nearHp = nearKnight->hp;
    const float farHp = farKnight->hp;
    // Aimed at its own height and beyond the wall, whose inner face is at x = 22 * 16 = 352, so it
    // flies level into the rock near the one knight and far from the other.
    d->startDive(sf::Vector2f(400.f, d->getCenterY()));
    EXPECT_EQ(strike(*d, nearKnight, 5), 0) << "no hit lands in the wind-up";
    int stepsTaken = 0;
    while (d->diving() && stepsTaken < BossZombieDragon::DIVE_STEPS) {
        steps(1);
        ++stepsTaken;
        // Asked again after the step, because that step may have been the crash, after which blows
        // land.
        if (d->diving()) {
            ASSERT_EQ(strike(*d, nearKnight, 5), 0) << "step " << stepsTaken;
        }
    }
    EXPECT_GT(stepsTaken, BossZombieDragon::DIVE_WIND_UP) << "it charged after the wind-up";
    EXPECT_LT(stepsTaken, BossZombieDragon::DIVE_STEPS) << "it struck the wall before its time ran out";
    EXPECT_LT(solidTiles(), solidBefore) << "the rock broke";
    EXPECT_FLOAT_EQ(d->vx, 0.f);
    // One less than the full cooldown: the loop stops right after the crash, and by then one step
    // has been counted off.
    EXPECT_EQ(d->attackCooldown, BossZombieDragon::CRASH_COOLDOWN - 1);
    EXPECT_EQ(screenShakes(), 1);
    EXPECT_TRUE(nearKnight->hasStatusEffect(STATUS_STUNNED));
    EXPECT_LT(nearKnight->hp, nearHp);
    EXPECT_FALSE(farKnight->hasStatusEffect(STATUS_STUNNED));
    EXPECT_FLOAT_EQ(farKnight->hp, farHp);
    EXPECT_EQ(strike(*d, nearKnight, 5), 1) << "hits land again once the dive is over";
}

// A dive that reaches a knight at speed ends at once on a critical blow.
TEST_F(BossZombieDragonTest, ADiveThatStrikesAKnightAtSpeedEndsOnACriticalBlow)
{
    const auto k = knight(120.f);
    const auto d = dragon(250.f, 120.f);
    wake(d, k);
    steps(30);
    const float before = k->hp;
    // The target is the knight's centre at this moment, so the blow has to come from the flight
    // itself.
    d->startDive(k->getCenter());
    int stepsTaken = 0;
    while (d->diving() && stepsTaken < BossZombieDragon::DIVE_STEPS) {
        steps(1);
        ++stepsTaken;
    }
    EXPECT_LT(stepsTaken, BossZombieDragon::DIVE_STEPS);
    EXPECT_GE(before - k->hp, 15.f) << "a critical blow of 15 to 20";
    EXPECT_FALSE(d->diving());
}

TEST_F(BossZombieDragonTest, TheKillingBlowCountsOnceLeavesOneKeyAndTheCorpseFalls)
{
    const auto k = knight(100.f);
    const auto d = dragon(200.f, 80.f);
    wake(d, k);
    EXPECT_TRUE(engaged(d));
    steps(5);
    struct Hit {
        int damage;
        int sounds;
    };
    // A blow of 1 lands in silence; a blow of 2 plays the hurt sound once.
    for (const Hit h : { Hit { 1, 0 }, Hit { 2, 1 } }) {
        const int before = soundsNamed("enemy/act3/zombie_dragon_hurt.wav");
        // A diving dragon ignores blows, so a dive it may have chosen itself is waited out for its
        // full length before striking.
        if (d->diving())
            steps(BossZombieDragon::DIVE_STEPS);
        ASSERT_EQ(strike(*d, k, h.damage), 1);
        EXPECT_EQ(soundsNamed("enemy/act3/zombie_dragon_hurt.wav") - before, h.sounds) << h.damage;
    }
    const int experienceBefore = experience;
    while (d->diving())
        steps(1);
    // Far above even the 875 health of four players in the second cycle, so a single blow kills.
    ASSERT_EQ(strike(*d, k, 5000), 1);
    EXPECT_TRUE(d->dead);
    EXPECT_EQ(statistics.kills(), 1);
    EXPECT_TRUE(level->bossKilled);
    EXPECT_FALSE(engaged(d));
    EXPECT_EQ(experience - experienceBefore, Monster::BOSS_EXPERIENCE);
    EXPECT_EQ(soundsNamed("enemy/act3/zombie_dragon_death.wav"), 1);
    EXPECT_EQ(strike(*d, k, 500), 0) << "the corpse takes no more hits";
    // Time for the corpse to fall and the key to appear. The key and kill counts are read after
    // it, so a second reward on a later step would show.
    steps(180);
    EXPECT_EQ(keys(), 1);
    EXPECT_EQ(statistics.kills(), 1);
    EXPECT_TRUE(d->onGround) << "the corpse fell to the floor";
    EXPECT_EQ(d->getCurrentSprite()->getFileName(), "monster/zombie-dragon/dead.png");
    // It stays in the level as a corpse, in keeping with removeWhenDead being false.
    EXPECT_NE(std::find(entities.begin(), entities.end(), d), entities.end());
}

// The replicated state for the looks the dragon takes: a client's copy made from it shows the same, and packs the
// same state again; broken states are refused whole.
TEST_F(BossZombieDragonTest, ItsStateRoundTripsOntoAClientsCopyAndBrokenStatesAreRefused)
{
    const auto k = knight(100.f);
    struct Case {
        const char* what;
        void (*shape)(BossZombieDragon&);
        const char* sprite;
    };
    // Each shape sets up one look directly, without waiting for a fight to reach it, and names the
    // sprite the client must show for it.
    const Case cases[] = {
        { "lying dormant", [](BossZombieDragon&) {}, "monster/zombie-dragon/inactive.png" },
        { "flying, facing left",
            [](BossZombieDragon& d) {
                d.activated = true;
                d.facingLeft = true;
            },
            "monster/zombie-dragon/flying.png" },
        { "stunned",
            [](BossZombieDragon& d) {
                d.activated = true;
                d.stunTimer = 30;
            },
            "monster/zombie-dragon/hurt.png" },
        { "diving",
            [](BossZombieDragon& d) {
                d.activate();
                d.startDive(sf::Vector2f(d.getCenterX() - 50.f, d.getCenterY() + 50.f));
                d.actionStep = 70;
            },
            "monster/zombie-dragon/dive-initiate.png" },
        { "breathing a volley",
            [](BossZombieDragon& d) {
                d.activate();
                d.startVolley();
                d.startEvent = true; // as the choice of an attack marks it
                d.actionStep = 12;
            },
            "monster/zombie-dragon/attack.png" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto d = dragon(200.f, 80.f);
        c.shape(*d);
        d->updateSprite();
        const EntityState state = d->getEntityState();
        const auto copy = clientCopy(state);
        EXPECT_FLOAT_EQ(copy->x, d->x);
        EXPECT_FLOAT_EQ(copy->y, d->y);
        EXPECT_FLOAT_EQ(copy->hp, d->hp);
        // The copy picks its sprite here from the state it was fed, so the file name is read after
        // this call.
        copy->interpolate();
        EXPECT_EQ(copy->getCurrentSprite()->getFileName(), c.sprite);
        const EntityState again = copy->getEntityState();
        // The mask drops bits 5 to 7 and compares the rest. The mask for flags2 works the other
        // way: it keeps bits 4, 6, 7 and 24 to 31 and ignores the others.
        EXPECT_EQ(again.flags & ~0xE0u, state.flags & ~0xE0u) << "the same, one-shot marks aside";
        EXPECT_EQ(again.flags2 & 0xFF0000D0u, state.flags2 & 0xFF0000D0u);
        EXPECT_EQ(again.flags3, state.flags3);
        EXPECT_EQ(again.flags4, state.flags4);
        EXPECT_FALSE(engaged(copy)) << "a copy never engages by itself";
        d->dead = copy->dead = true;
    }

    const auto d = dragon(200.f, 80.f);
    const EntityState good = d->getEntityState();
    const auto copy = clientCopy(good);
    struct Broken {
        const char* what;
        void (*spoil)(EntityState&);
    };
    // Each entry spoils one thing in an otherwise good state. The dive direction travels in flags3
    // and flags4 as the raw bits of two floats, hence the bit casts; 7 is finite but far too long
    // for a part of a unit vector.
    const Broken broken[] = {
        { "a position that is no number", [](EntityState& s) { s.x = std::numeric_limits<float>::quiet_NaN(); } },
        { "an attack it does not have", [](EntityState& s) { s.flags |= 5u << 21; } },
        { "a dive direction that is no number",
            [](EntityState& s) { s.flags3 = std::bit_cast<std::uint32_t>(std::numeric_limits<float>::infinity()); } },
        { "a dive direction far off a unit", [](EntityState& s) { s.flags4 = std::bit_cast<std::uint32_t>(7.f); } },
    };
    for (const Broken& b : broken) {
        SCOPED_TRACE(b.what);
        EntityState bad = good;
        // A valid change of height, there to expose a partial update: if fields were applied
        // before the bad one was found, the copy would sit 5 pixels lower.
        bad.y = good.y + 5.f;
        b.spoil(bad);
        copy->setEntityState(bad);
        EXPECT_FLOAT_EQ(copy->y, good.y) << "refused whole";
        EXPECT_TRUE(std::isfinite(copy->diveX) && std::isfinite(copy->diveY));
        EXPECT_LT(copy->action, BossZombieDragon::ACTION_COUNT);
    }
    (void)k;
}

} // namespace

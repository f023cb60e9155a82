// A swung weapon's hit on a unit: the damage and its modifiers in their order, who applies the hit on each side
// of a networked game, the line of sight, what a landed hit brings (statuses, sounds, the heavy-hit shake,
// splash, tallies, blink, gold) and pushes of boulders. Every hit comes from a real swing of a knight's sword
// stepped by the entity pass.
#include "WeaponHitFixture.h"

#include "base/Random.h"
#include "entity/EntityFactory.h"
#include "entity/StatusEffect.h"
#include "items/Item.h"
#include "items/ItemAttribute.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

void give(Weapon& weapon, std::int32_t attribute)
{
    ItemAttribute added;
    added.type = attribute;
    weapon.attributes.push_back(added);
}

class WeaponHitTest : public WeaponHitFixture { };

// The order of the modifiers: the roll, the charge, the factor, the floor of 1, the heavy hit, backstab or
// critical, the walk charge, the multiplier, then clone, thrown and the one-damage attribute.
TEST_F(WeaponHitTest, TheDamageTakesItsModifiersInOrder)
{
    struct Row {
        const char* what;
        int shapeDamage;
        std::function<void(Weapon&)> prepare;
        float expected;
    };
    const std::vector<Row> rows = {
        { "the plain roll", 4, {}, 4.f },
        { "a one-point shape with the min flag rolls lo", 5, [](Weapon& w) { w.bonusMinFlag = true; }, 8.f },
        { "a bonus adds to both ends", 4, [](Weapon& w) { w.bonusDamage = 3; }, 7.f },
        { "the floor of 1 comes before the heavy hit", 2,
            [](Weapon& w) {
                w.damageFactor = 0.1f;
                w.heavyHit = true;
            },
            11.f },
        { "critical doubles", 4, [](Weapon& w) { w.critical = true; }, 8.f },
        { "a first-stage backstab replaces the critical", 4,
            [](Weapon& w) {
                w.critical = true;
                w.backstabStage = 1;
            },
            6.f },
        { "a second-stage backstab doubles once", 4,
            [](Weapon& w) {
                w.critical = true;
                w.backstabStage = 2;
            },
            8.f },
        { "half a charge adds 2.5", 2, [](Weapon& w) { w.chargeTicks = 45; }, 4.f },
        { "a rod earns no charge bonus", 2,
            [](Weapon& w) {
                w.chargeTicks = 45;
                ownProperties(w).typeFlags = Weapon::FLAG_ROD;
            },
            2.f },
        { "the multiplier comes after the critical", 3,
            [](Weapon& w) {
                w.critical = true;
                w.damageMultiplier = 2.f;
            },
            12.f },
        { "a clone halves 2 and more", 3, [](Weapon& w) { w.clone = true; }, 1.f },
        { "a clone leaves less than 2", 1, [](Weapon& w) { w.clone = true; }, 1.f },
        { "a thrown weapon deals two thirds", 3, [](Weapon& w) { w.thrown = true; }, 2.f },
        { "the one-damage attribute", 10, [](Weapon& w) { give(w, ATTRIBUTE_ONE_DAMAGE); }, 8.f },
        { "the one-damage attribute never goes below 1", 1, [](Weapon& w) { give(w, ATTRIBUTE_ONE_DAMAGE); }, 1.f },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        build(false, false);
        WeaponProperties& own = ownProperties(*sword);
        own.shapes[0].damageMin = row.shapeDamage;
        own.shapes[0].damageMax = row.shapeDamage;
        EXPECT_EQ(damageOfSwing(row.prepare), row.expected);
        EXPECT_TRUE(sword->hitEntities.count(goblin) == 1) << "the target is recorded whether or not it took damage";
        EXPECT_EQ(sword->hitCooldowns[goblin], 360.f);
    }
}

// The knight's controls for one step: walking right, or standing.
void walkRight(Player& player, bool walking)
{
    player.beginControlStep();
    player.heldRight = walking;
    if (walking)
        player.moveHorizontal(false);
}

// The swing's power fills the target's stagger meter once more after the hit itself, and pushes it along the
// blow with the shape's knock-back.
TEST_F(WeaponHitTest, TheSwingsPowerStaggersAndPushes)
{
    ownProperties(*sword).shapes[0].knockback = 2.f;
    // The hit itself brings the meter to 4 + 1.5 = 5.5, below the threshold of 6; the swing's power tips it.
    swing(*sword, [](Weapon& w) { w.swingPower = 1.5f; });
    EXPECT_EQ(goblin->staggerMeter, 0.f);
    EXPECT_EQ(goblin->staggerCooldown, goblin->staggerCooldownLength);
    EXPECT_FLOAT_EQ(goblin->vx, 1.5f * 0.2f + 2.f) << "pushed to the right, the way the knight faces";
}

// A walking knight's walk-charge attribute adds 6 a count to a weapon that takes the generic scripts.
TEST_F(WeaponHitTest, AWalkingKnightsWalkChargeAddsSixACount)
{
    for (const bool walking : { false, true }) {
        SCOPED_TRACE(walking ? "walking" : "standing");
        build(false, false);
        goblin->x = 112.f;
        ownProperties(*sword).typeFlags = Weapon::FLAG_GENERIC_SCRIPTS;
        player->walkChargeCount = 2;
        // The knight walks (or stands) for a while, then swings as it goes.
        goblin->x = 150.f;
        for (int i = 0; i < 20; ++i) {
            walkRight(*player, walking);
            step();
        }
        goblin->x = player->x + 12.f;
        const float before = goblin->hp;
        sword->startSwing(0, false, 0, 0.f);
        sword->walkChargeBonus = true;
        for (int i = 0; i < 30 && sword->attacking; ++i) {
            sword->stepAttack(false, false);
            walkRight(*player, walking);
            step();
        }
        EXPECT_EQ(before - goblin->hp, walking ? 16.f : 4.f);
    }
}

// Every hit of a thrown weapon brings its turn-back 3 steps nearer, landed or not.
TEST_F(WeaponHitTest, AThrownWeaponsHitsShortenItsFlight)
{
    for (const bool landed : { true, false }) {
        SCOPED_TRACE(landed ? "landed" : "refused");
        build(false, false);
        goblin->invulnerable = !landed;
        const float before = goblin->hp;
        sword->startSwing(0, false, 0, 0.f);
        sword->thrown = true;
        std::vector<int> flight;
        for (int i = 0; i < 3; ++i) {
            sword->stepAttack(false, false);
            step();
            flight.push_back(sword->thrownFlightSteps);
        }
        ASSERT_EQ(sword->hitEntities.count(goblin), 1u);
        EXPECT_EQ(goblin->hp < before, landed);
        EXPECT_EQ(sword->hitLanded, landed);
        // The hit came in the first step; the steps after it count the flight alone.
        EXPECT_EQ(flight[0] - (flight[2] - flight[1]), 3);
    }
}

// The three roles of a weapon in a networked game: the authority hurts; the own player's weapon on a client only
// asks whether the hit would land; any other weapon on a client predicts, except that the local player takes its
// hits itself.
TEST_F(WeaponHitTest, EachSideAppliesOnlyTheHitsThatAreItsOwn)
{
    struct Row {
        const char* what;
        bool server;
        bool client;
        bool monsterWields; // a goblin's club hits the knight instead of the knight's sword hitting the goblin
        bool ownPlayer;
        bool hurt;
    };
    const std::vector<Row> rows = {
        { "a local game", false, false, false, true, true },
        { "the server", true, false, false, false, true },
        { "the own player's weapon on a client", false, true, false, true, false },
        { "a goblin's club hitting this client's player", false, true, true, true, true },
        { "a goblin's club hitting another client's player", false, true, true, false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        build(row.server, row.client, row.ownPlayer);
        std::shared_ptr<Weapon> weapon = sword;
        std::shared_ptr<Unit> target = goblin;
        if (row.monsterWields) {
            // The goblin stands left of the knight and swings to its right.
            goblin->x = 80.f;
            auto club = std::make_shared<Weapon>("test-swing", "test-blade");
            std::shared_ptr<Entity> entity = club;
            level->addEntity(entity);
            club->setParent(goblin);
            weapon = club;
            target = player;
        }
        const float before = target->hp;
        swing(*weapon);
        EXPECT_TRUE(weapon->hitLanded) << "the hit counts as landed on every side";
        EXPECT_EQ(target->hp < before, row.hurt);
        EXPECT_EQ(weapon->monsterDamageDealt, !row.monsterWields && row.hurt ? 4.f : 0.f);
    }
}

// A wall between the target and both the hit point and the wielder stops the hit; reaching over nothing hits.
TEST_F(WeaponHitTest, AWallBetweenStopsTheHit)
{
    for (const bool wall : { false, true }) {
        SCOPED_TRACE(wall ? "wall" : "open");
        build(false, false);
        // A long blade reaching over tile column 7 to a goblin in columns 8 and 9.
        ownProperties(*sword).shapes[0].vertices = { { 4.f, -6.f }, { 40.f, -6.f }, { 40.f, 6.f }, { 4.f, 6.f } };
        goblin->x = 130.f;
        if (wall) {
            for (int row = 0; row < 11; ++row)
                level->setTileSolid(7, row, true, false);
        }
        EXPECT_EQ(damageOfSwing(), wall ? 0.f : 4.f);
        EXPECT_EQ(sword->hitEntities.count(goblin), wall ? 0u : 1u) << "a hit stopped by a wall records nothing";
    }
}

// A wisp floats through walls, and a blade reaches it through one where a goblin behind the same wall is safe.
TEST_F(WeaponHitTest, AWispIsHitThroughAWall)
{
    for (const bool wisp : { false, true }) {
        SCOPED_TRACE(wisp ? "a wisp" : "a goblin");
        build(false, false);
        ownProperties(*sword).shapes[0].vertices = { { 4.f, -6.f }, { 40.f, -6.f }, { 40.f, 6.f }, { 4.f, 6.f } };
        for (int row = 0; row < 11; ++row)
            level->setTileSolid(7, row, true, false);
        std::shared_ptr<Unit> target = goblin;
        goblin->x = 130.f;
        if (wisp) {
            goblin->x = 300.f;
            std::shared_ptr<Entity> made = Entity::spawnEntity(EntityType::WISP, { 0 });
            ASSERT_TRUE(made);
            made->x = 130.f;
            made->y = 164.f;
            level->addEntity(made);
            target = std::static_pointer_cast<Unit>(made);
        }
        const float before = target->hp;
        swing(*sword);
        EXPECT_EQ(target->hp < before, wisp);
    }
}

// A door is fixed in place: a blinking blade hits it where it stands, while the same blade throws a goblin about.
TEST_F(WeaponHitTest, ABlinkNeverMovesADoor)
{
    give(*sword, ATTRIBUTE_BLINK);
    EntityFactory::Making making;
    making.x = 110.f;
    making.y = 160.f;
    making.level = level.get();
    const std::shared_ptr<Entity> door = EntityFactory::getKind(EntityType::DOOR).make(making);
    ASSERT_TRUE(door);
    int goblinMoved = 0;
    for (const bool isDoor : { false, true }) {
        SCOPED_TRACE(isDoor ? "a door" : "a goblin");
        std::shared_ptr<Entity> target = goblin;
        if (isDoor) {
            goblin->x = 300.f;
            std::shared_ptr<Entity> added = door;
            level->addEntity(added);
            target = door;
        }
        for (std::uint32_t seed = 1; seed <= 12; ++seed) {
            seedRandom(seed);
            target->x = 110.f;
            target->y = 160.f;
            target->hp = 20.f;
            sword->hitCooldowns.clear();
            swing(*sword);
            ASSERT_TRUE(sword->hitLanded);
            const bool moved = target->x != 110.f || target->y != 160.f;
            if (isDoor)
                EXPECT_FALSE(moved) << "seed " << seed;
            else
                goblinMoved += moved ? 1 : 0;
        }
    }
    EXPECT_GT(goblinMoved, 0);
}

// What a landed hit leaves on the target: poison by the poison attributes, the shape's stun, fairy fire and
// slowing.
TEST_F(WeaponHitTest, ALandedHitLeavesItsStatusEffects)
{
    struct Row {
        const char* what;
        std::function<void(Weapon&)> prepare;
        int status;
        int duration;
    };
    const std::vector<Row> rows = {
        { "weapon poison", [](Weapon& w) { give(w, ATTRIBUTE_WEAPON_POISON); }, STATUS_POISONED, 90 },
        { "strong poison", [](Weapon& w) { give(w, ATTRIBUTE_STRONG_POISON); }, STATUS_POISONED, 160 },
        { "both poisons",
            [](Weapon& w) {
                give(w, ATTRIBUTE_WEAPON_POISON);
                give(w, ATTRIBUTE_STRONG_POISON);
            },
            STATUS_POISONED, 225 },
        { "the shape's stun", [](Weapon& w) { ownProperties(w).shapes[0].stunDuration = 40; }, STATUS_STUNNED, 40 },
        { "fairy fire", [](Weapon& w) { w.inflictFairyFire = true; }, STATUS_FAIRY_FIRE, 420 },
        { "corrupted fairy fire", [](Weapon& w) { w.inflictCorruptedFairyFire = true; }, STATUS_CORRUPTED_FAIRY_FIRE,
            420 },
        { "slowing", [](Weapon& w) { w.inflictSlow = true; }, STATUS_SLOWED, 300 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        build(false, false);
        swing(*sword, row.prepare);
        const StatusEffect* effect = goblin->getStatusEffect(row.status);
        ASSERT_NE(effect, nullptr);
        EXPECT_EQ(effect->duration, row.duration);
    }
}

// The server's hit sounds go to every peer as events; a heavy hit also shakes the screens around it.
TEST_F(WeaponHitTest, TheServerSendsTheHitSoundAndTheHeavyHitShake)
{
    struct Row {
        const char* what;
        std::function<void(Weapon&)> prepare;
        const char* sound;
        bool shake;
    };
    const std::vector<Row> rows = {
        { "a blade", {}, "player/blade_hit1.wav", false },
        { "a blunt shape", [](Weapon& w) { ownProperties(w).shapes[0].defaultHitSound = HitSound::BLUNT; },
            "player/stick_hit1.wav", false },
        { "a money bag", [](Weapon& w) { ownProperties(w).shapes[0].defaultHitSound = HitSound::MONEY_BAG; },
            "enemy/misc/shopkeeper_money_bag_hit.wav", false },
        { "a backstab", [](Weapon& w) { w.backstabStage = 1; }, "player/backstab_end_stealth.wav", false },
        { "a heavy hit", [](Weapon& w) { w.heavyHit = true; }, "enemy/act4/juggernaut_stomp.wav", true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        build(true, false);
        swing(*sword, row.prepare);
        EXPECT_EQ(sounds, std::vector<std::string>({ row.sound }));
        const std::vector<NetEvent*> shakes = events(NetEvent::KIND_SCREEN_SHAKE);
        ASSERT_EQ(shakes.size(), row.shake ? 1u : 0u);
        if (row.shake) {
            EXPECT_EQ(shakes[0]->shakeCode, 500) << "the radius";
            EXPECT_EQ(shakes[0]->shakeMagnitude, 5.f);
            EXPECT_EQ(shakes[0]->shakeDuration, 10);
            EXPECT_GT(goblin->vx, 9.f) << "and the target is thrown along the blow";
        }
    }
    // A client's copy of the weapon plays no hit sound: the server's event brings it.
    build(false, true);
    swing(*sword);
    EXPECT_TRUE(sword->hitLanded);
    EXPECT_TRUE(sounds.empty());
}

// The splash attribute hurts every other opponent within |dx| + |dy| <= 30 of the weapon's centre by a quarter of
// the hit, and never the hit target a second time.
TEST_F(WeaponHitTest, ASplashHitsTheOthersNearTheWeaponOnce)
{
    WeaponProperties& own = ownProperties(*sword);
    own.shapes[0].damageMin = 12;
    own.shapes[0].damageMax = 12;
    give(*sword, ATTRIBUTE_SPLASH_ATTACK);
    // Goblins out of the blade's reach, by their centres' |dx| + |dy| from the weapon's centre (116, 170): above
    // 24, behind the knight 28, up and right 32; and one at 26 that takes no part in collisions.
    auto above = addGoblin(108.f, 138.f);
    auto behind = addGoblin(82.f, 160.f);
    auto far = addGoblin(128.f, 150.f);
    auto ghost = addGoblin(92.f, 152.f);
    ghost->collidesWithEntities = false;
    step();
    const float before = goblin->hp;
    swing(*sword);
    ASSERT_NEAR(sword->getCenterX(), 116.f, 0.5f);
    ASSERT_NEAR(sword->getCenterY(), 170.f, 0.5f);
    EXPECT_EQ(before - goblin->hp, 12.f) << "the target takes its hit and no splash";
    EXPECT_EQ(above->hp, 997.f);
    EXPECT_EQ(behind->hp, 997.f);
    EXPECT_EQ(far->hp, 1000.f);
    EXPECT_EQ(ghost->hp, 1000.f);
    EXPECT_EQ(events(NetEvent::KIND_PARTICLES).size(), 2u);
}

// The wielder's tallies: every monster's lost hit points, and a boss's unless it is a respawned copy (which fades
// when it dies); a kill under Berserk counts for the knight.
TEST_F(WeaponHitTest, TalliesAndBerserkKills)
{
    struct Row {
        const char* what;
        bool boss;
        bool respawned;
        float bossDamage;
    };
    for (const Row& row : { Row { "a monster", false, false, 0.f }, Row { "a boss", true, false, 4.f },
             Row { "a respawned boss", true, true, 0.f } }) {
        SCOPED_TRACE(row.what);
        build(false, false);
        goblin->isBoss = row.boss;
        goblin->fadesWhenDead = row.respawned;
        swing(*sword);
        EXPECT_EQ(sword->monsterDamageDealt, 4.f);
        EXPECT_EQ(sword->bossDamageDealt, row.bossDamage);
    }

    for (const bool berserk : { false, true }) {
        SCOPED_TRACE(berserk ? "berserk" : "calm");
        build(false, false);
        if (berserk)
            player->inflictStatusEffect(STATUS_BERSERK, 600, 1.f, nullptr);
        goblin->hp = 3.f;
        const std::uint32_t before = player->berserkHits;
        swing(*sword);
        EXPECT_TRUE(goblin->dead);
        EXPECT_EQ(player->berserkHits, before + (berserk ? 1u : 0u));
    }
}

// Blink throws the target to a place near it where its body fits inside the level, or leaves it where it is;
// never outside the level (a tenth of the blinks used to send it to y = 9999 below the level).
TEST_F(WeaponHitTest, ABlinkLandsTheTargetWhereItFitsOrLeavesIt)
{
    give(*sword, ATTRIBUTE_BLINK);
    // Most of the floor is wall: a room of 5 x 3 free tiles around the knight and the goblin, and a pocket up
    // and right that only a small body fits.
    for (int column = 0; column < 20; ++column)
        for (int row = 0; row < 11; ++row)
            level->setTileSolid(column, row, !(column >= 5 && column <= 9 && row >= 8), false);
    level->setTileSolid(14, 3, false, false);
    int moved = 0;
    int stayed = 0;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        seedRandom(seed);
        goblin->x = 110.f;
        goblin->y = 160.f;
        sword->hitCooldowns.clear();
        swing(*sword);
        ASSERT_TRUE(sword->hitLanded);
        if (goblin->x == 110.f && goblin->y == 160.f) {
            ++stayed;
            continue;
        }
        ++moved;
        // The body lies inside the grid, on free tiles only.
        const int x0 = static_cast<int>(std::floor(goblin->x / 16.f));
        const int x1 = static_cast<int>(std::floor((goblin->x + goblin->width) / 16.f));
        const int y0 = static_cast<int>(std::floor(goblin->y / 16.f));
        const int y1 = static_cast<int>(std::floor((goblin->y + goblin->height) / 16.f));
        ASSERT_GE(x0, 0);
        ASSERT_GE(y0, 0);
        ASSERT_LT(x1, level->width);
        ASSERT_LT(y1, level->height);
        for (int tx = x0; tx <= x1; ++tx)
            for (int ty = y0; ty <= y1; ++ty)
                EXPECT_FALSE(level->isTileSolid(tx, ty)) << "seed " << seed << " tile " << tx << "," << ty;
    }
    EXPECT_GT(moved, 0);
    EXPECT_GT(stayed, 0);
}

// A rolling boulder is pushed away from the wielder by the weapon's damage range and bonuses; a weapon without
// any hit shape has the range (0, 0), so its bonuses alone decide (its range used to be the largest and smallest
// int, which overflowed once bonuses were added).
TEST_F(WeaponHitTest, ABoulderIsPushedByTheWeaponsRangeAndBonuses)
{
    struct Row {
        const char* what;
        int shapeDamage;
        int bonus;
        float push;
    };
    const std::vector<Row> rows = {
        { "light", 1, 0, 0.6f },
        { "over 5", 3, 0, 1.2f },
        { "over 10", 6, 0, 1.8f },
        { "over 20", 6, 10, 2.4f },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        AttackScriptDatabase::weaponPropertiesMap().at("test-blade").shapes[0].damageMin = row.shapeDamage;
        AttackScriptDatabase::weaponPropertiesMap().at("test-blade").shapes[0].damageMax = row.shapeDamage;
        build(true, false);
        goblin->x = 300.f; // out of the way
        auto boulder = std::make_shared<TestEntity>(EntityType::BOULDER, 110.f, 160.f);
        std::shared_ptr<Entity> entity = boulder;
        level->addEntity(entity);
        swing(*sword, [&](Weapon& w) { w.bonusDamage = row.bonus; });
        EXPECT_FLOAT_EQ(boulder->vx, row.push);
        EXPECT_EQ(sounds, std::vector<std::string>({ "player/stick_hit1.wav" }));
    }

    // A weapon without any hit shape, pushing as the flail's head passes its contacts on.
    auto flail = std::make_shared<Weapon>("test-swing", "");
    ASSERT_EQ(flail->damageMin, 0);
    ASSERT_EQ(flail->damageMax, 0);
    flail->setParent(player);
    flail->bonusDamage = 12;
    auto boulder = std::make_shared<TestEntity>(EntityType::BOULDER, 110.f, 160.f);
    std::shared_ptr<Entity> target = boulder;
    AttackScriptDatabase::AttackShape shape;
    sf::Vector2f direction(1.f, 0.f);
    flail->applyHit(shape, target, direction);
    EXPECT_FLOAT_EQ(boulder->vx, 1.8f);
}

// An arrow of an arrow trap flying at the wielder's front is knocked back before it, at a tenth of its speed, and
// falls; one flying away, or a projectile of another kind, flies on; a boulder projectile bursts, whichever way it
// flies.
TEST_F(WeaponHitTest, AnArrowFlyingAtTheBladeIsKnockedBack)
{
    struct Row {
        const char* what;
        int kind;
        float vx;
        float after;
        bool sound;
        bool falls;
        bool bursts;
    };
    const std::vector<Row> rows = {
        { "an arrow at the blade", 3, -3.f, 0.3f, true, true, false },
        { "an arrow flying away", 3, 3.f, 3.f, false, false, false },
        { "another kind", 0, -3.f, -3.f, false, false, false },
        { "a boulder flying away", Projectile::BOULDER, 3.f, 3.f, false, false, true },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        build(true, false);
        goblin->x = 300.f;
        auto arrow = std::make_shared<TestProjectile>(row.kind);
        arrow->x = 114.f;
        arrow->y = 168.f;
        arrow->vx = row.vx;
        arrow->weightless = true; // as a trap's arrow flies
        std::shared_ptr<Entity> entity = arrow;
        level->addEntity(entity);
        swing(*sword);
        EXPECT_FLOAT_EQ(arrow->vx, row.after);
        EXPECT_EQ(arrow->weightless, !row.falls);
        EXPECT_EQ(arrow->dead, row.bursts);
        EXPECT_EQ(sounds, row.sound ? std::vector<std::string>({ "misc/arrow_hit_break.wav" })
                                    : std::vector<std::string>());
    }
}

// A thrown sword coming back into the knight's hand is caught; the authority's knight ends the swing with it,
// while a client's copy waits for the server's word.
TEST_F(WeaponHitTest, ACaughtSwordEndsTheSwingOnTheAuthority)
{
    for (const bool client : { false, true }) {
        SCOPED_TRACE(client ? "client" : "local game");
        build(false, client);
        goblin->x = 300.f;
        WeaponProperties& own = ownProperties(*sword);
        own.typeFlags = Weapon::FLAG_THROWABLE;
        own.perFrameDuration = 200; // the swing outlasts the flight
        sword->throwRequested = true;
        sword->startSwing(0, false, 0, 0.f);
        sword->stepAttack(false, true); // straight into keyframe 1: the sword leaves the hand
        ASSERT_TRUE(sword->thrown);
        for (int i = 0; i < 120 && sword->thrown; ++i) {
            sword->stepAttack(false, false);
            step();
        }
        EXPECT_FALSE(sword->thrown);
        EXPECT_TRUE(sword->caught);
        EXPECT_EQ(sword->attacking, client);
    }
}

// Gold of the Midas attribute is made by the authority only: a client's copy of the weapon would make a coin of
// its own beside the one the server sends.
TEST_F(WeaponHitTest, OnlyTheAuthorityMakesMidasGold)
{
    StandInMakers makers;
    makers.set(EntityType::ITEM, [](const EntityFactory::Making&) -> std::shared_ptr<Entity> {
        return std::make_shared<TestItem>();
    });
    for (const bool client : { false, true }) {
        SCOPED_TRACE(client ? "client" : "local game");
        build(false, client, false);
        WeaponProperties& own = ownProperties(*sword);
        own.shapes[0].damageMin = 40;
        own.shapes[0].damageMax = 40;
        give(*sword, ATTRIBUTE_MIDAS);
        int coins = 0;
        for (int i = 0; i < 20; ++i) {
            goblin->hp = 1000.f;
            swing(*sword);
            for (const std::shared_ptr<Entity>& entity : entities) {
                // The coins lie free; the player's own kit is held.
                if (auto* item = dynamic_cast<Item*>(entity.get()); item && !item->isHeldBySomebody()) {
                    EXPECT_GE(item->value, 1);
                    EXPECT_LE(item->value, 2);
                    ++coins;
                    item->dead = true;
                }
            }
            step();
        }
        if (client)
            EXPECT_EQ(coins, 0);
        else
            EXPECT_GT(coins, 0);
    }
}

} // namespace

// The final boss's body and first form as the game runs them: made by its kind line in a lit arena with real
// knights, stepped by the entity pass and the level's step. Its statistics by party size, the retreat after heavy
// damage, the perch it picks, its spell choice, the dash's poison, both falls and what they start, the fight's
// shrinking of the level, and the copies on a client.

#include "support/BossFight.h"

#include "base/Random.h"
#include "bosses/BossFinal.h"
#include "bosses/BossKit.h"
#include "combat/AttackScriptDatabase.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "combat/Weapon.h"
#include "entity/EntityFactory.h"
#include "entity/StatusEffect.h"
#include "items/Item.h"
#include "level/Cutscene.h"
#include "level/Level.h"
#include "level/Tile.h"
#include "objects/Platform.h"
#include "player/Player.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <bit>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// `inner` open columns between two walls, twelve rows high, closed all round; the floor's top at y = 176.
std::vector<std::string> arena(int inner = 30)
{
    return closedHall(inner + 2, 12);
}
constexpr float FLOOR_Y = 176.f;

class BossFinalTest : public BossFightTest {
protected:
    void SetUp() override
    {
        BossFightTest::SetUp();
        seedRandom(67);
        freshArena();
    }
    void freshArena(int inner = 30)
    {
        litHall(arena(inner));
        level->experience = &experience;
        experience = 0;
    }
    // The boss made by its kind line standing on the floor with its box's left edge at px.
    std::shared_ptr<BossFinal> finalBoss(float px)
    {
        return byKindLine<BossFinal>(EntityType::FINAL_BOSS, px, FLOOR_Y - BossFinal::HEIGHT);
    }
    // A knight standing on the floor with its centre `dx` pixels right of the point x (and level with nothing in
    // particular), who outlasts a long fight.
    std::shared_ptr<Player> knight(float centreX)
    {
        auto k = addPlayer(0.f, 0.f);
        k->x = centreX - k->width / 2.f;
        k->y = FLOOR_Y - k->height;
        k->hp = k->maxHp = 1e6f;
        return k;
    }
    int blow(Unit& victim, const std::shared_ptr<Player>& by, int damage)
    {
        return landBlow(victim, by, damage, DamageType::PURE);
    }
    // The four rune orbs placed in the level and picked up by the knight, as a run gathers them.
    void gatherOrbs(const std::shared_ptr<Player>& by, int count = 4)
    {
        for (int orb = 0; orb < count; ++orb)
            place(218 + orb, by->x, by->y)->pickUp(by, true);
    }
    // Moves the knight along the floor until the boss's aim puts it as near `distance` pixels away (centre to centre)
    // as the floats allow, on the side asked: at most `distance` or just beyond it. (The knight's centre stands 2
    // pixels lower than the boss's, so no float distance between them is exactly 64.) The distance found, or -1.
    float standAt(BossFinal& b, Player& k, float distance, bool beyond)
    {
        for (int i = 0; i < 60; ++i) {
            gameStep();
            const float got = b.targetDistance;
            if (got == BossFinal::NO_TARGET_DISTANCE)
                continue;
            const bool sideOk = beyond ? got > distance : got <= distance;
            if (sideOk && std::fabs(got - distance) < 1e-4f)
                return got;
            const float next = k.x + (distance - got);
            k.x = std::fabs(got - distance) >= 1e-4f && next != k.x ? next : std::nextafter(k.x, beyond ? 1e9f : -1e9f);
        }
        return -1.f;
    }
    // The boss has stood on the floor, measured its arena and found its target.
    bool settled(const std::shared_ptr<BossFinal>& b) const { return b->arenaMeasured && b->target != nullptr; }

    std::int32_t experience = 0;
    BossKillCount statistics { "FinalBoss" };
};

TEST_F(BossFinalTest, ItsHitPointsScaleWithThePartyAndItsStatsAreFixed)
{
    for (const auto& [party, hp] : std::vector<std::pair<int, float>> { { 1, 300.f }, { 2, 375.f }, { 4, 525.f } }) {
        SCOPED_TRACE(party);
        freshArena();
        level->numPlayers = party;
        for (int i = 0; i < party; ++i)
            knight(60.f + 20.f * static_cast<float>(i));
        auto b = finalBoss(300.f);
        ASSERT_TRUE(b);
        EXPECT_FLOAT_EQ(b->maxHp, hp);
        EXPECT_FLOAT_EQ(b->hp, b->maxHp);
        EXPECT_EQ(b->armor, 4);
        EXPECT_EQ(b->fireResistance, 2);
        EXPECT_EQ(b->poisonResistance, 2);
        EXPECT_EQ(b->goldMax, 0);
        EXPECT_TRUE(b->isBoss);
        EXPECT_FALSE(b->removeWhenDead);
        EXPECT_FALSE(b->solid);
    }
}

TEST_F(BossFinalTest, HeavyDamageSendsItToAPerchUpCloseAndCastsTheRetreatSpellFromAfar)
{
    struct Case {
        const char* name;
        float distance;
        bool beyond;
        int damage;
        std::uint8_t mode;
        std::uint8_t spell;
    };
    const Case cases[] = {
        { "64 px away: a perch", 64.f, false, 16, BossFinal::MODE_PERCH, 0 },
        { "just beyond 64 px: spell 5", 64.f, true, 16, BossFinal::MODE_CAST, BossFinal::SPELL_RETREAT_LIGHTNING },
        { "64.5 px away: spell 5", 64.5f, false, 16, BossFinal::MODE_CAST, BossFinal::SPELL_RETREAT_LIGHTNING },
        { "below 16 damage: neither", 64.f, false, 15, BossFinal::MODE_GROUND, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshArena();
        auto b = finalBoss(200.f);
        gameSteps(2);
        auto k = knight(b->getCenterX() + c.distance);
        ASSERT_TRUE(stepUntil([&] { return settled(b); }, 120));
        ASSERT_GT(standAt(*b, *k, c.distance, c.beyond), 0.f);
        ASSERT_FALSE(b->engaged) << "a dormant boss only measures and stands";
        blow(*b, k, c.damage);
        EXPECT_TRUE(b->engaged) << "the first landed hit engages it";
        EXPECT_EQ(b->aiMode, c.mode);
        if (c.mode == BossFinal::MODE_CAST)
            EXPECT_EQ(b->cuedSpell, c.spell);
        if (c.mode == BossFinal::MODE_PERCH) {
            EXPECT_FLOAT_EQ(b->damageTaken, 0.f);
            EXPECT_FLOAT_EQ(b->perchPoint.y, static_cast<float>(b->arenaRow) * 16.f + 8.f);
        }
    }
}

TEST_F(BossFinalTest, APerchIsOneOfTheSixColumnsFarthestFromTheBoss)
{
    struct Case {
        int inner;
        std::set<int> allowed;
    };
    // The boss stands at the arena's left end (column 1); the arena spans columns 1 to inner.
    const Case cases[] = { { 1, { 1 } }, { 8, { 3, 4, 5, 6, 7, 8 } } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inner);
        std::set<int> seen;
        for (int trial = 0; trial < 60; ++trial) {
            freshArena(c.inner);
            auto b = finalBoss(16.f);
            auto k = knight(16.f + 8.f);
            ASSERT_TRUE(stepUntil([&] { return settled(b); }, 120));
            gameStep();
            ASSERT_LE(b->targetDistance, 64.f);
            blow(*b, k, 20);
            ASSERT_EQ(b->aiMode, BossFinal::MODE_PERCH);
            seen.insert(static_cast<int>(b->perchPoint.x - 8.f) / 16);
        }
        EXPECT_EQ(seen, c.allowed);
    }
}

TEST_F(BossFinalTest, SpellWeightsFavourTheSpellsNotCastLately)
{
    auto b = finalBoss(200.f);
    knight(100.f);
    gameStep();
    // Weights all 1 over six spells: r is uniform in 0..6 and index 0 wins on 0 and 1.
    int iceBlocks = 0;
    constexpr int DRAWS = 1400;
    for (int i = 0; i < DRAWS; ++i) {
        b->spellWeights.clear();
        b->randomCueSpell();
        iceBlocks += b->cuedSpell == BossFinal::SPELL_ICE_BLOCK ? 1 : 0;
    }
    EXPECT_NEAR(static_cast<double>(iceBlocks) / DRAWS, 2.0 / 7.0, 0.05);
    // After a cast the cast spell's weight is 1 and every other one has grown by one.
    b->spellWeights.clear();
    b->randomCueSpell();
    const std::map<std::uint8_t, std::size_t> indexOf { { BossFinal::SPELL_ICE_BLOCK, 0 },
        { BossFinal::SPELL_BALL_LIGHTNING, 1 }, { BossFinal::SPELL_LASER_VOLLEY, 2 },
        { BossFinal::SPELL_LASER_ARRAY, 3 }, { BossFinal::SPELL_FLOATERS, 4 }, { BossFinal::SPELL_METEOR_STORM, 5 } };
    ASSERT_EQ(b->spellWeights.size(), 6u);
    const std::size_t cast = indexOf.at(b->cuedSpell);
    for (std::size_t i = 0; i < 6; ++i)
        EXPECT_EQ(b->spellWeights[i], i == cast ? 1u : 2u) << i;
    EXPECT_EQ(b->aiMode, BossFinal::MODE_CAST);
    EXPECT_TRUE(logContains("BossFinal::randomCueSpell:\tSPELL SELECTED!"));
    // Hard mode adds the explosion balls as a seventh.
    level->hardMode = true;
    b->randomCueSpell();
    EXPECT_EQ(b->spellWeights.size(), 7u);
}

TEST_F(BossFinalTest, TheExplosionBallSpellMakesTenBalls)
{
    auto b = finalBoss(200.f);
    auto k = knight(80.f);
    ASSERT_TRUE(stepUntil([&] { return settled(b); }, 120));
    blow(*b, k, 1);
    b->cueSpell(BossFinal::SPELL_EXPLOSION_BALL);
    std::set<const Entity*> balls;
    for (int i = 0; i < 200 && b->aiMode == BossFinal::MODE_CAST && b->cuedSpell == BossFinal::SPELL_EXPLOSION_BALL;
         ++i) {
        gameStep();
        for (const auto& e : entities)
            if (e && e->type == EntityType::PROJECTILE
                && static_cast<const Projectile&>(*e).projectileType == Projectile::EXPLOSIONBALL)
                balls.insert(e.get());
    }
    EXPECT_EQ(balls.size(), 10u) << "at spell steps 60, 73, ..., 177";
}

// A server plays no sound, yet its laser volume is what its clients hear: the beams of the laser volley raise the
// volume in the state it sends.
TEST_F(BossFinalTest, OnAServerTheLaserVolleysBeamsReachTheStateAsTheLoopsVolume)
{
    level->isServerSide = true;
    auto b = finalBoss(200.f);
    auto k = knight(80.f);
    ASSERT_TRUE(stepUntil([&] { return settled(b); }, 120));
    blow(*b, k, 1);
    b->cueSpell(BossFinal::SPELL_LASER_VOLLEY);
    std::uint32_t loudest = 0;
    for (int i = 0; i < 400 && b->aiMode == BossFinal::MODE_CAST; ++i) {
        gameStep();
        loudest = std::max(loudest, (b->getEntityState().flags3 >> 3) & 0xffu);
    }
    EXPECT_GT(loudest, 0u) << "the beams shone and the clients hear them";
}

TEST_F(BossFinalTest, ADashHitPoisonsAndASecondContactWithinThirtyStepsDoesNothing)
{
    auto b = finalBoss(200.f);
    auto k = knight(b->getCenterX() + 40.f);
    ASSERT_TRUE(stepUntil([&] { return settled(b); }, 120));
    blow(*b, k, 1);
    float before = k->hp;
    ASSERT_TRUE(stepUntil(
        [&] {
            if (k->hasStatusEffect(STATUS_POISONED))
                return true;
            before = k->hp;
            // Keep the knight in reach of the next dash (and in its way once it runs).
            if (b->aiMode != BossFinal::MODE_DASH)
                k->x = b->getCenterX() + (b->facingLeft ? -30.f : 30.f) - k->width / 2.f;
            return false;
        },
        6000))
        << "a dash struck";
    EXPECT_GE(before - k->hp, 10.f);
    EXPECT_LE(before - k->hp, 20.f);
    const StatusEffect* poison = k->getStatusEffect(STATUS_POISONED);
    ASSERT_NE(poison, nullptr);
    EXPECT_GE(poison->duration, 10800 - 2);
    EXPECT_EQ(b->hitCooldowns.count(k), 1u);
    const float afterHit = k->hp;
    gameStep();
    EXPECT_GE(k->hp, afterHit - 1.f) << "no second dash hit within the cool-down";
}

TEST_F(BossFinalTest, AFallWithoutEveryOrbEndsTheRunAndIsCountedOnce)
{
    auto b = finalBoss(200.f);
    auto k = knight(100.f);
    gatherOrbs(k, 3);
    ASSERT_TRUE(stepUntil([&] { return settled(b); }, 120));
    EXPECT_EQ(blow(*b, k, 100000), 1);
    EXPECT_TRUE(b->dead);
    EXPECT_EQ(b->phase, 0);
    EXPECT_EQ(level->cutscene.scene, Cutscene::Scene::ENDING);
    EXPECT_TRUE(level->bossKilled);
    EXPECT_EQ(statistics.kills(), 1);
    const std::int32_t gained = experience;
    EXPECT_GT(gained, 0);
    EXPECT_EQ(countOfType(EntityType::ITEM, boss::TREASURE_KEY), 0) << "no key";
    // Later hits on the body run nothing again.
    level->cutscene.stop();
    EXPECT_EQ(blow(*b, k, 50), 0);
    EXPECT_EQ(level->cutscene.scene, Cutscene::Scene::NONE);
    EXPECT_EQ(statistics.kills(), 1);
    EXPECT_EQ(experience, gained);
    gameSteps(30);
    EXPECT_FALSE(b->removeWhenDead) << "the body stays for the scene";
    EXPECT_EQ(b->level, level.get());
}

TEST_F(BossFinalTest, WithEveryOrbTheFirstFallBecomesTheFinalFormAndOnlyTheLastStartsTheVictory)
{
    auto b = finalBoss(200.f);
    auto k = knight(100.f);
    gatherOrbs(k);
    ASSERT_TRUE(stepUntil([&] { return settled(b); }, 120));
    EXPECT_EQ(blow(*b, k, 100000), 1);
    EXPECT_FALSE(b->dead) << "alive again in the same step";
    EXPECT_EQ(b->phase, 1);
    EXPECT_EQ(b->aiMode, BossFinal::MODE_TRANSFORM);
    EXPECT_FLOAT_EQ(b->hp, 400.f * b->hpMultiplier);
    EXPECT_FLOAT_EQ(b->maxHp, b->hp);
    EXPECT_EQ(b->transformationCountdown, 180);
    EXPECT_EQ(level->cutscene.scene, Cutscene::Scene::NONE);
    EXPECT_EQ(statistics.kills(), 1);
    const std::int32_t gained = experience;
    // Transformation step 0 still takes hits; the final form's fall starts the victory, counted no second time.
    EXPECT_EQ(blow(*b, k, 100000), 1);
    EXPECT_TRUE(b->dead);
    EXPECT_EQ(level->cutscene.scene, Cutscene::Scene::VICTORY_ENDING);
    EXPECT_EQ(statistics.kills(), 1);
    EXPECT_EQ(experience, gained);
    EXPECT_FLOAT_EQ(b->vy, -0.3f);
}

// Whatever fells the first form, its fall takes the branch the orbs give: with every orb held the form change,
// which then holds through its first step, and without them the cut-scene of the defeat.
TEST_F(BossFinalTest, EveryKindOfKillingBlowTakesTheFallsBranch)
{
    enum class Blow { HUGE_HIT, SWORD, BOMB, SPELL };
    struct Case {
        const char* name;
        Blow blow;
        int orbs;
    };
    const Case cases[] = {
        { "a huge hit, every orb", Blow::HUGE_HIT, 4 },
        { "a sword, every orb", Blow::SWORD, 4 },
        { "a bomb, every orb", Blow::BOMB, 4 },
        { "a spell, every orb", Blow::SPELL, 4 },
        { "a huge hit, one orb missing", Blow::HUGE_HIT, 3 },
        { "a sword, one orb missing", Blow::SWORD, 3 },
        { "a bomb, one orb missing", Blow::BOMB, 3 },
        { "a spell, one orb missing", Blow::SPELL, 3 },
    };
    // The knight's sword: one square hit shape 4 to 20 pixels in front of its centre, of a sword's heaviest hit.
    AttackScriptDatabase::clear();
    AttackScriptDatabase::AttackScript script("test-swing");
    script.weilderAnchor = sf::Vector2f(0.5f, 0.5f);
    script.keyframes.resize(3);
    AttackScriptDatabase::attackScripts().emplace(script.name, script);
    WeaponProperties blade("test-blade");
    blade.perFrameDuration = 2;
    AttackScriptDatabase::AttackShape square;
    square.vertices = { { 4.f, -6.f }, { 20.f, -6.f }, { 20.f, 6.f }, { 4.f, 6.f } };
    square.damageMin = square.damageMax = 7501;
    blade.shapes.push_back(square);
    AttackScriptDatabase::weaponPropertiesMap().emplace(blade.name, blade);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshArena();
        seedRandom(67);
        auto b = finalBoss(200.f);
        auto k = knight(100.f);
        gatherOrbs(k, c.orbs);
        ASSERT_TRUE(stepUntil([&] { return settled(b); }, 120));
        // The knight stands just left of the boss, facing it.
        k->x = b->x - k->width - 1.f;
        k->vx = k->vy = 0.f;
        k->facingLeft = false;
        switch (c.blow) {
        case Blow::HUGE_HIT:
            blow(*b, k, 7501);
            break;
        case Blow::SWORD: {
            auto sword = std::make_shared<Weapon>("test-swing", "test-blade");
            k->setCurrentWeapon(sword, nullptr);
            sword->locallyControlled = k->locallyControlled;
            sword->startSwing(0, false, k->team, 0.f);
            for (int i = 0; i < 30 && sword->attacking && b->phase == 0 && !b->dead; ++i)
                gameStep();
            break;
        }
        case Blow::BOMB: {
            // What a bomb leaves where it bursts: the blast, of the bomb's damage, and the push round it.
            const sf::Vector2f centre = b->getCenter();
            auto blast = std::make_shared<SpellEntity>(SpellEntity::EXPLOSION, 2, centre.x - 16.f, centre.y - 16.f,
                false, k);
            std::shared_ptr<Entity> added = blast;
            level->addEntity(added);
            blast->minDamage = blast->maxDamage = 6002;
            auto push = std::make_shared<SpellEntity>(SpellEntity::PUSH, 2, centre.x - 0.5f, centre.y - 0.5f, false, k);
            added = push;
            level->addEntity(added);
            push->setScale(2.f);
            break;
        }
        case Blow::SPELL: {
            auto spell = std::make_shared<SpellEntity>(SpellEntity::LIGHTNING, k->team, b->getCenterX() - 8.f,
                b->y - 16.f, false, k);
            std::shared_ptr<Entity> added = spell;
            level->addEntity(added);
            spell->minDamage = spell->maxDamage = 7501;
            break;
        }
        }
        ASSERT_TRUE(stepUntil([&] { return b->dead || b->phase == 1; }, 120)) << "the blow felled the first form";
        gameSteps(170);
        if (c.orbs == 4) {
            EXPECT_EQ(b->phase, 1);
            EXPECT_FALSE(b->dead) << "the final form is not felled by the first form's blow";
            EXPECT_EQ(b->aiMode, BossFinal::MODE_TRANSFORM);
            EXPECT_EQ(level->cutscene.scene, Cutscene::Scene::NONE);
        } else {
            EXPECT_EQ(b->phase, 0);
            EXPECT_TRUE(b->dead);
            EXPECT_EQ(level->cutscene.scene, Cutscene::Scene::ENDING);
        }
        EXPECT_EQ(statistics.kills(), 1);
        statistics.reset();
    }
    AttackScriptDatabase::clear();
}

TEST_F(BossFinalTest, EngagingCutsTheLevelToItsTopRoomAndKeepsTheRowsInPlace)
{
    // Two rooms stacked, each twelve rows; the arena is the top room. A marker tile in both rooms.
    std::vector<std::string> rows = arena(20);
    std::vector<std::string> lower = arena(20);
    rows.insert(rows.end(), lower.begin(), lower.end());
    rows[5][7] = '#';
    rows[17][9] = '#';
    players.clear();
    release();
    level = makeTileLevel(rows, 0, 1, 2);
    level->setEntities(&entities);
    level->players.count = [this] { return players.size(); };
    level->players.at = [this](std::size_t i) { return std::static_pointer_cast<Unit>(players[i]); };
    level->entrances = { sf::Vector2i(3, 22) };
    ASSERT_EQ(level->height, 24);
    auto b = finalBoss(200.f);
    auto k = knight(120.f);
    ASSERT_TRUE(stepUntil([&] { return settled(b); }, 120));
    blow(*b, k, 1);
    EXPECT_EQ(level->height, 12);
    EXPECT_EQ(level->fluidHeight, 24);
    EXPECT_TRUE(level->isTileSolid(7, 5)) << "rows keep their tiles";
    EXPECT_FALSE(level->isTileSolid(7, 6));
    EXPECT_TRUE(level->isTileSolid(9, 11)) << "the top room's floor";
    EXPECT_EQ(level->entrances.front().y, b->arenaRow) << "a fallen player comes back on the arena floor";
    // The level cannot be cut to nothing or grown this way.
    EXPECT_FALSE(level->keepTopRows(0));
    EXPECT_FALSE(level->keepTopRows(13));
    EXPECT_EQ(level->height, 12);
}

TEST_F(BossFinalTest, TheFinalElevatorsArrivalWakesItAHundredAndTwentyStepsLater)
{
    // A shaft whose row 4 is where the elevator stops (one-way tiles) and the boss waits (solid ground).
    std::vector<std::string> rows(40, std::string(16, '.'));
    rows[4] = std::string(10, '-') + std::string(6, '#');
    players.clear();
    release();
    makeLevel(rows);
    EntityFactory::Making making;
    making.x = 64.f;
    making.y = 16.f * 36.f;
    making.level = level.get();
    making.argument = Platform::FINAL_ELEVATOR;
    std::shared_ptr<Entity> lift = EntityFactory::getKind(EntityType::PLATFORM).make(making);
    level->addEntity(lift);
    auto k = knight(84.f);
    k->y = lift->y - 40.f;
    EntityFactory::Making bossMaking;
    bossMaking.x = 200.f;
    bossMaking.y = 64.f - BossFinal::HEIGHT;
    bossMaking.level = level.get();
    std::shared_ptr<Entity> made = EntityFactory::getKind(EntityType::FINAL_BOSS).make(bossMaking);
    level->addEntity(made);
    auto b = std::dynamic_pointer_cast<BossFinal>(made);
    ASSERT_TRUE(stepUntil([&] { return lift->dead; }, 3000)) << "the ride ended";
    EXPECT_FALSE(b->engaged);
    EXPECT_GE(b->engageCountdown, 119);
    gameSteps(118);
    EXPECT_FALSE(b->engaged);
    gameSteps(2);
    EXPECT_TRUE(b->engaged) << "it engaged by itself";
    EXPECT_EQ(b->engageCountdown, 0);
}

TEST_F(BossFinalTest, ItsStateReachesAClientCopyAndBrokenStatesAreRefused)
{
    auto b = finalBoss(200.f);
    auto k = knight(100.f);
    ASSERT_TRUE(stepUntil([&] { return settled(b); }, 120));
    blow(*b, k, 1);
    gameStep();

    struct Case {
        const char* name;
        std::uint8_t mode;
        std::uint8_t spell;
        float angle;
    };
    const Case cases[] = {
        { "on foot", BossFinal::MODE_GROUND, 0, 0.f },
        { "casting the laser volley", BossFinal::MODE_CAST, BossFinal::SPELL_LASER_VOLLEY, 2.5f },
        { "dashing", BossFinal::MODE_DASH, 0, -1.f },
    };
    auto copy = networkCopy<BossFinal>(EntityType::FINAL_BOSS);
    ASSERT_TRUE(copy);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mode == BossFinal::MODE_CAST)
            b->cueSpell(c.spell);
        else if (c.mode == BossFinal::MODE_DASH)
            b->aiMode = BossFinal::MODE_DASH;
        b->beamAngle = c.angle;
        EntityState state = b->getEntityState();
        copy->setEntityState(state);
        EXPECT_EQ(copy->aiMode, b->aiMode);
        EXPECT_EQ(copy->cuedSpell, b->cuedSpell);
        EXPECT_EQ(copy->spellDuration, std::min<std::uint32_t>(b->spellDuration, 255));
        EXPECT_FLOAT_EQ(copy->beamAngle, c.angle);
        EXPECT_EQ(copy->engaged, 1) << "the copy engages with the boss";
        EXPECT_EQ(copy->arenaRow, b->arenaRow);
        EXPECT_FLOAT_EQ(copy->x, b->x);
        EXPECT_EQ(copy->facingLeft, b->facingLeft);
    }

    // Enumerations out of range, a beam angle that is no number and a laser id that names no super laser.
    EntityState good = b->getEntityState();
    struct Broken {
        const char* name;
        std::uint32_t flags2;
        std::uint32_t flags5;
    };
    const Broken broken[] = {
        { "aiMode 10", (10u << 28) | (good.flags2 & 0x0fffffff), good.flags5 },
        { "cuedSpell 12", (good.flags2 & 0xf0ffffff) | (12u << 24), good.flags5 },
        { "a beam angle that is no number", good.flags2,
            std::bit_cast<std::uint32_t>(std::numeric_limits<float>::quiet_NaN()) },
    };
    const std::uint8_t modeBefore = copy->aiMode;
    for (const Broken& bad : broken) {
        SCOPED_TRACE(bad.name);
        EntityState state = good;
        state.flags2 = bad.flags2;
        state.flags5 = bad.flags5;
        state.x = good.x + 40.f;
        copy->setEntityState(state);
        EXPECT_EQ(copy->aiMode, modeBefore);
        EXPECT_FLOAT_EQ(copy->x, b->x) << "the state is refused whole";
    }
    EXPECT_TRUE(logContains("BossFinal::setEntityState: refused a state"));

    // A super laser held by net id must be a Super Laser spell: the knight's id is not taken, the laser's is.
    auto beam = std::make_shared<SpellEntity>(SpellEntity::SUPER_LASER, b->team, 0.f, 0.f, false, b);
    const std::unordered_map<std::int32_t, std::shared_ptr<Entity>> ids { { 5, k }, { 6, beam } };
    networkClientLevel().entitiesByNetId = &ids;
    k->netId = 5;
    beam->netId = 6;
    EntityState laser = good;
    laser.flags |= 1u << 13;
    laser.flags2 &= 0x0fffffff; // on foot: the fourth word names the laser
    laser.flags4 = 5;
    copy->setEntityState(laser);
    EXPECT_EQ(copy->superLaser, nullptr);
    laser.flags4 = 6;
    copy->setEntityState(laser);
    EXPECT_EQ(copy->superLaser, beam);
    laser.flags &= ~(1u << 13);
    copy->setEntityState(laser);
    EXPECT_EQ(copy->superLaser, nullptr) << "a clear bit lets it go";
    networkClientLevel().entitiesByNetId = nullptr;
}

TEST_F(BossFinalTest, AClientCopyTakesTheFormChangeFromStateAndKeepsTransforming)
{
    auto b = finalBoss(200.f);
    auto k = knight(100.f);
    gatherOrbs(k);
    ASSERT_TRUE(stepUntil([&] { return settled(b); }, 120));
    auto copy = networkCopy<BossFinal>(EntityType::FINAL_BOSS);
    ASSERT_TRUE(copy);
    copy->setEntityState(b->getEntityState());
    blow(*b, k, 100000);
    ASSERT_EQ(b->phase, 1);
    copy->setEntityState(b->getEntityState());
    EXPECT_EQ(copy->phase, 1) << "the form change ran on the copy";
    EXPECT_EQ(copy->aiMode, BossFinal::MODE_TRANSFORM);
    EXPECT_FALSE(copy->dead);
    EXPECT_EQ(copy->transformationStep, 0);
    // A later state naming another mode leaves the copy in its own transformation.
    b->aiMode = BossFinal::MODE_RISE;
    copy->setEntityState(b->getEntityState());
    EXPECT_EQ(copy->aiMode, BossFinal::MODE_TRANSFORM);
    // A transformation step outside 0 to 9 is refused.
    b->aiMode = BossFinal::MODE_TRANSFORM;
    EntityState state = b->getEntityState();
    state.flags4 = (state.flags4 & ~0xfu) | 12u;
    auto fresh = networkCopy<BossFinal>(EntityType::FINAL_BOSS);
    fresh->setEntityState(state);
    EXPECT_NE(fresh->aiMode, BossFinal::MODE_TRANSFORM);
}

} // namespace

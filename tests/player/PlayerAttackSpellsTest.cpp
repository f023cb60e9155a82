// The attack spells of a player standing in a room: what each makes, how many and how hard they hit.
#include "../entity/EntityTestSupport.h"
#include "player/PlayerTestSupport.h"

#include "base/Random.h"
#include "combat/Projectile.h"
#include "combat/Skill.h"
#include "combat/SpellEntity.h"
#include "entity/StatusEffect.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t INT = 10;
constexpr std::int32_t VIT = 10;

// Open air over a floor that ends in a ledge at column 10 (x = 160).
const std::vector<std::string> LEDGE_ROOM = {
    "####################",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "#..................#",
    "##########.........#",
};

class PlayerAttackSpellsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Entity::initEntityStringIdentifiers(); }

    // A player on the floor of a fresh room, facing right, with one skill of the type selected.
    void restart(SkillType type, std::uint32_t skillLevel, const std::vector<std::string>& rows = OPEN_ROOM)
    {
        player = nullptr;
        world = std::make_unique<PlayerWorld>(rows);
        player = &world->addPlayer(100.f, 100.f);
        player->onGround = true;
        player->stats = { 0, 0, VIT, 0, 0, INT, 0 };
        auto skill = std::make_unique<Skill>(type);
        skill->level = skillLevel;
        skill->minDamage = 4;
        skill->maxDamage = 4;
        skill->duration = 90;
        player->skills.push_back(std::move(skill));
        player->currentSkill = 0;
        seedRandom(38);
    }
    Skill& skill() { return *player->skills[0]; }

    template <class E> std::vector<std::shared_ptr<E>> made(EntityType type)
    {
        std::vector<std::shared_ptr<E>> found;
        for (const std::shared_ptr<Entity>& entity : world->entities) {
            if (entity && entity->type == type)
                found.push_back(std::static_pointer_cast<E>(entity));
        }
        return found;
    }
    std::vector<std::shared_ptr<Projectile>> shots() { return made<Projectile>(EntityType::PROJECTILE); }
    std::vector<std::shared_ptr<SpellEntity>> spells() { return made<SpellEntity>(EntityType::SPELL); }
    std::shared_ptr<Unit> addTarget(float px, float py)
    {
        auto unit = std::make_shared<TestUnit>();
        unit->x = px;
        unit->y = py;
        unit->team = 1;
        std::shared_ptr<Entity> entity = unit;
        world->level->addEntity(entity);
        return unit;
    }

    std::unique_ptr<PlayerWorld> world;
    SteppedPlayer* player = nullptr;
};

// A skill with damage 4..4 and INT 10; the ranges follow from the damage rules by hand.
TEST_F(PlayerAttackSpellsTest, ProjectileSpellsByStrength)
{
    using Cast = std::function<bool(Player&)>;
    struct Case {
        const char* name;
        SkillType type;
        std::uint32_t level;
        float strength;
        Cast cast;
        std::uint8_t kind;
        int minCount, maxCount; // projectiles made
        int minDamage, maxDamage; // of each (an arc: the damage it carries over its life)
        int damageType;
    };
    auto iceball = [](float cs) { return [cs](Player& p) { return p.castIceball(cs); }; };
    auto fireball = [](float cs) { return [cs](Player& p) { return p.castFireball(cs); }; };
    auto missile = [](float cs) { return [cs](Player& p) { return p.castMagicMissile(cs, 100.f); }; };
    auto firebolt = [](float cs) { return [cs](Player& p) { return p.castBlueFirebolt(cs, 100.f); }; };
    auto chain = [](float cs) { return [cs](Player& p) { return p.castChainLightning(cs, 100.f); }; };
    const int cold = static_cast<int>(DamageType::COLD);
    const Case cases[] = {
        // 0.45 x INT + 4 + a random part below the larger of 4 and the strength's share.
        { "iceball", Skill::ICEBALL, 2, 1.f, iceball(1.f), Projectile::ICEBOLT, 3, 3, 8, 11, cold },
        { "iceball half", Skill::ICEBALL, 2, 0.5f, iceball(0.5f), Projectile::ICEBOLT, 3, 3, 8, 11, cold },
        // X = 30 or 15: half of it, the base and a random part below the other half.
        { "fireball", Skill::FIREBALL, 2, 1.f, fireball(1.f), Projectile::FIREBALL, 1, 1, 19, 33,
            static_cast<int>(DamageType::FIRE) },
        { "fireball half", Skill::FIREBALL, 2, 0.5f, fireball(0.5f), Projectile::FIREBALL, 1, 1, 11, 18,
            static_cast<int>(DamageType::FIRE) },
        // A third each of 14..18 (full) or 5..8, rounded.
        { "missile", Skill::MAGIC_MISSILE, 2, 1.f, missile(1.f), Projectile::MAGIC_MISSILE, 3, 3, 5, 6,
            static_cast<int>(DamageType::PHYSICAL) },
        { "missile half", Skill::MAGIC_MISSILE, 2, 0.5f, missile(0.5f), Projectile::MAGIC_MISSILE, 3, 3, 2, 3,
            static_cast<int>(DamageType::PHYSICAL) },
        // A full cast at level 0 fires 3 to 5 bolts, a weaker one a single bolt.
        { "blue firebolt", Skill::BLUE_FIREBOLT, 0, 1.f, firebolt(1.f), Projectile::CULTIST, 3, 5, 4, 9, cold },
        { "blue firebolt half", Skill::BLUE_FIREBOLT, 0, 0.5f, firebolt(0.5f), Projectile::CULTIST, 1, 1, 4, 6, cold },
        // Four arcs; with nothing to strike only the last stays, in front of the player.
        { "chain lightning", Skill::CHAIN_LIGHTNING, 2, 1.f, chain(1.f), Projectile::ELEC_ARC, 4, 4, 16, 29,
            static_cast<int>(DamageType::ELECTRIC) },
        { "chain lightning half", Skill::CHAIN_LIGHTNING, 2, 0.5f, chain(0.5f), Projectile::ELEC_ARC, 4, 4, 10, 16,
            static_cast<int>(DamageType::ELECTRIC) },
    };
    for (const Case& c : cases) {
        for (std::uint32_t seed = 1; seed <= 8; ++seed) {
            SCOPED_TRACE(std::string(c.name) + " seed " + std::to_string(seed));
            restart(c.type, c.level);
            seedRandom(seed);
            EXPECT_TRUE(c.cast(*player));
            const auto made = shots();
            ASSERT_GE(static_cast<int>(made.size()), c.minCount);
            ASSERT_LE(static_cast<int>(made.size()), c.maxCount);
            for (const auto& shot : made) {
                EXPECT_EQ(shot->projectileType, c.kind);
                EXPECT_EQ(shot->damageType, c.damageType);
                EXPECT_EQ(shot->instigator.get(), player);
                if (shot->dead)
                    continue;
                const int damage = c.kind == Projectile::ELEC_ARC ? shot->getRemainingArcDamage() : shot->damage;
                EXPECT_GE(damage, c.minDamage);
                EXPECT_LE(damage, c.maxDamage);
            }
        }
    }
}

TEST_F(PlayerAttackSpellsTest, SpellsLeftInTheWorldByStrength)
{
    using Cast = std::function<bool(Player&)>;
    struct Case {
        const char* name;
        SkillType type;
        std::uint32_t level;
        Cast cast;
        int kind;
        int minDamage, maxDamage; // the range of the spell's minimum, and of its maximum
        int minTop, maxTop;
    };
    auto shockwave = [](float cs) { return [cs](Player& p) { return p.castShockwave(cs); }; };
    const Case cases[] = {
        // X = 25 or 12: from three quarters (half) of it up, plus the base; one value for both ends.
        { "shockwave", Skill::SHOCKWAVE, 2, shockwave(1.f), SpellEntity::SHOCKWAVE, 22, 28, 22, 28 },
        { "shockwave half", Skill::SHOCKWAVE, 2, shockwave(0.5f), SpellEntity::SHOCKWAVE, 10, 15, 10, 15 },
        // Level 0: INT x 0.3 and x 0.5 on top of the skill's damage.
        { "eleclance", Skill::ELECLANCE, 0, [](Player& p) { return p.castEleclance(); }, SpellEntity::ELEC_LANCE, 7,
            7, 9, 9 },
        { "frost nova", Skill::FROST_NOVA, 0, [](Player& p) { return p.castFrostNova(); }, SpellEntity::FROST_NOVA, 6,
            6, 7, 7 },
        { "flame pillar", Skill::FLAME_PILLAR, 0, [](Player& p) { return p.castFlamePillar(); },
            SpellEntity::FLAME_PILLAR, 12, 12, 12, 12 },
        // VIT / 5 + 4 healing.
        { "circle of light", Skill::CIRCLE_OF_LIGHT, 0, [](Player& p) { return p.castCircleOfLight(0.5f); },
            SpellEntity::HEAL_CIRCLE, 6, 6, 6, 6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart(c.type, c.level);
        EXPECT_TRUE(c.cast(*player));
        EXPECT_TRUE(shots().empty());
        const auto made = spells();
        ASSERT_EQ(made.size(), 1u);
        EXPECT_EQ(made[0]->spellType, c.kind);
        EXPECT_EQ(made[0]->team, player->team);
        EXPECT_EQ(made[0]->caster.get(), player);
        EXPECT_GE(made[0]->minDamage, c.minDamage);
        EXPECT_LE(made[0]->minDamage, c.maxDamage);
        EXPECT_GE(made[0]->maxDamage, c.minTop);
        EXPECT_LE(made[0]->maxDamage, c.maxTop);
    }
    // The pillar's six burns add up to a roll between its two ends.
    restart(Skill::FLAME_PILLAR, 0);
    skill().maxDamage = 10;
    player->castFlamePillar();
    const auto pillar = spells().at(0);
    int total = pillar->flameDamage * 6;
    for (const int extra : pillar->flameBonusDamage)
        total += extra;
    EXPECT_EQ(pillar->flameBonusDamage.size(), 6u);
    EXPECT_GE(total, 12);
    EXPECT_LE(total, 18);
    EXPECT_EQ(pillar->timer, skill().cooldown) << "it burns as long as the skill cools down";
}

TEST_F(PlayerAttackSpellsTest, IceballCountSpeedAndFloor)
{
    // Level 0, INT 0, damage 1..1: one bolt of at least 3.
    restart(Skill::ICEBALL, 0);
    player->stats[5] = 0;
    skill().minDamage = skill().maxDamage = 1;
    player->castIceball(1.f);
    auto bolts = shots();
    ASSERT_EQ(bolts.size(), 1u);
    EXPECT_EQ(bolts[0]->damage, 3);
    EXPECT_EQ(bolts[0]->timerLeft, 90) << "the skill's duration is the flight time";

    // Level 12: ten bolts (the cap), each 4 % slower than the one before, facing left.
    restart(Skill::ICEBALL, 12);
    player->facingLeft = true;
    player->castIceball(1.f);
    bolts = shots();
    ASSERT_EQ(bolts.size(), 10u);
    for (std::size_t i = 0; i < bolts.size(); ++i)
        EXPECT_NEAR(bolts[i]->vx, -(1.f - 0.04f * static_cast<float>(i)), 1e-5f) << i;

    // Strength 0 miscasts: the cast counts but nothing flies.
    restart(Skill::ICEBALL, 2);
    EXPECT_TRUE(player->castIceball(0.f));
    EXPECT_TRUE(shots().empty());
}

TEST_F(PlayerAttackSpellsTest, LightningArcsAndTheirTargets)
{
    // Level 4: three arcs. Nothing to strike: only the last survives, 32 pixels ahead of the player.
    restart(Skill::LIGHTNING, 4);
    EXPECT_TRUE(player->castLightning(1.f, 100.f));
    auto arcs = shots();
    ASSERT_EQ(arcs.size(), 3u);
    EXPECT_TRUE(arcs[0]->dead);
    EXPECT_TRUE(arcs[1]->dead);
    ASSERT_FALSE(arcs[2]->dead);
    EXPECT_FLOAT_EQ(arcs[2]->getCenterX(), player->getCenterX() + 32.f);
    EXPECT_FLOAT_EQ(arcs[2]->getCenterY(), player->getCenterY());
    EXPECT_EQ(arcs[2]->source.get(), player) << "the player is the arc's source";
    EXPECT_GT(arcs[2]->getRemainingArcDamage(), 0);

    // With a cast target every Lightning arc strikes it; Chain Lightning gives it only to its first arc.
    struct Case {
        SkillType type;
        std::uint32_t level;
        std::size_t arcs;
        std::size_t onTarget;
    };
    const Case cases[] = { { Skill::LIGHTNING, 4, 3, 3 }, { Skill::CHAIN_LIGHTNING, 0, 3, 1 },
        { Skill::CHAIN_LIGHTNING, 14, 10, 1 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type) * 100 + static_cast<int>(c.level));
        restart(c.type, c.level);
        const std::shared_ptr<Unit> target = addTarget(150.f, 100.f);
        player->setCastTarget(target);
        if (c.type == Skill::LIGHTNING)
            player->castLightning(1.f, 100.f);
        else
            player->castChainLightning(1.f, 100.f);
        arcs = shots();
        ASSERT_EQ(arcs.size(), c.arcs);
        std::size_t onTarget = 0;
        for (const auto& arc : arcs)
            onTarget += arc->target == target ? 1 : 0;
        EXPECT_EQ(onTarget, c.onTarget);
        EXPECT_FALSE(arcs[0]->dead);
    }
}

TEST_F(PlayerAttackSpellsTest, BlueFireboltAtNoStrengthTurnsOnThePlayers)
{
    restart(Skill::BLUE_FIREBOLT, 0);
    EXPECT_TRUE(player->castBlueFirebolt(0.f, 100.f));
    const auto bolts = shots();
    ASSERT_EQ(bolts.size(), 1u);
    EXPECT_EQ(bolts[0]->team, 2);
    const StatusEffect* frozen = player->getStatusEffect(STATUS_FROZEN);
    ASSERT_NE(frozen, nullptr);
    EXPECT_EQ(frozen->duration, 60);

    // Aimed at the cast target, pushed out a quarter beyond it; later bolts 24 pixels further right.
    restart(Skill::BLUE_FIREBOLT, 6);
    const std::shared_ptr<Unit> target = addTarget(160.f, 100.f);
    player->setCastTarget(target);
    player->castBlueFirebolt(1.f, 100.f);
    const auto aimed = shots();
    ASSERT_GE(aimed.size(), 3u);
    const sf::Vector2f centre = player->getCenter();
    const float aimX = centre.x + 1.25f * (target->getCenterX() - centre.x);
    for (std::size_t i = 0; i < aimed.size(); ++i) {
        EXPECT_NEAR(aimed[i]->aimPointX, aimX + 24.f * static_cast<float>(i), 1e-3f) << i;
        EXPECT_EQ(aimed[i]->team, player->team);
    }
}

TEST_F(PlayerAttackSpellsTest, ShockwaveStrengthSetsLengthAndSpeed)
{
    for (const bool left : { false, true }) {
        restart(Skill::SHOCKWAVE, 2);
        player->facingLeft = left;
        player->castShockwave(0.5f);
        const auto wave = spells().at(0);
        EXPECT_EQ(wave->timer, 67) << "0.75 of 90 steps";
        EXPECT_FLOAT_EQ(wave->vx, left ? -1.f : 1.f) << "half the speed of a full wave";
        EXPECT_FLOAT_EQ(wave->x, left ? player->getCenterX() - 10.f : player->getCenterX());
    }
}

TEST_F(PlayerAttackSpellsTest, FlamePillarAtALedgeRisesOnThePlayer)
{
    struct Case {
        const char* name;
        float x;
        bool onGround;
        bool onPlayer;
    };
    // The player's right side is 8 pixels past x; the floor ends at x = 160.
    const Case cases[] = {
        { "floor ahead", 100.f, true, false },
        { "no floor ahead", 148.f, true, true },
        { "in the air nothing is tested", 148.f, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        restart(Skill::FLAME_PILLAR, 0, LEDGE_ROOM);
        player->x = c.x;
        player->onGround = c.onGround;
        player->castFlamePillar();
        const auto pillar = spells().at(0);
        EXPECT_FLOAT_EQ(pillar->x, c.onPlayer ? player->getCenterX() - 6.f : player->x + player->width + 1.f);
    }
}

TEST_F(PlayerAttackSpellsTest, EleclanceWithAMageHeirloomAndLuck10AlwaysReachesFurther)
{
    for (std::uint32_t seed = 1; seed <= 5; ++seed) {
        restart(Skill::ELECLANCE, 2);
        seedRandom(seed);
        player->hasMageHeirloom = true;
        player->stats[6] = 10;
        player->castEleclance();
        const auto lance = spells().at(0);
        EXPECT_GE(lance->width, 42.f + 5.f) << seed;
        EXPECT_LT(lance->width, 42.f + 24.f) << seed;
        EXPECT_EQ(lance->timer, 90);
    }
}

TEST_F(PlayerAttackSpellsTest, SpellCriticalDoublesButNeverForASkeleton)
{
    for (const bool skeleton : { false, true }) {
        SCOPED_TRACE(skeleton);
        restart(Skill::ELECLANCE, 0);
        player->perks.criticalSpells = 1;
        player->critChance = 3.f; // 2 x a draw below 1 is always under it
        player->isSkeleton = skeleton;
        player->castEleclance();
        const auto lance = spells().at(0);
        EXPECT_EQ(lance->minDamage, skeleton ? 7 : 14);
        EXPECT_EQ(lance->maxDamage, skeleton ? 9 : 18);
    }
}

TEST_F(PlayerAttackSpellsTest, ThrowBoneArcsUpAndAhead)
{
    restart(Skill::THROW_BONE, 0);
    player->rangedDamageFactor = 2.f;
    EXPECT_TRUE(player->throwBone());
    const auto bones = shots();
    ASSERT_EQ(bones.size(), 1u);
    EXPECT_EQ(bones[0]->projectileType, Projectile::BONE);
    EXPECT_FLOAT_EQ(bones[0]->vx, 1.5f);
    EXPECT_FLOAT_EQ(bones[0]->vy, -2.f);
    EXPECT_GE(bones[0]->damage, 2);
    EXPECT_LE(bones[0]->damage, 8);
}

TEST_F(PlayerAttackSpellsTest, DigShotFollowsTheHeldDirection)
{
    struct Case {
        bool up, down, left;
        float vx, vy;
        float x; // from the player's x
    };
    const float c = 4.f * 0.5f;
    const float s = 4.f * 0.8660254f;
    const Case cases[] = {
        { false, false, false, 4.f, 0.f, 8.f },
        { true, false, false, c, -s, 8.f },
        { false, true, true, -c, s, -6.f },
    };
    for (const Case& k : cases) {
        restart(Skill::DASH, 0);
        player->upHeldLastStep = k.up;
        player->downHeldLastStep = k.down;
        player->facingLeft = k.left;
        EXPECT_TRUE(player->shootDigProjectile());
        const auto digs = shots();
        ASSERT_EQ(digs.size(), 1u);
        EXPECT_EQ(digs[0]->projectileType, Projectile::DIG);
        EXPECT_NEAR(digs[0]->vx, k.vx, 1e-4f);
        EXPECT_NEAR(digs[0]->vy, k.vy, 1e-4f);
        EXPECT_FLOAT_EQ(digs[0]->x, player->x + k.x);
        EXPECT_EQ(digs[0]->damage, 0);
    }
}

} // namespace

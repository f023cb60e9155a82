// Slimes as a floor runs them: made through the kind table with their kind, added to a real level with a real
// player, stepped by the entity pass; the stat block of every kind, who gets hurt by contact, the purple slime in
// its ceiling, the red, prismatic and boss slimes' hits and deaths, the boulder that stops a dash, and the
// replicated state.
#include "monsters/Slime.h"

#include "entity/EntityTestSupport.h"
#include "monsters/CaveFloorTest.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <bit>

namespace {

constexpr std::int32_t TREASURE_KEY = 1;
// Matched against projectileType to pick the red slime's embers out of the other projectiles in
// the entity list.
constexpr std::int32_t EMBER = 29;

class SlimeTest : public CaveFloorTest {
protected:
    // GoogleTest calls only the most derived SetUp, so the base one has to be called by hand here
    // before the room is made.
    void SetUp() override
    {
        CaveFloorTest::SetUp();
        // Tiles are 16 pixels wide, so the free room runs from x = 16 to 176 and from y = 16 to
        // 64. The coordinates in the tests below depend on this: the floor is at y = 64 and the
        // ceiling at y = 16.
        makeLevel({
            "############",
            "#..........#",
            "#..........#",
            "#..........#",
            "############",
        });
    }
    // A slime of the kind, made the way Entity::spawnEntity and rooms make one (no level: no rare-kind roll).
    std::shared_ptr<Slime> slimeAt(int kind, float px, float py)
    {
        return spawn<Slime>(EntityType::SLIME, px, py, { kind });
    }
    // Counts live projectiles only: one that has died may still be in the list until a pass takes
    // it out, and it must not add to the total.
    int projectilesOfKind(std::int32_t kind) const
    {
        int n = 0;
        for (const auto& e : entities) {
            const auto* p = dynamic_cast<const Projectile*>(e.get());
            if (p != nullptr && !p->dead && p->projectileType == kind)
                ++n;
        }
        return n;
    }
};

// ---- Stat block ----

struct StatCase {
    int kind;
    int players;
    bool newGamePlus;
    // Zero means that setChampion is not called at all; any other value is passed to it.
    int champion;
    float hp;
    int damageMin;
    int damageMax;
    float speed;
    int jumpMin;
    int jumpMax;
};

TEST_F(SlimeTest, StatBlockOfEveryKindWithNewGamePlusAndChampions)
{
    // The rows can be checked against each other: four players raise kind 2 from 9 to 15.75 hit
    // points (x 1.75), while new game plus takes kind 0 from 9 to 27 (x 3), doubles its damage
    // from 3-5 to 6-10 and halves its jump range from 80-200 to 40-100. A kind 6 champion in a
    // party of three has 46 x 1.5 = 69 hit points.
    const StatCase cases[] = {
        { 0, 1, false, 0, 9.f, 3, 5, 0.2f, 80, 200 },
        { 2, 1, false, 0, 9.f, 3, 7, 0.34f, 80, 200 },
        { 3, 1, false, 0, 9.f, 3, 5, 0.2f, 80, 200 },
        { 4, 1, false, 0, 9.f, 3, 5, 0.2f, 80, 200 },
        { 5, 1, false, 0, 9.f, 3, 5, 0.16f, 80, 200 },
        { 6, 1, false, 0, 100.f, 9, 20, 1.8f, 80, 200 },
        { 2, 4, false, 0, 15.75f, 3, 8, 0.34f, 80, 200 },
        { 0, 1, true, 0, 27.f, 6, 10, 0.28f, 40, 100 },
        { 6, 1, true, 0, 300.f, 18, 40, 2.52f, 40, 100 },
        { 0, 1, false, 1, 46.f, 5, 9, 0.2f, 80, 200 },
        // A champion keeps its hit points and damage under new game plus; speed and jumps follow new game plus.
        { 3, 1, true, 1, 46.f, 5, 9, 0.28f, 40, 100 },
        { 6, 3, true, 1, 69.f, 6, 10, 2.52f, 40, 100 },
    };
    for (const StatCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", " << c.players << " players, ng+ " << c.newGamePlus
                                        << ", champion " << c.champion);
        // Party size and new game plus must be set before the slime is made: no pass runs between
        // here and the checks, so nothing later would bring the stats up to date.
        level->numPlayers = c.players;
        level->newGamePlus = c.newGamePlus;
        const auto slime = slimeAt(c.kind, 40.f, 40.f);
        if (c.champion != 0)
            slime->setChampion(c.champion);
        EXPECT_EQ(slime->kind, c.kind);
        EXPECT_FLOAT_EQ(slime->maxHp, c.hp);
        EXPECT_FLOAT_EQ(slime->hp, c.hp);
        EXPECT_EQ(slime->damageMin, c.damageMin);
        EXPECT_EQ(slime->damageMax, c.damageMax);
        // The speed gets a wider tolerance than EXPECT_FLOAT_EQ gives, so that rounding in a
        // scaled value such as 0.28 does not fail the test.
        EXPECT_NEAR(slime->speed, c.speed, 1e-5f);
        EXPECT_EQ(slime->jumpMin, c.jumpMin);
        EXPECT_EQ(slime->jumpMax, c.jumpMax);
        slime->dead = true;
    }
}

TEST_F(SlimeTest, KindsWearTheirPalettesAndResistTheirElement)
{
    struct Case {
        int kind;
        const char* palette;
        int fire, cold, electric, poison;
    };
    for (const Case c :
        { Case { 0, "default", 0, 0, 0, 0 }, Case { 2, "red", 3, 0, 0, 0 }, Case { 3, "orange", 0, 0, 0, 0 },
            Case { 4, "yellow", 0, 0, 3, 0 }, Case { 5, "blue", 0, 3, 0, 0 }, Case { 6, "", 2, 2, 2, 2 } }) {
        SCOPED_TRACE(c.kind);
        const auto slime = slimeAt(c.kind, 40.f, 40.f);
        // The palette is read only after the slime has had one step.
        pass();
        // Kind 6 has no fixed palette to compare, so its empty entry in the table is never used;
        // its change of palette is tested after the loop.
        if (c.kind != 6) {
            EXPECT_EQ(slime->getPaletteName(), c.palette);
        }
        EXPECT_EQ(slime->fireResistance, c.fire);
        EXPECT_EQ(slime->coldResistance, c.cold);
        EXPECT_EQ(slime->electricResistance, c.electric);
        EXPECT_EQ(slime->poisonResistance, c.poison);
        slime->dead = true;
    }
    // The prismatic slime shimmers through every palette, one a step.
    const auto prismatic = slimeAt(6, 40.f, 40.f);
    pass();
    // A copy of the name, so the next pass cannot change the value that is compared below.
    const std::string first = prismatic->getPaletteName();
    pass();
    EXPECT_NE(prismatic->getPaletteName(), first);
}

// ---- Contact ----

TEST_F(SlimeTest, APlainSlimeHurtsOnlyWhenItLandsOnItsVictimOtherKindsOnAnyTouchOncePerCoolDown)
{
    struct Case {
        const char* name;
        int kind;
        bool fromAbove;
        bool hurts;
        // Compared only when the case hurts; the 0 in the first case is a filler.
        int cooldown;
    };
    const Case cases[] = {
        { "plain, from the side", 0, false, false, 0 },
        { "plain, landing on the head", 0, true, true, 60 },
        { "red, from the side", 2, false, true, 60 },
        { "champion, in the air", 0, true, true, 25 },
    };
    const auto player = addPlayer(80.f, 52.f);
    // The player first settles on the floor, because the slimes are placed relative to its
    // position.
    passes(5);
    ASSERT_TRUE(player->onGround);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Full hit points again for each case, since a hit is recognised by hp being below maxHp.
        player->hp = player->maxHp;
        // From above, the slime's bottom edge starts exactly at the player's top. From the side,
        // its right edge reaches 2 pixels into the player's left, so the boxes overlap without any
        // landing.
        const auto slime = c.fromAbove ? slimeAt(c.kind, player->x - 1.f, player->y - Slime::HEIGHT)
                                       : slimeAt(c.kind, player->x - Slime::WIDTH + 2.f, player->y + 5.f);
        // The champion case is recognised by the word in its name, so renaming that case would
        // silently turn it into a plain slime.
        if (std::string(c.name).find("champion") != std::string::npos)
            slime->setChampion(1);
        pass();
        EXPECT_EQ(player->hp < player->maxHp, c.hurts);
        if (c.hurts) {
            // Asserted first because operator[] on a map would insert a missing entry and hide the
            // fact that no hit was recorded.
            ASSERT_EQ(slime->hitCooldowns.count(player), 1u);
            EXPECT_EQ(slime->hitCooldowns[player], c.cooldown);
            EXPECT_EQ(slime->attackPose, 15);
        }
        slime->dead = true;
        // Long enough for the player's own grace after a hit.
        passes(150);
    }
}

// ---- The purple slime ----

TEST_F(SlimeTest, AHiddenPurpleSlimeHangsInItsColumnUntilAPlayerPassesThenDrops)
{
    // x = 37 lies in the column from 32 to 48, whose centre is 40; a box starting at 35 is
    // therefore 10 wide. Its 48 pixels of height are the three free rows, from y = 16 down to the
    // floor at 64.
    const auto slime = slimeAt(1, 37.f, 20.f);
    EXPECT_FLOAT_EQ(slime->x, 35.f) << "centred in its column";
    EXPECT_FLOAT_EQ(slime->y, 16.f) << "its box starts under the ceiling";
    EXPECT_FLOAT_EQ(slime->height, 48.f) << "and spans the free column";
    EXPECT_TRUE(slime->isHidden());
    EXPECT_EQ(slime->depth, -20);
    const auto player = addPlayer(120.f, 52.f);
    DamageInfo hit(5, static_cast<int>(DamageType::PHYSICAL), false, player, player);
    // A return of 0 means the hit was refused; hits that land return 1 in the other tests.
    EXPECT_EQ(slime->hurt(hit), 0) << "it cannot be hurt up there";
    slime->inflictStatusEffect(STATUS_POISONED, 100, 1.f, nullptr);
    EXPECT_FALSE(slime->hasStatusEffect(STATUS_POISONED)) << "nor take status effects";
    passes(20);
    EXPECT_TRUE(slime->isHidden()) << "nobody passed under it";
    slime->updateSprite();
    EXPECT_FLOAT_EQ(slime->currentSprite->getRotation(), 180.f) << "drawn upside down";

    // Puts the player inside the slime's column, where the tall hidden box reaches down to the
    // floor. One pass is enough to set the slime loose.
    player->x = 36.f;
    pass();
    EXPECT_FALSE(slime->isHidden());
    EXPECT_FLOAT_EQ(slime->height, Slime::HEIGHT);
    // The player moves away again so that the slime can fall to the floor undisturbed.
    player->x = 120.f;
    passes(30);
    EXPECT_TRUE(slime->collidesWithTiles) << "it collides again once clear of the ceiling";
    EXPECT_EQ(slime->depth, 3);
    EXPECT_TRUE(slime->onGround);
    EXPECT_FALSE(slime->invulnerable);
}

// ---- Hits and deaths ----

TEST_F(SlimeTest, ARedSlimeThrowsEmbersWhenHitAndDiesWithoutSoundOrParticles)
{
    const auto player = addPlayer(120.f, 52.f);
    const auto red = slimeAt(2, 40.f, 52.f);
    passes(3);
    DamageInfo hit(1, static_cast<int>(DamageType::PHYSICAL), false, player, player);
    ASSERT_EQ(red->hurt(hit), 1);
    const int embers = projectilesOfKind(EMBER);
    EXPECT_GE(embers, 1);
    EXPECT_LE(embers, 3);
    // Events are compared as a difference, since those of earlier steps may still be in the list.
    const int events = countOfType(EntityType::NET_EVENT);
    DamageInfo kill(100, static_cast<int>(DamageType::PHYSICAL), false, player, player);
    ASSERT_EQ(red->hurt(kill), 1);
    EXPECT_TRUE(red->dead);
    EXPECT_EQ(countOfType(EntityType::NET_EVENT), events) << "no death sound, no particles";
    // No pass runs between the two hits, so the first embers are still counted and any increase
    // comes from the death.
    EXPECT_GT(projectilesOfKind(EMBER), embers);

    const auto plain = slimeAt(0, 60.f, 52.f);
    const int before = countOfType(EntityType::NET_EVENT);
    DamageInfo kill2(100, static_cast<int>(DamageType::PHYSICAL), false, player, player);
    plain->hurt(kill2);
    EXPECT_EQ(countOfType(EntityType::NET_EVENT), before + 2) << "the death sound and the burst";
}

TEST_F(SlimeTest, ThePrismaticSlimeIgnoresSpikesAndBouldersAndOnlyTheBossOneDropsTheKey)
{
    const auto player = addPlayer(150.f, 52.f);
    // Bare entities that carry only a type: the slime has to tell spikes and boulders by that type
    // alone.
    const auto spikes = std::make_shared<TestEntity>(EntityType::SPIKES);
    const auto boulder = std::make_shared<TestEntity>(EntityType::BOULDER);
    for (const bool boss : { false, true }) {
        SCOPED_TRACE(boss ? "made from a boss" : "rolled");
        const auto slime = slimeAt(6, 40.f, 52.f);
        slime->isBoss = boss;
        // A falling speed is set so that the check below can show that touching spikes also stops
        // the fall.
        slime->vy = 2.f;
        const float hp = slime->hp;
        DamageInfo spike(20, static_cast<int>(DamageType::PHYSICAL), false, spikes, nullptr);
        slime->hurt(spike);
        EXPECT_FLOAT_EQ(slime->hp, hp);
        EXPECT_FLOAT_EQ(slime->vy, 0.f);
        EXPECT_TRUE(slime->ignoresCollisionWith(boulder));
        // Counted anew in each round, so a key dropped in one round is not credited to the other.
        const int keys = countOfType(EntityType::ITEM, TREASURE_KEY);
        DamageInfo kill(1000, static_cast<int>(DamageType::PHYSICAL), false, player, player);
        slime->hurt(kill);
        EXPECT_TRUE(slime->dead);
        EXPECT_EQ(countOfType(EntityType::ITEM, TREASURE_KEY), keys + (boss ? 1 : 0));
    }
    const auto plain = slimeAt(0, 40.f, 52.f);
    EXPECT_FALSE(plain->ignoresCollisionWith(boulder));
}

TEST_F(SlimeTest, ABoulderInFrontOfAWindingUpSlimeCancelsTheDash)
{
    const auto slime = slimeAt(0, 60.f, 52.f);
    passes(3);
    // The boulder covers x = 54 to 62 and so reaches 2 pixels into the left side of the slime at x
    // = 60, the side it is about to charge toward.
    auto boulder = std::make_shared<TestEntity>(EntityType::BOULDER, 54.f, 50.f, 8.f, 8.f);
    std::shared_ptr<Entity> added = boulder;
    level->addEntity(added);
    slime->aggression = -100;
    // Twenty steps of wind-up cannot run out in the two passes below, so a windUp of 0 can only
    // come from the cancelled charge.
    slime->windUp = 20;
    slime->chargeLeft = true;
    passes(2);
    EXPECT_EQ(slime->windUp, 0);
    EXPECT_EQ(slime->dashTimer, 0) << "no dash";
    EXPECT_EQ(slime->chargeCooldown, 30);
}

TEST_F(SlimeTest, AHitStunStaggersAndCalmsTheSlime)
{
    const auto slime = slimeAt(0, 60.f, 52.f);
    slime->aggression = -20;
    slime->jumpTimer = 10;
    // No pass follows, so the values below are the work of stun() alone: aggression falls by 200,
    // from -20 to -220, and the jump timer rises from 10 to 30.
    slime->stun();
    EXPECT_EQ(slime->aggression, -220);
    EXPECT_EQ(slime->staggerTimer, 22);
    EXPECT_EQ(slime->jumpTimer, 30) << "a crouch is undone";
}

// ---- Replicated state ----

TEST_F(SlimeTest, AClientCopyTakesTheKindAndStateItReceivesAndRefusesAKindOutsideTheTable)
{
    for (const int kind : { 0, 1, 2, 4, 6 }) {
        SCOPED_TRACE(kind);
        const auto slime = slimeAt(kind, 40.f, 52.f);
        passes(2);
        slime->aggression = -150;
        // Each special counter is set only for the kind that is tested with it: the wind-up for
        // kind 0, the lightning charge for kind 4.
        slime->windUp = kind == 0 ? 12 : 0;
        slime->lightningCharge = kind == 4 ? 70 : 0;
        slime->facingLeft = true;
        slime->updateSprite();
        const EntityState state = slime->getEntityState();
        const auto copy = clientCopy<Slime>(EntityType::SLIME, state);
        EXPECT_EQ(copy->kind, kind);
        EXPECT_FLOAT_EQ(copy->maxHp, slime->maxHp) << "the stats of its kind";
        // Only the sign is compared: a negative aggression marks an aggressive slime, and the
        // exact number need not survive the trip.
        EXPECT_LT(copy->aggression, 0) << "an aggressive slime arrives aggressive";
        EXPECT_EQ(copy->windUp, slime->windUp);
        EXPECT_EQ(copy->lightningCharge, slime->lightningCharge);
        EXPECT_FLOAT_EQ(copy->height, slime->height);
        EXPECT_EQ(copy->isHidden(), slime->isHidden());
        copy->updateSprite();
        EXPECT_EQ(copy->currentSprite->getFileName(), slime->currentSprite->getFileName());
        // Packing the copy's state again must give the same flag words, which shows that no field
        // in them is lost or altered on the way.
        const EntityState again = copy->getEntityState();
        EXPECT_EQ(again.flags, state.flags);
        EXPECT_EQ(again.flags2, state.flags2);
        EXPECT_EQ(again.flags3, state.flags3);
        copy->dead = true;
        slime->dead = true;
    }

    const auto slime = slimeAt(2, 40.f, 52.f);
    EntityState bad = slime->getEntityState();
    // The kind sits in the flags from bit 16 up. Setting all three bits of 7 turns the 2 stored
    // there into 7, one past the last kind, 6.
    bad.flags |= 7u << 16;
    // A changed position travels with the bad kind, to show that the state is refused as a whole:
    // x must stay where it was.
    bad.x = 99.f;
    const auto copy = clientCopy<Slime>(EntityType::SLIME, slime->getEntityState());
    const float x = copy->x;
    copy->setEntityState(bad);
    EXPECT_TRUE(logContains("refused a state of slime kind 7"));
    EXPECT_EQ(copy->kind, 2);
    EXPECT_FLOAT_EQ(copy->x, x);

    EntityState broken = slimeAt(1, 40.f, 20.f)->getEntityState();
    // flags5 carries a float of the hidden slime's box as raw bits, so a negative number has to be
    // written through bit_cast; a plain conversion would not keep its bit pattern.
    broken.flags5 = std::bit_cast<std::uint32_t>(-1.f);
    const auto purple = clientCopy<Slime>(EntityType::SLIME, broken);
    EXPECT_TRUE(logContains("refused a purple slime's box"));
}

} // namespace

// Chaos magic: the weighted roll at its bounds, the luck chance, stochastic rounding, and the effects on a real
// player in a level (offline and on the host, whose client runs the body-changing effects itself).
#include "player/PlayerTestSupport.h"

#include "base/Random.h"
#include "combat/Projectile.h"
#include "entity/EntityFactory.h"
#include "entity/StatusEffect.h"
#include "game/Kinds.h"
#include "player/ChaosEffect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <map>
#include <set>

namespace {

// Luck far beyond any stat: every luck roll goes the players' way (or, negated, against them).
constexpr std::int32_t ALWAYS_LUCKY = 1000;
constexpr std::int32_t NEVER_LUCKY = -1000;

TEST(PlayerChaosRollTest, RollsAtTheWeightBoundsPickTheirEffect)
{
    // Neighbouring rolls pin the last roll of one effect and the first of the next, so the upper
    // bounds are inclusive. Rolls 0 to 50 give 51 chances for HURT_AOE, 51 to 150 give 100 for
    // SLAP, and 4276 to 4300 give 25 for SUMMON, the end of the 4301 rolls.
    const struct {
        std::int32_t roll;
        ChaosEffect effect;
    } cases[] = {
        { 0, HURT_AOE },
        { 50, HURT_AOE },
        { 51, SLAP },
        { 150, SLAP },
        { 151, ELEMENTS },
        { 4250, BERSERK },
        { 4251, BOMBS },
        { 4275, BOMBS },
        { 4276, SUMMON },
        { 4300, SUMMON },
        // Outside the roll's range the walk still ends on an effect of the list.
        { -1, HURT_AOE },
        { 4301, SUMMON },
        { INT_MAX, SUMMON },
    };
    for (const auto& c : cases)
        EXPECT_EQ(chaosEffectForRoll(c.roll), c.effect) << "roll " << c.roll;

    EXPECT_STREQ(chaosEffectName(HURT_AOE), "HURT_AOE");
    EXPECT_STREQ(chaosEffectName(SUMMON), "SUMMON");
    // 13 and -1 lie just past either end of the effects, so the name lookup has to check both
    // bounds before it uses the value as an index.
    EXPECT_STREQ(chaosEffectName(13), "UNKNOWN");
    EXPECT_STREQ(chaosEffectName(-1), "UNKNOWN");
}

TEST(PlayerChaosRollTest, RandomRoundKeepsWholeNumbersAndRoundsUpByTheFraction)
{
    // The fixed seed makes the share of round-ups the same on every run, so the tolerance below
    // cannot fail now and then by chance.
    seedRandom(38);
    int ups = 0;
    constexpr int DRAWS = 4000;
    for (int i = 0; i < DRAWS; ++i) {
        // A whole number has no fraction to round up by. It is checked on each pass because a
        // wrong chance of rounding up might not show in a single draw.
        ASSERT_EQ(randomRound(2.f), 2);
        const std::int32_t r = randomRound(2.25f);
        ASSERT_TRUE(r == 2 || r == 3);
        ups += r == 3 ? 1 : 0;
    }
    // A fraction of 0.25 should round up about 1000 times in 4000; the tolerance of 0.03 accepts
    // roughly 880 to 1120.
    EXPECT_NEAR(static_cast<double>(ups) / DRAWS, 0.25, 0.03);
}

// Each test gets a fresh fixture, hence its own room and caster. The tests call the effects
// directly and do not step the world, so timers, velocities and queues are read just as the cast
// left them.
class PlayerChaosTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite. The registered kinds are shared by all its
    // tests, so a test that replaces one has to put it back.
    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
    // The world and the caster are members and already exist when this runs, so the seed fixes the
    // draws of the test body, whatever their construction drew.
    void SetUp() override { seedRandom(1234); }

    // A hostile unit 30 pixels right of the caster, in its sight.
    std::shared_ptr<Unit> addMonster(float dx = 30.f)
    {
        std::shared_ptr<Unit> monster = world.addUnit(EntityType::MINNOW);
        // The caster's own shots carry team 0; another team is what makes this unit a victim for
        // the effects.
        monster->team = 1;
        monster->x = caster.x + dx;
        monster->y = caster.y;
        return monster;
    }
    // Matches on the projectile kind alone and also returns dead projectiles still in the list. A
    // test that casts twice must therefore change the kind of the earlier ones to leave them out.
    template <class T = Projectile> std::vector<std::shared_ptr<T>> projectiles(int kind) const
    {
        std::vector<std::shared_ptr<T>> found;
        for (const std::shared_ptr<Entity>& entity : world.entities) {
            if (auto projectile = std::dynamic_pointer_cast<T>(entity); projectile && projectile->projectileType == kind)
                found.push_back(projectile);
        }
        return found;
    }
    std::size_t countOf(EntityType kind) const
    {
        return static_cast<std::size_t>(std::count_if(world.entities.begin(), world.entities.end(),
            [kind](const std::shared_ptr<Entity>& entity) { return entity->type == kind; }));
    }
    // Counts cells that hold exactly 100; a partly filled cell does not count.
    std::size_t fullWaterCells() const
    {
        return static_cast<std::size_t>(std::count(world.level->fluid.begin(), world.level->fluid.end(), 100));
    }
    // The kinds of the unit's running status effects.
    static std::set<int> statusTypes(const Unit& unit)
    {
        std::set<int> kinds;
        // The walk includes its last kind. A status numbered above it would go unseen, and the
        // tests that expect an empty set would miss it.
        for (int kind = 0; kind <= STATUS_CORRUPTED_FAIRY_FIRE; ++kind) {
            if (unit.hasStatusEffect(kind))
                kinds.insert(kind);
        }
        return kinds;
    }

    // The world must be declared before the caster: members are initialised in this order, and the
    // caster is a reference to a player the world makes.
    PlayerWorld world { OPEN_ROOM };
    SteppedPlayer& caster = world.addPlayer(100.f, 64.f);
};

TEST_F(PlayerChaosTest, LuckChanceIsAFairCoinAtFiveAndStaysFiniteAtExtremes)
{
    // The extra luck tops the caster's own stat up to 5, whatever that stat is: with a stat of 2
    // it would be 3.
    const std::int32_t luk = caster.getStat(6);
    EXPECT_FLOAT_EQ(chaosLuckChance(caster, 5 - luk), 0.5f);
    EXPECT_LT(chaosLuckChance(caster, -50), 1e-8f) << "a destroyed shrine's luck";
    // The extremes must give exactly 0 and 1, so adding the stat to them may neither wrap round to
    // the other sign nor end in a value that is not a number.
    EXPECT_EQ(chaosLuckChance(caster, INT_MIN), 0.f);
    EXPECT_EQ(chaosLuckChance(caster, INT_MAX), 1.f);
}

// Lucky-for-the-players on a monster and unlucky on a player both give the longest time of the element.
TEST_F(PlayerChaosTest, HurtAreaGivesTheElementForTheOutcome)
{
    const std::map<int, std::int32_t> longest = { { STATUS_BURNING, 360 }, { STATUS_FROZEN, 120 },
        { STATUS_POISONED, 180 } };
    // The element is drawn anew for each cast, so several rounds give the different elements a
    // chance to come up; each round checks whichever one it got.
    for (int round = 0; round < 6; ++round) {
        std::shared_ptr<Unit> monster = addMonster();
        ASSERT_TRUE(caster.doChaosEffect(HURT_AOE, ALWAYS_LUCKY, 1.f));
        const std::set<int> kinds = statusTypes(*monster);
        ASSERT_EQ(kinds.size(), 1u);
        const int kind = *kinds.begin();
        ASSERT_TRUE(longest.count(kind)) << kind;
        EXPECT_EQ(monster->getStatusEffect(kind)->duration, longest.at(kind));
        EXPECT_TRUE(statusTypes(caster).empty()) << "a lucky caster spares itself";
        // Nothing steps the world, so the monster stays in the entity list. Dead and on team 0 it
        // is no victim for the next round, and the second half below relies on the caster being
        // alone.
        monster->dead = true;
        monster->team = 0;
    }

    // Alone and unlucky on the host: the caster hurts itself, through its client.
    caster.isServerSide = true;
    for (int round = 0; round < 6; ++round) {
        // The queue keeps what earlier rounds put in, so it is emptied for the count of one to
        // hold.
        caster.pendingStatusEffects.clear();
        ASSERT_TRUE(caster.doChaosEffect(HURT_AOE, NEVER_LUCKY, 1.f));
        ASSERT_EQ(caster.pendingStatusEffects.size(), 1u);
        const StatusEffect& queued = *caster.pendingStatusEffects.front();
        ASSERT_TRUE(longest.count(queued.type)) << queued.type;
        EXPECT_EQ(queued.duration, longest.at(queued.type));
        EXPECT_FLOAT_EQ(queued.level, 0.05f);
        EXPECT_TRUE(statusTypes(caster).empty()) << "the host's copy waits for its client";
    }
}

TEST_F(PlayerChaosTest, HurtAreaAndElementsWithNobodyToHitFail)
{
    // Luck matters here: an unlucky cast takes the caster itself as a victim and succeeds even
    // when it is alone. With a sure lucky roll there is nobody left to hit, and the effect must
    // report failure.
    EXPECT_FALSE(caster.doChaosEffect(HURT_AOE, ALWAYS_LUCKY, 1.f));
    EXPECT_FALSE(caster.doChaosEffect(ELEMENTS, ALWAYS_LUCKY, 1.f));
    EXPECT_TRUE(statusTypes(caster).empty());
    EXPECT_TRUE(projectiles(Projectile::FIREBALL).empty());
    EXPECT_TRUE(projectiles(Projectile::ICEBOLT).empty());
}

TEST_F(PlayerChaosTest, ElementsLuckyHitsEveryVictimWithSplitsUnluckyHitsTheCasterToo)
{
    for (int i = 0; i < 5; ++i)
        addMonster(20.f + 8.f * static_cast<float>(i));
    ASSERT_TRUE(caster.doChaosEffect(ELEMENTS, ALWAYS_LUCKY, 1.f));
    // One cast uses a single element for all its shots, fire or ice by chance. Whichever kind is
    // found has to account for the full count; a mixture would fall short of it.
    std::vector<std::shared_ptr<Projectile>> shots = projectiles(Projectile::FIREBALL);
    if (shots.empty())
        shots = projectiles(Projectile::ICEBOLT);
    // All five victims, each shot splitting into two more.
    ASSERT_EQ(shots.size(), 15u);
    for (const auto& shot : shots) {
        EXPECT_EQ(shot->team, 0);
        EXPECT_EQ(shot->instigator.get(), &caster);
    }
    EXPECT_TRUE(statusTypes(caster).empty());

    // The second half needs a player with no monsters about, so the first cast's entities leave
    // the world. From here on the test uses the new player and no longer the fixture's caster.
    leaveWorld(world.entities);
    SteppedPlayer& unlucky = world.addPlayer(100.f, 64.f);
    ASSERT_TRUE(unlucky.doChaosEffect(ELEMENTS, NEVER_LUCKY, 1.f));
    const std::set<int> kinds = statusTypes(unlucky);
    ASSERT_EQ(kinds.size(), 1u);
    const StatusEffect& effect = *unlucky.getStatusEffect(*kinds.begin());
    // Kind and time are compared as pairs, since a burn with the freeze's time must fail. These
    // times differ from the ones the hurt area gives, 360 for a burn and 120 for a freeze.
    EXPECT_TRUE((effect.type == STATUS_BURNING && effect.duration == 180)
        || (effect.type == STATUS_FROZEN && effect.duration == 150))
        << effect.type << " for " << effect.duration;
}

TEST_F(PlayerChaosTest, PotionEffectsBlessAlliesAndCurseLuckyHostiles)
{
    const std::set<int> good = { STATUS_REGENERATION, STATUS_FEATHERFALL, STATUS_SPEEDY, STATUS_STONE_SKIN,
        STATUS_STRENGTH, STATUS_MAGIC_POWER };
    const std::set<int> bad = { STATUS_POISONED, STATUS_FROZEN, STATUS_FAIRY_FIRE, STATUS_STUNNED };
    // The potions are drawn by chance, hence the rounds. The caster's effects pile up over them,
    // as nothing counts them down, so each round checks again all it has gathered.
    for (int round = 0; round < 8; ++round) {
        std::shared_ptr<Unit> monster = addMonster();
        ASSERT_TRUE(caster.doChaosEffect(POTION_EFFECTS, ALWAYS_LUCKY, 1.f));
        for (int kind : statusTypes(caster))
            EXPECT_TRUE(good.count(kind)) << "caster got " << kind;
        for (int kind : statusTypes(*monster))
            EXPECT_TRUE(bad.count(kind)) << "lucky hostile got " << kind;
        // The loop over the monster's effects would also pass on an empty set; this makes sure
        // that the cast did curse it.
        EXPECT_FALSE(statusTypes(*monster).empty());
        monster->dead = true;
        monster->team = 0;
    }
}

TEST_F(PlayerChaosTest, OnTheHostBodyEffectsOnlyFillTheClientsQueues)
{
    caster.isServerSide = true;
    // Taken before the casts, to show at the end that the slap did not move the host's copy.
    const float vx = caster.vx;
    const float vy = caster.vy;
    // The slap and the berserk get different strengths and lucks, so values swapped between the
    // two queues, or between the two fields, would show.
    EXPECT_TRUE(caster.doChaosEffect(SLAP, 3, 0.5f));
    EXPECT_TRUE(caster.doChaosEffect(BERSERK, -2, 0.75f));
    EXPECT_TRUE(caster.doChaosEffect(TELEPORT, 0, 1.f));
    EXPECT_TRUE(caster.doChaosEffect(TELEPORT_SLOW, 0, 1.f));

    ASSERT_EQ(caster.pendingSlaps.size(), 1u);
    EXPECT_FLOAT_EQ(caster.pendingSlaps[0].strength, 0.5f);
    EXPECT_EQ(caster.pendingSlaps[0].luck, 3);
    ASSERT_EQ(caster.pendingBerserks.size(), 1u);
    EXPECT_FLOAT_EQ(caster.pendingBerserks[0].strength, 0.75f);
    EXPECT_EQ(caster.pendingBerserks[0].luck, -2);
    ASSERT_EQ(caster.pendingChaosTeleports.size(), 1u);
    // The delay is a whole number of 60-step units, one to five of them: 60, 120, 180, 240 or 300.
    EXPECT_EQ(caster.pendingChaosTeleports[0] % 60, 0);
    EXPECT_GE(caster.pendingChaosTeleports[0], 60);
    EXPECT_LE(caster.pendingChaosTeleports[0], 300);
    EXPECT_EQ(caster.pendingSlowTeleports.size(), 1u);

    EXPECT_FALSE(caster.hasStatusEffect(STATUS_STUNNED));
    EXPECT_EQ(caster.vx, vx);
    EXPECT_EQ(caster.vy, vy);
    EXPECT_EQ(caster.chaosTeleportTimer, 0);
    EXPECT_FALSE(caster.isSlowTeleporting);
}

TEST_F(PlayerChaosTest, OfflineBodyEffectsActOnThePlayer)
{
    EXPECT_TRUE(caster.doChaosEffect(SLAP, 0, 1.f));
    ASSERT_TRUE(caster.hasStatusEffect(STATUS_STUNNED));
    EXPECT_EQ(caster.getStatusEffect(STATUS_STUNNED)->duration, 120);
    // A negative vy points up. The slap throws the player up at 1 to just under 5, and to either
    // side at 2 to just under 5, which is why the sideways check takes the absolute value.
    EXPECT_LE(caster.vy, -1.f);
    EXPECT_GT(caster.vy, -5.f);
    EXPECT_GE(std::abs(caster.vx), 2.f);
    EXPECT_LT(std::abs(caster.vx), 5.f);

    EXPECT_TRUE(caster.doChaosEffect(TELEPORT, 0, 1.f));
    EXPECT_EQ(caster.chaosTeleportTimer % 60, 0);
    EXPECT_GE(caster.chaosTeleportTimer, 60);
    EXPECT_LE(caster.chaosTeleportTimer, 300);

    EXPECT_TRUE(caster.doChaosEffect(TELEPORT_SLOW, 0, 1.f));
    EXPECT_TRUE(caster.isSlowTeleporting);
    // Offline there is no client to hand the effects to, so the queues must stay empty; an entry
    // here would mean the effect was both applied and queued.
    EXPECT_TRUE(caster.pendingSlaps.empty());
    EXPECT_TRUE(caster.pendingChaosTeleports.empty());
    EXPECT_TRUE(caster.pendingSlowTeleports.empty());
}

TEST_F(PlayerChaosTest, MagicLuckyFiresThreeWavesAtTheVictims)
{
    std::shared_ptr<Unit> monster = addMonster();
    ASSERT_TRUE(caster.doChaosEffect(MAGIC, ALWAYS_LUCKY, 1.f));
    ASSERT_TRUE(caster.hasStatusEffect(STATUS_MAGIC_POWER));
    EXPECT_EQ(caster.getStatusEffect(STATUS_MAGIC_POWER)->duration, 1800);

    const std::vector<std::shared_ptr<Projectile>> missiles = projectiles(Projectile::MAGIC_MISSILE);
    ASSERT_EQ(missiles.size(), 36u);
    std::map<int, int> byTimer;
    for (const auto& missile : missiles) {
        EXPECT_EQ(missile->target, monster);
        EXPECT_EQ(missile->timer, missile->timerLeft);
        ++byTimer[missile->timer];
        // dmgBase 11 over 4, 3 and 2 shares: 2.75 to 5.5, plus 0 or 1.
        EXPECT_GE(missile->damage, 2);
        // The largest share, 5.5, rounds up to 6 at most, and the extra 1 makes 7. The smallest,
        // 2.75, rounds down to 2 with no extra.
        EXPECT_LE(missile->damage, 7);
    }
    // Later waves fly 30 steps longer each.
    ASSERT_EQ(byTimer.size(), 3u);
    // The map is sorted by timer, so its first key is the earliest wave. A wave at some other
    // spacing would read as 0 below and fail.
    const int first = byTimer.begin()->first;
    EXPECT_EQ(byTimer[first], 12);
    EXPECT_EQ(byTimer[first + 30], 12);
    EXPECT_EQ(byTimer[first + 60], 12);
}

TEST_F(PlayerChaosTest, DigAndBombsScatterTheirProjectiles)
{
    ASSERT_TRUE(caster.doChaosEffect(DIG, 0, 1.f));
    const auto digs = projectiles(Projectile::DIG);
    EXPECT_GE(digs.size(), 2u);
    EXPECT_LE(digs.size(), 4u);
    for (const auto& shot : digs) {
        EXPECT_EQ(shot->team, caster.team);
        EXPECT_EQ(shot->damage, 0);
    }

    // A plain bomb's life, to measure the fuse against.
    auto plain = std::make_shared<Projectile>(0.f, 0.f, 0.f, 0.f, Projectile::BOMB, 0, 0, 0, nullptr,
        Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
    // Bomb fuses are measured as the time beyond this plain life, so the ranges below do not
    // depend on the projectile's own lifetime.
    const int baseLife = world.add(plain)->lifetime;
    plain->dead = true;
    // Marking it dead is not enough, because the search by kind does not look at that; without the
    // change of kind this bomb would be counted among the cast's.
    plain->projectileType = Projectile::UNKNOWN;

    const struct {
        std::int32_t luck;
        int minFuse;
        int maxFuse;
    } cases[] = { { NEVER_LUCKY, 40, 89 }, { ALWAYS_LUCKY, 65, 187 } };
    // The two fuse ranges overlap from 65 to 89, so a single bomb need not tell the luck; each
    // bomb is held to the range of its own cast.
    for (const auto& c : cases) {
        for (const auto& bomb : projectiles(Projectile::BOMB))
            bomb->projectileType = Projectile::UNKNOWN;
        ASSERT_TRUE(caster.doChaosEffect(BOMBS, c.luck, 1.f));
        const auto bombs = projectiles(Projectile::BOMB);
        EXPECT_GE(bombs.size(), 3u);
        EXPECT_LE(bombs.size(), 5u);
        for (const auto& bomb : bombs) {
            EXPECT_EQ(bomb->lifetime, bomb->lifeLeft);
            EXPECT_GE(bomb->lifetime - baseLife, c.minFuse) << "luck " << c.luck;
            EXPECT_LE(bomb->lifetime - baseLife, c.maxFuse) << "luck " << c.luck;
            EXPECT_LT(bomb->y, caster.getCenterY());
        }
    }
}

TEST_F(PlayerChaosTest, WaterFloodsAroundTheCaster)
{
    ASSERT_EQ(fullWaterCells(), 0u);
    ASSERT_TRUE(caster.doChaosEffect(WATER, 0, 1.f));
    // The 7 x 7 tiles around the caster's centre tile, less the room's solid ring, four cells each.
    const int column0 = static_cast<int>(caster.getCenterX() / 16.f - 3.f);
    const int row0 = static_cast<int>(caster.getCenterY() / 16.f - 3.f);
    std::size_t open = 0;
    for (int column = column0; column <= column0 + 6; ++column) {
        // A place outside the level has no tile and is ruled out before its solidity is asked for.
        for (int row = row0; row <= row0 + 6; ++row)
            open += world.level->getTile(column, row) != nullptr && !world.level->isTileSolid(column, row) ? 1 : 0;
    }
    // With no open tile the next check would compare 0 with 0 and pass without any water.
    ASSERT_GT(open, 0u);
    EXPECT_EQ(fullWaterCells(), 4 * open);
    EXPECT_TRUE(world.level->isPointInWater(caster.getCenterX(), caster.getCenterY()));
}

// A stand-in fish for the count: the table's line for the kind with a make function of the test's own.
struct Fish : HeldUnit {
    Fish()
        : HeldUnit(EntityType::MINNOW)
    {
    }
};

TEST_F(PlayerChaosTest, WaterOnAFloodedActSpawnsTenMinnowsAndNoWater)
{
    PlayerWorld flooded { OPEN_ROOM, 5 };
    SteppedPlayer& swimmer = flooded.addPlayer(100.f, 64.f);
    // A copy, not a reference, so it still holds the old line after the kind is registered again
    // with the test's make function.
    const EntityFactory::KindLine original = EntityFactory::getKind(EntityType::MINNOW);
    EntityFactory::KindLine line = original;
    line.make = [](const EntityFactory::Making&) -> std::shared_ptr<Entity> { return std::make_shared<Fish>(); };
    EntityFactory::registerKind(EntityType::MINNOW, line);

    const bool result = swimmer.doChaosEffect(WATER, 0, 1.f);
    EntityFactory::registerKind(EntityType::MINNOW, original);

    EXPECT_TRUE(result);
    std::vector<std::shared_ptr<Entity>> fish;
    std::copy_if(flooded.entities.begin(), flooded.entities.end(), std::back_inserter(fish),
        [](const std::shared_ptr<Entity>& entity) { return entity->type == EntityType::MINNOW; });
    ASSERT_EQ(fish.size(), 10u);
    for (const auto& one : fish) {
        // The fish appear in a box 64 pixels wide about the swimmer's centre, from 16 pixels above
        // it down to its level.
        EXPECT_GE(one->x, swimmer.getCenterX() - 32.f);
        EXPECT_LT(one->x, swimmer.getCenterX() + 32.f);
        EXPECT_GE(one->y, swimmer.getCenterY() - 16.f);
        EXPECT_LE(one->y, swimmer.getCenterY());
    }
    EXPECT_EQ(std::count(flooded.level->fluid.begin(), flooded.level->fluid.end(), 100), 0);
}

TEST_F(PlayerChaosTest, OutOfRangeEffectAndClientCastDoNothing)
{
    EXPECT_FALSE(caster.doChaosEffect(static_cast<ChaosEffect>(13), 0, 1.f));
    EXPECT_FALSE(caster.doChaosEffect(static_cast<ChaosEffect>(-1), 0, 1.f));
    EXPECT_FALSE(caster.doChaosEffect(SUMMON, 0, 1.f)) << "a summon never counts as a success";

    caster.isClientSide = true;
    const std::size_t before = world.entities.size();
    // An effect can also fail for want of a victim, so one refused cast would prove little; fifty
    // rolls reach a range of effects, and each must be refused.
    for (int i = 0; i < 50; ++i)
        EXPECT_FALSE(caster.castChaos(0.f, 0));
    EXPECT_EQ(world.entities.size(), before);
    EXPECT_TRUE(statusTypes(caster).empty());
}

// Many casts on the host with a seeded generator: the roll reaches the queued effects in about their share, and
// the host's copy of the player is never slapped or sent berserk itself.
TEST_F(PlayerChaosTest, CastsOnTheHostFollowTheWeights)
{
    // On the host the body effects wait in queues that nothing here empties, so the queue sizes
    // count how often each effect was rolled.
    caster.isServerSide = true;
    constexpr int CASTS = 430;
    for (int i = 0; i < CASTS; ++i) {
        caster.castChaos(0.f, 0);
        // The velocity is cleared after each cast, so that no push carries over from one cast to
        // the next.
        caster.vx = 0.f;
        caster.vy = 0.f;
    }
    // Weights out of 4301 rolls: slap 100, the two teleports and berserk 500 each (a few double casts add more).
    EXPECT_GE(caster.pendingSlaps.size(), 3u);
    EXPECT_LE(caster.pendingSlaps.size(), 25u);
    for (const std::size_t queued :
        { caster.pendingBerserks.size(), caster.pendingChaosTeleports.size(), caster.pendingSlowTeleports.size() }) {
        // 430 casts are about a tenth of the 4301 rolls, so some 50 of each of these effects are
        // expected and some 10 slaps; the limits leave wide room on both sides.
        EXPECT_GE(queued, 25u);
        EXPECT_LE(queued, 80u);
    }
    EXPECT_FALSE(caster.hasStatusEffect(STATUS_STUNNED));
    EXPECT_FALSE(caster.hasStatusEffect(STATUS_BERSERK));
    EXPECT_EQ(caster.chaosTeleportTimer, 0);
    EXPECT_FALSE(caster.isSlowTeleporting);
    // Effects that do not act on the player's body are not queued: the host makes their
    // projectiles itself.
    EXPECT_GT(countOf(EntityType::PROJECTILE), 0u);
}

} // namespace

// Ground fire, smoke and spores, stepped by the entity pass (the local game's, or a client's) on tile levels.
#include "../player/PlayerTestSupport.h"
#include "combat/Projectile.h"
#include "combat/SpellEntity.h"
#include "net/events/NetEvent.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

// A room of width x height tiles, solid round the edge.
std::vector<std::string> room(int width, int height)
{
    // Each row begins as the same walled row and only the first and last are replaced, so width
    // must be at least 2 and height at least 1. room(20, 16) gives rows of one wall, 18 open tiles
    // and one wall; at 16 pixels a tile its floor starts at y 240.
    std::vector<std::string> rows(static_cast<std::size_t>(height), "#" + std::string(width - 2, '.') + "#");
    rows.front() = rows.back() = std::string(width, '#');
    return rows;
}

struct GroundWorld : PlayerWorld {
    explicit GroundWorld(const std::vector<std::string>& rows, bool clientSide = false)
        : PlayerWorld(rows)
    {
        // The base has already built the level here, and no spell has been added yet, so each
        // spell of the test meets the right side from its first moment.
        level->isClientSide = clientSide;
    }

    std::shared_ptr<SpellEntity> cast(int kind, float px, float py, bool left = false)
    {
        return add(std::make_shared<SpellEntity>(kind, 0, px, py, left, nullptr));
    }

    // Entities that appeared since the last call and pass the test.
    template <class Test> int fresh(Test test)
    {
        // Counts only what is new since the last call with a matching test, which turns the
        // growing entity list into a count per step.
        int n = 0;
        for (const auto& e : entities) {
            // The test runs before the insert, so an entity that fails it stays unmarked: counting
            // embers does not use up the sounds made in the same step.
            if (test(*e) && seen.insert(e.get()).second)
                ++n;
        }
        return n;
    }
    int freshProjectiles(int kind)
    {
        return fresh([kind](const Entity& e) {
            // The type is checked first because the static cast is only valid for a projectile.
            return e.type == EntityType::PROJECTILE && static_cast<const Projectile&>(e).projectileType == kind;
        });
    }
    int freshSounds()
    {
        return fresh([](const Entity& e) {
            return e.type == EntityType::NET_EVENT && static_cast<const NetEvent&>(e).kind == NetEvent::KIND_SOUND;
        });
    }
    // Tells a spell that is merely dead from one that has left the world; the caller's own pointer
    // keeps the object alive either way.
    bool inList(const std::shared_ptr<SpellEntity>& spell) const
    {
        for (const auto& e : entities)
            if (e == spell)
                return true;
        return false;
    }
    std::uint32_t particles() const { return level->getParticleSystem()->getAllocatedCount(); }

    // Shared by all the fresh counts of one world. The addresses are compared and never followed.
    std::set<const Entity*> seen;
};

// A flame pillar given its life as its caster gives it.
std::shared_ptr<SpellEntity> flamePillar(GroundWorld& world, float px, float py, int timer)
{
    auto pillar = world.cast(SpellEntity::FLAME_PILLAR, px, py);
    // Set after the cast, so that it replaces whatever timer the spell got when it was made and
    // added.
    pillar->timer = timer;
    return pillar;
}

// The timer is read after the step, so a pillar given 31 records 30 first and 0 last.
struct PillarStep {
    int remaining;
    int embers;
    int sounds;
};

// Steps the pillar until it dies; each step's remaining timer, embers and sounds.
std::vector<PillarStep> burnOut(GroundWorld& world, const SpellEntity& pillar)
{
    std::vector<PillarStep> steps;
    // The cap of 100 ends the loop for a pillar that never dies; the callers' checks on the number
    // of steps then fail.
    while (!pillar.dead && steps.size() < 100) {
        world.play(1);
        steps.push_back({ pillar.timer, world.freshProjectiles(Projectile::EMBER), world.freshSounds() });
    }
    return steps;
}

} // namespace

TEST(SpellGround, AFlamePillarLandingHalvesWhatIsLeftAndSpitsEmbersOnMultiplesOfTwelve)
{
    GroundWorld world(room(20, 16));
    // A life of 200 outlasts the fall, for which the loop below allows 100 steps.
    const auto pillar = flamePillar(world, 100.f, 40.f, 200);
    // It falls from the air onto the floor.
    int fell = 0;
    // onGround means something only after a step, so one is played before it is first read.
    do {
        world.play(1);
        ++fell;
    } while (!pillar->onGround && fell < 100);
    ASSERT_TRUE(pillar->onGround);
    // The results are dropped on purpose: the calls mark what was made during the fall as seen, so
    // that burnOut counts from here on.
    world.freshProjectiles(Projectile::EMBER);
    world.freshSounds();
    // Landing with 37 steps left (this step's countdown takes 38 to 37): it carries on with 18.
    pillar->timer = 38;
    const std::vector<PillarStep> steps = burnOut(world, *pillar);
    ASSERT_FALSE(steps.empty());
    EXPECT_EQ(steps.front().remaining, 18);
    // The records run from 18 down to 0, which makes 19. Embers are due at 12 and 0, the sound
    // only at 0.
    ASSERT_EQ(steps.size(), 19u) << "18 more steps after landing, dead at 0";
    for (const PillarStep& step : steps) {
        EXPECT_EQ(step.embers, step.remaining % 12 == 0 ? 1 : 0) << step.remaining;
        EXPECT_EQ(step.sounds, step.remaining % 24 == 0 ? 1 : 0) << step.remaining;
    }
}

TEST(SpellGround, AFlamePillarInTheAirStillSpitsEmbersAndTheSoundOnMultiplesOfTwentyFour)
{
    // The floor of a room 30 tiles high starts at y 464, too far down to reach from y 20 in 31
    // steps. A landing would halve the timer and shorten the list.
    GroundWorld world(room(20, 30));
    const auto pillar = flamePillar(world, 100.f, 20.f, 31);
    const std::vector<PillarStep> steps = burnOut(world, *pillar);
    ASSERT_EQ(steps.size(), 31u) << "no landing on the way";
    int embers = 0;
    int sounds = 0;
    for (const PillarStep& step : steps) {
        EXPECT_EQ(step.embers, step.remaining % 12 == 0 ? 1 : 0) << step.remaining;
        EXPECT_EQ(step.sounds, step.remaining % 24 == 0 ? 1 : 0) << step.remaining;
        embers += step.embers;
        sounds += step.sounds;
    }
    EXPECT_EQ(embers, 3); // at 24, 12 and 0
    EXPECT_EQ(sounds, 2); // at 24 and 0
    // The embers weave for 25 steps.
    for (const auto& e : world.entities) {
        if (e->type != EntityType::PROJECTILE)
            continue;
        const auto& ember = static_cast<const Projectile&>(*e);
        EXPECT_TRUE(ember.weaves);
        EXPECT_EQ(ember.timer, 25);
    }
}

TEST(SpellGround, AFlamePillarOnAClientCopyMakesNoEmbersOfItsOwn)
{
    // The server's pillar spits the embers, and they reach the client like any projectile; a client copy that
    // made its own would show every ember twice.
    GroundWorld world(room(20, 30), true);
    const auto pillar = flamePillar(world, 100.f, 20.f, 31);
    EntityHandler::NetIdMap byNetId;
    // Clients step their entities through interpolate, not through the local pass. 31 calls take
    // the timer through 24, 12 and 0, the very steps on which the pillar above spits, so finding
    // no embers proves something.
    for (int i = 0; i < 31; ++i)
        EntityHandler::interpolate(world.entities, world.tree, byNetId);
    EXPECT_EQ(pillar->timer, 0);
    EXPECT_EQ(world.freshProjectiles(Projectile::EMBER), 0);
    EXPECT_EQ(world.freshSounds(), 0);
}

TEST(SpellGround, AFireWaveLivesItsTimeInTheOpenAndDiesAtTheEndOfASurgeAgainstAWall)
{
    struct Row {
        const char* name;
        float x;
        bool left;
        int minSteps;
        int maxSteps;
    };
    // The right wall starts at x 624, so 611 leaves 13 pixels before it; the left wall ends at 16,
    // so 17 leaves one. The wave in the open faces left from 600 with nearly the whole room ahead.
    const Row rows[] = {
        { "in the open", 600.f, true, 300, 300 },
        { "pressed against the right wall", 40 * 16.f - 16.f - 13.f, false, 49, 51 },
        { "pressed against the left wall", 17.f, true, 49, 51 },
    };
    for (const Row& row : rows) {
        GroundWorld world(room(40, 8));
        // The floor starts at y 112, so the wave's top is put 12 pixels above it.
        const auto wave = world.cast(SpellEntity::FIRE_WAVE, row.x, 112.f - 12.f, row.left);
        int died = 0;
        // 320 steps exceed the longest life expected. A wave that never dies leaves died at 0 and
        // fails the lower bound.
        for (int i = 1; i <= 320 && died == 0; ++i) {
            world.play(1);
            if (wave->dead)
                died = i;
            // The flame stands on the body's bottom.
            EXPECT_FLOAT_EQ(wave->collisionBox.offsetY + wave->collisionBox.height, 12.f);
        }
        EXPECT_GE(died, row.minSteps) << row.name;
        EXPECT_LE(died, row.maxSteps) << row.name;
        EXPECT_TRUE(wave->altHitboxEnabled);
    }
}

TEST(SpellGround, StealthSmokePuffsElevenParticlesAStepUntilItsLastTenSteps)
{
    GroundWorld world(room(20, 8));
    const auto smoke = world.cast(SpellEntity::STEALTH_SMOKE, 100.f, 80.f);
    std::vector<int> puffs;
    while (!smoke->dead && puffs.size() < 40) {
        const std::uint32_t before = world.particles();
        world.play(1);
        // The particle count covers the whole level, so only the difference across one step gives
        // that step's puff.
        puffs.push_back(static_cast<int>(world.particles() - before));
    }
    // Twelve steps of 11 particles, then ten of none: comparing whole lists also fixes the life at
    // 22 steps.
    std::vector<int> expected(12, 11);
    expected.resize(22, 0);
    EXPECT_EQ(puffs, expected);
}

TEST(SpellGround, APoisonSporeBurstsOnlyOnTheAuthorityAndStaysTwoHundredStepsDead)
{
    const auto spore = [](GroundWorld& world) { return world.cast(SpellEntity::POISON_SPORE, 100.f, 90.f); };

    {
        GroundWorld world(room(20, 8));
        const auto made = spore(world);
        int steps = 0;
        while (!made->dead && steps < 300) {
            world.play(1);
            ++steps;
        }
        ASSERT_TRUE(made->dead) << "it settles and bursts";
        // This call also marks the cloud as seen, so the count of 0 at the end means that no
        // second one was made.
        EXPECT_EQ(world.freshProjectiles(Projectile::POISON_CLOUD), 1);
        EXPECT_TRUE(made->mirrored) << "it spun once it began to fall";
        // Checks both sides of the limit: still listed after 200 more steps, gone after the 201st.
        world.play(200);
        EXPECT_TRUE(world.inList(made)) << "200 steps dead in the world";
        world.play(1);
        EXPECT_FALSE(world.inList(made));
        EXPECT_EQ(world.freshProjectiles(Projectile::POISON_CLOUD), 0) << "one burst only";
    }
    {
        GroundWorld world(room(20, 8), true);
        const auto made = spore(world);
        EntityHandler::NetIdMap byNetId;
        // As many steps as the authority's spore is allowed for its burst. The resting state is
        // set again before each one, since a step may change it.
        for (int i = 0; i < 300; ++i) {
            // The server's snapshots keep it resting on the floor.
            made->onGround = true;
            made->vx = made->vy = 0.f;
            EntityHandler::interpolate(world.entities, world.tree, byNetId);
        }
        EXPECT_FALSE(made->dead) << "a client copy never bursts";
        EXPECT_EQ(world.freshProjectiles(Projectile::POISON_CLOUD), 0);
    }
}

// Portals, webs, ice and blades, stepped by the local game's entity pass on a small tile level.
#include "../player/PlayerTestSupport.h"
#include "combat/SpellEntity.h"
#include "entity/EntityTestSupport.h"
#include "net/events/NetEvent.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Adds casting, monster and counting helpers to PlayerWorld. Charges, waits, events and particles
// belong to one world, so the tests that loop over rows or cases build a new one for each.
struct PortalWorld : PlayerWorld {
    explicit PortalWorld(bool clientSide = false)
        : PlayerWorld(OPEN_ROOM)
    {
        // Set before any spell or monster exists, so everything added later meets the chosen side
        // from its first step.
        level->isClientSide = clientSide;
    }

    std::shared_ptr<SpellEntity> cast(int kind, float px, float py, std::shared_ptr<Entity> caster = nullptr)
    {
        // The caster may be null. The false is the facing; the wind slash test builds its spell
        // directly because it needs both facings.
        return add(std::make_shared<SpellEntity>(kind, 0, px, py, false, std::move(caster)));
    }

    // A portal entrance: its set-up gives it 15 charges, spent only by teleports.
    std::shared_ptr<SpellEntity> entrance(std::shared_ptr<Entity> caster = nullptr)
    {
        return cast(SpellEntity::PORTAL_ENTRANCE, 40.f, 80.f, std::move(caster));
    }

    std::shared_ptr<TestMonster> monster(float px, float py)
    {
        auto made = std::make_shared<TestMonster>();
        made->x = px;
        made->y = py;
        return add(made);
    }

    int events(NetEvent::Kind kind) const
    {
        int n = 0;
        // The type test comes first and short-circuits, so the cast only ever sees net events.
        // Events stay in the list: after a gap of 30 steps the first teleport's sound is still
        // counted.
        for (const auto& e : entities)
            n += e->type == EntityType::NET_EVENT && static_cast<const NetEvent&>(*e).kind == kind ? 1 : 0;
        return n;
    }

    // A running count: compare two readings, since the number itself includes whatever was
    // allocated earlier.
    std::uint32_t particles() const { return level->getParticleSystem()->getAllocatedCount(); }
};

} // namespace

TEST(SpellPortals, TheEntranceSoundsAndSpendsAChargeAtMostOncePerThirtySteps)
{
    struct Row {
        int gap; // steps between the two teleports
        int sounds;
        int chargesLeft;
    };
    // The rows stand on both sides of the limit. At 29 steps the second teleport is free and
    // silent, 15 - 1 = 14; at 30 it is charged and heard, 15 - 2 = 13.
    const Row rows[] = {
        { 0, 1, 14 },
        { 10, 1, 14 },
        { 29, 1, 14 },
        { 30, 2, 13 },
    };
    for (const Row& row : rows) {
        PortalWorld world;
        const auto entrance = world.entrance();
        const auto first = world.monster(100.f, 80.f);
        const auto second = world.monster(130.f, 80.f);
        const sf::Vector2f exit(250.f, 40.f);

        // Called directly, so the monsters need not touch the entrance and the gap between the two
        // teleports is exactly the steps played.
        entrance->teleportEntity(first, exit);
        world.play(row.gap);
        entrance->teleportEntity(second, exit);

        EXPECT_FLOAT_EQ(first->getCenterX(), exit.x) << row.gap;
        EXPECT_FLOAT_EQ(first->getCenterY(), exit.y) << row.gap;
        // The second monster is moved in every row, even at gap 0: the wait limits the sound and
        // the charge, not the teleport.
        EXPECT_FLOAT_EQ(second->getCenterX(), exit.x) << row.gap;
        EXPECT_FLOAT_EQ(second->getCenterY(), exit.y) << row.gap;
        EXPECT_EQ(world.events(NetEvent::KIND_SOUND), row.sounds) << row.gap;
        // An entrance's timer counts charges, not steps, so the steps played in between take
        // nothing off it.
        EXPECT_EQ(entrance->timer, row.chargesLeft) << row.gap;
    }
}

TEST(SpellPortals, TeleportBurstsAtBothEndsAndNothingOnAClientCopy)
{
    for (const bool client : { false, true }) {
        PortalWorld world(client);
        const auto entrance = world.entrance();
        const auto unit = world.monster(100.f, 80.f);
        entrance->teleportEntity(unit, sf::Vector2f(250.f, 40.f));
        // The move itself happens on both sides; only the events differ.
        EXPECT_FLOAT_EQ(unit->getCenterX(), 250.f) << client;
        EXPECT_FLOAT_EQ(unit->getCenterY(), 40.f) << client;
        EXPECT_EQ(world.events(NetEvent::KIND_PARTICLES), client ? 0 : 2) << client;
        EXPECT_EQ(world.events(NetEvent::KIND_SOUND), client ? 0 : 1) << client;
    }
}

TEST(SpellPortals, TheLastChargeClosesTheEntranceAndLetsThePlayerGoOfBothSpells)
{
    for (const bool playerCaster : { true, false }) {
        PortalWorld world;
        Player& player = world.addPlayer(100.f, 80.f);
        // Both branches are cast to the same pointer type, which the conditional operator needs.
        const std::shared_ptr<Entity> caster = playerCaster
            ? std::static_pointer_cast<Entity>(player.shared_from_this())
            : std::static_pointer_cast<Entity>(world.monster(150.f, 80.f));
        const auto portal = world.cast(SpellEntity::PORTAL, 250.f, 40.f, caster);
        const auto entrance = world.entrance(caster);
        // Held by the player in both runs, even when a monster is the caster, so the second run
        // shows that the caster decides what is let go.
        player.heldSpell = portal;
        player.heldSpell2 = entrance;
        // One charge left, so a single teleport is enough to close it.
        entrance->timer = 1;

        // If the timer also ran down by steps, a value of 1 would not outlast these five.
        world.play(5);
        EXPECT_FALSE(entrance->dead) << "charges are spent only by teleports";
        entrance->teleportEntity(world.monster(100.f, 80.f), sf::Vector2f(250.f, 40.f));
        world.play(1);
        EXPECT_TRUE(entrance->dead) << playerCaster;
        EXPECT_EQ(portal->dead, playerCaster) << playerCaster;
        EXPECT_EQ(player.heldSpell == nullptr, playerCaster) << playerCaster;
        EXPECT_EQ(player.heldSpell2 == nullptr, playerCaster) << playerCaster;
    }
}

TEST(SpellPortals, AnIceShardDiesWithItsUnitAndALooseOneStaysPut)
{
    PortalWorld world;
    const auto unit = world.monster(100.f, 80.f);
    const auto attached = world.cast(SpellEntity::ICE_SHARD, 102.f, 82.f);
    const auto loose = world.cast(SpellEntity::ICE_SHARD, 200.f, 60.f);
    // This link is the only thing that sets the two shards apart. It is made before the first
    // step, which already chooses between solid and passable.
    attached->frozenTarget = unit;

    world.play(1);
    EXPECT_FALSE(attached->collidesWithEntities);
    EXPECT_FALSE(attached->solid);
    EXPECT_TRUE(loose->collidesWithEntities) << "a loose block stands in the way";
    EXPECT_TRUE(loose->solid);

    // Shoved, the loose block is back at its place the next step.
    loose->vx = 4.f;
    loose->vy = -3.f;
    // Both position and velocity are disturbed; the block has to cancel the two of them to be at
    // 200, 60 again.
    loose->x += 7.f;
    world.play(1);
    EXPECT_FLOAT_EQ(loose->x, 200.f);
    EXPECT_FLOAT_EQ(loose->y, 60.f);

    unit->dead = true;
    world.play(1);
    EXPECT_TRUE(attached->dead) << "dead the same step as its unit";
    EXPECT_FALSE(loose->dead);
}

TEST(SpellPortals, AWebWeakensByOneEveryThirtyStepsUntilItBurns)
{
    struct Row {
        int steps;
        float strength;
    };
    // The first step is tick 0.
    const Row rows[] = { { 1, 39.f }, { 30, 39.f }, { 31, 38.f }, { 61, 37.f }, { 120, 36.f } };
    // Strength drops on ticks 0, 30, 60 and 90. From 40, 31 steps reach tick 30 and take two,
    // leaving 38; 120 steps end at tick 119 and take four, leaving 36.
    for (const Row& row : rows) {
        PortalWorld world;
        const auto web = world.cast(SpellEntity::WEB, 100.f, 60.f);
        world.play(row.steps);
        EXPECT_FLOAT_EQ(web->webStrength, row.strength) << row.steps;
        EXPECT_FALSE(web->burning);
    }
}

TEST(SpellPortals, ABurningWebSparksEveryOtherStepThenFadesOut)
{
    PortalWorld world;
    const auto web = world.cast(SpellEntity::WEB, 100.f, 60.f);
    world.play(5);
    // Set alight by a burning body (its contact rule).
    web->burnTimer = 60;
    // Read after the web is alight, so only particles from the burning count.
    const std::uint32_t before = world.particles();
    std::vector<int> sparkSteps;
    // Sparks on steps 1, 3, 5 up to 59 make the 30 expected below; the first and last entries pin
    // down that the odd steps have them.
    for (int i = 1; i <= 59; ++i) {
        const std::uint32_t was = world.particles();
        world.play(1);
        if (world.particles() > was)
            sparkSteps.push_back(i);
        EXPECT_TRUE(web->burning) << i;
    }
    EXPECT_EQ(world.particles() - before, 30u);
    EXPECT_EQ(sparkSteps.front(), 1);
    EXPECT_EQ(sparkSteps.back(), 59);
    EXPECT_FLOAT_EQ(web->webStrength, 0.f) << "burnt through";
    // 20 steps of fading, no more sparks, still burning.
    world.play(19);
    EXPECT_FALSE(web->dead);
    EXPECT_EQ(world.particles() - before, 30u);
    // The 20th fading step is the last: 59 + 20 = 79 steps after it was lit.
    world.play(1);
    EXPECT_TRUE(web->dead);
    EXPECT_TRUE(web->burning);
}

TEST(SpellPortals, AWindSlashLivesAsLongAsItsAnimation)
{
    for (const bool left : { false, true }) {
        PortalWorld world;
        const auto slash
            = world.add(std::make_shared<SpellEntity>(SpellEntity::WIND_SLASH, 0, 100.f, 60.f, left, nullptr));
        ASSERT_NE(slash->sprite, nullptr);
        // Zero means not finished yet, which is free to use because the steps count from 1.
        int finishedAt = 0;
        // The bound keeps a slash that never ends from looping forever; the check after the loop
        // then fails.
        for (int i = 1; i <= 30 && !slash->dead; ++i) {
            world.play(1);
            // Only the first finished step is kept, as the death is measured from it.
            if (finishedAt == 0 && slash->sprite->finished)
                finishedAt = i;
            // The slash is still alive on the step its animation finishes and dead on the next
            // one.
            EXPECT_EQ(slash->dead, finishedAt != 0 && i > finishedAt) << left << " step " << i;
        }
        // Rules out an animation that is over at once, which would make the check above say
        // little.
        EXPECT_GT(finishedAt, 1);
        EXPECT_TRUE(slash->dead);
        EXPECT_EQ(slash->sprite->isFlipped(), left);
    }
}

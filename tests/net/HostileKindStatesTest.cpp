// States no server of ours sends, applied to the kind table's network copy of a kind as a game update applies
// them: a position that is not a number or lies far off any floor, a velocity that is not a number or far faster
// than any body, hit points that are not a number, a point carried in the flag words (an anchor, a flight point) far
// off the floor. The copy keeps what was hostile of the first three, and its interpolation in the client's level
// stays on the floor. The rows are states the kind_states fuzz entry found
// reaching a tile lookup or a particle the copy makes, and the same places given to the other kinds whose readers
// take the place themselves.

#include "entity/Entity.h"
#include "entity/EntityHandler.h"
#include "entity/EntityState.h"
#include "entity/EntityType.h"
#include "entity/bvhTree.h"
#include "monsters/CreatureKit.h"
#include "monsters/FishMan.h"
#include "monsters/Zombie.h"
#include "net/events/NetEvent.h"
#include "resources/gfx/ParticleSystem.h"
#include "resources/gfx/Sprite.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>

namespace {

TEST(HostileKindStatesTest, ACopyKeepsItsPlaceSpeedAndHitPointsWhenAStateCarriesWhatNoServerSends)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float infinity = std::numeric_limits<float>::infinity();
    struct Row {
        EntityType kind;
        const char* what;
        std::function<void(EntityState&)> hostile;
        // The hostile state is the copy's first (what a reader takes only from its first state).
        bool first = false;
    };
    const Row rows[] = {
        { EntityType::HARPY, "a velocity that is not a number", [nan](EntityState& s) { s.dx = nan; } },
        { EntityType::BAT, "a position that is not a number", [nan](EntityState& s) { s.x = nan; } },
        { EntityType::GOLEM, "an infinite fall", [infinity](EntityState& s) { s.dy = infinity; } },
        { EntityType::DOODAD, "a height far below every floor", [](EntityState& s) { s.y = 3.69e19f; } },
        { EntityType::FAIRY_CAGE, "a place far to the left", [](EntityState& s) { s.x = -1.7e38f; } },
        { EntityType::BEHEMOTH_HAND, "a huge speed", [](EntityState& s) { s.dx = 2.2e12f; } },
        { EntityType::BOSS_BROOD_DEMON, "huge negative speeds",
            [](EntityState& s) { s.dx = s.dy = -3.38e22f; } },
        { EntityType::BOSS_TOWER_SERPENT, "a height that is not a number", [nan](EntityState& s) { s.y = nan; } },
        { EntityType::BOSS_CHIMERA_TAIL, "a place far to the right", [](EntityState& s) { s.x = 1.08e17f; } },
        { EntityType::ITEM, "a position that is not a number", [nan](EntityState& s) { s.x = nan; } },
        { EntityType::NET_EVENT, "a position that is not a number", [nan](EntityState& s) { s.x = nan; } },
        { EntityType::GOLEM, "hit points that are not a number", [nan](EntityState& s) { s.hp = nan; } },
        { EntityType::PLAYER, "a place far to the right", [](EntityState& s) { s.x = 1.27e30f; } },
        { EntityType::PLAYER, "a fall that is not a number", [nan](EntityState& s) { s.dy = nan; } },
        { EntityType::PLAYER, "a huge speed", [](EntityState& s) { s.dx = 1.64e31f; } },
        { EntityType::SHOP, "a position that is not a number", [nan](EntityState& s) { s.x = nan; } },
        { EntityType::SHOP, "a height far above every floor", [](EntityState& s) { s.y = -2.3e18f; } },
        { EntityType::TOWER_DOOR, "a place far to the right", [](EntityState& s) { s.x = 1e20f; } },
        { EntityType::CONVEYOR, "a height that is not a number", [nan](EntityState& s) { s.y = nan; } },
        { EntityType::FALLING_DOOR, "an infinite height", [infinity](EntityState& s) { s.y = infinity; } },
        { EntityType::TELEPORTAL, "a place far to the left", [](EntityState& s) { s.x = -3e9f; } },
        { EntityType::CHEST, "a position that is not a number", [nan](EntityState& s) { s.x = nan; } },
        { EntityType::MAGIC_BLOCK, "a height far below every floor", [](EntityState& s) { s.y = 7e12f; } },
        { EntityType::BOULDER, "a position that is not a number", [nan](EntityState& s) { s.x = nan; } },
        { EntityType::SHRINE, "a place far to the right", [](EntityState& s) { s.x = 2e38f; } },
        { EntityType::BOULDER_TRAP, "an infinite place", [infinity](EntityState& s) { s.x = -infinity; } },
        { EntityType::GRAPPLE, "a place far to the left", [](EntityState& s) { s.x = -5e12f; } },
        { EntityType::GRAPPLE, "a huge speed", [](EntityState& s) { s.dx = 3e11f; } },
        { EntityType::PET_DOG, "a huge speed",
            [](EntityState& s) {
                s.flags = 1u << 7; // alive
                s.dy = 1e15f;
            } },
        { EntityType::BOULDER, "a speed that is not a number", [nan](EntityState& s) { s.dx = nan; } },
        { EntityType::BOULDER_TRAP, "a huge fall", [](EntityState& s) { s.dy = 9e20f; } },
        { EntityType::ELEC_TRAP, "a height that is not a number", [nan](EntityState& s) { s.y = nan; } },
        { EntityType::SPIKES, "a place far to the left", [](EntityState& s) { s.x = -1e30f; } },
        { EntityType::SPIKE_TRAP, "a resting height that is not a number", [nan](EntityState& s) { s.y = nan; } },
        { EntityType::DART_TRAP, "a height far below every floor", [](EntityState& s) { s.y = 5e17f; } },
        { EntityType::BONFIRE, "a position that is not a number", [nan](EntityState& s) { s.x = nan; } },
        { EntityType::GRAVE, "a place far to the right", [](EntityState& s) { s.x = 9e15f; } },
        { EntityType::PENDULUM_AXE, "an infinite height", [infinity](EntityState& s) { s.y = infinity; } },
        { EntityType::DOOR, "a height far above every floor", [](EntityState& s) { s.y = -4e10f; } },
        { EntityType::BREAKABLE_WALL, "a position that is not a number", [nan](EntityState& s) { s.x = nan; } },
        { EntityType::MAGIC_TRAP, "huge speeds", [](EntityState& s) { s.dx = 1.85e28f, s.dy = 4.54e30f; } },
        { EntityType::PLAYER_MOD, "a place far to the right", [](EntityState& s) { s.x = 3e9f; } },
        { EntityType::SAW_BLADE, "a huge speed", [](EntityState& s) { s.dx = 4.06e36f; } },
        { EntityType::FLOATER, "a huge speed", [](EntityState& s) { s.dx = 1e9f; } },
        { EntityType::CHICKEN, "a huge fall", [](EntityState& s) { s.dy = -7e7f; } },
        { EntityType::CHICKEN, "a place far to the left", [](EntityState& s) { s.x = -4e6f; } },
        { EntityType::LURKER, "a height far below every floor", [](EntityState& s) { s.y = 2e9f; } },
        { EntityType::LURKER, "a place that is not a number", [nan](EntityState& s) { s.x = nan; } },
        { EntityType::BOSS_BEHEMOTH, "an anchor far to the right",
            [](EntityState& s) {
                s.flags = 1u << 8; // a fade length of 1
                s.flags2 = std::bit_cast<std::uint32_t>(1e30f);
            } },
        { EntityType::VINE, "a tip far above every floor",
            [](EntityState& s) { s.flags3 = std::bit_cast<std::uint32_t>(-6e29f); }, true },
        { EntityType::BOSS_DRAGON, "a flight point far below every floor",
            [](EntityState& s) {
                s.flags = (1u << 7) | (1u << 11) | (1u << 12); // diving, flying to its master, gliding
                s.flags6 = std::bit_cast<std::uint32_t>(4e25f);
            } },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Entity::getEntityStringIdentifier(row.kind) + ": " + row.what);
        ClientLevel client(nullptr, 40, 30);
        const std::shared_ptr<Entity> copy = client.copy(row.kind);
        ASSERT_TRUE(copy);
        copy->netId = 20;
        EntityState sound(row.kind, 200.f, 240.f);
        sound.number = 20;
        sound.hp = 10.f;
        if (!row.first)
            copy->setEntityState(sound);
        const float x = copy->x;
        const float y = copy->y;
        const float vx = copy->vx;
        const float vy = copy->vy;
        const float hp = copy->hp;

        // What the row makes hostile the copy keeps as it was (a reader may refuse the rest of the state too).
        EntityState hostile = sound;
        row.hostile(hostile);
        copy->setEntityState(hostile);
        if (hostile.x != sound.x || hostile.y != sound.y) {
            EXPECT_EQ(copy->x, x);
            EXPECT_EQ(copy->y, y);
        }
        if (hostile.dx != sound.dx || hostile.dy != sound.dy) {
            EXPECT_EQ(copy->vx, vx);
            EXPECT_EQ(copy->vy, vy);
        }
        if (!(hostile.hp == sound.hp))
            EXPECT_EQ(copy->hp, hp);

        bvhTree tree;
        EntityHandler::NetIdMap byNetId { { 20, copy } };
        for (int step = 0; step < 8; ++step)
            EntityHandler::interpolate(*client.list, tree, byNetId);
        EXPECT_TRUE(std::isfinite(copy->x) && std::isfinite(copy->y));
        EXPECT_TRUE(copy->withinReceivedReach(copy->x, copy->y)) << copy->x << ", " << copy->y;
    }
}

// A zombie copy's walk paces its frames by its velocity over its received speed; the two come apart on the wire
// (a tiny speed, a brisk velocity), and the frame ticks still stay between a full pace's and a standstill's.
TEST(HostileKindStatesTest, AZombieCopysWalkKeepsItsFrameTicksWhateverItsPaceAndSpeed)
{
    ClientLevel client(nullptr, 40, 30);
    const std::shared_ptr<Zombie> copy = client.copy<Zombie>(EntityType::ZOMBIE);
    ASSERT_TRUE(copy);
    EntityState state(EntityType::ZOMBIE, 200.f, 240.f);
    state.dx = 100.f;
    state.flags2 = std::bit_cast<std::uint32_t>(1e-12f);
    copy->setEntityState(state);
    for (int step = 0; step < 4; ++step) {
        copy->interpolate();
        ASSERT_NE(copy->currentSprite, nullptr);
        EXPECT_GE(copy->currentSprite->getTicksPerFrame(), 3);
        EXPECT_LE(copy->currentSprite->getTicksPerFrame(), 30);
    }
}

// A fish man's wind-up and aim travel as byte counters; a count past the wind-up's or the aim's length (which
// would fade its mouth's glow below nothing) is held to the length.
TEST(HostileKindStatesTest, AFishMansWindUpAndAimAreHeldToTheirLengths)
{
    ClientLevel client(nullptr, 40, 30);
    const std::shared_ptr<FishMan> copy = client.copy<FishMan>(EntityType::FISH_MAN);
    ASSERT_TRUE(copy);
    struct Row {
        bool shooting;
        const char* expected;
    };
    for (const Row row : { Row { false, "winding up 50 on land" }, Row { true, "aiming 70 on land" } }) {
        EntityState state(EntityType::FISH_MAN, 200.f, 240.f);
        std::uint32_t flags = 0;
        creature::FlagWriter(flags)
            .bit(false) // dead
            .running(0) // hurt
            .bit(true) // on the ground
            .running(0) // stunned
            .bit(row.shooting)
            .bit(false)
            .bit(false) // thrusting
            .bit(false) // facing left
            .byte(1, 255) // aim
            .byte(3, row.shooting ? 0 : 255); // wind-up
        state.flags = flags;
        copy->setEntityState(state);
        EXPECT_EQ(copy->describeState(), row.expected);
        copy->interpolate();
    }
}

// A particle event's box comes with its state; one far wider than any floor scatters no particle off the floor.
TEST(HostileKindStatesTest, AParticleEventWhoseBoxReachesFarOffTheFloorMakesNoParticleThere)
{
    ClientLevel client(nullptr, 40, 30);
    const std::shared_ptr<Entity> copy = client.copy(EntityType::NET_EVENT);
    ASSERT_TRUE(copy);
    EntityState state(EntityType::NET_EVENT, 257.f, 322.f);
    state.dx = std::bit_cast<float>((std::uint32_t { NetEvent::KIND_PARTICLES } << 24) | 40u);
    state.dy = 1.85e28f; // the box's width
    state.hp = 10.f;
    copy->setEntityState(state);
    copy->interpolate();
    ParticleSystem& particles = *client.level->getParticleSystem();
    for (std::uint32_t i = 0; i < particles.getCapacity(); ++i) {
        const Particle& particle = particles.getParticle(i);
        ASSERT_TRUE(copy->withinReceivedReach(particle.x, particle.y)) << particle.x << ", " << particle.y;
    }
}

} // namespace

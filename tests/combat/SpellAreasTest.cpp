// Growing and area spells, stepped by the local game's entity pass on a small tile level.
#include "../player/PlayerTestSupport.h"
#include "combat/SpellEntity.h"
#include "entity/EntityHandler.h"
#include "net/events/NetEvent.h"
#include "objects/BoulderTrap.h"
#include "objects/Spikes.h"
#include "resources/gfx/Sprite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// A room with a floor, a pool of water on the left and a block of breakable rock on the right.
const std::vector<std::string> AREA_ROOM = {
    "####################",
    "#..................#",
    "#..................#",
    "#..................#",
    "#.............##...#",
    "#~~~~.........##...#",
    "#~~~~..............#",
    "####################",
};

struct AreaWorld : PlayerWorld {
    AreaWorld()
        : PlayerWorld(AREA_ROOM)
    {
        level->initWaterFromTiles();
    }

    std::shared_ptr<SpellEntity> cast(
        int kind, float px, float py, bool left = false, int team = 0, std::shared_ptr<Entity> caster = nullptr)
    {
        return add(std::make_shared<SpellEntity>(kind, team, px, py, left, std::move(caster)));
    }

    // Particle events of the particle kind now in the level, with that many particles.
    int bursts(int particleKind, int count) const
    {
        int n = 0;
        for (const auto& e : entities) {
            if (e->type != EntityType::NET_EVENT)
                continue;
            const auto& event = static_cast<const NetEvent&>(*e);
            n += event.kind == NetEvent::KIND_PARTICLES && event.particleKind == particleKind
                    && event.particleCount == count
                ? 1
                : 0;
        }
        return n;
    }
};

// A trap standing still where it is put.
template <class Trap> struct StandIn : Trap {
    StandIn(float px, float py)
        : Trap(px, py)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

// Steps until the spell dies (at most limit steps); the number of the step it died on, or 0.
int stepsToDeath(PlayerWorld& world, const SpellEntity& spell, int limit)
{
    for (int i = 1; i <= limit; ++i) {
        world.play(1);
        if (spell.dead)
            return i;
    }
    return 0;
}

} // namespace

TEST(SpellAreas, PushAndBarkGrowAroundTheirCentreAndDieOnTheSixteenthStep)
{
    struct Row {
        int kind;
        float scale;
        float size;
    };
    const Row rows[] = {
        { SpellEntity::PUSH, 1.f, 100.f },
        { SpellEntity::PUSH, 0.5f, 50.5f },
        { SpellEntity::BARK, 1.f, 100.f },
    };
    for (const Row& row : rows) {
        AreaWorld world;
        const auto spell = world.cast(row.kind, 160.f, 60.f);
        spell->setScale(row.scale);
        EXPECT_EQ(stepsToDeath(world, *spell, 20), 16) << row.kind << " " << row.scale;
        EXPECT_NEAR(spell->width, row.size, 1e-3f);
        EXPECT_FLOAT_EQ(spell->width, spell->height);
        EXPECT_NEAR(spell->getCenterX(), 160.5f, 1e-3f);
        EXPECT_NEAR(spell->getCenterY(), 60.5f, 1e-3f);
    }
}

TEST(SpellAreas, ExplosionBurstsOnceByWaterAndBreaksTilesOnlyWhenAskedTo)
{
    struct Row {
        const char* name;
        float x;
        float y;
        bool breaksTiles;
        int burstKind;
        int burstCount;
        bool rockBroken;
    };
    // Rock at tiles (14..15, 4..5); water at tiles (1..4, 5..6).
    const Row rows[] = {
        { "dry, next to the rock", 208.f, 64.f, true, 3, 25, true },
        { "dry, told to spare the tiles", 208.f, 64.f, false, 3, 25, false },
        { "in the water", 24.f, 78.f, true, 1, 10, false },
    };
    for (const Row& row : rows) {
        AreaWorld world;
        const auto explosion = world.cast(SpellEntity::EXPLOSION, row.x, row.y);
        explosion->breaksTiles = row.breaksTiles;
        world.play(1);
        EXPECT_EQ(world.bursts(row.burstKind, row.burstCount), 1) << row.name;
        EXPECT_EQ(world.bursts(row.burstKind == 1 ? 3 : 1, row.burstKind == 1 ? 25 : 10), 0) << row.name;
        EXPECT_EQ(world.level->getTile(14, 4)->solid, !row.rockBroken) << row.name;
        EXPECT_EQ(world.level->revealEvents.size(), 1u) << row.name;

        // The first step's work is not repeated: neither the burst nor the tile breaking.
        world.level->getTile(14, 4)->type = Tile::SOLID;
        world.level->generateAllCollisionFlags();
        world.play(1);
        EXPECT_EQ(world.bursts(row.burstKind, row.burstCount), 1) << row.name;
        EXPECT_TRUE(world.level->getTile(14, 4)->solid) << row.name;
        EXPECT_EQ(world.level->revealEvents.size(), 2u) << row.name << ": the reveal is every step";
    }
}

// The blast's tile rectangle reaches spikes and a boulder trap standing clear of its box; on the authority the
// rock breaks and both are ended, while a client's copy of the explosion breaks nothing and ends nobody: only
// the server may remove them.
TEST(SpellAreas, OnlyTheAuthoritysExplosionBreaksTilesAndWhatStandsInThem)
{
    for (const bool clientSide : { false, true }) {
        SCOPED_TRACE(clientSide ? "a client's copy" : "the authority");
        AreaWorld world;
        world.level->isClientSide = clientSide;
        // Its box 208..240 x 64..96; its tiles (13..15, 4..5), taking in what stands from y 48.
        const auto explosion = world.cast(SpellEntity::EXPLOSION, 208.f, 64.f);
        explosion->netId = 7;
        ASSERT_EQ(explosion->isClientCopy(), clientSide);
        const auto spikes = world.add(std::make_shared<StandIn<Spikes>>(241.f, 40.f));
        const auto trap = world.add(std::make_shared<StandIn<BoulderTrap>>(216.f, 48.f));
        trap->wasPressed = false;
        if (clientSide) {
            EntityHandler::NetIdMap byNetId { { explosion->netId, explosion } };
            for (int i = 0; i < 3; ++i)
                EntityHandler::interpolate(world.entities, world.tree, byNetId);
        } else {
            world.play(3);
        }
        EXPECT_TRUE(explosion->exploded);
        EXPECT_EQ(world.level->getTile(14, 4)->solid, clientSide);
        EXPECT_EQ(spikes->dead, !clientSide);
        EXPECT_EQ(spikes->broken, !clientSide);
        EXPECT_EQ(trap->dead, !clientSide);
        EXPECT_EQ(trap->triggered, !clientSide);
    }
}

TEST(SpellAreas, ExplosionDiesWithItsAnimationAndFadesOverItsSecondHalf)
{
    AreaWorld world;
    const auto explosion = world.cast(SpellEntity::EXPLOSION, 100.f, 40.f);
    // Its sheet as the set-up makes it, with the four frames its image holds: the tests load no images, and a
    // sheet counts its frames from its image.
    std::weak_ptr<SpriteEntityInterface> owner = std::static_pointer_cast<Entity>(explosion);
    explosion->sprite = std::make_unique<Sprite>("fx/explosion1.png", 32, 32, 4, 2, 0.f, 0.f, false, false, owner);
    int fadedAt = 0;
    for (int i = 1; i <= 20 && !explosion->dead; ++i) {
        world.play(1);
        if (fadedAt == 0 && explosion->sprite->getColor().a < 255)
            fadedAt = i;
    }
    ASSERT_TRUE(explosion->dead);
    // Frame 3 of 4 is the first past half way: 191 alpha.
    EXPECT_GT(fadedAt, 0);
    EXPECT_EQ(explosion->sprite->getColor().a, static_cast<std::uint8_t>(0.25f * 255.f));
}

TEST(SpellAreas, FrostNovaGrowsTwentyOrFortyStagesToItsScale)
{
    struct Row {
        float scale;
        int lastStage;
        float size;
    };
    const Row rows[] = {
        { 0.4f, 20, 60.f },
        { 1.0f, 40, 150.f },
        { 0.7f, 40, 105.f },
    };
    for (const Row& row : rows) {
        AreaWorld world;
        const auto nova = world.cast(SpellEntity::FROST_NOVA, 150.f, 50.f);
        nova->setScale(row.scale);
        // The first step grows stage 0; the step of the last stage ends it at full size.
        EXPECT_EQ(stepsToDeath(world, *nova, 60), row.lastStage + 1) << row.scale;
        EXPECT_NEAR(nova->width, row.size, 1e-3f) << row.scale;
        EXPECT_NEAR(nova->getCenterX(), 150.5f, 1e-3f);
    }
}

TEST(SpellAreas, GodSwordGrowsFromItsFixedEndThenLingersAndFades)
{
    for (const bool left : { false, true }) {
        AreaWorld world;
        const auto sword = world.cast(SpellEntity::GOD_SWORD, 160.f, 60.f, left);

        for (int i = 1; i <= 31; ++i) {
            world.play(1);
            // Facing left the right edge stays where the caster is; facing right the left edge does.
            EXPECT_NEAR(left ? sword->x + sword->width : sword->x, 160.f, 1e-3f) << left << " step " << i;
            EXPECT_EQ(sword->sprite->getColor().a, 255) << "opaque while growing";
        }
        EXPECT_NEAR(sword->width, 128.f, 1e-3f);
        EXPECT_EQ(sword->sprite->isFlipped(), left);
        // Grown: 60 linger steps, fading.
        EXPECT_EQ(stepsToDeath(world, *sword, 100), 60) << left;
        EXPECT_EQ(sword->sprite->getColor().a, 0);
    }
}

TEST(SpellAreas, TkWaveEndsWhenItReachesItsScale)
{
    struct Row {
        float scale;
        int steps;
        float size;
    };
    const Row rows[] = {
        // Stage 1 gives 0.258, past the floor of 0.25.
        { 0.1f, 2, 0.2581989f * 98.f + 2.f },
        { 0.5f, 5, 0.5163978f * 98.f + 2.f },
        { 1.0f, 16, 100.f },
    };
    for (const Row& row : rows) {
        AreaWorld world;
        const auto wave = world.cast(SpellEntity::TK_WAVE, 150.f, 50.f);
        wave->setScale(row.scale);
        EXPECT_EQ(stepsToDeath(world, *wave, 30), row.steps) << row.scale;
        EXPECT_NEAR(wave->width, row.size, 1e-2f) << row.scale;
    }
}

TEST(SpellAreas, HealCircleSharesItsHealAmongTheAlliedPlayersItTouched)
{
    struct Row {
        const char* name;
        int allies;
        int enemies;
        int expectedShare;
    };
    const Row rows[] = {
        { "three allies and the caster", 3, 1, 4 }, // ceil(10 / 3)
        { "one ally", 1, 0, 10 },
        { "only enemies", 0, 2, 0 },
    };
    for (const Row& row : rows) {
        AreaWorld world;
        Player& casterPlayer = world.addPlayer(150.f, 80.f);
        const auto caster = std::static_pointer_cast<Entity>(casterPlayer.shared_from_this());
        const auto circle = world.cast(SpellEntity::HEAL_CIRCLE, 160.f, 60.f, false, 0, caster);
        // A small circle is full grown after 20 stages.
        circle->setScale(0.4f);
        circle->minDamage = circle->maxDamage = 10;
        std::vector<Player*> allies;
        std::vector<Player*> enemies;
        for (int i = 0; i < row.allies + row.enemies; ++i) {
            // Enemies stand out of the circle's reach, so that its burning does not blur the sums.
            const bool ally = i < row.allies;
            Player& player = world.addPlayer(ally ? 140.f + 10.f * i : 250.f + 10.f * i, 80.f);
            player.team = ally ? 0 : 1;
            (ally ? allies : enemies).push_back(&player);
        }
        std::vector<Player*> everybody = allies;
        everybody.insert(everybody.end(), enemies.begin(), enemies.end());
        everybody.push_back(&casterPlayer);
        for (Player* player : everybody) {
            player->hp = 50.f;
            // The circle's contact rule records every unit it touches while it grows.
            circle->hitEntities.insert(std::static_pointer_cast<Entity>(player->shared_from_this()));
        }

        EXPECT_EQ(stepsToDeath(world, *circle, 30), 21) << row.name;
        for (Player* ally : allies)
            EXPECT_FLOAT_EQ(ally->hp, 50.f + row.expectedShare) << row.name;
        for (Player* enemy : enemies)
            EXPECT_FLOAT_EQ(enemy->hp, 50.f) << row.name;
        EXPECT_FLOAT_EQ(casterPlayer.hp, 50.f) << row.name << ": the caster heals nothing";
    }
}

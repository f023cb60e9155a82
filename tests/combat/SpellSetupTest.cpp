// What each kind of spell is when it joins a level: its box, life, sheet and flags, the opening sounds of the side
// that decides, the ground bolt that reaches down to the floor, the web centred on its point, the trap bolt turned
// by its direction, and the rift with its darker companion. Every spell is made as the game makes one and added to
// a real level, where its set-up runs.

#include "ProjectileKindsWorld.h"

#include "combat/CombatKinds.h"
#include "combat/SpecialEffect.h"
#include "entity/EntityFactory.h"
#include "net/events/NetEvent.h"
#include "resources/gfx/ParticleSystem.h"
#include "resources/gfx/Sprite.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class SpellSetupTest : public ::testing::Test {
protected:
    std::shared_ptr<SpellEntity> cast(ShotWorld& where, int kind, float px, float py, bool facingLeft = false,
        int team = 0, const std::shared_ptr<Entity>& caster = nullptr)
    {
        return where.add(std::make_shared<SpellEntity>(kind, team, px, py, facingLeft, caster));
    }
    template <class T> std::vector<std::shared_ptr<T>> all(ShotWorld& where, EntityType kind) const
    {
        std::vector<std::shared_ptr<T>> found;
        for (const auto& e : where.entities)
            if (e->type == kind)
                found.push_back(std::static_pointer_cast<T>(e));
        return found;
    }
    std::vector<std::shared_ptr<NetEvent>> sounds(ShotWorld& where) const
    {
        std::vector<std::shared_ptr<NetEvent>> found;
        for (const auto& event : all<NetEvent>(where, EntityType::NET_EVENT))
            if (event->kind == NetEvent::KIND_SOUND)
                found.push_back(event);
        return found;
    }

    ShotWorld world { OPEN_ROOM };
};

// Flags a row is checked for.
enum : unsigned {
    TILES = 1u << 0,
    BURNS = 1u << 1,
    LIT = 1u << 2,
    KEPT_DEAD = 1u << 3, // not removable
    STOPPED = 1u << 4, // timer not running
    GHOST = 1u << 5, // not collidable
    BOUNCY = 1u << 6,
};

TEST_F(SpellSetupTest, EachKindTakesItsBoxLifeSheetAndFlags)
{
    struct Row {
        int kind;
        float width;
        float height;
        int timer;
        const char* sheet; // "" for none
        int depth;
        unsigned flags;
    } rows[] = {
        { SpellEntity::PUSH, 1, 1, 200, "", 1, 0 },
        { SpellEntity::PORTAL_ENTRANCE, 16, 16, 15, "portal-entrance.png", 1, STOPPED },
        { SpellEntity::EXPLOSION, 32, 32, 200, "fx/explosion1.png", 5, TILES | BURNS },
        { SpellEntity::ICE_SHARD, 10, 10, 200, "ice-shard.png", 6, 0 },
        { SpellEntity::SHOCKWAVE, 10, 24, 200, "fx/shockwave.png", -20, LIT | KEPT_DEAD },
        { SpellEntity::HEAL, 10, 10, 200, "fx/healball.png", 1, TILES },
        { SpellEntity::GOD_SWORD, 0, 20, 200, "fx/god-sword.png", 1, 0 },
        { SpellEntity::FIRE_WALK, 10, 2, 60, "", 1, BURNS },
        { SpellEntity::FLAME_PILLAR, 12, 30, 200, "", 1, TILES | BURNS },
        { SpellEntity::BEAR_STOMP, 16, 16, 5, "", 1, 0 },
        { SpellEntity::PATROL_BALL, 16, 16, 240, "fx/lightning-ball.png", 1, BURNS },
        { SpellEntity::ROD_SPACER, 3, 3, 120, "projectiles/spacer-rod.png", 1, LIT | KEPT_DEAD },
        { SpellEntity::STEALTH_SMOKE, 40, 32, 22, "", 1, LIT },
        { SpellEntity::FIRE_WAVE, 12, 12, 300, "fx/firewave.png", 1, TILES | BURNS },
        { SpellEntity::LIGHTNINGBEAM_INSTANT, 1, 1, 3, "", 1, BURNS | LIT },
        { SpellEntity::MECH_BEAM, 16, 16, 120, "monster/boss_mech/beam.png", 6, LIT },
        { SpellEntity::BLADE_ATTACK, 43, 13, 200, "", 1, 0 },
        { SpellEntity::METEOR_MARKER, 48, 12, 75, "fx/meteor_indicator.png", 12, LIT | GHOST },
        { SpellEntity::POISON_SPORE, 7, 7, 200, "projectiles/poison_spore.png", 1,
            TILES | LIT | KEPT_DEAD | STOPPED | BOUNCY },
        { SpellEntity::SUPER_LASER, 1, 1, 30, "monster/last_boss/second/beam_top.png", 1, LIT },
        { SpellEntity::WIND_SLASH, 12, 12, 200, "fx/slash.png", 1, LIT },
        // No row: the constructor's box and life.
        { SpellEntity::MAGIC_SWORD, 16, 16, 200, "", 1, 0 },
        { SpellEntity::CULTIST_SWARM, 16, 16, 200, "", 1, 0 },
        { SpellEntity::UNKNOWN, 16, 16, 200, "", 1, 0 },
        { -1, 16, 16, 200, "", 1, 0 },
        { 99, 16, 16, 200, "", 1, 0 },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.kind) + " " + SpellEntity::getTypeName(row.kind));
        const auto spell = cast(world, row.kind, 100.f, 40.f);
        EXPECT_FLOAT_EQ(spell->width, row.width);
        EXPECT_FLOAT_EQ(spell->height, row.height);
        EXPECT_EQ(spell->timer, row.timer);
        EXPECT_EQ(spell->timerStart, row.timer);
        EXPECT_EQ(spell->sprite ? spell->sprite->getFileName() : std::string(), row.sheet);
        if (spell->sprite) {
            EXPECT_EQ(spell->sprite->getOwner().get(), static_cast<SpriteEntityInterface*>(spell.get()));
        }
        EXPECT_EQ(spell->depth, row.depth);
        EXPECT_EQ(spell->collidesWithTiles, (row.flags & TILES) != 0);
        EXPECT_EQ(spell->burning, (row.flags & BURNS) != 0);
        EXPECT_EQ(spell->alwaysLit, (row.flags & LIT) != 0);
        EXPECT_EQ(spell->removeWhenDead, (row.flags & KEPT_DEAD) == 0);
        EXPECT_EQ(spell->timerRunning, (row.flags & STOPPED) == 0);
        EXPECT_EQ(spell->collidesWithEntities, (row.flags & GHOST) == 0);
        EXPECT_EQ(spell->bounces, (row.flags & BOUNCY) != 0);
        EXPECT_FALSE(spell->solid);
    }
}

// The kinds that need more than their row.
TEST_F(SpellSetupTest, KindsWithMoreThanARow)
{
    const auto explosion = cast(world, SpellEntity::EXPLOSION, 100.f, 40.f);
    EXPECT_EQ(explosion->minDamage, 99);
    EXPECT_EQ(explosion->sprite->getOrigin(), sf::Vector2f(16.f, 32.f));

    const auto shard = cast(world, SpellEntity::ICE_SHARD, 100.f, 40.f);
    EXPECT_FLOAT_EQ(shard->mass, 0.f);
    EXPECT_FLOAT_EQ(shard->forceFactor, 0.f);

    // The shockwave runs right at 2 and plays its sheet backwards.
    const auto wave = cast(world, SpellEntity::SHOCKWAVE, 100.f, 40.f);
    EXPECT_FLOAT_EQ(wave->vx, 2.f);
    EXPECT_TRUE(wave->sprite->reversed);
    EXPECT_EQ(wave->lingerTimer, 30);
    EXPECT_EQ(wave->sprite->getOrigin(), sf::Vector2f(20.f, 40.f));

    const auto pillar = cast(world, SpellEntity::FLAME_PILLAR, 100.f, 40.f);
    EXPECT_TRUE(pillar->wasOnGround);
    EXPECT_TRUE(pillar->onGround);

    // The fire wave hits with a tall box above its feet.
    const auto fireWave = cast(world, SpellEntity::FIRE_WAVE, 100.f, 40.f);
    EXPECT_TRUE(fireWave->altHitboxEnabled);
    EXPECT_FLOAT_EQ(fireWave->collisionBox.width, 12.f);
    EXPECT_FLOAT_EQ(fireWave->collisionBox.height, 60.f);
    EXPECT_FLOAT_EQ(fireWave->collisionBox.offsetY, -48.f);

    const auto laser = cast(world, SpellEntity::SUPER_LASER, 100.f, 40.f);
    ASSERT_NE(laser->auxSprite, nullptr);
    EXPECT_EQ(laser->auxSprite->getFileName(), "monster/last_boss/second/beam.png");

    const auto spore = cast(world, SpellEntity::POISON_SPORE, 100.f, 40.f);
    EXPECT_FALSE(spore->mirrored) << "it spins only once it has fallen";

    const auto swarm = cast(world, SpellEntity::FLOATER_SWARM, 100.f, 40.f);
    EXPECT_EQ(swarm->floaterCount, 1);

    // A creator's values set before adding give way to the row.
    auto early = std::make_shared<SpellEntity>(SpellEntity::FIRE_WALK, 0, 100.f, 40.f, false, nullptr);
    early->timer = 999;
    world.add(early);
    EXPECT_EQ(early->timer, 60);
}

// The web's size comes from its mirrored draw, and its creation point becomes its centre.
TEST_F(SpellSetupTest, AWebIsCentredOnItsPointSmallWhenMirrored)
{
    for (const bool mirrored : { false, true }) {
        SCOPED_TRACE(mirrored ? "mirrored" : "not mirrored");
        auto web = std::make_shared<SpellEntity>(SpellEntity::WEB, 2, 100.f, 40.f, false, nullptr);
        web->mirrored = mirrored;
        world.add(web);
        const float side = mirrored ? 16.f : 32.f;
        EXPECT_FLOAT_EQ(web->width, side);
        EXPECT_FLOAT_EQ(web->height, side);
        EXPECT_FLOAT_EQ(web->getCenterX(), 100.f);
        EXPECT_FLOAT_EQ(web->getCenterY(), 40.f);
        EXPECT_EQ(web->sprite->getFileName(), mirrored ? "monster/Spider/small_web.png" : "monster/Spider/big_web.png");
        EXPECT_FALSE(web->timerRunning);
        EXPECT_EQ(web->lingerTimer, 20);
    }
}

TEST_F(SpellSetupTest, ATrapBoltIsTallUpAndDownAndWideOtherwise)
{
    for (int direction = 0; direction < 4; ++direction) {
        SCOPED_TRACE(direction);
        auto bolt = std::make_shared<SpellEntity>(SpellEntity::ELEC_TRAP_LIGHTNING, 1, 100.f, 40.f, false, nullptr);
        bolt->stage = direction;
        world.add(bolt);
        const bool tall = direction == 1 || direction == 3;
        EXPECT_FLOAT_EQ(bolt->width, tall ? 6.f : 64.f);
        EXPECT_FLOAT_EQ(bolt->height, tall ? 64.f : 6.f);
        EXPECT_EQ(bolt->timer, 10);
    }
}

// The ground bolt reaches from its top down to the first solid tile below, looking at most 12 tiles down, and
// draws its lightning over that length.
TEST_F(SpellSetupTest, TheGroundBoltReachesTheFloorOrTwelveTilesDown)
{
    std::vector<std::string> rows(20, "#........#");
    rows[6] = "####..####"; // a floor with a pit in columns 4 and 5
    rows.back() = "##########";
    ShotWorld shaft(rows);
    struct Case {
        const char* what;
        float x;
        float y;
        float height;
    } cases[] = {
        // Two tiles above the floor's top (row 6, y 96).
        { "over the floor", 20.f, 64.f, 32.f },
        { "off a tile boundary", 20.f, 70.f, 26.f },
        // The pit goes down to row 19: from row 2, the bolt stops 12 rows down, at row 14.
        { "over the pit", 58.f, 40.f, 14.f * 16.f - 40.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        shaft.clear();
        const auto bolt = cast(shaft, SpellEntity::LIGHTNING, c.x, c.y);
        EXPECT_FLOAT_EQ(bolt->width, 25.f);
        EXPECT_FLOAT_EQ(bolt->height, c.height);
        const auto effects = all<SpecialEffect>(shaft, EntityType::SPECIAL_EFFECT);
        ASSERT_EQ(effects.size(), 1u);
        EXPECT_EQ(effects[0]->kind, SpecialEffect::BOLT);
        EXPECT_FLOAT_EQ(effects[0]->x, c.x + 12.5f);
        EXPECT_FLOAT_EQ(effects[0]->y, c.y);
        EXPECT_FLOAT_EQ(effects[0]->endX, c.x + 12.5f);
        EXPECT_FLOAT_EQ(effects[0]->endY, c.y + c.height);
    }
}

// Explosions and heal circles open with a sound for every peer, sent by the side that decides only, once per
// joining.
TEST_F(SpellSetupTest, OpeningSoundsComeFromTheAuthorityOnly)
{
    const auto explosion = cast(world, SpellEntity::EXPLOSION, 100.f, 40.f);
    ASSERT_EQ(sounds(world).size(), 1u);
    EXPECT_TRUE(sounds(world)[0]->positional);
    EXPECT_FLOAT_EQ(sounds(world)[0]->x, 116.f);
    EXPECT_FLOAT_EQ(sounds(world)[0]->y, 56.f);
    EXPECT_EQ(sounds(world)[0]->originator, 4);

    // Joining another level sends it again.
    ShotWorld other(OPEN_ROOM);
    world.clear();
    other.add(std::static_pointer_cast<Entity>(explosion));
    EXPECT_EQ(sounds(other).size(), 1u);

    cast(world, SpellEntity::HEAL_CIRCLE, 100.f, 40.f);
    EXPECT_EQ(sounds(world).size(), 1u);
    cast(world, SpellEntity::PUSH, 100.f, 40.f);
    EXPECT_EQ(sounds(world).size(), 1u) << "a push opens silently";

    ShotWorld client(OPEN_ROOM);
    client.level->isClientSide = true;
    cast(client, SpellEntity::EXPLOSION, 100.f, 40.f);
    cast(client, SpellEntity::HEAL_CIRCLE, 100.f, 40.f);
    EXPECT_TRUE(sounds(client).empty());
}

// A rift on the side that decides makes its companion: the other half of the ring, drawn behind, untouchable,
// with particles of its own. The companion and a client's copy make none.
TEST_F(SpellSetupTest, ARiftMakesOneCompanionOnTheAuthority)
{
    auto caster = std::make_shared<StandingTarget>(0.f, 0.f);
    const auto rift = cast(world, SpellEntity::DIMENSION_RIFT, 100.f, 40.f, true, 1, caster);
    const auto rifts = all<SpellEntity>(world, EntityType::SPELL);
    ASSERT_EQ(rifts.size(), 2u);
    const auto companion = rifts[1];
    ASSERT_EQ(rift->riftPartner, companion);
    EXPECT_FALSE(rift->riftCompanion);
    EXPECT_TRUE(companion->riftCompanion);
    EXPECT_EQ(companion->riftPartner, nullptr);
    for (const auto& r : rifts) {
        EXPECT_EQ(r->team, 1);
        EXPECT_EQ(r->caster, caster);
        EXPECT_FLOAT_EQ(r->x, 100.f);
        EXPECT_FLOAT_EQ(r->angle, 180.f) << "facing left";
        EXPECT_FLOAT_EQ(r->width, 1.f);
        EXPECT_TRUE(r->alwaysLit);
        EXPECT_EQ(r->platformSlots, std::vector<bool>(26, false));
        EXPECT_EQ(r->riftRing.size(), 30u);
        EXPECT_EQ(r->riftBody.size(), 32u);
        EXPECT_EQ(r->riftEdgeUpper.size(), 32u);
        EXPECT_EQ(r->riftEdgeLower.size(), 32u);
    }
    EXPECT_EQ(rift->depth, 10);
    EXPECT_TRUE(rift->collidesWithEntities);
    EXPECT_EQ(rift->particles, nullptr);
    EXPECT_EQ(companion->depth, -40);
    EXPECT_FALSE(companion->collidesWithEntities);
    ASSERT_NE(companion->particles, nullptr);
    EXPECT_EQ(companion->particles->getCapacity(), 256u);
    EXPECT_EQ(companion->particles->getLevel(), world.level.get());

    // The main rift draws the lower half of the ring (from angle 0), the companion the upper half, each strip
    // three units thick with thin edges.
    EXPECT_NEAR(rift->riftBody[0].x, 1.f, 1e-5f);
    EXPECT_NEAR(rift->riftBody[0].y, 0.f, 1e-5f);
    EXPECT_NEAR(rift->riftBody[1].y, 3.f, 1e-5f);
    EXPECT_NEAR(companion->riftBody[0].x, -1.f, 1e-4f);
    EXPECT_NEAR(rift->riftBody[30].x, -1.f, 1e-4f);
    EXPECT_NEAR(rift->riftEdgeUpper[1].y, -0.8f, 1e-5f);
    EXPECT_NEAR(rift->riftEdgeLower[1].y, 3.8f, 1e-5f);
    for (int j = 0; j < 16; ++j) {
        EXPECT_GE(rift->riftBody[static_cast<std::size_t>(2 * j)].y, -1e-4f);
        EXPECT_LE(companion->riftBody[static_cast<std::size_t>(2 * j)].y, 1e-4f);
    }

    // A client's copy waits for the server's companion.
    ShotWorld client(OPEN_ROOM);
    client.level->isClientSide = true;
    cast(client, SpellEntity::DIMENSION_RIFT, 100.f, 40.f);
    EXPECT_EQ(all<SpellEntity>(client, EntityType::SPELL).size(), 1u);
}

// When the main rift leaves its level, its companion goes with it.
TEST_F(SpellSetupTest, ARiftsCompanionEndsWithTheMainRift)
{
    const auto rift = cast(world, SpellEntity::DIMENSION_RIFT, 100.f, 40.f);
    const auto companion = rift->riftPartner;
    ASSERT_NE(companion, nullptr);
    world.play(3);
    ASSERT_FALSE(companion->dead);
    rift->kill();
    world.play(2);
    EXPECT_TRUE(companion->dead);
    EXPECT_TRUE(all<SpellEntity>(world, EntityType::SPELL).empty()) << "both are gone from the level";

    // The companion leaving first ends nothing else.
    const auto second = cast(world, SpellEntity::DIMENSION_RIFT, 100.f, 40.f);
    second->riftPartner->kill();
    world.play(2);
    EXPECT_FALSE(second->dead);
}

// A client makes a spell of a record's kind as a blank "Unknown" at the origin, which the first record turns into
// its kind.
TEST_F(SpellSetupTest, TheFactoryMakesABlankSpellForTheNetwork)
{
    registerCombatKinds();
    const EntityFactory::KindLine& line = EntityFactory::getKind(EntityType::SPELL);
    ASSERT_NE(line.make, nullptr);
    const std::shared_ptr<Entity> made = line.make(EntityFactory::Making {});
    ASSERT_NE(made, nullptr);
    ASSERT_EQ(made->type, EntityType::SPELL);
    const auto& spell = static_cast<const SpellEntity&>(*made);
    EXPECT_EQ(spell.spellType, SpellEntity::UNKNOWN);
    EXPECT_EQ(spell.team, 2);
    EXPECT_FLOAT_EQ(spell.x, 0.f);
    EXPECT_FLOAT_EQ(spell.y, 0.f);
    EXPECT_EQ(spell.caster, nullptr);
    EXPECT_TRUE(spell.networked);
}

} // namespace

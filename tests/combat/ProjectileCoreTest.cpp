// The projectile's core, flight frame, drawing and network record, through the engine's entity pass and the
// client's factory line.
#include "../player/PlayerLevelTest.h"

#include "combat/Projectile.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "entity/EntityTestSupport.h"
#include "net/events/NetEvent.h"
#include "resources/gfx/Sprite.h"
#include "support/NetworkCopy.h"

#include <SFML/Graphics/RenderTarget.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

// A target nothing reaches: the test sheets are not loaded, so a sprite's draw stops before the target.
class NoTarget : public sf::RenderTarget {
public:
    // getSize is the one function that sf::RenderTarget leaves pure virtual, so this override is
    // all it takes to get an object that draw() accepts.
    sf::Vector2u getSize() const override { return { 0, 0 }; }
};

// A projectile that notes what its contact rules are given.
struct NotingProjectile : Projectile {
    NotingProjectile()
        : Projectile(100.f, 100.f, 1.f, 0.f, Projectile::GIANT_ARROW, 0, 3, 0, nullptr, 32.f, nullptr, nullptr)
    {
    }
    // With the contact rules replaced, no contact sticks, breaks or hurts anything, so one step
    // can meet several entities and note them in the order they come.
    void doCollision(const std::shared_ptr<Entity>& other) override { met.push_back(other.get()); }
    // Plain pointers, compared as identities and not followed; they do not keep the entities
    // alive.
    std::vector<const Entity*> met;
};

// A floor of 20 x 12 tiles with ground on row 11, stepped by the engine's entity pass.
class ProjectileCoreTest : public PlayerLevelTest {
protected:
    void SetUp() override
    {
        PlayerLevelTest::SetUp();
        level = std::make_unique<Level>(1, 1, 20, 12, 0);
        level->setEntities(&entities);
        for (int column = 0; column < 20; ++column)
            level->setTileSolid(column, 11, true, false);
    }

    std::shared_ptr<Projectile> shoot(std::uint8_t kind, float px, float py, float pvx, float pvy, int team = 0)
    {
        auto made = std::make_shared<Projectile>(
            px, py, pvx, pvy, kind, team, 3, 0, nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
        std::shared_ptr<Entity> entity = made;
        level->addEntity(entity);
        return made;
    }
    std::shared_ptr<TestMonster> addMonster(float px, float py)
    {
        auto made = std::make_shared<TestMonster>();
        made->x = px;
        made->y = py;
        // As the kinds whose bodies shed what is stuck in them.
        made->dropsStuckProjectiles = true;
        std::shared_ptr<Entity> entity = made;
        level->addEntity(entity);
        return made;
    }
    // A client copy as the client's factory makes it, in the test level turned into a client's level.
    std::shared_ptr<Projectile> clientCopy()
    {
        // The flag stays set on the test's level. A test that also needs the authority's side does
        // that part first, sets the flag again, or gives the authority a level of its own.
        level->isClientSide = true;
        return makeClientCopy<Projectile>(EntityType::PROJECTILE, *level);
    }
    // Counts the events now in the entity list; a negative particleKind accepts any kind of
    // particles. Older events count for as long as they stay in the list, so a caller after new
    // ones compares the numbers before and after.
    int eventsOfKind(std::uint8_t kind, int particleKind = -1) const
    {
        int count = 0;
        for (const std::shared_ptr<Entity>& entity : entities)
            if (auto* event = dynamic_cast<NetEvent*>(entity.get());
                event && event->kind == kind && (particleKind < 0 || event->particleKind == particleKind))
                ++count;
        return count;
    }
};

TEST_F(ProjectileCoreTest, ConstructionKeepsTheLaunchAndNoKindValuesUntilItJoinsALevel)
{
    // One null entry is enough to see that the set behind the pointer was taken over:
    // ignoredEntities must have size 1.
    Projectile::EntitySet ignored = { nullptr };
    Projectile shot(10.f, 20.f, 3.f, -4.f, Projectile::ARROW, 1, 7, 2, &ignored, 32.f, nullptr, nullptr);
    EXPECT_EQ(shot.type, EntityType::PROJECTILE);
    EXPECT_FLOAT_EQ(shot.width, 6.f);
    EXPECT_EQ(shot.lifetime, 240);
    // The launch speed is the length of the velocity, sqrt(3 * 3 + 4 * 4) = 5, while flightVx
    // keeps the horizontal part with its sign.
    EXPECT_FLOAT_EQ(shot.launchSpeed, 5.f);
    EXPECT_FLOAT_EQ(shot.flightVx, 3.f);
    EXPECT_EQ(shot.team, 1);
    EXPECT_TRUE(shot.useSweptCollision);
    EXPECT_TRUE(shot.networked);
    EXPECT_EQ(shot.ignoredEntities.size(), 1u);
    // Without a level there has been no set-up: the sprite is missing, and the width is still 6,
    // where an arrow that has joined a level has a box of 2 x 2.
    EXPECT_FALSE(shot.sprite);
    // The strings are compared exactly as getTypeName spells them, so a spelling changed there has
    // to change here too. 45 answers differently from its neighbours 44 and 46, and 255 is the
    // largest number the kind's byte can hold.
    const std::vector<std::pair<int, std::string>> names = { { 0, "Arrow" }, { 6, "Bug Shrapenl" },
        { 36, "Unknown Projectile" }, { 42, "Unknown Projectile" }, { 44, "Unknown Projectile" }, { 45, "Unknown" },
        { 46, "Unknown Projectile" }, { 255, "Unknown Projectile" } };
    for (const auto& [kind, name] : names)
        EXPECT_EQ(Projectile::getTypeName(kind), name) << kind;
}

TEST_F(ProjectileCoreTest, LaunchDelayHoldsItStillAndUntouchableUntilItsLastStep)
{
    const auto shot = shoot(Projectile::GIANT_ARROW, 40.f, 40.f, 2.f, 0.f);
    // A delay of 3 means two passes without movement or ageing and a third that already flies: x
    // goes 40, 40, 42. Contacts are back on after that same third pass, not one later.
    shot->launchDelay = 3;
    for (int stepNumber = 1; stepNumber <= 2; ++stepNumber) {
        pass();
        EXPECT_FLOAT_EQ(shot->x, 40.f) << stepNumber;
        EXPECT_FALSE(shot->collidesWithEntities) << stepNumber;
        EXPECT_EQ(shot->age, 0u) << stepNumber;
    }
    pass();
    EXPECT_FLOAT_EQ(shot->x, 42.f);
    EXPECT_TRUE(shot->collidesWithEntities);
}

TEST_F(ProjectileCoreTest, StickingOffsetSitsDeeperOnlyPastTheUnitsCentre)
{
    struct Row {
        float px; // the arrow's left edge (its box is 2 x 2); the unit's centre is at x 108
        float flightVx;
        float offsetX;
    };
    // Offsets run from the unit's centre at x 108 to the arrow's, which is its left edge plus 1.
    // Past the centre they shrink to three quarters: 111 - 108 = 3 gives 2.25, and 101 - 108 = -7
    // gives -5.25 when flying left. Flying right, -7 is still on the near side and stays whole.
    const std::vector<Row> rows = {
        { 110.f, 3.f, 2.25f }, // past the centre flying right
        { 100.f, 3.f, -7.f }, // before the centre
        { 100.f, -3.f, -5.25f }, // past the centre flying left
    };
    const auto unit = addMonster(100.f, 160.f);
    for (const Row& row : rows) {
        const auto shot = shoot(Projectile::ARROW, row.px, 167.f, row.flightVx, 0.f);
        shot->previousVy = 0.f;
        shot->stickInto(unit);
        EXPECT_FLOAT_EQ(shot->stuckOffsetX, row.offsetX) << row.px << " " << row.flightVx;
        EXPECT_FLOAT_EQ(shot->stuckOffsetY, 0.f);
        EXPECT_TRUE(shot->stuck && shot->anchored && !shot->collidesWithEntities && !shot->solid);
        // The rows share the unit, so the arrow is freed here; the check after the loop relies on
        // each row having done so.
        shot->removeFromOwner();
    }
    EXPECT_TRUE(unit->ownedProjectiles.empty());
}

TEST_F(ProjectileCoreTest, StuckProjectileFollowsItsUnitTurnsWithItAndSettlesWhenItDies)
{
    const auto first = addMonster(40.f, 160.f);
    const auto unit = addMonster(100.f, 160.f);
    const auto shot = shoot(Projectile::ARROW, 110.f, 167.f, 3.f, 0.f);
    shot->rotation = 30.f;
    shot->stickInto(first);
    shot->stickInto(unit);
    EXPECT_TRUE(first->ownedProjectiles.empty()) << "sticking into a second unit frees it from the first";
    ASSERT_EQ(unit->ownedProjectiles.size(), 1u);

    // The offset of 2.25 was fixed when the arrow stuck, so the pass has to carry the arrow along
    // by the same 20 as the unit.
    unit->x += 20.f;
    pass();
    EXPECT_FLOAT_EQ(shot->getCenterX(), unit->getCenterX() + 2.25f);
    EXPECT_FLOAT_EQ(shot->getCenterY(), unit->getCenterY());
    EXPECT_EQ(shot->depth, unit->depth - 1);

    // Turning the unit round mirrors the arrow about its centre: the offset goes from 2.25 to
    // -2.25 and the angle from 30 to -30, so the arrow still sits in the same part of the body.
    unit->facingLeft = true;
    pass();
    EXPECT_FLOAT_EQ(shot->getCenterX(), unit->getCenterX() - 2.25f);
    EXPECT_TRUE(shot->mirrored);
    EXPECT_FLOAT_EQ(shot->rotation, -30.f);

    unit->dead = true;
    // A dead unit whose body stays keeps its arrow, which sinks to at least 2 below the centre.
    // Setting removeWhenDead further down is what frees the arrow and empties the unit's list.
    unit->removeWhenDead = false;
    pass();
    EXPECT_TRUE(shot->stuckFalling);
    EXPECT_GE(shot->getCenterY(), unit->getCenterY() + 2.f);

    unit->removeWhenDead = true;
    pass();
    EXPECT_FALSE(shot->stuck);
    EXPECT_FALSE(shot->stuckIn);
    EXPECT_TRUE(unit->ownedProjectiles.empty());
}

TEST_F(ProjectileCoreTest, StuckStepFreesEndsOrKeepsByKindAndWall)
{
    struct Row {
        std::uint8_t kind;
        bool breaksWhenStuck;
        bool removeTile;
        bool stillStuck;
        bool dead;
    };
    const std::vector<Row> rows = {
        { Projectile::ARROW, false, false, true, false },
        { Projectile::ARROW, false, true, false, false }, // its wall tile went: it falls again
        { Projectile::GIANT_ARROW, true, false, true, true }, // ends on its next step
        { Projectile::FIREBALL, false, false, true, true }, // never stays stuck
    };
    for (const Row& row : rows) {
        // One row takes this tile away, so each row puts it back first. Tile (5, 5) covers 80 to
        // 96 both ways, and the shot at (90, 85) lies inside it.
        level->setTileSolid(5, 5, true, false);
        const auto shot = shoot(row.kind, 90.f, 85.f, 0.f, 0.f);
        // The stuck state is written by hand, along with the tile the shot hangs on, so the rows
        // test the stuck step by itself and need no flight into a wall.
        shot->stuck = true;
        shot->anchored = true;
        shot->weightless = true;
        shot->collidesWithEntities = false;
        shot->collidesWithTiles = false;
        shot->breaksWhenStuck = row.breaksWhenStuck;
        shot->stuckTileX = 5;
        shot->stuckTileY = 5;
        // The tile goes after the shot is stuck and before the pass, so the step itself has to
        // notice that stuckTileX and stuckTileY now name an open tile.
        if (row.removeTile)
            level->setTileSolid(5, 5, false, false);
        pass();
        EXPECT_EQ(shot->stuck, row.stillStuck) << int(row.kind);
        EXPECT_EQ(shot->dead, row.dead) << int(row.kind);
        if (row.removeTile) {
            // Falling again takes more than clearing stuck: contacts, solidity, weight and
            // movement all have to come back. With one of them forgotten the arrow would hang in
            // the air or pass through what it meets.
            EXPECT_TRUE(shot->collidesWithEntities && shot->solid && !shot->weightless && !shot->anchored);
        }
        // Shots of one side that touch end each other: the next row's shot flies alone.
        std::erase_if(entities, [&](const auto& entity) { return entity.get() == shot.get(); });
    }
}

TEST_F(ProjectileCoreTest, DrawFadesOverTheLastHalfOfLife)
{
    struct Row {
        std::uint8_t kind;
        int lifeLeft;
        bool shadow;
        std::uint8_t alpha;
    };
    // Alpha is 255 times lifeLeft over half the lifetime, at most 255: with a lifetime of 240, 60
    // left gives 255 * 60 / 120 = 127.5, cut to 127. The arrow with 10 left would be at 21 if it
    // faded.
    const std::vector<Row> rows = {
        { Projectile::FIREBALL, 240, false, 255 }, { Projectile::FIREBALL, 120, false, 255 },
        { Projectile::FIREBALL, 60, false, 127 }, { Projectile::FIREBALL, 0, false, 0 },
        { Projectile::FIREBALL, 240, true, 240 }, // a shadow shot is held below 240
        { Projectile::ARROW, 10, false, 255 }, // arrows do not fade
    };
    NoTarget target;
    for (const Row& row : rows) {
        const auto shot = shoot(row.kind, 40.f, 40.f, 1.f, 0.f);
        shot->makeBlueFire();
        shot->lifetime = 240;
        shot->lifeLeft = row.lifeLeft;
        shot->shadow = row.shadow;
        shot->brightness = 1.f;
        shot->draw(target);
        // draw() colours the sprite before drawing it, so the alpha can be read from the sprite
        // although nothing reaches a target.
        EXPECT_EQ(shot->sprite->getColor().a, row.alpha) << int(row.kind) << " " << row.lifeLeft;
    }
}

TEST_F(ProjectileCoreTest, EndParticlesByKind)
{
    struct Row {
        std::uint8_t kind;
        bool shadow;
        bool dropsAsItem;
        int particleEvents;
        int sounds;
    };
    const std::vector<Row> rows = {
        { Projectile::ARROW, false, false, 3, 1 }, // three splinters and the hit sound
        { Projectile::ARROW, false, true, 0, 0 }, // it becomes an item instead
        { Projectile::ARROW, true, false, 1, 0 }, // a shadow shot only bursts
        { Projectile::FIREBALL, false, false, 1, 0 },
        { Projectile::GIANT_ARROW, false, false, 3, 1 },
        { Projectile::BOMB, false, false, 0, 0 },
    };
    for (const Row& row : rows) {
        const auto shot = shoot(row.kind, 40.f, 40.f, 1.f, 0.f);
        shot->shadow = row.shadow;
        shot->dropsAsItem = row.dropsAsItem;
        // No pass runs between the rows, and the events of earlier ones are still in the list, so
        // each row takes the difference.
        const int particlesBefore = eventsOfKind(NetEvent::KIND_PARTICLES);
        const int soundsBefore = eventsOfKind(NetEvent::KIND_SOUND);
        shot->dead = true;
        // Called directly with dead already set, in place of the pass that would end the shot, so
        // flight and contacts add no events of their own.
        shot->onDestroyed();
        EXPECT_EQ(eventsOfKind(NetEvent::KIND_PARTICLES) - particlesBefore, row.particleEvents) << int(row.kind);
        EXPECT_EQ(eventsOfKind(NetEvent::KIND_SOUND) - soundsBefore, row.sounds) << int(row.kind);
    }
    // This count covers the whole list, so it also shows that none of the other rows made a burst
    // of kind 3.
    EXPECT_EQ(eventsOfKind(NetEvent::KIND_PARTICLES, 3), 1) << "the shadow burst is of kind 3";
}

TEST_F(ProjectileCoreTest, LeavingTheLevelKillsACarriedItemOnlyOnTheAuthority)
{
    for (const bool client : { false, true }) {
        level->isClientSide = client;
        const auto bomb = shoot(Projectile::BOMB, 40.f, 40.f, 0.f, 0.f);
        const auto unit = addMonster(40.f, 40.f);
        // The test's own pointer keeps the item alive after the bomb has let go of it, so dead can
        // still be read.
        const auto item = std::make_shared<TestItem>();
        bomb->storedItem = item;
        bomb->stickInto(unit);
        // Leaving the level ends the stored item on the authority alone. On both sides the bomb
        // lets go of the item, and the unit's list loses the bomb.
        bomb->setLevel(nullptr);
        EXPECT_EQ(item->dead, !client) << client;
        EXPECT_FALSE(bomb->storedItem);
        EXPECT_TRUE(unit->ownedProjectiles.empty());
    }
}

TEST_F(ProjectileCoreTest, RecordPacksRotationScaleAndDamage)
{
    struct Row {
        float rotation;
        std::uint8_t rotationByte;
        float scale;
        float receivedScale;
        int damage;
        int receivedDamage;
    };
    // The angle byte is the angle * 255 / 360 cut to a whole number: 359 gives 254, and -90 gives
    // -63, which in eight bits is 193. The scale travels in hundredths from 0 to 255, so 3 arrives
    // as 2.55 and -1 as 0. Damage has ten bits: 1024 wraps to 0 and 1500 to 476.
    const std::vector<Row> rows = {
        { 359.f, 254, 3.f, 2.55f, 1023, 1023 },
        { -90.f, 193, 1.f, 1.f, 1024, 0 },
        { 0.f, 0, 0.5f, 0.5f, 1500, 476 },
        { std::numeric_limits<float>::quiet_NaN(), 0, -1.f, 0.f, 5, 5 },
    };
    for (const Row& row : rows) {
        Projectile sent(10.f, 20.f, 1.f, 0.f, Projectile::ARROW, 0, row.damage, 0, nullptr, 32.f, nullptr, nullptr);
        sent.rotation = row.rotation;
        sent.scale = row.scale;
        sent.stuck = true;
        const EntityState state = sent.getEntityState();
        EXPECT_EQ(state.flags >> 24, row.rotationByte) << row.rotation;
        const auto copy = clientCopy();
        copy->setEntityState(state);
        EXPECT_NEAR(copy->scale, row.receivedScale, 1e-6f) << row.scale;
        EXPECT_EQ(copy->damage, row.receivedDamage) << row.damage;
        // 1.4117647 is 360 / 255, the way back from the byte to degrees. The row with -90
        // therefore arrives as about 272.5 and not as 270.
        EXPECT_NEAR(copy->rotation, row.rotationByte * 1.4117647f, 1e-3f) << row.rotation;
    }
}

TEST_F(ProjectileCoreTest, ClientRebuildsAProjectileFromItsRecord)
{
    const auto player = newPlayer(60.f, 164.f);
    // The record can carry a number but not a pointer, so the player needs a netId by which the
    // copy finds him again in the test's world.
    player->netId = 7;
    struct Row {
        std::uint8_t kind;
        void (*prepare)(Projectile&);
        void (*check)(const Projectile&);
    };
    const std::vector<Row> rows = {
        { Projectile::ARROW, [](Projectile&) {}, [](const Projectile& p) { EXPECT_FALSE(p.stuck); } },
        { Projectile::BOMB,
            [](Projectile& p) {
                // 356 - 256 = 100 and 300 - 256 = 44. Both values lose one whole 256, so the 56
                // steps between them, the time already lived, survive the trip.
                p.lifetime = 356;
                p.lifeLeft = 300;
            },
            [](const Projectile& p) {
                EXPECT_EQ(p.lifetime, 100); // only the low 8 bits travel
                EXPECT_EQ(p.lifeLeft, 44);
            } },
        { Projectile::MAGIC_MISSILE,
            [](Projectile& p) {
                p.timer = 66;
                p.timerLeft = 40;
            },
            [](const Projectile& p) {
                EXPECT_EQ(p.timer, 66);
                EXPECT_EQ(p.timerLeft, 40);
            } },
        { Projectile::WALL_CRAWLER,
            [](Projectile& p) {
                p.crawlTileX = 3;
                p.crawlTileY = 9;
                p.crawlWallTileX = 3;
                p.crawlWallTileY = 10;
            },
            [](const Projectile& p) {
                EXPECT_EQ(p.crawlTileX, 3);
                EXPECT_EQ(p.crawlTileY, 9);
                EXPECT_EQ(p.crawlWallTileY, 10);
            } },
        { Projectile::GORE_BALL,
            [](Projectile& p) {
                // 400 does not fit into eight bits, so this count must travel in a wider field
                // than the bomb's life.
                p.timerLeft = 400;
                p.collidesWithEntities = false;
            },
            [](const Projectile& p) {
                EXPECT_EQ(p.timerLeft, 400);
                EXPECT_FALSE(p.collidesWithEntities);
            } },
        { Projectile::FIREBALL,
            [](Projectile& p) {
                p.depth = 2;
                p.blueFire = true;
            },
            [](const Projectile& p) {
                EXPECT_EQ(p.depth, 2);
                EXPECT_TRUE(p.blueFire);
                EXPECT_TRUE(p.sprite);
            } },
        // The embers of a blue fireball and a cold mage's are blue too.
        { Projectile::EMBER, [](Projectile& p) { p.blueFire = true; },
            [](const Projectile& p) {
                EXPECT_TRUE(p.blueFire);
                ASSERT_TRUE(p.sprite);
                EXPECT_EQ(p.sprite->getFileName(), "projectiles/fireball-blue.png");
            } },
    };
    for (const Row& row : rows) {
        Projectile sent(30.f, 40.f, -2.5f, -1.f, row.kind, 1, 12, 2, nullptr, 32.f, player, nullptr);
        sent.mirrored = true;
        row.prepare(sent);
        const EntityState state = sent.getEntityState();
        const auto copy = clientCopy();
        copy->setEntityState(state);
        SCOPED_TRACE(Projectile::getTypeName(row.kind));
        EXPECT_EQ(copy->projectileType, row.kind);
        EXPECT_FLOAT_EQ(copy->x, 30.f);
        EXPECT_FLOAT_EQ(copy->vx, -2.5f);
        EXPECT_FLOAT_EQ(copy->vy, -1.f);
        EXPECT_EQ(copy->team, 1);
        EXPECT_EQ(copy->damage, 12);
        EXPECT_EQ(copy->damageType, sent.damageType); // a worm shot's set-up makes it poison
        EXPECT_TRUE(copy->mirrored);
        EXPECT_EQ(copy->player, player);
        EXPECT_FLOAT_EQ(copy->launchSpeed, std::sqrt(2.5f * 2.5f + 1.f));
        row.check(*copy);
    }
}

TEST_F(ProjectileCoreTest, ClientRebuildsEveryKindFromItsRecord)
{
    // The authority's projectiles live in a level of their own, where each kind's set-up runs.
    Level serverLevel(1, 1, 20, 12, 0);
    // The two sides need separate levels because clientCopy() marks the test's level as a
    // client's, and the loop makes a projectile on each side in turn.
    serverLevel.isServerSide = true;
    EntityList serverEntities;
    serverLevel.setEntities(&serverEntities);
    for (int kind = 0; kind < Projectile::TYPE_COUNT; ++kind) {
        SCOPED_TRACE(kind);
        std::shared_ptr<Entity> made = std::make_shared<Projectile>(30.f, 40.f, -2.5f, -1.f,
            static_cast<std::uint8_t>(kind), 1, 12, 2, nullptr, Projectile::DEFAULT_TARGET_RANGE, nullptr, nullptr);
        serverLevel.addEntity(made);
        auto& sent = static_cast<Projectile&>(*made);
        const EntityState state = sent.getEntityState();
        const auto copy = clientCopy();
        // Two records, as two snapshots bring them: the first also runs the kind's set-up.
        copy->setEntityState(state);
        copy->setEntityState(state);
        EXPECT_EQ(copy->projectileType, kind);
        EXPECT_FLOAT_EQ(copy->x, sent.x);
        EXPECT_FLOAT_EQ(copy->y, sent.y);
        EXPECT_EQ(copy->team, 1);
        EXPECT_EQ(copy->damageType, sent.damageType); // a worm shot's set-up makes it poison
        // Bits 16 to 23 of flags hold the scale in hundredths. Comparing with that byte and not
        // with sent.scale allows for a scale that was cut on its way into the record.
        EXPECT_NEAR(copy->scale, static_cast<float>((state.flags >> 16) & 0xFFu) * 0.01f, 1e-6f);
        if (!sent.stuck) {
            EXPECT_FLOAT_EQ(copy->vx, sent.vx);
            EXPECT_FLOAT_EQ(copy->vy, sent.vy);
        }
        // An arc's record keeps the damage it has left in the top ten bits of flags3, so that is
        // compared in place of the damage field.
        if (kind == Projectile::ELEC_ARC) {
            EXPECT_EQ(copy->getRemainingArcDamage(), static_cast<int>(state.flags3 >> 22));
        } else {
            EXPECT_EQ(copy->damage, sent.damage); // a snowball's set-up takes its damage away
        }
    }
    // These entities are in a level and a list that end with this test, so they are detached while
    // both still exist.
    for (const std::shared_ptr<Entity>& entity : serverEntities) {
        entity->setLevel(nullptr);
        entity->clearEntityListMark();
    }
}

TEST_F(ProjectileCoreTest, RefusesRecordsWithBadKindsNumbersAndCounts)
{
    Projectile sent(30.f, 40.f, 1.f, 0.f, Projectile::ARROW, 1, 5, 0, nullptr, 32.f, nullptr, nullptr);
    // Each row copies this record and spoils one thing in it. Applied unchanged at the end of the
    // row, it shows that the spoiled value alone caused the refusal.
    const EntityState good = sent.getEntityState();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Row {
        const char* what;
        // Not a number comes in as an argument because a lambda that is turned into a function
        // pointer cannot capture it.
        void (*spoil)(EntityState&, float);
    };
    const std::vector<Row> rows = {
        { "kind 46", [](EntityState& s, float) { s.flags = (s.flags & ~0xFF00u) | (46u << 8); } },
        { "kind 255", [](EntityState& s, float) { s.flags |= 0xFF00u; } },
        { "x not a number", [](EntityState& s, float bad) { s.x = bad; } },
        { "velocity not a number", [](EntityState& s, float bad) { s.dy = bad; } },
        // The copy's own steps would carry such a speed past any finite number.
        { "velocity beyond reach", [](EntityState& s, float) { s.dy = -2.3e38f; } },
        { "place far outside the level", [](EntityState& s, float) { s.x = 1e6f; } },
        { "laser origin not a number",
            [](EntityState& s, float bad) {
                // Bits 8 to 15 of flags hold the kind, so they are cleared before the laser's
                // number goes in. The origin is a float stored as its raw bits, hence the
                // bit_cast.
                s.flags = (s.flags & ~0xFF00u) | (Projectile::SWORD_LASER << 8);
                s.flags5 = std::bit_cast<std::uint32_t>(bad);
            } },
        { "laser box too large",
            [](EntityState& s, float) {
                s.flags = (s.flags & ~0xFF00u) | (Projectile::SWORD_LASER << 8);
                // The sides of the box share this word, 16 bits each: 5000 in the upper half and 8
                // in the lower.
                s.statusEffectFlags = 5000u << 16 | 8u;
            } },
        { "bomb without a lifetime",
            [](EntityState& s, float) {
                s.flags = (s.flags & ~0xFF00u) | (Projectile::BOMB << 8);
                s.flags4 = 50u * 1024u;
            } },
        { "flail head with negative life",
            [](EntityState& s, float) {
                s.flags = (s.flags & ~0xFF00u) | (Projectile::TETHER << 8);
                // With every bit set, the field reads as -1 when taken as a signed 32-bit number.
                s.flags5 = 0xFFFFFFFFu;
            } },
        { "missile timer left above its timer",
            [](EntityState& s, float) {
                s.flags = (s.flags & ~0xFF00u) | (Projectile::MAGIC_MISSILE << 8);
                // The upper half holds the 70 steps left and the lower half the timer of 66, so
                // more would be left than the timer ever had.
                s.flags4 = 70u << 16 | 66u;
            } },
    };
    for (const Row& row : rows) {
        const auto copy = clientCopy();
        EntityState bad = good;
        row.spoil(bad, nan);
        copy->setEntityState(bad);
        // A refused record leaves nothing behind: kind, place and awaitingFirstState are those of
        // a new copy, so the good record that follows still counts as the first.
        EXPECT_EQ(copy->projectileType, Projectile::UNKNOWN) << row.what;
        EXPECT_FLOAT_EQ(copy->x, 0.f) << row.what;
        EXPECT_TRUE(copy->awaitingFirstState) << row.what;
        copy->setEntityState(good);
        EXPECT_EQ(copy->projectileType, Projectile::ARROW) << row.what << ": a good record still applies";
    }
}

TEST_F(ProjectileCoreTest, SendOnceRecordIsCapturedOnceAndTheClientFliesItItself)
{
    level->isServerSide = true;
    const auto dart = shoot(Projectile::ARROW_TRAP, 30.f, 40.f, 2.f, 0.f);
    dart->sendStateOnce = true;
    pass();
    EXPECT_TRUE(dart->stateCaptured);
    const float capturedX = dart->entityState.x;
    pass();
    // The dart has flown on in the second pass, but its record still holds the x captured in the
    // first.
    EXPECT_FLOAT_EQ(dart->getEntityState().x, capturedX);

    // clientCopy() sets isClientSide and does not touch isServerSide, so the server's flag is
    // cleared here first.
    level->isServerSide = false;
    const auto copy = clientCopy();
    copy->setEntityState(dart->getEntityState());
    EXPECT_TRUE(copy->locallyControlled);
    EntityState later = dart->getEntityState();
    later.x = 99.f;
    copy->setEntityState(later);
    EXPECT_FLOAT_EQ(copy->x, capturedX) << "a copy that flies itself ignores later records";
}

// A trap's dart is sent once and its copy flies on by itself. The copy that has flown out waits, ended, for as long as
// the server's updates name the dart (the next one would otherwise make it anew from that state and it would fly
// again), and goes once the server has let go of it.
TEST_F(ProjectileCoreTest, ASentOnceDartsEndedCopyWaitsForTheServerToLetGoOfIt)
{
    // This dart joins no level and merely supplies the record. Moving down at 3 a step from y 150,
    // its copy comes to the floor at y 176 in about nine steps, far inside the bound of 600.
    Projectile sent(30.f, 150.f, 0.f, 3.f, Projectile::ARROW_TRAP, 2, 3, 0, nullptr, 32.f, nullptr, nullptr);
    sent.sendStateOnce = true;
    sent.netId = 7;
    const auto copy = clientCopy();
    copy->netId = 7;
    copy->setEntityState(sent.getEntityState());
    ASSERT_TRUE(copy->locallyControlled);
    copy->receivedUpdate = false; // as the client's sweep after each update leaves every copy it named
    // The map stands for what the server still names. While number 7 is in it the ended copy has
    // to stay in the list, and erasing the entry below is what lets the next step drop it.
    EntityHandler::NetIdMap byNetId { { 7, copy } };
    const auto held = [&] { return std::find(entities.begin(), entities.end(), copy) != entities.end(); };
    for (int step = 0; step < 600 && !copy->dead; ++step)
        EntityHandler::interpolate(entities, *tree, byNetId);
    ASSERT_TRUE(copy->dead) << "the dart's copy never ended";
    for (int step = 0; step < 30; ++step)
        EntityHandler::interpolate(entities, *tree, byNetId);
    EXPECT_TRUE(held()) << "the ended copy went while the server still names the dart";
    byNetId.erase(7); // the server's update removes it
    EntityHandler::interpolate(entities, *tree, byNetId);
    EXPECT_FALSE(held());
}

TEST_F(ProjectileCoreTest, ClientCopyStuckInAUnitSticksIntoTheNearestAndStaysInsideIt)
{
    const auto far = addMonster(20.f, 160.f);
    const auto near = addMonster(100.f, 160.f);
    Projectile sent(130.f, 150.f, 0.f, 0.f, Projectile::ARROW, 0, 5, 0, nullptr, 32.f, nullptr, nullptr);
    sent.stuck = true;
    // Set directly and not through stickInto, which is enough for the record to say that the arrow
    // is in a unit. The unit itself is not in the client's level, so the copy has to look for one
    // there.
    sent.stuckIn = std::make_shared<TestUnit>(); // the server's copy is in a unit
    const auto copy = clientCopy();
    copy->setEntityState(sent.getEntityState());
    sent.stuckIn.reset();
    EXPECT_TRUE(copy->remoteStuckInUnit);
    EntityHandler::NetIdMap byNetId;
    EntityHandler::interpolate(entities, *tree, byNetId);
    ASSERT_EQ(copy->stuckIn, near);
    // The record puts the arrow at x 130, to the right of the body, which ends at x 116. A
    // distance of at most 8 from the centre means that the copy was pulled inside.
    EXPECT_LE(std::abs(copy->getCenterX() - near->getCenterX()), near->width / 2.f);
    EXPECT_LE(std::abs(copy->getCenterY() - near->getCenterY()), near->height / 2.f);
    EXPECT_TRUE(far->ownedProjectiles.empty());
}

TEST_F(ProjectileCoreTest, ClientContactPassMeetsTheSameEntitiesWithOrWithoutTheBroadPhaseTree)
{
    level->isClientSide = true;
    const auto touching = addMonster(98.f, 96.f);
    const auto far = addMonster(200.f, 96.f);
    const auto alsoTouching = addMonster(101.f, 100.f); // the giant arrow's box is 2 x 2
    // Not pushed apart by the collision pass, so they stay where they are put.
    touching->solid = alsoTouching->solid = far->solid = false;
    // A projectile is replicated from its making on (its constructor marks it), so this one stands for a copy.
    auto copy = std::make_shared<NotingProjectile>();
    std::shared_ptr<Entity> entity = copy;
    level->addEntity(entity);
    EntityHandler::NetIdMap byNetId;
    for (const bool withTree : { false, true }) {
        level->broadPhase = withTree ? tree.get() : nullptr;
        EntityHandler::collide(entities, *tree, {}, true);
        // The collision pass above may already have met the copy, so its notes are dropped before
        // the step under test. x goes back to 100 because the previous round's step moved the copy
        // on.
        copy->met.clear();
        copy->x = 100.f;
        EntityHandler::interpolate(entities, *tree, byNetId);
        // The comparison includes the order: the tree's answers have to come in list order too,
        // with touching, which was added first, before alsoTouching.
        const std::vector<const Entity*> expected = { touching.get(), alsoTouching.get() };
        EXPECT_EQ(copy->met, expected) << (withTree ? "through the tree" : "over the list");
    }
    EXPECT_NE(far, nullptr);
}

} // namespace

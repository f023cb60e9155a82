// How a projectile's life ends: what each kind leaves behind (embers, arrows to pick up, a frost nova, an explosion
// with its push wave and screen shake), only once however often the end is asked for, and only on the side that
// decides.

#include "ProjectileKindsWorld.h"

#include "base/Random.h"
#include "items/Item.h"
#include "net/events/NetEvent.h"

#include <vector>

namespace {

// Ends single shots, either by calling destroy() directly or by stepping the world until they run
// out, and reads what they left from the world's entity list. The helpers filter that list by
// entity type first and by kind second, so a result shows only what is listed at the moment of the
// call. Their raw pointers belong to the list's entries, so they have to be fetched again after
// world.clear(). Only the tests that call play() step the world; the others look at explosions,
// embers and items just as destroy() made them.
class ProjectileEndTest : public ::testing::Test {
protected:
    // The entity type is compared before the cast, and && stops there on a mismatch, so spellType
    // is read only from real SpellEntity objects.
    std::vector<SpellEntity*> spells(std::int32_t kind) const
    {
        std::vector<SpellEntity*> found;
        for (const auto& e : world.entities)
            if (e->type == EntityType::SPELL && static_cast<SpellEntity&>(*e).spellType == kind)
                found.push_back(static_cast<SpellEntity*>(e.get()));
        return found;
    }
    std::vector<NetEvent*> shakes() const
    {
        std::vector<NetEvent*> found;
        for (const auto& e : world.entities)
            if (e->type == EntityType::NET_EVENT && static_cast<NetEvent&>(*e).kind == NetEvent::KIND_SCREEN_SHAKE)
                found.push_back(static_cast<NetEvent*>(e.get()));
        return found;
    }
    // The fireball that sheds the embers is a PROJECTILE too, so the projectileType test is what
    // keeps it out of the count.
    std::vector<Projectile*> embers() const
    {
        std::vector<Projectile*> found;
        for (const auto& e : world.entities)
            if (e->type == EntityType::PROJECTILE && static_cast<Projectile&>(*e).projectileType == Projectile::EMBER)
                found.push_back(static_cast<Projectile*>(e.get()));
        return found;
    }

    // Compared with SpellEntity::spellType. If the numbering there changes, these must follow, or
    // the lookups come back empty and the tests that expect no explosion pass without checking
    // anything.
    static constexpr std::int32_t PUSH = 0;
    static constexpr std::int32_t EXPLOSION = 3;
    static constexpr std::int32_t FROST_NOVA = 8;

    ShotWorld world { OPEN_ROOM };
};

// A second end, from a contact and a fuse in the same step or from two contacts, changes nothing more.
TEST_F(ProjectileEndTest, ASecondDestroyDoesNothing)
{
    const auto bomb = world.fire(Projectile::BOMB, 100.f, 50.f);
    bomb->destroy();
    bomb->destroy();
    EXPECT_EQ(spells(EXPLOSION).size(), 1u);
    EXPECT_EQ(spells(PUSH).size(), 1u);
    EXPECT_EQ(shakes().size(), 1u);

    // 10 * 0.25 = 2.5, rounded up to 3 embers; a second end that got through would leave 6.
    const auto fireball = world.fire(Projectile::FIREBALL, 100.f, 50.f);
    fireball->intensity = 0.25f;
    fireball->destroy();
    fireball->destroy();
    EXPECT_EQ(embers().size(), 3u);

    // The flag is set by hand so that the drop does not hang on a random roll.
    const auto arrow = world.fire(Projectile::ARROW, 100.f, 50.f);
    arrow->dropsAsItem = true;
    arrow->destroy();
    arrow->destroy();
    EXPECT_EQ(world.count(EntityType::ITEM), 1);
}

TEST_F(ProjectileEndTest, EachExplodingKindLeavesItsOwnExplosion)
{
    struct Case {
        int kind;
        bool empowered;
        // Empowering doubles it: 99 becomes 198 for a bomb, 20 becomes 40 for a bomb arrow.
        int minDamage;
        bool breaksTiles;
        bool push;
        float shake;
    } cases[] = {
        { Projectile::BOMB, false, 99, true, true, 15.f },
        { Projectile::BOMB, true, 198, true, true, 15.f },
        { Projectile::BOMB_ARROW, false, 20, false, false, 15.f },
        { Projectile::BOMB_ARROW, true, 40, false, false, 15.f },
        { Projectile::METEOR, false, 33, false, false, 5.f },
        { Projectile::EXPLOSIONBALL, false, 33, false, false, 5.f },
        { Projectile::PESTILENCE, false, 99, true, true, 15.f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Projectile::getTypeName(c.kind) + (c.empowered ? " empowered" : ""));
        // Without this the explosions of earlier cases would still be listed, and the counts of
        // exactly one would fail from the second case on.
        world.clear();
        // The shot is on team 1, so an explosion of team 2 below cannot have simply inherited its
        // side.
        const auto shot = world.fire(c.kind, 100.f, 50.f, 0.f, 0.f, 1);
        shot->explodes = true; // a pestilence cloud set off by fire
        shot->empowered = c.empowered;
        shot->destroy();
        const auto explosions = spells(EXPLOSION);
        ASSERT_EQ(explosions.size(), 1u);
        const SpellEntity& explosion = *explosions[0];
        EXPECT_EQ(explosion.minDamage, c.minDamage);
        EXPECT_EQ(explosion.breaksTiles, c.breaksTiles);
        const sf::Vector2f centre = shot->getCenter();
        if (c.kind == Projectile::METEOR || c.kind == Projectile::EXPLOSIONBALL) {
            // A small blast of the shot's own side.
            EXPECT_FLOAT_EQ(explosion.scale, 0.1f);
            EXPECT_EQ(explosion.team, 1);
            EXPECT_FLOAT_EQ(explosion.width, 24.f);
            // The offset of 10 is not half the width of 24, so neither number can be derived from
            // the other.
            EXPECT_FLOAT_EQ(explosion.x, centre.x - 10.f);
        } else {
            EXPECT_EQ(explosion.team, 2) << "it strikes every side";
            EXPECT_FLOAT_EQ(explosion.x, centre.x - 16.f);
        }
        const auto pushes = spells(PUSH);
        ASSERT_EQ(pushes.size(), c.push ? 1u : 0u);
        if (c.push) {
            EXPECT_FLOAT_EQ(pushes[0]->scale, 2.f);
        }
        ASSERT_EQ(shakes().size(), 1u);
        EXPECT_FLOAT_EQ(shakes()[0]->shakeMagnitude, c.shake);
        EXPECT_EQ(shakes()[0]->shakeDuration, 10);
    }
}

// Only the side that decides makes explosions; a shadow shot leaves nothing at all.
TEST_F(ProjectileEndTest, AShadowOrAClientCopyMakesNoExplosion)
{
    const auto shadowBomb = world.fire(Projectile::BOMB, 100.f, 50.f);
    shadowBomb->shadow = true;
    shadowBomb->destroy();
    // This bomb is never ended itself. The checks on the first world therefore speak for the
    // shadow bomb, and the client's counts for the copy.
    const auto sent = world.fire(Projectile::BOMB, 100.f, 50.f);
    ClientShotWorld client { OPEN_ROOM };
    const auto copy = client.copyOf(*sent);
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->projectileType, Projectile::BOMB);
    copy->destroy();
    EXPECT_TRUE(shadowBomb->dead);
    EXPECT_TRUE(copy->dead);
    EXPECT_TRUE(spells(EXPLOSION).empty());
    EXPECT_TRUE(shakes().empty());
    EXPECT_EQ(client.count(EntityType::SPELL), 0);
    EXPECT_EQ(client.count(EntityType::NET_EVENT), 0);
}

TEST_F(ProjectileEndTest, AFireballShedsTenEmbersPerIntensityRoundedUp)
{
    // Only the first element names its type; the bare braces take theirs from it. The counts are
    // unsigned to match size().
    for (const auto& [intensity, count] : { std::pair { 0.f, 0u }, { 0.25f, 3u }, { 1.f, 10u } }) {
        SCOPED_TRACE(intensity);
        world.clear();
        // The speed of 2 sets the bounds checked below: half of it, 1, is carried over, and the
        // range from 0 to 2 leaves up to 1 for the sideways throw either way.
        const auto fireball = world.fire(Projectile::FIREBALL, 100.f, 50.f, 2.f, 0.f, 1);
        fireball->intensity = intensity;
        fireball->destroy();
        const auto made = embers();
        ASSERT_EQ(made.size(), count);
        for (const Projectile* ember : made) {
            EXPECT_EQ(ember->team, 1);
            EXPECT_EQ(ember->damage, 1);
            EXPECT_EQ(ember->damageType, 2);
            // Thrown up and sideways, carrying half the fireball's speed.
            EXPECT_GE(ember->vx, 0.f);
            EXPECT_LT(ember->vx, 2.f);
        }
    }
}

TEST_F(ProjectileEndTest, ArrowsComeBackOnlyWhenRolledOutsideIntermissionsAndNotFromBreakingArrows)
{
    const auto arrow = world.fire(Projectile::ARROW, 100.f, 50.f);
    arrow->dropsAsItem = true;
    arrow->destroy();
    // Has to stop the test when no item exists, because the loop below would then check nothing
    // and pass.
    ASSERT_EQ(world.count(EntityType::ITEM), 1);
    for (const auto& e : world.entities) {
        if (e->type == EntityType::ITEM) {
            EXPECT_EQ(e->getItemType(), Item::ARROWS_ITEM_TYPE);
            EXPECT_EQ(static_cast<Item&>(*e).count, 1);
            EXPECT_FLOAT_EQ(e->x, arrow->x - 5.f);
        }
    }

    // Each of the next three shots has dropsAsItem set, so only its own obstacle can hold the item
    // back: the breaking flag, the kind, or the intermission.
    const auto breaking = world.fire(Projectile::ARROW, 100.f, 50.f);
    breaking->dropsAsItem = true;
    breaking->breaksWhenStuck = true;
    breaking->destroy();
    const auto giant = world.fire(Projectile::GIANT_ARROW, 100.f, 50.f);
    giant->dropsAsItem = true;
    giant->destroy();
    // Set only after the first two shots have ended, or it could be the reason for their missing
    // items as well.
    world.level->isIntermission = true;
    const auto resting = world.fire(Projectile::ARROW_TRAP, 100.f, 50.f);
    resting->dropsAsItem = true;
    resting->destroy();
    // Still the one item from the first arrow.
    EXPECT_EQ(world.count(EntityType::ITEM), 1);
}

// Arrows shot into a wall end when their life runs out there; about one in three comes back as "Arrows".
TEST_F(ProjectileEndTest, AboutOneArrowInThreeShotIntoAWallDropsAsArrows)
{
    // Seeded before the first shot, so that rolls made at firing and rolls made later both repeat
    // from run to run.
    seedRandom(350);
    constexpr int ARROWS = 60;
    // Three arrows to a row, at x 180, 192 and 204; the integer division i / 3 gives 20 rows, from
    // y 16 to 92.
    for (int i = 0; i < ARROWS; ++i)
        world.fire(Projectile::ARROW, 180.f + 12.f * static_cast<float>(i % 3), 16.f + 4.f * static_cast<float>(i / 3),
            8.f, 0.f);
    world.play(200);
    int arrowsDropped = 0;
    for (const auto& e : world.entities) {
        if (e->type == EntityType::PROJECTILE)
            ADD_FAILURE() << "an arrow is still there";
        // Adds up the items' counts, not the items, so one that holds several arrows counts for
        // all of them.
        if (e->type == EntityType::ITEM && e->getItemType() == Item::ARROWS_ITEM_TYPE)
            arrowsDropped += static_cast<Item&>(*e).count;
    }
    // 60 / 3 = 20, so anything from 12 to 28 passes.
    EXPECT_NEAR(arrowsDropped, ARROWS / 3, 8);
}

TEST_F(ProjectileEndTest, AnIceboltBombLeavesAFrostNovaOfItsSide)
{
    const auto bomb = world.fire(Projectile::ICEBOLT_BOMB, 100.f, 50.f, 0.f, 0.f, 1);
    bomb->destroy();
    const auto novas = spells(FROST_NOVA);
    ASSERT_EQ(novas.size(), 1u);
    EXPECT_EQ(novas[0]->team, 1);
    // Unlike the explosions, the nova has its x on the bomb's centre, with no offset.
    EXPECT_FLOAT_EQ(novas[0]->x, bomb->getCenterX());
}

// A bomb's blast breaks the walls next to it on the step its fuse runs out: its explosion does, on its first step.
TEST_F(ProjectileEndTest, ABombBreaksTheTilesAroundItOnItsHundredthStep)
{
    ShotWorld pit({
        "##########",
        "#........#",
        "#........#",
        "#...##...#",
        "#...##...#",
        "##########",
    });
    // With tiles of 16 pixels this point lies in tile (3, 2), diagonally next to the block's upper
    // left tile (4, 3).
    const auto bomb = pit.fire(Projectile::BOMB, 58.f, 40.f);
    const int before = pit.solidTiles();
    // Split into 99 steps and 1, so that a fuse one step too short or too long fails.
    pit.play(99);
    EXPECT_FALSE(bomb->dead);
    EXPECT_EQ(pit.solidTiles(), before);
    pit.play(1);
    EXPECT_TRUE(bomb->dead);
    EXPECT_LT(pit.solidTiles(), before);
    // The blast reaches the tiles within 16 pixels of the bomb's centre.
    EXPECT_FALSE(pit.level->getTile(4, 3)->solid);
    // The block's far corner starts at pixel (80, 64), out of reach, so the blast takes only part
    // of the block.
    EXPECT_TRUE(pit.level->getTile(5, 4)->solid);
}

} // namespace

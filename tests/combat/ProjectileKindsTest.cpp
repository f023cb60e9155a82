// The kinds of projectile: what each kind's set-up gives it when it joins a level (size, lifetime, timer, flags,
// sprite), the random parts of the set-up, the kinds that aim at a target, and the maker the game calls.

#include "ProjectileKindsWorld.h"

#include "art/Manifest.h"
#include "base/Random.h"
#include "combat/ProjectileKindTable.h"
#include "combat/ProjectileMaker.h"
#include "resources/gfx/Sprite.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// One expected row per kind, filled by position. The six flags are neighbouring bools, so two
// swapped columns still compile and show up as failures in the wrong field.
struct KindCase {
    int kind;
    float width;
    float height;
    int lifetime;
    int timer; // -1: drawn at random (checked apart)
    bool solid;
    bool tiles;
    bool platforms;
    bool ballistic;
    bool bounces;
    bool explodes;
    // An empty string matches a shot whose sprite pointer is null, because the test turns a
    // missing sprite into an empty name before comparing.
    const char* sheet; // "" for no sprite
};

constexpr bool Y = true;
constexpr bool N = false;

// kind, w, h, lifetime, timer, solid, collides with tiles, passes platforms, ballistic, bounces, explodes, sheet
const KindCase KIND_CASES[] = {
    { 0, 2, 2, 120, 0, Y, Y, Y, Y, N, N, "projectiles/dart.png" },
    { 1, 2, 2, 120, 0, Y, Y, N, Y, N, N, "projectiles/large_arrow.png" },
    { 2, 2, 2, 120, 0, Y, Y, Y, Y, N, Y, "projectiles/bomb-dart.png" },
    { 3, 2, 2, 240, 0, Y, Y, Y, Y, N, N, "projectiles/dart.png" },
    { 4, 6, 6, 30, 0, N, Y, Y, Y, N, N, "projectiles/fireball.png" },
    { 5, 17, 17, 5, 0, N, Y, Y, Y, N, Y, "projectiles/fireball.png" },
    { 6, 6, 6, 1, 0, N, Y, Y, Y, N, N, "projectiles/fireball.png" },
    { 7, 6, 6, 20, 200, N, N, Y, Y, N, N, "projectiles/fireball.png" },
    { 8, 6, 6, 1, 0, N, Y, Y, Y, N, N, "familiar/projectile_1.png" },
    { 9, 6, 6, 1, 0, N, Y, Y, Y, N, N, "familiar/projectile_2.png" },
    { 10, 6, 6, 1, 0, N, Y, Y, Y, N, N, "monster/worm/spitball.png" },
    { 11, 6, 6, 1, 0, N, Y, N, Y, N, N, "" },
    { 12, 6, 6, 1, 0, Y, Y, N, Y, N, N, "projectiles/ice-bolt.png" },
    { 13, 6, 6, 1, 30, N, Y, N, Y, N, N, "projectiles/ice-bolt.png" },
    { 14, 6, 6, 100, 0, N, Y, N, N, Y, Y, "throwables/explosives_bomb.png" },
    { 15, 6, 6, 1, 0, N, Y, N, Y, N, N, "items/items-explosives.png" },
    { 16, 2, 2, 1, 0, N, Y, N, Y, N, N, "items/items-explosives.png" },
    { 17, 6, 6, 22, 0, N, N, N, N, N, N, "" },
    { 18, 6, 6, 36, 0, N, Y, N, Y, N, N, "" },
    { 19, 5, 5, 1, 0, N, Y, N, Y, N, N, "monster/Spider/web_ball.png" },
    { 20, 3, 3, 45, 17, N, Y, Y, Y, N, N, "monster/harpy/feather.png" },
    { 21, 5, 5, 20, 100, N, Y, Y, N, Y, N, "projectiles/bone.png" },
    { 22, 10, 10, 1, 100, N, Y, Y, Y, N, N, "traps/boulders.png" },
    { 23, 6, 6, 0, 0, N, N, N, N, N, N, "fx/punch.png" },
    { 24, 6, 6, 1, 66, N, Y, Y, Y, N, N, "projectiles/magic-missile.png" },
    { 25, 5, 5, 1, 300, N, Y, N, N, N, N, "" },
    { 26, 5, 5, 1, 240, N, Y, N, N, N, N, "" },
    { 27, 6, 6, 1, 60, N, N, N, N, N, N, "" },
    { 28, 2, 2, 1, 300, N, N, N, N, N, N, "projectiles/blue_fire.png" },
    { 29, 6, 6, 30, 90, N, Y, N, Y, N, N, "projectiles/fireball.png" },
    { 30, 2, 2, 120, 0, Y, Y, N, Y, N, N, "projectiles/magic-dart.png" },
    { 31, 6, 6, 240, 40, Y, Y, Y, N, Y, N, "items/items-weapons.png" },
    { 32, 6, 6, 240, -1, N, N, N, Y, N, N, "projectiles/spirit.png" },
    { 33, 2, 2, 120, 420, N, N, N, N, N, N, "monster/abomination/gore-ball.png" },
    { 34, 4, 4, 5, 43, N, Y, Y, Y, N, N, "monster/fish_man/water_jet.png" },
    { 35, 2, 2, 50, 0, N, Y, N, Y, N, N, "monster/tiki_man/dart.png" },
    { 36, 6, 6, 240, 300, N, N, N, Y, N, N, "monster/mech_spider/charged_overlay_1.png" },
    { 37, 6, 6, 1, 0, N, Y, Y, Y, N, Y, "projectiles/explosionball.png" },
    { 38, 10, 10, 240, 0, N, N, Y, N, N, N, "projectiles/magic_shield.png" },
    { 39, 2, 2, 30, 0, N, Y, Y, N, Y, N, "projectiles/seed.png" },
    { 40, 2, 2, 120, 0, Y, Y, N, Y, N, N, "projectiles/needle.png" },
    { 41, 2, 2, 20, 160, N, N, N, N, N, N, "projectiles/bone_cloud.png" },
    { 42, 5, 5, 240, 100, N, N, N, N, N, N, "" },
    { 43, 6, 6, 1, 0, N, Y, Y, Y, N, N, "projectiles/ice-bolt.png" },
    { 44, 6, 6, 7, 0, N, Y, N, N, Y, N, "items/items-special-weapons.png" },
    { 45, 6, 6, 240, 0, N, Y, N, Y, N, N, "" },
};

// GoogleTest builds a new fixture for each test, so no shot or seeded unit carries over between
// tests. Within one test the shots pile up in the world unless they are taken out.
class ProjectileKindsTest : public ::testing::Test {
protected:
    ShotWorld world { OPEN_ROOM };
};

// Fires each kind and reads it back with no step played, so the values are those the set-up left
// when the shot joined the level, before flight, drag or timers could change them.
TEST_F(ProjectileKindsTest, EachKindJoinsTheLevelWithItsRowAndSprite)
{
    // A kind added to the game without a row here stops the test at once, instead of going
    // unchecked. Rows carry their own kind number, so their order does not matter to the loop.
    ASSERT_EQ(std::size(KIND_CASES), static_cast<std::size_t>(Projectile::TYPE_COUNT));
    for (const KindCase& c : KIND_CASES) {
        SCOPED_TRACE(Projectile::getTypeName(c.kind) + " (" + std::to_string(c.kind) + ")");
        const auto shot = world.fire(c.kind, 100.f, 50.f, 1.f, 0.f);
        EXPECT_FLOAT_EQ(shot->width, c.width);
        EXPECT_FLOAT_EQ(shot->height, c.height);
        EXPECT_EQ(shot->lifetime, c.lifetime);
        EXPECT_EQ(shot->lifeLeft, c.lifetime);
        // The row with -1 (kind 32) skips both timer checks, as a random draw has no single right
        // value. For the others the full and the remaining time must start equal.
        if (c.timer >= 0) {
            EXPECT_EQ(shot->timer, c.timer);
            EXPECT_EQ(shot->timerLeft, c.timer);
        }
        EXPECT_EQ(shot->solid, c.solid);
        EXPECT_EQ(shot->collidesWithTiles, c.tiles);
        EXPECT_EQ(shot->dropThroughPlatforms, c.platforms);
        EXPECT_EQ(shot->ballistic, c.ballistic);
        EXPECT_EQ(shot->bounces, c.bounces);
        EXPECT_EQ(shot->explodes, c.explodes);
        EXPECT_EQ(shot->sprite ? shot->sprite->getFileName() : std::string(), c.sheet);
    }
}

// Every sheet a kind shows is one the art generator makes.
TEST_F(ProjectileKindsTest, EverySheetAKindShowsIsGenerated)
{
    std::vector<art::Entry> entries;
    std::string problem;
    // The path starts from a source directory fixed at build time, so the test does not depend on
    // where it is run. Without the manifest each sheet would be reported missing, so a failed read
    // ends the test here.
    ASSERT_TRUE(art::readManifest(std::string(TARNVEL_SOURCE_DIR) + "/data/art/manifest.tsv", entries, problem))
        << problem;
    // These two sheets are not in the expected rows above, so they are listed by hand. The first
    // is what a bone shows when it has a target to orbit; its row names the plain bone sheet.
    std::vector<std::string> sheets = { "projectiles/bone_2.png", "projectiles/fireball-blue.png" };
    // Kinds without a sprite give a null row and are passed over. A sheet shared by several kinds
    // is added several times, which only repeats the check.
    for (int kind = 0; kind < projectilekinds::SETUP_ROW_COUNT; ++kind)
        if (const projectilekinds::SpriteRow* row = projectilekinds::spriteRow(kind))
            sheets.push_back(row->sheet);
    for (const std::string& sheet : sheets) {
        const bool listed
            = std::any_of(entries.begin(), entries.end(), [&](const art::Entry& entry) { return entry.name == sheet; });
        // An expectation, not an assertion, so one run names all the missing sheets.
        EXPECT_TRUE(listed) << sheet;
    }
}

// The flags and values only a few kinds set.
TEST_F(ProjectileKindsTest, KindsSetTheirOwnMarks)
{
    const auto arrow = world.fire(Projectile::ARROW, 100.f, 50.f, 3.f, 0.f);
    EXPECT_FLOAT_EQ(arrow->bounceFactorX, 0.99f);
    EXPECT_FLOAT_EQ(arrow->knockback, 0.5f);
    EXPECT_FALSE(arrow->breaksWhenStuck);
    // The counterpart of the plain arrow: this mark is what makes a giant arrow end on the step
    // after it sticks, while an ordinary arrow stays in the wall.
    EXPECT_TRUE(world.fire(Projectile::GIANT_ARROW, 100.f, 50.f)->breaksWhenStuck);
    EXPECT_TRUE(world.fire(Projectile::ARROW_TRAP, 100.f, 50.f)->weightless);
    EXPECT_EQ(world.fire(Projectile::WORM_SHOT, 100.f, 50.f)->damageType, 4);
    // fire() hands each shot a damage of 10, so 0 shows that the snowball's set-up overrides what
    // the caller gave.
    EXPECT_EQ(world.fire(Projectile::SNOWBALL, 100.f, 50.f)->damage, 0);
    EXPECT_FLOAT_EQ(world.fire(Projectile::METEOR, 100.f, 50.f)->speed, 3.f);
    EXPECT_TRUE(world.fire(Projectile::FIREBALL, 100.f, 50.f)->emitsLight);
    EXPECT_TRUE(world.fire(Projectile::GORE_BALL, 100.f, 50.f)->glows);
    EXPECT_TRUE(world.fire(Projectile::POISON_CLOUD, 100.f, 50.f)->alwaysLit);
    EXPECT_FALSE(world.fire(Projectile::SEED, 100.f, 50.f)->collidesWithEntities);
    EXPECT_FLOAT_EQ(world.fire(Projectile::WALL_CRAWLER, 100.f, 50.f)->lightningBuildup, 1.f);
    EXPECT_EQ(world.fire(Projectile::EXPLOSIONBALL, 100.f, 50.f)->approachSteps, 30);
    const auto iceBomb = world.fire(Projectile::ICEBOLT_BOMB, 100.f, 50.f);
    // The set-up records where the shot started, here the x of 100 passed to fire().
    EXPECT_FLOAT_EQ(iceBomb->launchX, 100.f);
    EXPECT_FLOAT_EQ(iceBomb->maxTravel, 1000.f);

    // A punch exists only until its sprite finishes: no life, no motion, facing the way it was thrown.
    const auto punch = world.fire(Projectile::PUNCH, 100.f, 50.f, -2.f, 1.f);
    EXPECT_EQ(punch->lifetime, 0);
    EXPECT_FLOAT_EQ(punch->vx, 0.f);
    EXPECT_FLOAT_EQ(punch->vy, 0.f);
    // The facing comes from the thrown vx of -2, so it has to be read before the set-up clears the
    // velocity; from a vx of 0 the direction could not be recovered.
    EXPECT_TRUE(punch->mirrored);
    EXPECT_FALSE(punch->collidesWithEntities);
    EXPECT_FALSE(punch->useSweptCollision);
    EXPECT_EQ(punch->depth, 99);
}

TEST_F(ProjectileKindsTest, RandomPartsStayInTheirRanges)
{
    // A fixed seed makes the 50 draws the same on each run, so a value out of range can be
    // reproduced.
    seedRandom(11);
    for (int i = 0; i < 50; ++i) {
        const auto ember = world.fire(Projectile::EMBER, 100.f, 50.f);
        EXPECT_GE(ember->scale, 0.3f);
        EXPECT_LT(ember->scale, 0.5f);
        // A spirit rises at 45 to 135 degrees, at 0.9 to 1.3 pixels a step.
        const auto spirit = world.fire(Projectile::SPIRIT, 100.f, 50.f);
        EXPECT_GE(spirit->timer, 160);
        EXPECT_LT(spirit->timer, 220);
        const float speed = std::hypot(spirit->vx, spirit->vy);
        // The speed field has to agree with the length of the velocity drawn. The small tolerances
        // here absorb float rounding, which can put a 0.9 draw slightly below 0.9.
        EXPECT_NEAR(speed, spirit->speed, 1e-5f);
        EXPECT_GE(speed, 0.9f - 1e-5f);
        EXPECT_LT(speed, 1.3f);
        // y grows downward, so rising means a negative vy. Between 45 and 135 degrees the upward
        // part is at least as large as the sideways part: at 45 degrees and speed 1, vx is 0.707
        // and vy -0.707, right on the limit.
        EXPECT_LE(spirit->vy, -std::fabs(spirit->vx) + 1e-5f);
    }
}

// About one arrow in three is rolled to come back as an item; an arrow trap's dart never is.
TEST_F(ProjectileKindsTest, AboutOneArrowInThreeWillDropAndTrapDartsNever)
{
    seedRandom(35);
    int dropping = 0;
    constexpr int ARROWS = 900;
    for (int i = 0; i < ARROWS; ++i) {
        const auto arrow = world.fire(Projectile::ARROW, 100.f, 50.f, 3.f, 0.f);
        dropping += arrow->dropsAsItem ? 1 : 0;
        // Each arrow is detached and dropped after its roll is read, so 900 of them do not gather
        // in the world. pop_back relies on fire() having put the arrow last in the list; the local
        // pointer keeps it alive until the end of the pass.
        arrow->setLevel(nullptr);
        world.entities.pop_back();
    }
    // 900 rolls at one in three give 300 on average with a standard deviation of about 14, so 45
    // either way leaves room for chance but would catch a rate of one in four (225).
    EXPECT_NEAR(dropping, ARROWS / 3, 45);
    // If trap darts were rolled at one in three as well, 60 in a row without a drop would be
    // practically impossible.
    for (int i = 0; i < 60; ++i)
        EXPECT_FALSE(world.fire(Projectile::ARROW_TRAP, 100.f, 50.f)->dropsAsItem);
}

TEST_F(ProjectileKindsTest, ABoneWithATargetOrbitsItAndOneWithoutStartsPlainAndStaysInAWall)
{
    const auto unit = world.add(std::make_shared<StandingTarget>(150.f, 60.f));
    seedRandom(3);
    // The target given at construction switches the bone to its orbiting form: 2 pixels wide
    // instead of 5, a timer drawn from 60 to 90 instead of 100, and no tile collision.
    const auto orbiting = world.fire(Projectile::BONE, 100.f, 50.f, 0.f, 0.f, 1, unit);
    EXPECT_TRUE(orbiting->guided);
    EXPECT_FLOAT_EQ(orbiting->width, 2.f);
    EXPECT_FLOAT_EQ(orbiting->scale, 0.25f);
    EXPECT_GE(orbiting->timer, 60);
    EXPECT_LE(orbiting->timer, 90);
    EXPECT_FALSE(orbiting->collidesWithTiles);
    EXPECT_EQ(orbiting->target, unit);
    EXPECT_EQ(orbiting->sprite->getFileName(), "projectiles/bone_2.png");

    // Thrown into a wall (tile 0, 3): it stops there.
    const auto walled = world.fire(Projectile::BONE, 4.f, 50.f, 2.f, 0.f);
    EXPECT_FALSE(walled->guided);
    EXPECT_FLOAT_EQ(walled->width, 5.f);
    EXPECT_EQ(walled->timer, 100);
    // No step has been played, so the wall is found during set-up itself. The shot's 5 pixel box
    // lies inside the 16 pixel wall tile from the start. Tile collision, which the kind's row has
    // on, is switched off and the vx of 2 is cleared.
    EXPECT_TRUE(walled->stuck);
    EXPECT_FALSE(walled->collidesWithTiles);
    EXPECT_FLOAT_EQ(walled->vx, 0.f);
}

TEST_F(ProjectileKindsTest, AMagicMissileAimsAtItsGivenTargetAndFliesUnguidedWithoutOne)
{
    const auto unit = world.add(std::make_shared<StandingTarget>(150.f, 60.f));
    EXPECT_EQ(world.fire(Projectile::MAGIC_MISSILE, 100.f, 50.f, 2.f, 0.f, 0, unit)->target, unit);
    // The unit is still in the world, 50 pixels to the right, but this missile flies left with no
    // target given, so null shows that it did not take up the unit behind it.
    EXPECT_EQ(world.fire(Projectile::MAGIC_MISSILE, 100.f, 50.f, -2.f, 0.f)->target, nullptr);
    EXPECT_EQ(world.fire(Projectile::BONE_CLOUD, 100.f, 50.f, 0.f, 0.f, 1, unit)->target, unit);
}

TEST_F(ProjectileKindsTest, KindsBeyondTheTableGetNoValuesAndAreNamedUnknown)
{
    // 45 is the last counted kind and 60 lies past the count. Both can be constructed and join the
    // level, and both keep a lifetime of 240, a width of 6 and no sprite.
    for (const int kind : { 45, 60 }) {
        const auto shot = world.fire(kind, 100.f, 50.f);
        EXPECT_EQ(shot->lifetime, 240);
        EXPECT_FLOAT_EQ(shot->width, 6.f);
        EXPECT_FALSE(shot->sprite);
    }
    // The names tell the two cases apart: 45 has an entry of its own in the names, while 60 falls
    // through to the general answer.
    EXPECT_EQ(world.fire(45, 100.f, 50.f)->getName(), "Unknown");
    EXPECT_EQ(world.fire(60, 100.f, 50.f)->getName(), "Unknown Projectile");
    EXPECT_EQ(world.fire(Projectile::BOMB_ARROW, 100.f, 50.f)->getName(), "Bomb Arrow");
}

TEST_F(ProjectileKindsTest, TheInstigatorIsCreditedAndAPlayerLendsItsIndex)
{
    Player& player = world.addPlayer(40.f, 40.f);
    player.playerIndex = 2;
    const auto shot = world.fire(Projectile::ARROW, 100.f, 50.f);
    const auto unit = world.add(std::make_shared<StandingTarget>(150.f, 60.f));
    shot->setInstigator(unit);
    EXPECT_EQ(shot->instigator, unit);
    // An instigator that is not a player gives 4 here. Crediting the player afterwards must
    // replace it with that player's index, 2.
    EXPECT_EQ(shot->playerIndexByte, 4);
    shot->setInstigator(std::static_pointer_cast<Entity>(player.shared_from_this()));
    EXPECT_EQ(shot->playerIndexByte, 2);
}

// The maker the weapons, players and monsters call: a projectile of the kind, set up in the level, credited.
TEST_F(ProjectileKindsTest, TheRegisteredMakerMakesAndAddsAProjectileOfTheKind)
{
    // makeProjectile goes through the registered maker, so registering comes first; doing it here
    // keeps the test independent of which others ran before.
    registerProjectileMaker();
    Player& player = world.addPlayer(40.f, 40.f);
    const std::shared_ptr<Entity> made = makeProjectile(*world.level, sf::Vector2f(60.f, 40.f), sf::Vector2f(4.f, -1.f),
        Projectile::NEEDLE, 0, 7, DamageType::PHYSICAL, player.shared_from_this());
    ASSERT_TRUE(made);
    // Asserted before the static_cast below, which does not check the type itself.
    ASSERT_EQ(made->type, EntityType::PROJECTILE);
    const auto& needle = static_cast<const Projectile&>(*made);
    EXPECT_EQ(needle.projectileType, Projectile::NEEDLE);
    EXPECT_EQ(needle.damage, 7);
    // A kind without set-up values keeps 240, so 120 shows that the needle's set-up ran as part of
    // the call.
    EXPECT_EQ(needle.lifetime, 120);
    EXPECT_EQ(needle.player.get(), &player);
    EXPECT_EQ(needle.level, world.level.get());
    // The maker has already put the projectile in the world's list, so a caller must not add it
    // again.
    EXPECT_NE(std::find(world.entities.begin(), world.entities.end(), made), world.entities.end());

    // 46 is one past the last kind. Unlike the constructor, which accepts 60 above, the maker
    // refuses it and returns null, so callers passing a computed kind have to check the result.
    EXPECT_FALSE(makeProjectile(
        *world.level, sf::Vector2f(60.f, 40.f), sf::Vector2f(0.f, 0.f), 46, 0, 1, DamageType::PHYSICAL, nullptr));
}

} // namespace

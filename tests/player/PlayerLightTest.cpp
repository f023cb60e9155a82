// The player's effects that run on their own: stealth build-up, the Fire Shield's ember window, the dash tick,
// the wisp orbit, the light the player casts with the shop-room mark, the final elevator and the corpse a wraith
// leaves.

#include "combat/ProjectileMaker.h"
#include "entity/EntityTestSupport.h"
#include "level/Level.h"
#include "level/Room.h"
#include "net/events/NetEvent.h"
#include "objects/Platform.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

constexpr int STEALTH = 30;
constexpr int FIRE_SHIELD = 15;

// A player standing in a level of one 20 x 15-tile room; the player is bound to the level directly, so only
// the routines under test run.
struct Floor {
    // The player is not put into the entity list, so the list holds just what the routines under
    // test add to it.
    explicit Floor(int levelType = 0)
        : level(1, 1, 20, 15, levelType)
    {
        level.setEntities(&entities);
        player = std::make_shared<TestPlayer>(0);
        player->level = &level;
        player->x = 100.f;
        player->y = 100.f;
        player->hp = player->maxHp = 100.f;
    }
    // Events for the peers are entities in the level's list, so counting that type tells how many
    // were sent out.
    int netEvents() const
    {
        int count = 0;
        for (const auto& e : entities)
            count += e->type == EntityType::NET_EVENT ? 1 : 0;
        return count;
    }
    // A count of allocated particles, used as a difference around one call or on a fresh floor to
    // see whether the call made any.
    std::uint32_t particles() { return level.getParticleSystem()->getAllocatedCount(); }

    // The level points at this list and the player at the level. Members are destroyed in reverse
    // order, so the player goes first and the list outlives the level; keep this order.
    EntityList entities;
    Level level;
    std::shared_ptr<TestPlayer> player;
};

TEST(PlayerLightTest, StealthBuildsUpFromCrouchingOrStandingStill)
{
    struct Case {
        const char* what;
        bool crouching;
        int shadowLevel;
        bool holdsUnit;
        int firstSparkleStep; // 0: none within the run
        int stealthStep; // 0: none within the run
    };
    // Standing still costs 90 steps more than crouching at the same level: the first sparkle moves
    // from 17 to 107 and the effect from 50 to 140. Level 1 is slower, at 39 and 115.
    for (const Case& c : {
             Case { "crouching, Stealth", true, 1, false, 39, 115 },
             Case { "crouching, Shadow Attunement", true, 2, false, 17, 50 },
             Case { "crouching, Moving Shadow", true, 3, false, 17, 50 },
             Case { "crouching without the tree", true, 0, false, 0, 0 },
             Case { "standing still, Moving Shadow", false, 3, false, 91 + 16, 140 },
             Case { "standing still, Shadow Attunement", false, 2, false, 0, 0 },
             Case { "standing still holding a unit", false, 3, true, 0, 0 },
         }) {
        Floor floor;
        Player& p = *floor.player;
        p.crouching = c.crouching;
        p.perks.stealthLevel = c.shadowLevel;
        if (c.holdsUnit)
            p.heldUnit = std::make_shared<TestUnit>();
        int firstSparkle = 0;
        int stealth = 0;
        // The run ends at the step that brings the effect. Its limit of 200 lies past the slowest
        // expected entry, 140, so a row with 0 had enough time to fail.
        for (int step = 1; step <= 200 && stealth == 0; ++step) {
            // Taken before each update so that the first increase can be pinned to its exact step.
            const std::uint32_t before = floor.particles();
            p.updateStealth();
            if (firstSparkle == 0 && floor.particles() > before)
                firstSparkle = step;
            if (p.hasStatusEffect(STEALTH))
                stealth = step;
        }
        EXPECT_EQ(firstSparkle, c.firstSparkleStep) << c.what;
        EXPECT_EQ(stealth, c.stealthStep) << c.what;
        if (stealth != 0) {
            EXPECT_EQ(floor.netEvents(), 1) << c.what << ": the stealth sound goes to every peer";
            EXPECT_EQ(p.stealthBuild, 0) << c.what;
        }
    }
}

TEST(PlayerLightTest, ABreakStartsTheBuildUpAgainAndOnlyTheServerQueuesTheEffectForItsClient)
{
    Floor floor;
    Player& p = *floor.player;
    p.crouching = true;
    p.perks.stealthLevel = 2;
    // One step short of the 50 that level 2 needs while crouching.
    for (int i = 0; i < 49; ++i)
        p.updateStealth();
    // A single update while attacking and out of the crouch is enough to drop the build-up to 0.
    p.isAttacking = true;
    p.crouching = false;
    p.updateStealth();
    EXPECT_EQ(p.stealthBuild, 0);
    p.isAttacking = false;
    p.crouching = true;
    // Another 49 steps make 98 in all. Had the break kept the earlier progress, the effect would
    // have come at the start of this run.
    for (int i = 0; i < 49; ++i)
        p.updateStealth();
    EXPECT_FALSE(p.hasStatusEffect(STEALTH));

    // The 50th step of the new run enters: on the server copy the effect is also queued for the client; a
    // client copy makes no sound event (the server's reaches it).
    struct Role {
        bool server;
        bool client;
        std::size_t queued;
        int events;
    };
    // The server row expects one queued effect and one event, the client row neither, though both
    // copies get the effect itself.
    for (const Role role : { Role { true, false, 1u, 1 }, Role { false, true, 0u, 0 } }) {
        Floor side;
        Player& q = *side.player;
        q.isServerSide = role.server;
        q.isClientSide = role.client;
        q.crouching = true;
        q.perks.stealthLevel = 2;
        for (int i = 0; i < 50; ++i)
            q.updateStealth();
        EXPECT_TRUE(q.hasStatusEffect(STEALTH));
        EXPECT_EQ(q.pendingStatusEffects.size(), role.queued);
        EXPECT_EQ(side.netEvents(), role.events);
        // While the effect runs the build-up holds.
        q.updateStealth();
        EXPECT_EQ(q.stealthBuild, 0);
    }
}

TEST(PlayerLightTest, TheFireShieldThrowsEmbersInAWindowThatGrowsWithItsPower)
{
    // Declared before the maker that captures it by reference. That maker has to be replaced
    // before this vector goes out of scope, which the last line of the test does.
    std::vector<sf::Vector2f> embers;
    // Installing a maker returns the one in force until then, which is kept to be put back. The
    // replacement records each request and returns null, so no projectile enters the level.
    ProjectileMakerFunction gameMaker = setProjectileMaker([&embers](sf::Vector2f position, sf::Vector2f velocity, int type, std::int32_t team,
                           std::int32_t damage, DamageType damageType, const std::shared_ptr<Entity>& instigator) {
        EXPECT_EQ(type, 29);
        EXPECT_EQ(team, 0);
        EXPECT_EQ(damage, 2);
        EXPECT_EQ(damageType, DamageType::FIRE);
        EXPECT_NE(instigator, nullptr);
        EXPECT_GT(velocity.x, 0.f) << "facing right";
        embers.push_back(position);
        return std::shared_ptr<Entity>();
    });
    struct Case {
        int power;
        int stepsLeft;
        int stepCounter;
        bool ember;
    };
    // Both limits are probed from either side. With 8 steps left, power 0 throws at counter 66 and
    // not at 67. Power 4 moves the limit to 78, and power 9 leaves it there. With 9 steps left
    // even a counter of 60 throws nothing.
    for (const Case& c : { Case { 0, 8, 66, true }, Case { 0, 8, 67, false }, Case { 0, 9, 60, false },
             Case { 4, 8, 78, true }, Case { 4, 8, 79, false }, Case { 9, 8, 78, true }, Case { 9, 8, 79, false } }) {
        Floor floor;
        Player& p = *floor.player;
        p.inflictStatusEffect(FIRE_SHIELD, 100, 1.f, nullptr);
        ASSERT_NE(p.getStatusEffect(FIRE_SHIELD), nullptr);
        // Set directly so that the test picks the point in the effect's life instead of stepping
        // through its 100 steps.
        p.getStatusEffect(FIRE_SHIELD)->remaining = c.stepsLeft;
        p.fireShieldPower = c.power;
        p.stepCounter = c.stepCounter;
        embers.clear();
        p.stepFireShield();
        EXPECT_EQ(embers.size(), c.ember ? 1u : 0u) << c.power << " " << c.stepsLeft << " " << c.stepCounter;
        // A client copy leaves the embers to the authority.
        p.isClientSide = true;
        // Emptied again because the authority's call just before may have recorded an ember.
        embers.clear();
        p.stepFireShield();
        EXPECT_TRUE(embers.empty());
    }
    setProjectileMaker(std::move(gameMaker));
}

TEST(PlayerLightTest, ADashAgainstAWallKeepsItsSpeedAndCountsDownWithoutDust)
{
    // The wall takes away only the two dust particles. Speed, the zeroed fall and the timer's step
    // from 5 to 4 are the same in both runs.
    for (const bool wall : { false, true }) {
        Floor floor;
        Player& p = *floor.player;
        p.dashTimer = 5;
        p.facingLeft = true;
        p.hitWallLeft = wall;
        // A falling speed at the start shows that the dash holds the player level.
        p.vy = 2.f;
        p.stepDash();
        EXPECT_EQ(p.vx, -4.f);
        EXPECT_EQ(p.vy, 0.f);
        EXPECT_EQ(p.dashTimer, 4);
        EXPECT_EQ(floor.particles(), wall ? 0u : 2u);
    }
}

TEST(PlayerLightTest, WispFamiliarsCircleThePlayerAndEmptyEntriesGo)
{
    Floor floor;
    Player& p = *floor.player;
    auto wisp = std::make_shared<TestWisp>(2);
    wisp->orbitAngle = 0.f;
    wisp->orbitRadius = 10.f;
    // The empty entries stand on both sides of the live one, so removal has to cope with the front
    // and the back of the list.
    p.wispFamiliars = { nullptr, wisp, nullptr };
    p.orbitWispFamiliars();
    ASSERT_EQ(p.wispFamiliars.size(), 1u);
    // At angle 0 the whole radius goes to x: 10 to the right, less 4, and 6 up from the player's
    // centre. The exact comparison holds only if the position is computed from the angle as set
    // here, before any advance.
    EXPECT_EQ(wisp->x, p.getCenterX() + 10.f - 4.f);
    EXPECT_EQ(wisp->y, p.getCenterY() - 6.f);
}

TEST(PlayerLightTest, ThePlayerCastsItsLightWhileItIsInTheGame)
{
    struct Case {
        const char* what;
        int lightRadius;
        bool intermission;
        bool dead;
        bool wraith;
        int trueSight;
        std::size_t requests;
        int kind;
        float radius;
    };
    // Radius 6 is cut to 4 in an intermission, and a radius of 0 is lifted to 1. A wraith gets 1.5
    // whatever its own radius says. True sight keeps the radius but changes the kind.
    for (const Case& c : {
             Case { "plain", 6, false, false, false, 0, 1u, Player::LIGHT_PLAYER, 6.f },
             Case { "intermission", 6, true, false, false, 0, 1u, Player::LIGHT_PLAYER, 4.f },
             Case { "no radius", 0, false, false, false, 0, 1u, Player::LIGHT_PLAYER, 1.f },
             Case { "true sight", 6, false, false, false, 1, 1u, Player::LIGHT_PLAIN, 6.f },
             Case { "wraith", 6, false, true, true, 0, 1u, Player::LIGHT_PLAIN, 1.5f },
             Case { "dead with no way back", 6, false, true, false, 0, 0u, 0, 0.f },
         }) {
        Floor floor;
        Player& p = *floor.player;
        floor.level.isIntermission = c.intermission;
        p.lightRadius = c.lightRadius;
        p.dead = c.dead;
        p.isSpectatingWraith = c.wraith;
        p.trueSightCount = c.trueSight;
        p.emitLight();
        ASSERT_EQ(floor.level.lightRequests.size(), c.requests) << c.what;
        // Without a request there is no first element to read.
        if (c.requests == 0)
            continue;
        const Level::LightRequest& light = floor.level.lightRequests[0];
        EXPECT_EQ(light.kind, c.kind) << c.what;
        EXPECT_EQ(light.radius, c.radius) << c.what;
        EXPECT_EQ(light.trueSight, c.trueSight > 0) << c.what;
        EXPECT_EQ(sf::Vector2f(light.x, light.y), p.getCenter()) << c.what;
    }

    // A dead player that waits for a revival still shines; the server copy asks what its client reported.
    Floor waiting;
    waiting.player->dead = true;
    waiting.player->revivePending = true;
    waiting.player->emitLight();
    EXPECT_EQ(waiting.level.lightRequests.size(), 1u);
    Floor server;
    server.player->isServerSide = true;
    // Only the reported flag is set. The missing light shows that the server copy goes by it and
    // not by its own dead flag.
    server.player->reportedDead = true;
    server.player->emitLight();
    EXPECT_TRUE(server.level.lightRequests.empty());
}

TEST(PlayerLightTest, TheArenaLightsTheCentresTileAndAShopRoomIsNoted)
{
    Floor arena(Level::LEVEL_TYPE_ARENA);
    auto shop = std::make_unique<Room>(0, 0, 1, 1, 20, 15);
    shop->isShopRoom = true;
    // The room is moved into the level, which holds it from here on; the raw flag was therefore
    // set beforehand.
    ASSERT_TRUE(arena.level.setRoom(0, 0, std::move(shop)));
    arena.player->emitLight();
    ASSERT_EQ(arena.level.lightRequests.size(), 2u);
    // The player's own light comes first in the list and the tile's light second.
    const Level::LightRequest& tile = arena.level.lightRequests[1];
    EXPECT_EQ(tile.kind, Player::LIGHT_ARENA_TILE);
    // The centre is cut to a whole pixel before the division, so a coordinate of 106 falls in tile
    // 6.
    EXPECT_EQ(tile.tileX, static_cast<int>(arena.player->getCenterX()) / 16);
    EXPECT_EQ(tile.tileY, static_cast<int>(arena.player->getCenterY()) / 16);
    EXPECT_TRUE(arena.player->inShopRoom);

    // Outside the level the mark is cleared; a player that casts no light keeps it.
    arena.player->x = -40.f;
    arena.player->emitLight();
    EXPECT_FALSE(arena.player->inShopRoom);
    // Set by hand to see that it survives: a dead player returns no light and the room is not
    // looked up at all.
    arena.player->inShopRoom = true;
    arena.player->dead = true;
    arena.player->emitLight();
    EXPECT_TRUE(arena.player->inShopRoom);
}

// A platform with a fixed size of 32 by 8 and empty overrides, so that nothing moves it or reacts
// to contact during the test.
struct TestPlatform : Platform {
    TestPlatform(float x, float y, std::int32_t type)
        : Platform(x, y, 32.f, 8.f, type)
    {
    }
    void step() override { }
    void draw(sf::RenderTarget&) override { }
    void doCollision(const std::shared_ptr<Entity>&) override { }
};

TEST(PlayerLightTest, TheFinalElevatorSceneKeepsThePlayerOnTheElevator)
{
    Floor floor;
    Player& p = *floor.player;
    std::shared_ptr<Entity> elevator = std::make_shared<TestPlatform>(90.f, 110.f, Platform::FINAL_ELEVATOR);
    // An ordinary platform lies 5 pixels higher. Standing the player on it would give 105 - 12 =
    // 93 instead of the expected 110 - 12 = 98.
    std::shared_ptr<Entity> other = std::make_shared<TestPlatform>(90.f, 105.f, 0);
    floor.entities = { elevator, other };
    p.y = 104.f; // its bottom 116 is below the elevator's top 110

    // First a different scene, with the same overlap, to show that the correction depends on the
    // scene and not on the position alone.
    floor.level.cutscene.scene = Cutscene::Scene::ENDING;
    p.checkFinalElevator();
    EXPECT_EQ(p.y, 104.f) << "only in the elevator's scene";
    floor.level.cutscene.scene = Cutscene::Scene::FINAL_ELEVATOR;
    p.checkFinalElevator();
    EXPECT_EQ(p.y, 110.f - p.height);
}

TEST(PlayerLightTest, AWraithLeavesItsHeadlessCorpseAtItsCentre)
{
    Floor floor;
    Player& p = *floor.player;
    p.facingLeft = true;
    p.wraithFade = 30;
    // The sprite's offset is read before the change and then subtracted from the centre, since the
    // corpse is placed by its offset point.
    const sf::Vector2f origin(p.deadNoHeadSprite.getOffsetX(), p.deadNoHeadSprite.getOffsetY());
    p.becomeWraith();
    EXPECT_TRUE(p.isSpectatingWraith);
    EXPECT_EQ(p.hp, 0.f);
    EXPECT_EQ(p.wraithFade, 0);
    EXPECT_EQ(p.deadNoHeadSprite.getPosition(), p.getCenter() - origin);
    EXPECT_TRUE(p.deadNoHeadSprite.isFlipped()) << "mirrored to the way the player faced";
    // A wraith keeps its small light.
    p.dead = true;
    p.emitLight();
    ASSERT_EQ(floor.level.lightRequests.size(), 1u);
    EXPECT_EQ(floor.level.lightRequests[0].radius, 1.5f);
}

} // namespace

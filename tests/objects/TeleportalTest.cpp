// Portals: where one settles, its glow and its copy on a client, who touches it, and the real player charging one
// and arriving at its destination; and the island floors' ring of live portals.

#include "objects/Teleportal.h"

#include "base/Log.h"
#include "level/Act.h"
#include "level/TileGridSupport.h"
#include "levelgen/BuiltInWorld.h"
#include "levelgen/LevelGenerator.h"
#include "player/PlayerLevelTest.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

class TeleportalTest : public PlayerLevelTest {
protected:
    void pass(int steps)
    {
        for (int i = 0; i < steps; ++i)
            PlayerLevelTest::pass();
    }
    std::shared_ptr<Teleportal> addPortal(float px, float py, sf::Vector2f destination)
    {
        auto portal = std::make_shared<Teleportal>(px, py, destination);
        std::shared_ptr<Entity> entity = portal;
        level->addEntity(entity);
        return portal;
    }
};

// A portal over a gap moves onto the nearest floor with room above (its feet on the tile); one on a one-way
// platform stays; one with no floor in reach stays where it is.
TEST_F(TeleportalTest, APortalWithoutFloorSettlesOnTheNearestStandingSpot)
{
    struct Case {
        const char* what;
        std::vector<std::string> rows;
        sf::Vector2f start;
        sf::Vector2f rest;
    };
    // Column 4 is a gap down to the bottom; the nearest floor with free space above is at column 2, row 5.
    const std::vector<std::string> gap = { "..........", "..........", "..........", "..........", "..........",
        "..#.......", "..#.......", "..#......." };
    const std::vector<std::string> platform = { "..........", "..........", "..........", "....-.....", ".........." };
    const std::vector<std::string> nothing(14, std::string(30, '.'));
    const Case cases[] = {
        { "over a gap", gap, { 64.f, 16.f }, { 32.f, 48.f } },
        { "on a platform", platform, { 64.f, 16.f }, { 64.f, 16.f } },
        { "no floor in reach", nothing, { 240.f, 16.f }, { 240.f, 16.f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        release();
        level = makeTileLevel(c.rows);
        level->setEntities(&entities);
        auto portal = addPortal(c.start.x, c.start.y, { 0.f, 0.f });
        portal->step();
        EXPECT_EQ(sf::Vector2f(portal->x, portal->y), c.rest);
        EXPECT_EQ(portal->restPosition, c.rest);
        portal->step();
        EXPECT_EQ(sf::Vector2f(portal->x, portal->y), c.rest);
        // The picture's bottom centre is drawn at the portal's feet.
        const sf::Vector2f foot = portal->sprite.getTransform().transformPoint(24.f, 48.f);
        EXPECT_FLOAT_EQ(foot.x, portal->x + portal->width / 2.f);
        EXPECT_FLOAT_EQ(foot.y, portal->y + portal->height);
    }
}

// The glow speeds the animation (0.25 gives 5 steps a frame) and fades by 0.005 a step; a copy never shows less
// glow than it was last told and plays the flash it is told of.
TEST_F(TeleportalTest, TheGlowAndTheFlashReachTheCopy)
{
    level = makeTileLevel({ "......", "......", "######" });
    level->setEntities(&entities);
    auto portal = addPortal(16.f, 0.f, { 80.f, 0.f });
    portal->raiseGlow(0.25f);
    portal->raiseGlow(0.1f);
    portal->step();
    EXPECT_EQ(portal->sprite.getTicksPerFrame(), 5);
    EXPECT_FLOAT_EQ(portal->glow, 0.245f);

    ClientLevel client;
    const auto copy = client.copy<Teleportal>(EntityType::TELEPORTAL);
    ASSERT_TRUE(copy);
    copy->glow = 0.5f;
    portal->flashing = true;
    copy->setEntityState(portal->getEntityState());
    EXPECT_EQ(copy->destination, sf::Vector2f(80.f, 0.f));
    EXPECT_EQ(copy->x, 16.f);
    EXPECT_FLOAT_EQ(copy->glow, 0.5f);
    EXPECT_TRUE(copy->flashing);
    for (int i = 0; i < 59; ++i)
        copy->step();
    EXPECT_TRUE(copy->flashing);
    copy->step();
    EXPECT_FALSE(copy->flashing);

    // Only players collide with a portal; it takes no hits.
    auto player = newPlayer(0.f, 0.f);
    EXPECT_FALSE(portal->ignoresCollisionWith(player));
    EXPECT_TRUE(portal->ignoresCollisionWith(std::make_shared<Teleportal>(0.f, 0.f, sf::Vector2f())));
    DamageInfo hit;
    hit.damage = 50;
    EXPECT_EQ(portal->hurt(hit), 0);
}

// A knight standing in a portal holds up: the glow rises with the charge, at 100 steps the player goes through
// (the portal flashes and sounds) and arrives at the destination.
TEST_F(TeleportalTest, APlayerChargingAPortalArrivesAtItsDestination)
{
    level = makeTileLevel({ "####################", "#..................#", "#..................#", "#..................#",
        "####################" });
    level->setEntities(&entities);
    const sf::Vector2f destination(240.f, 32.f);
    auto portal = addPortal(48.f, 32.f, destination);
    auto player = newPlayer(50.f, 40.f);
    pass(30);
    ASSERT_TRUE(player->onGround);
    ASSERT_EQ(player->touchingTeleportal, portal);

    float glowSeen = 0.f;
    for (int i = 0; i < 100 && !player->isSlowTeleporting; ++i) {
        player->heldUp = true;
        PlayerLevelTest::pass();
        glowSeen = std::max(glowSeen, portal->glow);
    }
    EXPECT_GT(glowSeen, 0.9f);
    pass(1);
    ASSERT_TRUE(player->isSlowTeleporting);
    EXPECT_TRUE(portal->flashing);
    bool sounded = false;
    for (const std::shared_ptr<Entity>& entity : entities)
        sounded = sounded || entity->type == EntityType::NET_EVENT;
    EXPECT_TRUE(sounded);

    for (int i = 0; i < 240 && player->isSlowTeleporting; ++i) {
        player->heldUp = false;
        PlayerLevelTest::pass();
    }
    EXPECT_FALSE(player->isSlowTeleporting);
    EXPECT_NEAR(player->x, destination.x, 2.f);
    EXPECT_NEAR(player->y, destination.y, 16.f);
}

// Every island floor leaves the generator with one live portal per island: each leads where the ring says, and
// each stands on its ground (a step does not move it).
TEST_F(TeleportalTest, EveryIslandFloorHasItsRingOfLivePortals)
{
    const int previous = Log::reportingLevel;
    Log::reportingLevel = L_ERROR;
    for (const std::int32_t floor : { 9, 10, 11 }) {
        for (std::uint32_t seed = 1; seed <= 12; ++seed) {
            SCOPED_TRACE("floor " + std::to_string(floor) + " seed " + std::to_string(seed));
            LevelGenerator generator;
            generator.roomDatabase = &builtInWorld();
            LevelGenerator::EntityList floorEntities;
            const std::unique_ptr<Level> islands = generator.generateRandomIslands(floorEntities, floor, seed);
            ASSERT_NE(islands, nullptr);
            std::vector<std::shared_ptr<Teleportal>> portals;
            for (const std::shared_ptr<Entity>& entity : floorEntities) {
                if (auto portal = std::dynamic_pointer_cast<Teleportal>(entity))
                    portals.push_back(portal);
            }
            ASSERT_EQ(portals.size(), generator.lastTeleporters.size());
            for (std::size_t i = 0; i < portals.size(); ++i) {
                const auto& planned = generator.lastTeleporters[i];
                EXPECT_EQ(sf::Vector2f(portals[i]->x, portals[i]->y), planned.position);
                EXPECT_EQ(portals[i]->destination, planned.destination);
                EXPECT_NE(portals[i]->destination, planned.position);
                portals[i]->step();
                EXPECT_EQ(sf::Vector2f(portals[i]->x, portals[i]->y), planned.position) << "a portal without floor";
            }
            releaseEntities(floorEntities);
        }
    }
    Log::reportingLevel = previous;
}

} // namespace

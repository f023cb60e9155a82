// The seasonal graveyard: where the level's spawner may put it, the spots every peer builds from its seed, the
// fill while a player stands in it and the fifteen monsters it raises, all through the entity pass.

#include "objects/Doodad.h"

#include "base/Random.h"
#include "entity/EntityFactory.h"
#include "entity/EntityHandler.h"
#include "entity/EntityTestSupport.h"
#include "entity/bvhTree.h"
#include "game/Kinds.h"
#include "level/Level.h"
#include "level/Room.h"
#include "level/Tile.h"
#include "monsters/Ghost.h"
#include "monsters/SummonedBones.h"
#include "support/TempFolderTest.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <tuple>

namespace {

constexpr std::int32_t GRAVEYARD = 30;
constexpr std::int32_t PLACEHOLDER = 31;

struct TestDoodad : Doodad {
    TestDoodad(float x, float y, std::int32_t type)
        : Doodad(x, y, type)
    {
    }
};

// The doodad as the level's seasonal spawner gets it: made at (0, 0) and set up for its kind.
std::shared_ptr<Entity> makeGraveyard(std::int32_t type)
{
    auto doodad = std::make_shared<TestDoodad>(0.f, 0.f, type);
    doodad->setupType();
    return doodad;
}

std::shared_ptr<Entity> makeMonster(const EntityFactory::Making& making, EntityType type)
{
    auto monster = std::make_shared<TestMonster>(type);
    monster->x = making.x;
    monster->y = making.y;
    return monster;
}

Doodad& asDoodad(const std::shared_ptr<Entity>& entity)
{
    return static_cast<Doodad&>(*entity);
}

auto spotKey(const Doodad::GraveyardSpot& s)
{
    return std::make_tuple(s.x, s.y, s.variant, s.flipped);
}

// Three rooms of 20 x 12 tiles side by side on solid ground (rows 10 and 11): the start room with the
// entrance, a plain room with the exit tile at (30, 9), and a shop.
constexpr int ROOM_W = 20;
constexpr int ROOM_H = 12;
constexpr int GROUND_ROW = 10;

void buildFloor(Level& level)
{
    for (int column = 0; column < level.width; ++column) {
        for (int row = GROUND_ROW; row < ROOM_H; ++row) {
            Tile* tile = level.getTile(column, row);
            tile->type = Tile::SOLID;
            tile->solid = true;
        }
    }
    level.entrances = { sf::Vector2i(3, 9) };
    level.exitX = 30;
    level.exitY = 9;
    level.getTile(30, 9)->type = Tile::EXIT;
    level.setRoom(0, 0, std::make_unique<Room>(0, 0, 1, 1, ROOM_W, ROOM_H));
    level.setRoom(1, 0, std::make_unique<Room>(0, 0, 1, 1, ROOM_W, ROOM_H));
    level.setRoom(2, 0, std::make_unique<Room>(0, Room::BIT_SHOP, 1, 1, ROOM_W, ROOM_H));
}

class GraveyardTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
        seedRandom(3);
        level = std::make_unique<Level>(3, 1, ROOM_W, ROOM_H, 0);
        buildFloor(*level);
        level->setEntities(&entities);
        level->makeDoodad = &makeGraveyard;
    }
    void TearDown() override
    {
        for (auto& entity : entities)
            entity->setLevel(nullptr);
        entities.clear();
        TempFolderTest::TearDown();
    }

    // A graveyard in the plain room, left of the exit; with a player standing in it when asked.
    std::shared_ptr<Entity> addGraveyard(float x = 336.f, float y = 96.f)
    {
        std::shared_ptr<Entity> doodad = makeGraveyard(GRAVEYARD);
        doodad->x = x;
        doodad->y = y;
        level->addEntity(doodad);
        return doodad;
    }
    std::shared_ptr<Entity> addPlayer(float x, float y)
    {
        std::shared_ptr<Entity> player = std::make_shared<TestPlayer>(0);
        player->x = x;
        player->y = y;
        level->addEntity(player);
        return player;
    }
    // One step of a local game: the collision pass, then the entity pass.
    void pass()
    {
        EntityHandler::collide(entities, tree, {}, false);
        EntityHandler::step(entities, tree, false);
    }

    std::unique_ptr<Level> level;
    EntityList entities;
    bvhTree tree;
    StandInMakers standIns;
};

TEST_F(GraveyardTest, TheSpawnerOnlyPlacesItOnGroundAwayFromTheExitTheStartRoomAndShops)
{
    Doodad& probe = asDoodad(addGraveyard(0.f, 0.f));
    const struct {
        const char* name;
        float x;
        float y;
        bool free;
    } cases[] = {
        { "on the ground of the plain room", 336.f, 96.f, true },
        { "one row higher: no ground inside the box", 336.f, 80.f, false },
        { "touching the exit tile", 400.f, 96.f, false },
        { "in the start room", 64.f, 96.f, false },
        { "reaching into the start room", 300.f, 96.f, false },
        { "in the shop", 672.f, 96.f, false },
        { "reaching into the shop", 520.f, 96.f, false },
        { "in the rock under the floor", 336.f, 160.f, false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(probe.isPlaceFree(c.x, c.y), c.free) << c.name;
    probe.dead = true;
    EntityHandler::step(entities, tree, false);

    // The spawner's own path: what it chooses is one of the free places.
    for (std::uint32_t seed : { 1u, 2u, 3u, 4u }) {
        seedRandom(seed);
        level->spawnHalloweenDoodad();
        ASSERT_FALSE(entities.empty());
        const std::shared_ptr<Entity> placed = entities.back();
        ASSERT_EQ(asDoodad(placed).getDoodadType(), GRAVEYARD);
        EXPECT_TRUE(asDoodad(placed).isPlaceFree(placed->x, placed->y)) << placed->x << ", " << placed->y;
        EXPECT_GE(placed->x, 16.f * ROOM_W);
        EXPECT_LE(placed->x + placed->width, 16.f * 2 * ROOM_W);
        placed->dead = true;
        EntityHandler::step(entities, tree, false);
    }
}

TEST_F(GraveyardTest, EveryPeerBuildsTheSameSpotsFromTheSeedWithoutTouchingTheGamesGenerator)
{
    std::shared_ptr<Entity> server = addGraveyard();
    Doodad& authority = asDoodad(server);

    // The build draws from its own engine: the game's sequence goes on as if it had not run.
    seedRandom(21);
    const int expected = randomInt();
    seedRandom(21);
    authority.buildGraveyard();
    EXPECT_EQ(randomInt(), expected);
    pass();
    ASSERT_FALSE(authority.frontSpots.empty());

    // Two clients make their copies from the first state they receive.
    for (int client = 0; client < 2; ++client) {
        SCOPED_TRACE(client);
        Level clientLevel(3, 1, ROOM_W, ROOM_H, 0);
        buildFloor(clientLevel);
        clientLevel.isClientSide = true;
        EntityList clientEntities;
        clientLevel.setEntities(&clientEntities);
        std::shared_ptr<Entity> copy = std::make_shared<TestDoodad>(0.f, 0.f, PLACEHOLDER);
        clientLevel.addEntity(copy);
        seedRandom(100 + client); // whatever else the client has drawn
        copy->setEntityState(server->getEntityState());
        copy->interpolate();

        const Doodad& mirror = asDoodad(copy);
        EXPECT_EQ(mirror.graveyardSeed, authority.graveyardSeed);
        EXPECT_EQ(copy->y, server->y);
        ASSERT_EQ(mirror.frontSpots.size(), authority.frontSpots.size());
        ASSERT_EQ(mirror.backSpots.size(), authority.backSpots.size());
        for (std::size_t i = 0; i < mirror.frontSpots.size(); ++i)
            EXPECT_EQ(spotKey(mirror.frontSpots[i]), spotKey(authority.frontSpots[i]));
        for (std::size_t i = 0; i < mirror.backSpots.size(); ++i)
            EXPECT_EQ(spotKey(mirror.backSpots[i]), spotKey(authority.backSpots[i]));
        copy->setLevel(nullptr);
    }
}

TEST_F(GraveyardTest, ItSettlesOnTheGroundAndAlwaysHasAtLeastThreeCandidateSpots)
{
    // Box columns 21 to 28 (inset 8 pixels); the centre column is 25. Walls fill every column but the open ones
    // from row 4 down to the ground.
    const struct {
        const char* name;
        std::vector<int> open;
        std::size_t candidates;
    } cases[] = {
        { "all eight columns open", { 21, 22, 23, 24, 25, 26, 27, 28 }, 8 },
        { "two open columns, three more on the ground row", { 24, 25 }, 5 },
        { "only the centre column open", { 25 }, 4 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (int column = 21; column <= 28; ++column) {
            const bool open = std::find(c.open.begin(), c.open.end(), column) != c.open.end();
            for (int row = 4; row < GROUND_ROW; ++row) {
                level->getTile(column, row)->solid = !open;
                level->getTile(column, row)->type = open ? Tile::EMPTY : Tile::SOLID;
            }
        }
        // Dropped in from above the ground: it comes down onto it.
        std::shared_ptr<Entity> doodad = addGraveyard(336.f, 40.f);
        pass();
        const Doodad& graveyard = asDoodad(doodad);
        EXPECT_EQ(doodad->y + doodad->height, 16.f * GROUND_ROW);
        EXPECT_EQ(graveyard.frontSpots.size(), c.candidates / 2);
        EXPECT_LE(graveyard.backSpots.size(), c.candidates * 3 / 4);
        for (const auto* spots : { &graveyard.frontSpots, &graveyard.backSpots }) {
            for (const Doodad::GraveyardSpot& spot : *spots)
                EXPECT_EQ(spot.y, 16.f * GROUND_ROW);
        }
        EXPECT_EQ(graveyard.spawnString.size(), 15u);
        EXPECT_EQ(std::count(graveyard.spawnString.begin(), graveyard.spawnString.end(), '!'), 5);
        EXPECT_EQ(std::count(graveyard.spawnString.begin(), graveyard.spawnString.end(), ','), 5);
        EXPECT_EQ(graveyard.remainingSpawns, 15);
        doodad->dead = true;
        EntityHandler::step(entities, tree, false);
    }
}

TEST_F(GraveyardTest, StandingInItFillsItAndLeavingLetsItRunBackDown)
{
    std::shared_ptr<Entity> doodad = addGraveyard();
    const Doodad& graveyard = asDoodad(doodad);
    std::shared_ptr<Entity> player = addPlayer(380.f, 140.f);

    for (int i = 0; i < 150; ++i)
        pass();
    EXPECT_EQ(graveyard.fillTimer, 150u);

    player->x = 40.f; // out of the box
    for (int i = 0; i < 40; ++i)
        pass();
    EXPECT_EQ(graveyard.fillTimer, 110u);

    player->x = 380.f;
    for (int i = 0; i < 189; ++i)
        pass();
    EXPECT_EQ(graveyard.fillTimer, 299u);
    pass();
    EXPECT_EQ(graveyard.fillTimer, 300u);
    // Full: every grave shakes, and nothing has risen before its time.
    EXPECT_EQ(graveyard.countShakingSpots(),
        static_cast<std::int32_t>(graveyard.frontSpots.size() + graveyard.backSpots.size()));
    EXPECT_EQ(graveyard.remainingSpawns, 15);

    // Once full it stays full, wherever the players go.
    player->x = 40.f;
    for (int i = 0; i < 100; ++i)
        pass();
    EXPECT_EQ(graveyard.fillTimer, 300u);
}

TEST_F(GraveyardTest, AFullGraveyardRaisesFiveBonesFiveGhostsAndFivePumpkinMonsters)
{
    standIns.set(EntityType::HALLOWEEN_MONSTER,
        [](const EntityFactory::Making& m) { return makeMonster(m, EntityType::HALLOWEEN_MONSTER); });

    std::shared_ptr<Entity> doodad = addGraveyard();
    const Doodad& graveyard = asDoodad(doodad);
    addPlayer(380.f, 140.f);

    pass(); // the spots and the spawn string are built at the first step
    ASSERT_EQ(graveyard.remainingSpawns, 15);
    std::map<EntityType, int> raised;
    std::vector<std::uint32_t> riseAges;
    for (int i = 0; i < 7000 && graveyard.remainingSpawns > 0; ++i) {
        const std::size_t before = entities.size();
        pass();
        for (std::size_t k = before; k < entities.size(); ++k) {
            const std::shared_ptr<Entity>& monster = entities[k];
            if (!monster->isMonster)
                continue; // what a creature brings along (a skeleton's sword)
            ++raised[monster->type];
            riseAges.push_back(graveyard.age - 1);
            switch (monster->type) {
            case EntityType::SUMMONED_BONES:
                EXPECT_EQ(monster->hp, 20.f);
                EXPECT_EQ(monster->maxHp, 20.f);
                EXPECT_TRUE(static_cast<SummonedBones&>(*monster).rising) << "it climbs out of its grave";
                break;
            case EntityType::GHOST:
                EXPECT_EQ(monster->hp, 18.f);
                EXPECT_EQ(monster->maxHp, 18.f);
                EXPECT_TRUE(static_cast<Ghost&>(*monster).rising);
                break;
            default:
                EXPECT_TRUE(static_cast<Unit&>(*monster).dropsCandy);
                break;
            }
            // Each comes out of a grave of the graveyard, on its ground.
            EXPECT_GE(monster->x, doodad->x - 16.f);
            EXPECT_LE(monster->x, doodad->x + doodad->width);
            EXPECT_NEAR(monster->y, 16.f * GROUND_ROW - 15.f, 15.f);
        }
    }
    EXPECT_EQ(raised[EntityType::SUMMONED_BONES], 5);
    EXPECT_EQ(raised[EntityType::GHOST], 5);
    EXPECT_EQ(raised[EntityType::HALLOWEEN_MONSTER], 5);
    ASSERT_EQ(riseAges.size(), 15u);
    for (std::uint32_t age : riseAges)
        EXPECT_TRUE(age % 540 == 0 || age % 900 == 0) << age;
    EXPECT_EQ(riseAges.front(), 540u);

    // An empty graveyard raises nothing more.
    for (int i = 0; i < 1000; ++i) {
        const std::size_t before = entities.size();
        pass();
        for (std::size_t k = before; k < entities.size(); ++k)
            EXPECT_FALSE(entities[k]->isMonster) << entities[k]->getName();
    }
}

TEST_F(GraveyardTest, AnEmptySpotListIsNeverPickedFrom)
{
    // A back list can come out empty (each back spot is kept three times in four); both may be emptied.
    for (bool bothEmpty : { false, true }) {
        SCOPED_TRACE(bothEmpty);
        std::shared_ptr<Entity> doodad = addGraveyard();
        Doodad& graveyard = asDoodad(doodad);
        std::shared_ptr<Entity> player = addPlayer(380.f, 140.f);
        pass();
        graveyard.backSpots.clear();
        if (bothEmpty)
            graveyard.frontSpots.clear();
        for (int i = 0; i < 600; ++i)
            pass();
        EXPECT_EQ(graveyard.fillTimer, 300u);
        if (!bothEmpty) {
            EXPECT_EQ(graveyard.remainingSpawns, 14); // the first rise, at step 540
        }
        for (auto& entity : entities)
            entity->setLevel(nullptr);
        entities.clear();
    }
}

} // namespace

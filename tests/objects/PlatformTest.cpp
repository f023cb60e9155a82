// Platforms: the rail and its cap, a horizontal platform's run between walls, the final elevator's start rule and
// arrival, the floating tile's chunks, and what a client's copy takes from the wire.

#include "objects/Platform.h"

#include "entity/EntityFactory.h"
#include "level/EntityLocation.h"
#include "level/Room.h"
#include "level/TileGridSupport.h"
#include "objects/FloatingTileRaise.h"
#include "net/wire/Message.h"
#include "level/RoomDatabase.h"
#include "player/PlayerLevelTest.h"
#include "resources/ResourceManager.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

class PlatformTest : public PlayerLevelTest {
protected:
    void pass(int steps)
    {
        for (int i = 0; i < steps; ++i)
            PlayerLevelTest::pass();
    }
    // A platform of the kind made through the kind table, as physics_sim and the network make one.
    std::shared_ptr<Platform> addPlatform(std::int32_t type, float px, float py)
    {
        EntityFactory::Making making;
        making.x = px;
        making.y = py;
        making.level = level.get();
        making.argument = type;
        std::shared_ptr<Entity> made = EntityFactory::getKind(EntityType::PLATFORM).make(making);
        level->addEntity(made);
        return std::dynamic_pointer_cast<Platform>(made);
    }
    // The level's player slots hold these players.
    void seat(const std::vector<std::shared_ptr<Player>>& seated)
    {
        slots = seated;
        level->players.count = [this] { return slots.size(); };
        level->players.at = [this](std::size_t i) { return std::static_pointer_cast<Unit>(slots[i]); };
    }
    std::vector<std::shared_ptr<Player>> slots;
};

// A rail is walked up to 100 cells each way from the platform's own cells; a wall or a blocker ends it sooner.
TEST_F(PlatformTest, TheRailStopsAtWallsBlockersAndAHundredPoints)
{
    struct Case {
        const char* what;
        int blockerColumn; // -1: none
        std::size_t points;
    };
    // 260 open columns with walls at both ends; the platform stands at column 130.
    const Case cases[] = {
        { "open both ways: 100 each way", -1, 2 + 100 + 100 },
        { "a blocker past five free cells on the right", 137, 2 + 100 + 5 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        release();
        level = makeTileLevel({ "#" + std::string(260, '.') + "#", std::string(262, '#') });
        level->setEntities(&entities);
        auto platform = addPlatform(Platform::MOVING_HORIZONTAL, 16.f * 130.f, 0.f);
        if (c.blockerColumn >= 0)
            addPlatform(Platform::PLATFORM_BLOCKER, 16.f * static_cast<float>(c.blockerColumn), 0.f);
        pass(1);
        EXPECT_EQ(platform->railPoints.size(), c.points);
    }
    // A short run between walls: every open cell once.
    release();
    level = makeTileLevel({ "#......#", "########" });
    level->setEntities(&entities);
    auto shortRail = addPlatform(Platform::MOVING_VERTICAL, 48.f, 0.f);
    auto sideways = addPlatform(Platform::MOVING_HORIZONTAL, 32.f, 0.f);
    pass(1);
    EXPECT_EQ(sideways->railPoints.size(), 6u);
    EXPECT_EQ(shortRail->railPoints.size(), 1u);
}

// Between two walls a horizontal platform speeds up by 0.1 a step to 1.4, stands 60 steps at each wall and keeps
// its height; a knight standing on it rides along.
TEST_F(PlatformTest, AHorizontalPlatformShuttlesBetweenWallsAndCarriesItsRider)
{
    level = makeTileLevel({ "#..........#", "#..........#", "#..........#", "#..........#", "#..........#",
        "############" });
    level->setEntities(&entities);
    auto platform = addPlatform(Platform::MOVING_HORIZONTAL, 32.f, 48.f);
    auto knight = newPlayer(40.f, 0.f);
    knight->y = platform->y - knight->height - 1.f;
    pass(1);
    EXPECT_FLOAT_EQ(platform->vx, 0.1f);
    int longestPause = 0;
    int pause = 0;
    float fastest = 0.f;
    int turns = 0;
    int lastDir = platform->horizontalDir;
    for (int i = 0; i < 600; ++i) {
        pass(1);
        EXPECT_EQ(platform->y, 48.f);
        fastest = std::max(fastest, std::fabs(platform->vx));
        pause = platform->vx == 0.f ? pause + 1 : 0;
        longestPause = std::max(longestPause, pause);
        if (platform->horizontalDir != lastDir) {
            ++turns;
            lastDir = platform->horizontalDir;
        }
        if (i == 60) {
            // The knight rides on top of the platform.
            EXPECT_EQ(knight->restingParent, platform);
            EXPECT_NEAR(knight->y + knight->height, platform->y, 1.f);
        }
    }
    EXPECT_FLOAT_EQ(fastest, 1.4f);
    // The step the wall stops it, the turning step and the 60 of the pause stand still.
    EXPECT_EQ(longestPause, 62);
    EXPECT_GE(turns, 2);
    EXPECT_GE(platform->x, 16.f);
    EXPECT_LE(platform->x + platform->width, 16.f * 11.f);
}

// The final elevator starts only when every living player stands on it with the left edge over it, and only
// when a platform row lies above it; then both force fields go up.
TEST_F(PlatformTest, TheElevatorStartsWithTheWholePartyOnBoard)
{
    struct Case {
        const char* what;
        std::vector<float> lefts; // the players' left edges (the elevator spans 64 to 128)
        bool platformRowAbove;
        bool starts;
    };
    const Case cases[] = {
        { "both on board", { 70.f, 100.f }, true, true },
        { "one of two on board", { 70.f, 200.f }, true, false },
        { "half off the left edge", { 58.f, 100.f }, true, false },
        { "alone on board", { 90.f }, true, true },
        { "no platform row above", { 70.f, 100.f }, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        release();
        std::vector<std::string> rows(20, std::string(16, '.'));
        if (c.platformRowAbove)
            rows[4] = std::string(16, '-');
        level = makeTileLevel(rows);
        level->setEntities(&entities);
        auto elevator = addPlatform(Platform::FINAL_ELEVATOR, 64.f, 16.f * 16.f);
        std::vector<std::shared_ptr<Player>> party;
        for (float left : c.lefts)
            party.push_back(newPlayer(left, elevator->y - 40.f));
        seat(party);
        pass(30);
        EXPECT_EQ(elevator->started, c.starts);
        EXPECT_EQ(elevator->leftForceField != nullptr, c.starts);
        EXPECT_EQ(elevator->rightForceField != nullptr, c.starts);
        if (c.starts && elevator->leftForceField && elevator->rightForceField) {
            EXPECT_TRUE(elevator->leftForceField->solid);
            EXPECT_EQ(elevator->leftForceField->x + elevator->leftForceField->width, elevator->x);
            EXPECT_EQ(elevator->rightForceField->x, elevator->x + elevator->width);
            EXPECT_FALSE(elevator->leftForceField->forceFieldSprites.empty());
        }
    }
}

// The ride ends exactly on the platform row's top: its centre row becomes solid across the elevator and one
// column more, the force fields are released and fade out, the elevator leaves.
TEST_F(PlatformTest, TheElevatorArrivesAtItsRowAndBecomesFloor)
{
    std::vector<std::string> rows(40, std::string(16, '.'));
    rows[4] = std::string(16, '-');
    level = makeTileLevel(rows);
    level->setEntities(&entities);
    auto elevator = addPlatform(Platform::FINAL_ELEVATOR, 64.f, 16.f * 36.f);
    auto knight = newPlayer(80.f, elevator->y - 40.f);
    seat({ knight });
    std::shared_ptr<Platform> left;
    for (int i = 0; i < 2000 && !elevator->dead; ++i) {
        pass(1);
        if (!left && elevator->leftForceField)
            left = elevator->leftForceField;
    }
    ASSERT_TRUE(elevator->dead);
    EXPECT_EQ(elevator->y, 64.f);
    for (int column = 4; column <= 8; ++column)
        EXPECT_TRUE(level->isTileSolid(column, 4)) << column;
    // The knight rode up with it.
    EXPECT_LT(knight->y, 64.f);
    ASSERT_TRUE(left);
    EXPECT_FALSE(left->solid);
    pass(200);
    EXPECT_TRUE(left->dead);
}

// A server takes a client's player where the client reports it, and the client saw the lift a line's delay
// ago: through the ride the server's copy of a player the record puts down in the lift stands on the lift's top,
// one the record puts above it keeps its height.
TEST_F(PlatformTest, DuringTheRideTheServerTakesAReportedPlayerUpToTheLiftsTop)
{
    std::vector<std::string> rows(60, std::string(16, '.'));
    rows[4] = std::string(16, '-');
    level = makeTileLevel(rows);
    level->isServerSide = true;
    level->setEntities(&entities);
    auto elevator = addPlatform(Platform::FINAL_ELEVATOR, 64.f, 16.f * 56.f);
    auto knight = newPlayer(80.f, elevator->y - 40.f);
    seat({ knight });
    for (int i = 0; i < 120 && !elevator->started; ++i)
        pass(1);
    ASSERT_TRUE(elevator->started);
    ASSERT_EQ(level->cutscene.scene, Cutscene::Scene::FINAL_ELEVATOR);
    pass(90);

    ClientLevel clientLevel;
    auto mine = makeClientCopy<Player>(EntityType::PLAYER, *clientLevel.level);
    ASSERT_TRUE(mine);
    Player::initNewCharacter(0, mine, {}, true);
    const auto deliver = [&](float reportedY) {
        Message message(Message::DEFAULT_CAPACITY);
        mine->serializeClientSide(message, knight->x, reportedY, 0.f, -1.5f, mine->getStateBits());
        Message received(message.getData(), message.getSize());
        received.readBits(32, true);
        received.readBits(32, true);
        return knight->deserializeServerSide(received);
    };
    const float top = elevator->y - knight->height;
    ASSERT_TRUE(deliver(top + 20.f));
    EXPECT_FLOAT_EQ(knight->y, top);
    ASSERT_TRUE(deliver(top - 30.f));
    EXPECT_FLOAT_EQ(knight->y, top - 30.f);
}

// The flood fill of a chunk room: each chunk starts at its top-left midground tile, takes in its neighbours that
// hold any of the three layers, and its size counts the midground tiles right of and below the start.
TEST_F(PlatformTest, FloatingTileChunksAreFloodFilledFromTheirFirstTile)
{
    Room room(Platform::CHUNK_ACT, Platform::CHUNK_ROOM_TYPE, 1, 1, 8, 5);
    const auto set = [&](int x, int y, int mid, int back = -1) {
        room.tiles[x][y].midground = static_cast<std::int16_t>(mid);
        room.tiles[x][y].background = static_cast<std::int16_t>(back);
    };
    // Chunk one: three midground tiles in an L, and a background-only tile joined below.
    set(1, 1, 5);
    set(2, 1, 6);
    set(2, 2, 7);
    set(2, 3, -1, 9);
    // Chunk two: a single tile with both layers.
    set(6, 3, 4, 2);
    const std::vector<Platform::Chunk> chunks = Platform::findChunks(room);
    ASSERT_EQ(chunks.size(), 2u);
    EXPECT_EQ(chunks[0].startColumn, 1);
    EXPECT_EQ(chunks[0].startRow, 1);
    EXPECT_EQ(chunks[0].width, 2);
    EXPECT_EQ(chunks[0].height, 2);
    EXPECT_EQ(chunks[0].layers[2].size(), 3u);
    EXPECT_EQ(chunks[0].layers[0].size(), 1u);
    EXPECT_EQ(chunks[1].width, 1);
    EXPECT_EQ(chunks[1].height, 1);
    EXPECT_EQ(chunks[1].layers[0].size(), 1u);
    EXPECT_EQ(chunks[1].layers[2].size(), 1u);
    // An empty room has no chunks.
    EXPECT_TRUE(Platform::findChunks(Room(Platform::CHUNK_ACT, Platform::CHUNK_ROOM_TYPE, 1, 1, 4, 4)).empty());
}

// A floating tile the rift raises is a platform of its kind; without chunk rooms it keeps its box and draws
// nothing (no division by a count of 0 chunks). A rider pushes it and it is destroyed by kill, leaving 60 steps
// later.
TEST_F(PlatformTest, AFloatingTileWithoutChunksStillFloatsAndBursts)
{
    level = makeTileLevel(std::vector<std::string>(12, std::string(20, '.')));
    level->setEntities(&entities);
    std::shared_ptr<Entity> raised = makeFloatingTile(96.f, 96.f);
    ASSERT_TRUE(raised);
    level->addEntity(raised);
    auto tile = std::dynamic_pointer_cast<Platform>(raised);
    ASSERT_TRUE(tile);
    EXPECT_EQ(tile->platformType, Platform::FLOATING_TILE);
    EXPECT_EQ(tile->chunkIndex, Platform::NO_CHUNK);
    EXPECT_EQ(tile->chunkLayers[2].getVertexCount(), 0u);
    tile->onLandedUpon(sf::Vector2f(0.f, 3.f));
    pass(1);
    EXPECT_FLOAT_EQ(tile->y, 96.5f);
    tile->kill();
    EXPECT_TRUE(tile->destroyed);
    EXPECT_FALSE(tile->solid);
    EXPECT_FALSE(tile->dead);
    pass(61);
    EXPECT_TRUE(tile->dead);
}

// A client's copy takes its kind from the first state and bounds what the wire says: an unknown kind, a chunk
// index past the chunks, a place, a wall height, a speed and a pause count beyond reason, and values that are not
// numbers. However far the wire says, the copy's steps keep it within reach.
TEST_F(PlatformTest, ACopyTakesItsKindAndBoundsWhatTheWireSays)
{
    level = makeTileLevel({ "#..........#", "############" });
    level->setEntities(&entities);
    auto platform = addPlatform(Platform::MOVING_HORIZONTAL, 32.f, 0.f);
    pass(3);
    {
        ClientLevel client;
        auto copy = client.copy<Platform>(EntityType::PLATFORM);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->platformType, Platform::PLATFORM_BLOCKER);
        copy->setEntityState(platform->getEntityState());
        EXPECT_EQ(copy->platformType, Platform::MOVING_HORIZONTAL);
        EXPECT_EQ(copy->width, 32.f);
        EXPECT_EQ(copy->x, platform->x);
        EXPECT_EQ(copy->horizontalDir, 1);
    }
    struct Case {
        const char* what;
        std::uint8_t kind;
        float x;
        float y;
        float dx;
        std::uint32_t pause;
        std::uint32_t chunk;
        std::int32_t expectKind;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        { "an unknown kind stays a blocker", 77, 16.f, 0.f, 0.f, 0, 0, Platform::PLATFORM_BLOCKER },
        { "a wall of endless height", Platform::PLAYER_BLOCKER, 16.f, 1.0e30f, 0.f, 0, 0, Platform::PLAYER_BLOCKER },
        { "a wall of no number", Platform::PLAYER_BLOCKER, 16.f, nan, 0.f, 0, 0, Platform::PLAYER_BLOCKER },
        { "a pause of years", Platform::MOVING_VERTICAL, 16.f, 0.f, 0.f, 0xFFFFFFFFu, 0, Platform::MOVING_VERTICAL },
        { "a chunk past the chunks", Platform::FLOATING_TILE, 16.f, 0.f, 0.f, 0, 254, Platform::FLOATING_TILE },
        { "a place far to the left", Platform::MOVING_HORIZONTAL, -1.06e37f, 0.f, 0.f, 0, 0,
            Platform::MOVING_HORIZONTAL },
        { "a height far below every floor", Platform::MOVING_VERTICAL, 16.f, 2e30f, 0.f, 0, 0,
            Platform::MOVING_VERTICAL },
        { "a huge speed", Platform::MOVING_HORIZONTAL, 16.f, 0.f, 1.7e30f, 0, 0, Platform::MOVING_HORIZONTAL },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClientLevel client;
        auto copy = client.copy<Platform>(EntityType::PLATFORM);
        ASSERT_TRUE(copy);
        EntityState state(EntityType::PLATFORM, c.x, c.y);
        state.dx = c.dx;
        state.owner = c.kind;
        state.flags = 0xFFu;
        state.flags2 = c.pause;
        state.statusEffectFlags = c.chunk;
        state.hp = nan;
        copy->setEntityState(state);
        EXPECT_EQ(copy->platformType, c.expectKind);
        EXPECT_TRUE(std::isfinite(copy->y));
        EXPECT_TRUE(std::isfinite(copy->height));
        EXPECT_LE(copy->height, 65536.f);
        EXPECT_LE(copy->pauseTimer, 1000);
        EXPECT_TRUE(std::isfinite(copy->angle));
        for (int step = 0; step < 8; ++step)
            copy->interpolate();
        EXPECT_TRUE(copy->withinReceivedReach(copy->x, copy->y)) << copy->x << ", " << copy->y;
    }
}

// Saving and loading keep the kind; a record without it is a blocker; the editor cycles the four placeable kinds.
TEST_F(PlatformTest, TheKindIsSavedLoadedAndCycledInTheEditor)
{
    level = makeTileLevel({ "........", "########" });
    level->setEntities(&entities);
    auto elevator = addPlatform(Platform::FINAL_ELEVATOR, 32.f, 0.f);
    EntityLocation saved;
    elevator->save(saved);
    const EntityVariable* kind = saved.findVariable("platformType");
    ASSERT_NE(kind, nullptr);
    EXPECT_EQ(kind->getInt(), Platform::FINAL_ELEVATOR);

    EntityLocation record("Platform", 48.f, 0.f);
    std::shared_ptr<Entity> blocker = EntityFactory::createFromRecord(EntityType::PLATFORM, 48.f, 0.f, level.get(), record);
    ASSERT_TRUE(blocker);
    level->addEntity(blocker);
    blocker->load(record);
    EXPECT_EQ(std::static_pointer_cast<Platform>(blocker)->platformType, Platform::PLATFORM_BLOCKER);
    blocker->load(saved);
    EXPECT_EQ(std::static_pointer_cast<Platform>(blocker)->platformType, Platform::FINAL_ELEVATOR);

    EXPECT_EQ(elevator->editorMod(), "Moving Platform - Horizontal");
    EXPECT_EQ(elevator->editorMod(), "Moving Platform - Vertical");
    EXPECT_EQ(elevator->editorMod(), "Platform Blocker");
    EXPECT_EQ(elevator->editorMod(), "Final Elevator");
}

// With the built-in world's chunk rooms a raised tile takes one of their chunks (its box the chunk's width), and a
// copy builds the chunk whose index the wire names, an index past the chunks wrapping into them.
TEST_F(PlatformTest, AFloatingTileTakesItsChunkAndACopyTheSameOneFromTheWire)
{
    ResourceManager::setBuiltInRoomDatabase(
        std::make_shared<RoomDatabase>(true, std::string(TARNVEL_RUN_DIR) + "/rooms.json"));
    level = makeTileLevel(std::vector<std::string>(12, std::string(20, '.')));
    level->setEntities(&entities);
    std::shared_ptr<Entity> raised = makeFloatingTile(96.f, 96.f);
    level->addEntity(raised);
    auto tile = std::dynamic_pointer_cast<Platform>(raised);
    ASSERT_TRUE(tile);
    ASSERT_NE(tile->chunkIndex, Platform::NO_CHUNK);
    ASSERT_GT(tile->chunkLayers[2].getVertexCount(), 0u);
    EXPECT_EQ(tile->height, 10.f);
    pass(1);
    for (const std::uint32_t wire : { static_cast<std::uint32_t>(tile->chunkIndex), 254u }) {
        SCOPED_TRACE(wire);
        ClientLevel client;
        auto copy = client.copy<Platform>(EntityType::PLATFORM);
        ASSERT_TRUE(copy);
        EntityState state = tile->getEntityState();
        state.statusEffectFlags = wire;
        copy->setEntityState(state);
        EXPECT_EQ(copy->platformType, Platform::FLOATING_TILE);
        EXPECT_GT(copy->chunkLayers[2].getVertexCount(), 0u);
        if (wire == tile->chunkIndex) {
            EXPECT_EQ(copy->width, tile->width);
            EXPECT_EQ(copy->chunkLayers[2].getVertexCount(), tile->chunkLayers[2].getVertexCount());
        }
        copy->interpolate();
    }
    ResourceManager::setBuiltInRoomDatabase(nullptr);
}

} // namespace

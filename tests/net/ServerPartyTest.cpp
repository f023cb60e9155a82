// The party of an online game as the hosted server keeps it: a level change takes every player, the host's and
// the joined ones, to the new level's entrance, and neither a record a client wrote on the level the party left
// nor one that puts its player inside rock moves the player; in the start camp the server takes the party to
// the camp's other side once everybody stands at the edge, and back while a client still chooses its character.

#include "game/GameEngine.h"
#include "level/Level.h"
#include "level/RoomDatabase.h"
#include "net/ServerTestKit.h"
#include "player/Player.h"
#include "player/PlayerSetup.h"
#include "resources/ResourceManager.h"
#include "support/EngineTest.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace server_test;

class ServerPartyTest : public EngineTest {
protected:
    static void SetUpTestSuite()
    {
        EngineTest::SetUpTestSuite();
        world = std::make_shared<RoomDatabase>(true, std::string(TARNVEL_RUN_DIR) + "/rooms.json");
    }
    static void TearDownTestSuite() { world.reset(); }

    // The server in its start camp, with the host's client (slot 0) and a joined one (slot 1), each with its
    // player where a new game puts the party.
    void SetUp() override
    {
        EngineTest::SetUp();
        ResourceManager::setBuiltInRoomDatabase(world);
        host = std::make_unique<TappedServer>();
        for (FakeClient& c : clients) {
            c.port = static_cast<uint16_t>(5000 + (&c - clients));
            host->join(c);
        }
        ASSERT_EQ(host->activeSlots(), 2);
        ASSERT_TRUE(engine().runStarting);
        ASSERT_NE(engine().currLevel, nullptr);
        for (int slot = 0; slot < 2; ++slot) {
            const sf::Vector2i entrance
                = engine().currLevel->entrances.empty() ? sf::Vector2i(0, 0) : engine().currLevel->entrances.front();
            players[slot] = createPlayer(engine().currLevel.get(), static_cast<float>(entrance.x * 16 + 70 + 15 * slot),
                static_cast<float>(entrance.y * 16 + 5), CLASS_KNIGHT, 0, 0);
            players[slot]->playerIndex = static_cast<uint8_t>(slot);
            players[slot]->spawnLock = false;
            players[slot]->controlsLocked = false;
            engine().players[static_cast<size_t>(slot)] = players[slot];
        }
    }
    void TearDown() override
    {
        host.reset();
        ResourceManager::setBuiltInRoomDatabase(nullptr);
        EngineTest::TearDown();
    }

    GameEngine& engine() { return *host->server.gameEngine; }
    ClientData& record(int slot) { return *host->server.clientData[static_cast<size_t>(slot)]; }
    sf::Vector2f place(int slot) const { return { players[slot]->x, players[slot]->y }; }

    // The slot's client reports its player at (x, y), facing as given, in a "CL_INPUT" with `frames` frames that
    // it played there without a key down.
    void report(int slot, sf::Vector2f at, bool facingLeft = false, int frames = 0)
    {
        Player& p = *players[slot];
        p.facingLeft = facingLeft;
        const uint32_t bits = p.getStateBits();
        host->send(clients[slot], CL_INPUT, [&](Message& m) {
            m.writeBits(1, 1);
            m.writeBits(0, 1);
            m.writeBits(p.isSkeleton ? 1 : 0, 1);
            m.writeBits(std::bit_cast<int32_t>(p.hp), 32);
            p.serializeClientSide(m, at.x, at.y, 0.f, 0.f, bits);
            m.writeBits(0, 1);
            m.writeBits(0, 32);
            m.writeBits(frames, 8);
            for (int i = 0; i < frames; ++i) {
                m.writeBits(1, 1);
                p.serializeClientSide(m, at.x, at.y, 0.f, 0.f, bits);
                m.writeBits(1, 1);
                m.writeBits(0, 16);
            }
            p.serializeClientSide(m, at.x, at.y, 0.f, 0.f, bits);
            m.writeBits(0, 3);
        });
    }

    // A place of the current level where the slot's player would lie wholly inside rock, or one where it would
    // not (the first found, scanning rows from the top).
    std::optional<sf::Vector2f> findPlace(int slot, bool inRock, float atX = -1.f)
    {
        Player& p = *players[slot];
        const sf::Vector2f kept = place(slot);
        std::optional<sf::Vector2f> found;
        const Level& level = *engine().currLevel;
        for (int ty = 0; ty < level.height && !found; ++ty) {
            for (int tx = 0; tx < level.width && !found; ++tx) {
                p.x = atX >= 0.f ? atX : static_cast<float>(tx * 16);
                p.y = static_cast<float>(ty * 16);
                if (p.isInsideSolid() == inRock)
                    found = sf::Vector2f(p.x, p.y);
            }
        }
        p.x = kept.x;
        p.y = kept.y;
        return found;
    }

    int lines(const std::string& text) const
    {
        int n = 0;
        for (const std::string& line : logLines())
            n += line.find(text) != std::string::npos ? 1 : 0;
        return n;
    }

    static std::shared_ptr<RoomDatabase> world;
    std::unique_ptr<TappedServer> host;
    FakeClient clients[2];
    std::shared_ptr<Player> players[2];
};

std::shared_ptr<RoomDatabase> ServerPartyTest::world;

// The party leaves the camp: both players stand at the first floor's entrance. The joined client still plays
// the camp until its level data arrives; its records from there move nothing, nor does a record that buries its
// player; once it has the floor, its records count again.
TEST_F(ServerPartyTest, ALevelChangeTakesEveryPlayerToTheEntranceAndNoStaleOrBuriedRecordMovesThemAway)
{
    const sf::Vector2f campPlace = place(1);
    report(0, place(0));
    report(1, campPlace);
    ASSERT_EQ(record(1).player, players[1]);

    host->server.loadNextLevel();
    ASSERT_FALSE(engine().runStarting);
    const Level& floor = *engine().currLevel;
    ASSERT_FALSE(floor.entrances.empty());
    for (int slot = 0; slot < 2; ++slot) {
        SCOPED_TRACE(slot);
        bool atEntrance = false;
        for (const sf::Vector2i& e : floor.entrances)
            atEntrance = atEntrance || place(slot) == sf::Vector2f(e.x * 16.f + 4.f, e.y * 16.f + 4.f);
        EXPECT_TRUE(atEntrance) << place(slot).x << ", " << place(slot).y;
        EXPECT_EQ(players[slot]->level, &floor);
        EXPECT_FALSE(record(slot).loadedLevel);
    }

    const sf::Vector2f entrance = place(1);
    report(1, campPlace, false, 3);
    EXPECT_EQ(place(1), entrance);

    host->send(clients[1], CL_LEVEL_ACK);
    ASSERT_TRUE(record(1).loadedLevel);
    report(1, entrance + sf::Vector2f(2.f, 0.f));
    EXPECT_EQ(place(1), entrance + sf::Vector2f(2.f, 0.f));

    const std::optional<sf::Vector2f> rock = findPlace(1, true);
    ASSERT_TRUE(rock);
    const float hp = players[1]->hp;
    report(1, *rock);
    EXPECT_EQ(place(1), entrance + sf::Vector2f(2.f, 0.f));
    // Frames played there step the player where the server has it, out of the rock: nothing crushes it.
    report(1, *rock, false, 2);
    EXPECT_FALSE(players[1]->isInsideSolid());
    EXPECT_LT(std::abs(players[1]->x - entrance.x) + std::abs(players[1]->y - entrance.y), 16.f);
    EXPECT_EQ(players[1]->hp, hp);
    EXPECT_FALSE(players[1]->dead);
    EXPECT_EQ(lines("inside rock; the player stays at"), 1);
}

// Online the server moves the party over the camp's edge: not while one player is missing there, and back to
// the caravan while a newly joined client still chooses its character.
TEST_F(ServerPartyTest, TheServerTakesThePartyToTheCampsOtherSideOnceEverybodyIsAtTheEdge)
{
    const Level* camp = engine().currLevel.get();
    const float edgeX = static_cast<float>(camp->width) * 16.f - 10.f;
    const std::optional<sf::Vector2f> edge = findPlace(0, false, edgeX);
    ASSERT_TRUE(edge);

    // Each client's input carries a frame it played, as a game's input does.
    report(0, *edge, false, 1);
    report(1, place(1), false, 1);
    host->server.step();
    EXPECT_TRUE(engine().startCampSide);
    EXPECT_EQ(engine().currLevel.get(), camp);

    report(1, *edge, false, 1);
    host->server.step();
    EXPECT_FALSE(engine().startCampSide);
    ASSERT_NE(engine().currLevel.get(), camp);
    for (int slot = 0; slot < 2; ++slot) {
        SCOPED_TRACE(slot);
        EXPECT_EQ(players[slot]->level, engine().currLevel.get());
        EXPECT_EQ(players[slot]->x, -players[slot]->width / 2.f);
        EXPECT_FALSE(players[slot]->facingLeft);
    }

    FakeClient late;
    late.port = 5002;
    host->join(late);
    ASSERT_EQ(host->activeSlots(), 3);
    host->server.step();
    EXPECT_TRUE(engine().startCampSide);
    EXPECT_EQ(engine().currLevel.get(), camp);
}

} // namespace

// Reviving a fallen player at a grave as the game plays it: the reviver presses "interact" at the occupied grave
// and pays 20 hit points; a second later the fallen player pops out. On a networked game each machine applies
// its own part from the grave's state.

#include "player/PlayerLevelTest.h"

#include "game/GameEngine.h"
#include "input/Input.h"
#include "input/InputBind.h"
#include "level/TileGridSupport.h"
#include "objects/Grave.h"
#include "progression/Stats.h"
#include "support/NetworkCopy.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

class GraveTest : public PlayerLevelTest {
protected:
    void SetUp() override
    {
        PlayerLevelTest::SetUp();
        Stats::reset();
        Stats::resetRunAccumulators();
        level = makeTileLevel({
            "####################",
            "#..................#",
            "#..................#",
            "#..................#",
            "#..................#",
            "#..................#",
            "#..................#",
            "####################",
        });
        level->setEntities(&entities);
        level->players.count = [this] { return players.size(); };
        level->players.at = [this](std::size_t i) { return std::static_pointer_cast<Unit>(players[i]); };
        // The fallen player steps before the grave, so that what the grave does to it last is what shows.
        fallen = addPlayer(150.f, 84.f, 1);
        grave = std::make_shared<Grave>(100.f, 96.f);
        std::shared_ptr<Entity> entity = grave;
        level->addEntity(entity);
        reviver = addPlayer(96.f, 84.f, 0);
        fallen->isSkeleton = true;
        grave->setPlayer(fallen);
        grave->occupied = true;

        engine = std::make_unique<GameEngine>();
        engine->players.assign(4, nullptr);
        engine->runStarting = false;
        engine->attachPlayerMenu(0);
        engine->players[0] = reviver;
        pass();
    }
    void TearDown() override
    {
        client.reset();
        engine.reset();
        players.clear();
        Stats::reset();
        PlayerLevelTest::TearDown();
    }
    // A networked client's copy of a grave, made as the client's connection makes one, in a client's level that
    // shares the test's list and player slots.
    std::shared_ptr<Grave> clientCopy()
    {
        if (!client) {
            client = std::make_unique<ClientLevel>(&entities);
            client->level->players = level->players;
        }
        return client->copy<Grave>(EntityType::GRAVE);
    }
    // A player in the slot; the level steps players in the order they were made.
    std::shared_ptr<Player> addPlayer(float px, float py, std::size_t slot)
    {
        std::shared_ptr<Player> made = newPlayer(px, py);
        made->playerIndex = static_cast<std::uint8_t>(slot);
        made->maxHp = 100.f;
        made->hp = 100.f;
        if (players.size() <= slot)
            players.resize(slot + 1);
        players[slot] = made;
        return made;
    }
    // One step of the game with these actions down on the reviver's controller.
    void step(std::initializer_list<int> down)
    {
        InputController& c = input.controllers[0];
        c.enabled = true;
        c.previousActions = c.currentActions;
        c.currentActions.reset();
        for (int action : down)
            c.currentActions.set(static_cast<std::size_t>(action));
        engine->handlePlayerInput(input, 0, 0);
        pass();
    }

    std::vector<std::shared_ptr<Player>> players;
    std::shared_ptr<Player> fallen;
    std::shared_ptr<Player> reviver;
    std::shared_ptr<Grave> grave;
    Input input;
    std::unique_ptr<GameEngine> engine;
    std::unique_ptr<ClientLevel> client;
};

TEST_F(GraveTest, OnlyMoreThanTwentyWholeHitPointsPayForARevive)
{
    struct Case {
        float hp;
        bool pays;
    };
    for (const Case& c : { Case { 20.f, false }, Case { 20.9f, false }, Case { 21.f, true } }) {
        SCOPED_TRACE(c.hp);
        reviver->hp = c.hp;
        ASSERT_EQ(reviver->touchingGrave, grave);
        step({ ACTION_INTERACT });
        step({});
        EXPECT_EQ(grave->reviving, c.pays);
        EXPECT_EQ(Stats::getAccumulator("revives_paid", 0), c.pays ? 1 : 0);
        if (!c.pays) {
            EXPECT_FLOAT_EQ(reviver->hp, c.hp);
            continue;
        }
        EXPECT_FLOAT_EQ(reviver->hp, 1.f);
        EXPECT_EQ(grave->reviverIndex, 0);
    }
}

TEST_F(GraveTest, ARevivePushesThePayerAwayAndPopsTheFallenOutASecondLater)
{
    reviver->hp = 50.f;
    grave->tryRevive(reviver);
    EXPECT_FLOAT_EQ(reviver->hp, 30.f);
    EXPECT_EQ(reviver->vx, -3.f);
    EXPECT_EQ(reviver->vy, -0.7f);
    // Busy: a second press pays nothing.
    grave->tryRevive(reviver);
    EXPECT_FLOAT_EQ(reviver->hp, 30.f);

    for (int i = 0; i < 59; ++i)
        pass();
    EXPECT_TRUE(grave->reviving);
    EXPECT_FALSE(fallen->revivePending);
    pass();
    EXPECT_FALSE(grave->reviving);
    EXPECT_TRUE(grave->used);
    EXPECT_TRUE(fallen->revivePending) << "a paid revive brings the player back with its next press";
    EXPECT_FLOAT_EQ(fallen->x, grave->getCenterX() - 4.f);
    EXPECT_FLOAT_EQ(fallen->y, grave->y + grave->height - 12.f);
    EXPECT_EQ(fallen->vy, -3.f);
    EXPECT_EQ(grave->getPlayer(), nullptr);
    EXPECT_EQ(Stats::getAccumulator("revives_paid", 0), 1);

    // The marker sinks for two seconds and never revives again.
    for (int i = 0; i < 130; ++i)
        pass();
    EXPECT_TRUE(grave->done);
    EXPECT_EQ(grave->sinkCount, 120);
    grave->setPlayer(fallen);
    fallen->revivePending = false;
    reviver->hp = 50.f;
    grave->tryRevive(reviver);
    EXPECT_FALSE(grave->reviving);
    EXPECT_FLOAT_EQ(reviver->hp, 50.f);
}

TEST_F(GraveTest, OnANetworkedGameThePayerAndTheRevivedApplyTheirOwnParts)
{
    reviver->hp = 50.f;
    grave->tryRevive(reviver);
    const EntityState reviving = grave->getEntityState();
    EXPECT_EQ(reviving.flags & 0xFFu, 0b10011u);
    EXPECT_EQ((reviving.flags >> 8) & 0xFFu, 1u);
    EXPECT_EQ(reviving.owner, 0);

    // The paying player's machine: its own player pays when the state names it.
    struct Machine {
        const char* what;
        bool reviverLocal;
        bool fallenLocal;
    };
    for (const Machine& m : { Machine { "the payer's", true, false }, Machine { "the fallen's", false, true } }) {
        SCOPED_TRACE(m.what);
        reviver->locallyControlled = m.reviverLocal;
        fallen->locallyControlled = m.fallenLocal;
        reviver->hp = 50.f;
        fallen->revivePending = false;
        const auto copy = clientCopy();
        ASSERT_TRUE(copy);
        copy->setEntityState(reviving);
        EXPECT_EQ(copy->getPlayer(), fallen);
        EXPECT_TRUE(copy->collidesWithEntities);
        EXPECT_FLOAT_EQ(reviver->hp, m.reviverLocal ? 30.f : 50.f);
        // A second state changes nothing more.
        copy->setEntityState(reviving);
        EXPECT_FLOAT_EQ(reviver->hp, m.reviverLocal ? 30.f : 50.f);

        EntityState finished = reviving;
        finished.flags |= 8u;
        copy->setEntityState(finished);
        copy->interpolate();
        EXPECT_EQ(fallen->revivePending, m.fallenLocal);
        EXPECT_TRUE(copy->used);
        copy->setLevel(nullptr);
    }
}

// A copy of a grave that waits for a player who has not joined hears so with every state: the line that says so
// is written once, and again only when the state names another player.
TEST_F(GraveTest, AGraveWaitingForAnAbsentPlayerSaysSoOnce)
{
    const auto lines = [this] {
        int n = 0;
        for (const std::string& line : logLines())
            n += line.find("Cannot set Grave skeleton from target netId: ") != std::string::npos ? 1 : 0;
        return n;
    };
    grave->setPlayer(nullptr);
    const auto copy = clientCopy();
    ASSERT_TRUE(copy);
    EntityState waiting = grave->getEntityState();
    waiting.flags |= 3u << 8;
    for (int i = 0; i < 100; ++i)
        copy->setEntityState(waiting);
    EXPECT_EQ(lines(), 1);
    waiting.flags = (waiting.flags & ~0xFF00u) | (2u << 8);
    for (int i = 0; i < 100; ++i)
        copy->setEntityState(waiting);
    EXPECT_EQ(lines(), 2);
    // The player comes: the grave takes the skeleton, and says nothing more.
    waiting.flags = (waiting.flags & ~0xFF00u) | (1u << 8);
    copy->setEntityState(waiting);
    EXPECT_EQ(copy->getPlayer(), fallen);
    EXPECT_EQ(lines(), 2);
    copy->setLevel(nullptr);
}

} // namespace

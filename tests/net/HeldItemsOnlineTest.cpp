// What the players hold, online: a hosted game's server (in place, its packets taken from the tap) and a joined
// client's whole connection, which puts the server's game updates together through its channel and applies them
// as the game does, then moves its copies with the networked client's entity pass. Each player starts with its
// kit as a new run gives it; the items travel with network ids of their own, so the client's own HUD shows its
// weapon and another player's swing shows that player's real weapon.

#include "net/ClientWorld.h"

#include "combat/AttackScriptDatabase.h"
#include "combat/Weapon.h"
#include "entity/EntityHandler.h"
#include "game/EngineTestSupport.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "items/NetItemEvent.h"
#include "net/ServerTestKit.h"
#include "player/Player.h"
#include "player/PlayerSetup.h"
#include "ui/PlayerMenu.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace {

using namespace server_test;

constexpr std::int32_t COPPER_SWORD = 49;

class HeldItemsOnlineTest : public ClientWorld {
protected:
    void SetUp() override
    {
        ClientWorld::SetUp();
        std::filesystem::copy_file(std::filesystem::path(TARNVEL_RUN_DIR) / "attacks.json", folder / "attacks.json");
        AttackScriptDatabase::clear();
        AttackScriptDatabase::loadScripts();
        // The client is on a floor, as the server.
        engine->runStarting = false;

        host = std::make_unique<TappedServer>();
        for (std::uint16_t port : { 5000, 5001 }) {
            FakeClient joining;
            joining.port = port;
            host->join(joining);
        }
        ASSERT_EQ(host->activeSlots(), 2);
        GameEngine& served = server();
        served.cleanUp();
        served.players.resize(4);
        giveEngineLevel(served, 3).isServerSide = true;
        served.runStarting = false;
        served.inIntermission = false;
        host->server.clock = 1000;
        // Two knights, as a new run makes the party: this client's (slot 0) and another's (slot 1).
        for (std::uint8_t slot : { 0, 1 }) {
            auto player = createPlayer(served.currLevel.get(), 60.f + 40.f * slot, 100.f, CLASS_KNIGHT, 0, 0);
            // Seated as the server seats a joining client's player.
            player->playerIndex = slot;
            player->spawnLock = false;
            player->controlsLocked = false;
            served.players[slot] = player;
        }
        // The client's channel takes up where the server's channel to it stands after the handshake.
        client->netchan->incomingSequence = channel().outgoingSequence - 1;
    }
    void TearDown() override
    {
        host.reset();
        AttackScriptDatabase::clear();
        ClientWorld::TearDown();
    }

    GameEngine& server() { return *host->server.gameEngine; }
    Netchan& channel() { return host->server.clientData[0]->netchan; }
    std::shared_ptr<Player> serverPlayer(int slot) { return server().players[static_cast<size_t>(slot)]; }
    std::shared_ptr<Player> clientPlayer(int slot) const
    {
        return static_cast<size_t>(slot) < engine->players.size() ? engine->players[static_cast<size_t>(slot)] : nullptr;
    }
    std::shared_ptr<Entity> copyOf(const std::shared_ptr<Entity>& original) const
    {
        if (!original)
            return nullptr;
        const auto found = client->netEntities.find(original->netId);
        return found != client->netEntities.end() ? found->second : nullptr;
    }

    // Network passes: the server's update to slot 0 goes through the client's channel to its dispatcher; the
    // client acknowledges it (as its next input does) and moves its copies one step.
    void pass(int passes = 1)
    {
        for (int i = 0; i < passes; ++i) {
            host->server.clock += 50000;
            const size_t from = host->sent.size();
            host->server.sendGameState(0, false);
            while (channel().unsentFragments)
                channel().transmitNextFragment();
            for (size_t n = from; n < host->sent.size(); ++n) {
                const Sent& packet = host->sent[n];
                if (packet.slot != 0 || packet.delivery != 1)
                    continue;
                Message message(packet.bytes.data(), static_cast<int32_t>(packet.bytes.size()));
                if (client->netchan->process(message, 0, false))
                    client->dispatchMessage(message, sf::IpAddress::LocalHost, 5000);
            }
            host->server.clientData[0]->ackedSnapshot = client->lastReceivedSnapshot;
            EntityHandler::interpolate(engine->entities, engine->broadPhaseTree, client->netEntities);
        }
    }

    std::unique_ptr<TappedServer> host;
};

TEST_F(HeldItemsOnlineTest, HeldItemsTravelWithRealIdsAndWeaponsStayHome)
{
    pass(3);
    for (int slot : { 0, 1 }) {
        SCOPED_TRACE(slot);
        const std::shared_ptr<Item> sword = serverPlayer(slot)->inventory.getMeleeWeaponItem();
        ASSERT_NE(sword, nullptr);
        EXPECT_EQ(sword->getItemType(), COPPER_SWORD);
        EXPECT_TRUE(sword->networked);
        EXPECT_GE(sword->netId, 1) << "an id of 0 would read as no item";
        const auto copy = std::dynamic_pointer_cast<Item>(copyOf(sword));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->getItemType(), COPPER_SWORD);
        ASSERT_NE(clientPlayer(slot), nullptr);
        EXPECT_EQ(copy->owner.lock(), clientPlayer(slot));
        // The wielded weapon is the wielder's to replay: it is never sent.
        ASSERT_NE(serverPlayer(slot)->currentWeapon, nullptr);
        EXPECT_FALSE(serverPlayer(slot)->currentWeapon->networked);
    }
    EXPECT_FALSE(logContains("Received unknown entity type"));

    // The joined game's HUD shows its own player's sword in the melee slot.
    ASSERT_LT(0u, engine->playerMenus.size());
    ASSERT_NE(engine->playerMenus[0], nullptr);
    const std::shared_ptr<Item> shown = engine->playerMenus[0]->equipSlotItems()[PlayerMenu::EQUIP_MELEE];
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown, copyOf(serverPlayer(0)->inventory.getMeleeWeaponItem()));
}

TEST_F(HeldItemsOnlineTest, AnotherPlayersSwingShowsItsRealWeapon)
{
    pass(3);
    const std::shared_ptr<Player> other = clientPlayer(1);
    ASSERT_NE(other, nullptr);
    ASSERT_FALSE(other->locallyControlled);
    const auto sword = std::dynamic_pointer_cast<Item>(copyOf(serverPlayer(1)->inventory.getMeleeWeaponItem()));
    ASSERT_NE(sword, nullptr);

    serverPlayer(1)->meleePress();
    ASSERT_TRUE(serverPlayer(1)->isAttacking);
    pass(4);
    ASSERT_NE(other->currentWeapon, nullptr);
    EXPECT_NE(other->currentWeapon, other->unarmedWeapon);
    EXPECT_EQ(other->currentWeaponItem, sword);
    ASSERT_NE(other->currentWeapon->weaponProperties, nullptr);
    EXPECT_EQ(other->currentWeapon->weaponProperties->name, Item::weaponNamesOf(COPPER_SWORD).weaponName);
    EXPECT_TRUE(logContains("equipping new weapon"));
    EXPECT_FALSE(logContains("No weapon to update"));
}

TEST_F(HeldItemsOnlineTest, AnItemEventNamesTheItemsRealId)
{
    pass(3);
    const std::shared_ptr<Player> mine = serverPlayer(0);
    const std::shared_ptr<Item> sword = mine->inventory.getMeleeWeaponItem();
    ASSERT_NE(sword, nullptr);
    // The kit's sword was equipped through the inventory: that event already named it by its id.
    EXPECT_TRUE(logContains("SV_USE_ITEM received. equipItem(" + std::to_string(sword->netId) + ")"));
    // The server's player takes the sword off (its client asked, as from the inventory grid).
    const auto [column, row] = mine->inventory.findItemLocation(sword);
    ASSERT_GE(column, 0);
    const size_t pending = mine->inventory.netItemEvents.size();
    mine->inventory.useItemAt(column, row, false, true);
    ASSERT_EQ(mine->inventory.netItemEvents.size(), pending + 1);
    EXPECT_TRUE(mine->inventory.netItemEvents.back().unequipped);
    pass(2);
    EXPECT_TRUE(logContains("SV_USE_ITEM received. unequipItem(" + std::to_string(sword->netId) + ")"));
    EXPECT_FALSE(logContains("Couldn't find item in inventory to unequip"));
    EXPECT_EQ(engine->playerMenus[0]->equipSlotItems()[PlayerMenu::EQUIP_MELEE], nullptr);
}

// A scroll of jump the client asked to read is read on the server; its item event makes the client read its own copy,
// so the high jump waits on the machine that moves the player.
TEST_F(HeldItemsOnlineTest, AJumpScrollReadOnTheServerArmsTheClientsOwnPlayer)
{
    constexpr std::int32_t JUMP_SCROLL = 41;
    pass(3);
    const std::shared_ptr<Player> mine = serverPlayer(0);
    auto scroll = std::make_shared<Item>(server().currLevel.get(), mine->x, mine->y, JUMP_SCROLL, 1);
    std::shared_ptr<Entity> entity = scroll;
    server().currLevel->addEntity(entity);
    ASSERT_TRUE(mine->inventory.pickUp(scroll, true, false));
    pass(3);
    const auto copy = std::dynamic_pointer_cast<Item>(copyOf(scroll));
    ASSERT_NE(copy, nullptr) << "the client knows the scroll";
    const std::shared_ptr<Player> own = clientPlayer(0);
    ASSERT_NE(own, nullptr);
    ASSERT_TRUE(own->locallyControlled);

    // The server's handler of the client's request reads it.
    mine->inventory.useItem(scroll, nullptr);
    EXPECT_TRUE(mine->superJumpPending);
    EXPECT_FALSE(own->superJumpPending);
    pass(2);
    EXPECT_TRUE(own->superJumpPending) << "the client's own player is armed";
    EXPECT_EQ(copy->count, 0) << "its copy of the scroll is read once";
}

} // namespace

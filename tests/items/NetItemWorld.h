#pragma once

#include "base/Log.h"
#include "combat/AttackScriptDatabase.h"
#include "combat/CombatText.h"
#include "entity/EntityFactory.h"
#include "game/Kinds.h"
#include "items/Inventory.h"
#include "items/Item.h"
#include "items/ItemGenerator.h"
#include "items/NetItemEvent.h"
#include "player/PlayerTestSupport.h"
#include "support/TempFolderTest.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A hosted game in one process: the server's level and a client's copy of it, each with its own item generator
// (built from the same seed, as a client builds its own) and its own players by slot. Items are made on the
// server, which marks them for its game updates as it marks every item; a client's copy is made by the kind table
// the way the client makes a replicated item (no kind yet) and follows the server's item through its replicated
// state.
class NetItemWorldTest : public TempFolderTest {
protected:
    struct Side {
        explicit Side(bool serverSide)
            : world(std::make_unique<PlayerWorld>(OPEN_ROOM))
        {
            Level& level = *world->level;
            level.isServerSide = serverSide;
            level.isClientSide = !serverSide;
            level.itemGenerator = &generator;
            level.players.count = [this] { return players.size(); };
            level.players.at = [this](std::size_t i) { return std::static_pointer_cast<Unit>(players[i]); };
        }
        ~Side()
        {
            players.clear();
            world.reset();
        }
        Side(const Side&) = delete;
        Side& operator=(const Side&) = delete;

        // A player standing in the room in the next slot.
        std::shared_ptr<Player> addPlayer()
        {
            SteppedPlayer& added = world->addPlayer(48.f + 32.f * static_cast<float>(players.size()), 84.f);
            auto player = std::static_pointer_cast<Player>(added.shared_from_this());
            player->playerIndex = static_cast<std::uint8_t>(players.size());
            players.push_back(player);
            return player;
        }
        Level& level() { return *world->level; }
        // The combat texts floating in the level now.
        long combatTexts() const
        {
            return std::count_if(world->entities.begin(), world->entities.end(),
                [](const std::shared_ptr<Entity>& e) { return dynamic_cast<CombatText*>(e.get()) != nullptr; });
        }

        ItemGenerator generator { 7 };
        std::unique_ptr<PlayerWorld> world;
        std::vector<std::shared_ptr<Player>> players;
    };

    static void SetUpTestSuite()
    {
        Entity::initEntityStringIdentifiers();
        registerGameKinds();
    }
    void SetUp() override
    {
        TempFolderTest::SetUp();
        keptLevel = Log::reportingLevel;
        Log::reportingLevel = L_DEBUG;
        AttackScriptDatabase::clear();
        std::filesystem::copy_file(std::filesystem::path(TARNVEL_RUN_DIR) / "attacks.json", folder / "attacks.json");
        AttackScriptDatabase::loadScripts();
        server = std::make_unique<Side>(true);
        client = std::make_unique<Side>(false);
    }
    void TearDown() override
    {
        server.reset();
        client.reset();
        AttackScriptDatabase::clear();
        Log::reportingLevel = keptLevel;
        TempFolderTest::TearDown();
    }

    // A fresh server and client with no players: one case of a table.
    void restart()
    {
        server.reset();
        client.reset();
        server = std::make_unique<Side>(true);
        client = std::make_unique<Side>(false);
    }
    // How many written log lines contain the text.
    long logCount(std::string_view text) const
    {
        const std::vector<std::string> lines = logLines();
        return std::count_if(lines.begin(), lines.end(),
            [text](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    // A new item of the kind lying in the server's level, with the next network id.
    std::shared_ptr<Item> serverItem(std::int32_t itemType, std::int32_t count = 1)
    {
        auto item = std::make_shared<Item>(&server->level(), 100.f, 84.f, itemType, count);
        server->world->add(item);
        item->netId = nextNetId++;
        return item;
    }
    // The client's copy of a server item, as the client makes it when the item first arrives.
    std::shared_ptr<Item> clientCopy(const std::shared_ptr<Item>& original)
    {
        auto copy = std::dynamic_pointer_cast<Item>(EntityFactory::makeNetworkCopy(EntityType::ITEM, &client->level()));
        if (!copy)
            return nullptr;
        client->world->add(copy);
        copy->netId = original->netId;
        return copy;
    }
    // One game update's worth of the item: the server's state applied to the client's copy.
    static void mirror(const std::shared_ptr<Item>& original, const std::shared_ptr<Item>& copy)
    {
        copy->setEntityState(original->getEntityState());
    }

    std::unique_ptr<Side> server;
    std::unique_ptr<Side> client;
    std::int32_t nextNetId = 40;
    int keptLevel = L_DEBUG;
};

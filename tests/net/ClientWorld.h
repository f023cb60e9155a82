#pragma once

#include "entity/EntityState.h"
#include "game/GameEngine.h"
#include "level/Level.h"
#include "net/ClientConnection.h"
#include "net/PacketCapture.h"
#include "net/wire/Message.h"
#include "net/wire/Netchan.h"
#include "support/EngineTest.h"
#include "support/LeaveWorld.h"

#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// A networked client in the game (state 6, slot myPlayerIndex 0) over a real engine whose current level is a
// client's level of 12 x 10 tiles. What the client sends is captured instead of going to a socket, and server
// messages are written as the server writes them and handed to the client's dispatcher.
class ClientWorld : public EngineTest {
protected:
    using Bytes = std::vector<uint8_t>;

    using Capture = PacketCapture;

    void SetUp() override
    {
        EngineTest::SetUp();
        engine->setNetworked(true, true);
        engine->currLevel = makeClientLevel();
        engine->bindLevel(*engine->currLevel);
        client = std::make_unique<ClientConnection>(*engine);
        client->netchan->packetSink = &sent;
        client->netState = ClientConnection::CLIENT_IN_GAME;
        client->myPlayerIndex = 0;
    }

    void TearDown() override
    {
        client.reset();
        leaveWorld(engine->entities);
        EngineTest::TearDown();
    }

    std::unique_ptr<Level> makeClientLevel()
    {
        auto level = std::make_unique<Level>(1, 1, 12, 10, 0);
        level->isClientSide = true;
        level->setEntities(&engine->entities);
        return level;
    }

    // A server message: the channel header's room, the type, then what write adds; cut to keepBytes when given.
    static Bytes serverMessage(int32_t type, const std::function<void(Message&)>& write,
        std::optional<int32_t> keepBytes = {}, int32_t capacity = Netchan::MAX_MESSAGE_SIZE)
    {
        Message message(capacity);
        message.writeBits(type, 8);
        if (write)
            write(message);
        Bytes bytes(message.getData(), message.getData() + message.getSize());
        if (keepBytes)
            bytes.resize(static_cast<size_t>(*keepBytes));
        return bytes;
    }

    void deliver(const Bytes& bytes)
    {
        Message message(bytes.data(), static_cast<int32_t>(bytes.size()));
        message.readBits(32, true);
        message.readBits(32, true);
        client->dispatchMessage(message, sf::IpAddress::LocalHost, 27015);
    }

    static EntityState stateOf(EntityType type, int32_t number, float x = 40.f, float y = 60.f)
    {
        EntityState state(type, x, y);
        state.number = number;
        state.hp = 10.f;
        return state;
    }

    // The player of a slot as the server's game update announces it, made and filed as the update does.
    std::shared_ptr<Entity> arrivePlayer(uint8_t slot, int32_t number)
    {
        EntityState state = stateOf(EntityType::PLAYER, number);
        state.owner = slot;
        std::shared_ptr<Entity> made = client->createNewNetworkedEntity(state);
        if (made)
            client->netEntities[number] = made;
        return made;
    }

    static void writeFloat(Message& message, float value)
    {
        int32_t bits = 0;
        static_assert(sizeof bits == sizeof value);
        std::memcpy(&bits, &value, sizeof bits);
        message.writeBits(bits, 32);
    }

    std::unique_ptr<ClientConnection> client;
    Capture sent;
};

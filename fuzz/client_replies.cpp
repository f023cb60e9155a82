// Hands the client connection one server message in a chosen connection state, the way its receive loop does
// after the channel accepted the datagram: whatever the bytes, the state stays one of the seven, the player
// slot stays 0 to 3 (or none), the reply goes to the in-memory sink, never to a socket, and what the message puts
// in the client's level (the combat texts of game events, the copies a game update's entity list makes) stands at
// finite positions.
//
// Input: one byte for the state (modulo 7), then the message as it arrives (8 header bytes, type, payload).
#include "base/Log.h"
#include "entity/Entity.h"
#include "game/GameEngine.h"
#include "level/Level.h"
#include "net/ClientConnection.h"
#include "net/wire/Message.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

struct Discard : PacketSink {
    bool deliver(const uint8_t*, int32_t, int32_t) override { return true; }
};

void check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Log::reportingLevel = L_GAME;
    Message::buildHuffmanTree();
    if (size < 1)
        return 0;
    static GameEngine engine;
    if (!engine.currLevel) {
        engine.currLevel = std::make_unique<Level>(1, 1, 20, 12, 0);
        engine.currLevel->isClientSide = true;
        engine.currLevel->setEntities(&engine.entities);
    }
    ClientConnection client(engine);
    Discard sink;
    client.netchan->packetSink = &sink;
    client.netState = data[0] % 7;
    Message message(data + 1, static_cast<int32_t>(size - 1));
    if (client.netchan->process(message, 0, true)) {
        client.dispatchMessage(message, sf::IpAddress::LocalHost, 27015);
        client.dispatchMessage(message, sf::IpAddress::LocalHost, 27015);
    }
    check(client.netState >= ClientConnection::CLIENT_DISCONNECTED
        && client.netState <= ClientConnection::CLIENT_IN_GAME);
    check(client.myPlayerIndex == ClientConnection::NO_PLAYER_INDEX || client.myPlayerIndex < 4);
    check(client.onScreenMessages.size() <= 2048);
    client.netchan->packetSink = &sink; // disconnect resets the channel but keeps the sink
    for (const std::shared_ptr<Entity>& entity : engine.entities) {
        check(std::isfinite(entity->x) && std::isfinite(entity->y));
        entity->setLevel(nullptr);
    }
    engine.entities.clear();
    return 0;
}

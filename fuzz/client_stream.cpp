// Hands the client connection the bytes of the server's stream in pieces, the way its receive loop reads
// them: the channel's framer cuts them into messages (a frame announcing more than the largest server message
// ends the stream), each goes through the channel as a reliable message and on to the dispatcher. Whatever
// the bytes, the state stays one of the seven, the player slot stays 0 to 3 (or none), the chat history and
// the framer's buffer stay bounded, and replies go to the in-memory sink.
//
// Input: one byte for the state (modulo 7), then pieces: a length byte and that many stream bytes.
#include "base/Log.h"
#include "game/GameEngine.h"
#include "net/ClientConnection.h"
#include "net/wire/Message.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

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
    ClientConnection client(engine);
    Discard sink;
    client.netchan->packetSink = &sink;
    client.netState = data[0] % 7;
    size_t at = 1;
    std::vector<uint8_t> frame;
    bool ended = false;
    while (at < size && !ended) {
        const size_t length = std::min<size_t>(data[at], size - at - 1);
        client.netchan->streamIn.append(data + at + 1, length);
        at += 1 + length;
        for (;;) {
            const StreamFramer::Result result
                = client.netchan->streamIn.next(frame, ClientConnection::MAX_STREAM_FRAME);
            if (result == StreamFramer::Result::TOO_LONG) {
                ended = true;
                break;
            }
            if (result == StreamFramer::Result::NEED_MORE)
                break;
            check(frame.size() <= ClientConnection::MAX_STREAM_FRAME);
            Message message(frame.data(), static_cast<int32_t>(frame.size()));
            if (client.netchan->process(message, 0, true))
                client.dispatchMessage(message, sf::IpAddress::LocalHost, 27015);
            client.netchan->packetSink = &sink; // disconnect resets the channel but keeps the sink
            check(client.netState >= ClientConnection::CLIENT_DISCONNECTED
                && client.netState <= ClientConnection::CLIENT_IN_GAME);
            check(client.myPlayerIndex == ClientConnection::NO_PLAYER_INDEX || client.myPlayerIndex < 4);
            check(client.chatLog.size() <= ClientConnection::MAX_CHAT_LOG);
        }
        check(client.netchan->streamIn.buffered() <= size);
    }
    return 0;
}

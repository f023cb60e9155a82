// Feeds a server, set up without sockets or a thread, the packets of up to four senders as they could arrive
// from the network, straight into its per-packet handling: the handshake, admission, chat and commands,
// departures, and the time-outs of its network pass. Whatever arrives, the server holds at most four clients,
// at most one host, and sends nothing larger than a message.
//
// Input: records of a flag byte and a 16-bit little-endian length, then that many bytes (cut at the input's
// end). Flag bits 0-1: the sender (0 comes from loopback, the others from other machines); bit 2: it came
// over a stream that proved no client's (streams with tokens are server_streams' part); bit 3: the bytes are
// a script (below) that writes a well-formed message with the sender's next sequence, else they are the
// datagram itself; bit 4: the clock moves on 4 s first; bit 5: a network pass runs afterwards.
// Script: the first byte is the type; then ops: 0 v (8 bits), 1 v v (16 bits), 2 v v v v (32 bits),
// 3 v (one raw bit), 4 n c... (a string of n characters), 5 v*8 (64 bits); an unknown op ends the script.
#include "base/Log.h"
#include "game/GameEngine.h"
#include "net/Server.h"
#include "net/wire/Message.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

std::vector<uint8_t> runScript(const uint8_t* bytes, size_t size, int32_t sequence)
{
    Message m(16384);
    size_t at = 0;
    auto next = [&]() -> uint32_t { return at < size ? bytes[at++] : 0; };
    m.writeBits(static_cast<int32_t>(next()), 8);
    while (at < size) {
        const uint32_t op = next();
        if (op == 0) {
            m.writeBits(static_cast<int32_t>(next()), 8);
        } else if (op == 1) {
            const uint32_t lo = next();
            m.writeBits(static_cast<int32_t>(lo | (next() << 8)), 16);
        } else if (op == 2) {
            uint32_t v = 0;
            for (int i = 0; i < 4; ++i)
                v |= next() << (8 * i);
            m.writeBits(static_cast<int32_t>(v), 32);
        } else if (op == 3) {
            m.writeBits(static_cast<int32_t>(next() & 1), 1, true);
        } else if (op == 4) {
            const uint32_t n = next();
            std::string text;
            for (uint32_t i = 0; i < n && at < size; ++i)
                text += static_cast<char>(next());
            m.writeString(text);
        } else if (op == 5) {
            uint64_t v = 0;
            for (int i = 0; i < 8; ++i)
                v = (v << 8) | next();
            m.writeUint64(v);
        } else {
            break;
        }
    }
    m.writeBitsAt(0, sequence);
    m.writeBitsAt(32, 0);
    return std::vector<uint8_t>(m.getData(), m.getData() + m.getSize());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Log::reportingLevel = L_GAME;
    Server server(false);
    server.setPacketTap([](int32_t slot, const NetSender&, const uint8_t*, int32_t bytes, int32_t delivery) {
        check(slot >= -1 && slot < Server::MAX_CLIENTS);
        check(bytes > 0 && bytes <= Message::DEFAULT_CAPACITY + 1);
        check(delivery == 1 || delivery == 2);
    });
    server.startInPlace("Fuzz Server");

    std::array<NetSender, 4> senders;
    std::array<int32_t, 4> sequences { 1, 1, 1, 1 };
    for (int i = 0; i < 4; ++i) {
        senders[i].address = i == 0 ? sf::IpAddress::LocalHost : sf::IpAddress(10, 0, 0, static_cast<uint8_t>(i));
        senders[i].udpPort = static_cast<uint16_t>(5000 + i);
    }

    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t flags = data[at];
        size_t length = data[at + 1] | (static_cast<size_t>(data[at + 2]) << 8);
        at += 3;
        if (length > size - at)
            length = size - at;
        const int who = flags & 3;
        NetSender sender = senders[who];
        const bool stream = (flags & 4) != 0;
        if (stream) {
            sender.tcpPort = static_cast<uint16_t>(6000 + who);
            sender.udpPort = 0;
        }
        if (flags & 16)
            server.clock += 4000000;
        std::vector<uint8_t> packet = (flags & 8) ? runScript(data + at, length, sequences[who]++)
                                                  : std::vector<uint8_t>(data + at, data + at + length);
        server.handleDatagram(packet.data(), static_cast<int32_t>(packet.size()), sender, stream);
        if (flags & 32)
            server.processNetworkLogic();
        at += length;

        int32_t taken = 0;
        int32_t hosts = 0;
        for (int i = 0; i < Server::MAX_CLIENTS; ++i) {
            taken += server.clientData[i]->active ? 1 : 0;
            taken += server.pendingClientData[i]->active ? 1 : 0;
            hosts += server.clientData[i]->active && server.clientData[i]->isHost ? 1 : 0;
            check(server.clientData[i]->name.size() <= 16);
        }
        check(taken <= Server::MAX_CLIENTS);
        check(hosts <= 1);
    }
    return 0;
}

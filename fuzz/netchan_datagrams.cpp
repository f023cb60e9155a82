// Feeds a channel a run of datagrams as they could arrive from the network: sequences, acknowledgements and
// fragments of any value, cut anywhere. A datagram the channel lets through is read like a game message until
// the sticky flag says it ran out; reassembly must stay below 16384 bytes and inside its buffers.
// A record can instead be sent by a peer channel, and then it must arrive whole and unchanged.
//
// Input: records of one flag byte (bit 0 acceptOld, bit 1 send it through the peer instead, bit 2 the
// receiving side is the server), a 16-bit little-endian length and that many bytes (cut at the input's end).
#include "base/Log.h"
#include "net/wire/Message.h"
#include "net/wire/Netchan.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

struct Capture : PacketSink {
    std::vector<std::vector<uint8_t>> datagrams;
    bool deliver(const uint8_t* data, int32_t size, int32_t) override
    {
        datagrams.emplace_back(data, data + size);
        return true;
    }
};

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// Reads what a packet handler would: the packet type, a few fields and a string.
void readLikeAHandler(Message& message)
{
    message.readBits(8);
    message.readBits(16);
    message.readBits(-12);
    message.readBits(32, true);
    message.readString();
    message.readUint64();
    if (message.overflowed())
        check(message.readBits(32) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Log::reportingLevel = L_GAME;
    Netchan channel;
    channel.reset();
    Netchan peer;
    peer.reset();
    Capture line;
    peer.packetSink = &line;

    size_t at = 0;
    int64_t now = 0;
    for (int32_t records = 0; records < 64 && at < size; ++records) {
        const uint8_t flags = data[at++];
        size_t length = 0;
        if (at + 2 <= size) {
            length = data[at] | (data[at + 1] << 8);
            at += 2;
        } else {
            at = size;
        }
        length = std::min(length, size - at);
        const uint8_t* bytes = data + at;
        at += length;
        now += 1000;
        channel.isServer = (flags & 4) != 0;

        if (flags & 2) {
            // A well-formed message from the peer: it must come through whole.
            Message out(Netchan::MAX_MESSAGE_SIZE);
            for (size_t i = 0; i < length && !out.overflowed(); ++i)
                out.writeBits(bytes[i], 8, true);
            line.datagrams.clear();
            const int32_t sequence = peer.outgoingSequence;
            const bool clash = channel.fragmentSequence == sequence && channel.fragmentLength != 0;
            peer.transmit(out, 1, now);
            while (peer.unsentFragments)
                peer.transmitNextFragment();
            // A forged fragment of the same sequence, half put together already, can spoil the message: the
            // line carries no proof of origin, so such a mix is as good as a forged message and only has to
            // stay inside its bounds. Otherwise the message arrives once and unchanged.
            bool delivered = false;
            for (const auto& d : line.datagrams) {
                Message in(d.data(), static_cast<int32_t>(d.size()));
                if (channel.process(in, now, true)) {
                    check(!delivered);
                    delivered = true;
                    check(in.getSize() < Netchan::MAX_MESSAGE_SIZE);
                    if (!clash) {
                        check(in.getSize() == out.getSize());
                        check(std::memcmp(in.getData() + 8, out.getData() + 8, static_cast<size_t>(in.getSize() - 8))
                            == 0);
                    }
                }
            }
            check(delivered || clash);
            continue;
        }

        Message in(bytes, static_cast<int32_t>(length));
        const bool fragment = length >= 4 && (bytes[3] & 0x80) != 0;
        if (channel.process(in, now, (flags & 1) != 0)) {
            // A whole datagram may be of any length (the level data comes whole over the stream); a message
            // put together from pieces stays below the limit.
            check(!fragment || in.getSize() < Netchan::MAX_MESSAGE_SIZE);
            check(in.getBitCursor() == 64);
            readLikeAHandler(in);
        }
        check(channel.fragmentLength < Netchan::MAX_MESSAGE_SIZE);
    }
    return 0;
}

#include "net/wire/Netchan.h"
#include "net/wire/Message.h"
#include "support/TempFolderTest.h"

#include <SFML/Network/Packet.hpp>
#include <SFML/Network/SocketSelector.hpp>
#include <SFML/Network/TcpListener.hpp>
#include <SFML/Network/TcpSocket.hpp>
#include <SFML/Network/UdpSocket.hpp>
#include <SFML/System/Sleep.hpp>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// The in-memory line between two channels: every datagram the sender hands over, in order.
struct Loopback : PacketSink {
    struct Packet {
        Bytes bytes;
        int32_t delivery = 0;
    };
    std::vector<Packet> packets;
    bool deliver(const uint8_t* data, int32_t size, int32_t delivery) override
    {
        packets.push_back({ Bytes(data, data + size), delivery });
        return true;
    }
};

uint32_t word(const Bytes& bytes, size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (bytes[at + 2] << 16) | (static_cast<uint32_t>(bytes[at + 3]) << 24);
}

// A message of exactly `size` bytes as the channel sends it: the header room, then bytes 0, 1, 2, ... raw.
void fillTo(Message& message, int32_t size)
{
    for (int32_t i = 0; message.getSize() < size && !message.overflowed(); ++i)
        message.writeBits(i & 0xFF, 8, true);
}

// A hand-made datagram: the header words, and for a fragment its start, length and piece.
Bytes datagram(uint32_t sequence, uint32_t acknowledgement, bool fragment = false, int32_t start = 0,
    int32_t length = 0, const Bytes& piece = {})
{
    Message m(Netchan::MAX_MESSAGE_SIZE);
    m.writeBitsAt(0, static_cast<int32_t>(sequence | (fragment ? 0x80000000u : 0u)));
    m.writeBitsAt(32, static_cast<int32_t>(acknowledgement));
    if (fragment) {
        m.writeBits(start, 16, true);
        m.writeBits(length, 16, true);
        for (uint8_t b : piece)
            m.writeBits(b, 8, true);
    }
    return Bytes(m.getData(), m.getData() + m.getSize());
}

class NetchanTest : public TempFolderTest {
protected:
    void SetUp() override
    {
        TempFolderTest::SetUp();
        sender.reset();
        receiver.reset();
        sender.packetSink = &line;
        receiver.isServer = true;
    }

    // Hands a datagram to the receiver; the message is kept for reading.
    bool receive(const Bytes& bytes, bool acceptOld = false, int64_t now = 0)
    {
        last = std::make_unique<Message>(bytes.data(), static_cast<int32_t>(bytes.size()));
        return receiver.process(*last, now, acceptOld);
    }

    size_t countLog(const std::string& text) const
    {
        size_t count = 0;
        for (const auto& line : logLines())
            count += line.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    Loopback line;
    Netchan sender;
    Netchan receiver;
    std::unique_ptr<Message> last;
};

// Unreliable messages around the piece size: how they are cut, what each datagram carries, when the sequence
// moves, and that the receiver delivers the whole message only with its last piece.
TEST_F(NetchanTest, FragmentsAroundThePieceSize)
{
    struct Case {
        int32_t size;
        std::vector<int32_t> pieces; // empty: sent whole
    };
    const std::vector<Case> cases = {
        { 1159, {} },
        { 1160, { 1160, 0 } },
        { 3000, { 1160, 1160, 680 } },
        { 16383, { 1160, 1160, 1160, 1160, 1160, 1160, 1160, 1160, 1160, 1160, 1160, 1160, 1160, 1160, 143 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        line.packets.clear();
        const int32_t sequence = sender.outgoingSequence;
        Message out(20000); // the room kept free at the end of a message keeps the largest ones out of 16384

        fillTo(out, c.size);
        ASSERT_EQ(out.getSize(), c.size);
        sender.transmit(out, 1, 0);
        EXPECT_EQ(sender.outgoingSequence, sequence + (c.pieces.size() > 1 ? 0 : 1));
        while (sender.unsentFragments)
            sender.transmitNextFragment();
        EXPECT_EQ(sender.outgoingSequence, sequence + 1);

        if (c.pieces.empty()) {
            ASSERT_EQ(line.packets.size(), 1u);
            EXPECT_EQ(line.packets[0].bytes.size(), static_cast<size_t>(c.size));
            EXPECT_EQ(word(line.packets[0].bytes, 0), static_cast<uint32_t>(sequence));
        } else {
            ASSERT_EQ(line.packets.size(), c.pieces.size());
            int32_t start = 0;
            for (size_t i = 0; i < c.pieces.size(); ++i) {
                const Bytes& d = line.packets[i].bytes;
                EXPECT_EQ(line.packets[i].delivery, 1);
                EXPECT_EQ(word(d, 0), static_cast<uint32_t>(sequence) | 0x80000000u);
                EXPECT_EQ(d[8] | (d[9] << 8), start);
                EXPECT_EQ(d[10] | (d[11] << 8), c.pieces[i]);
                EXPECT_EQ(d.size(), static_cast<size_t>(12 + c.pieces[i] + 1));
                EXPECT_EQ(0, std::memcmp(d.data() + 12, out.getData() + start, static_cast<size_t>(c.pieces[i])));
                start += c.pieces[i];
            }
        }
        for (size_t i = 0; i < line.packets.size(); ++i) {
            const bool delivered = receive(line.packets[i].bytes);
            EXPECT_EQ(delivered, i + 1 == line.packets.size()) << "datagram " << i;
        }
        ASSERT_EQ(last->getSize(), c.size);
        EXPECT_EQ(last->getBitCursor(), 64);
        EXPECT_EQ(0, std::memcmp(last->getData() + 8, out.getData() + 8, static_cast<size_t>(c.size - 8)));
        EXPECT_EQ(receiver.incomingSequence, sequence);
    }
}

TEST_F(NetchanTest, LostMiddleFragmentDropsTheMessageOnly)
{
    Message out(Netchan::MAX_MESSAGE_SIZE);
    fillTo(out, 3000);
    sender.transmit(out, 1, 0);
    while (sender.unsentFragments)
        sender.transmitNextFragment();
    ASSERT_EQ(line.packets.size(), 3u);
    EXPECT_FALSE(receive(line.packets[0].bytes));
    EXPECT_FALSE(receive(line.packets[2].bytes));
    EXPECT_TRUE(logContains("Missed a fragment. Dropping message. 1160 != 2320"));
    // The late middle piece cannot complete it either: the message is gone, not corrupted.
    EXPECT_FALSE(receive(line.packets[1].bytes));

    // The next message of the line goes through.
    line.packets.clear();
    Message next(64);
    next.writeBits(42, 8);
    sender.transmit(next, 1, 0);
    ASSERT_EQ(line.packets.size(), 1u);
    ASSERT_TRUE(receive(line.packets[0].bytes));
    EXPECT_EQ(last->readBits(8), 42);
}

// Sequences arriving in turn: stale and repeated ones are dropped, reliable ones (acceptOld) are taken and
// leave the sequence alone, and a forged or runaway sequence cannot lock the genuine stream out.
TEST_F(NetchanTest, OldDuplicateAndForgedSequences)
{
    struct Step {
        uint32_t sequence;
        bool acceptOld;
        bool accepted;
        int32_t incomingAfter;
    };
    const std::vector<Step> steps = {
        { 1, false, true, 1 },
        { 1, false, false, 1 }, // duplicate
        { 3, false, true, 3 },
        { 2, false, false, 3 }, // late
        { 2, true, true, 3 }, // reliable: taken, sequence untouched
        { 3, true, true, 3 },
        { 4, false, true, 4 },
        { 0x7FFFFFFF, false, false, 4 }, // far ahead: forged or corrupt
        { 4 + Netchan::SEQUENCE_WINDOW + 1, false, false, 4 },
        { 4 + Netchan::SEQUENCE_WINDOW, false, true, 4 + Netchan::SEQUENCE_WINDOW },
    };
    for (size_t i = 0; i < steps.size(); ++i) {
        const Step& s = steps[i];
        EXPECT_EQ(receive(datagram(s.sequence, 0), s.acceptOld), s.accepted) << "step " << i;
        EXPECT_EQ(receiver.incomingSequence, s.incomingAfter) << "step " << i;
    }
    EXPECT_TRUE(logContains("sequence <= incomingSequence. 1<=1"));

    // The last step pushed the sequence far past the genuine peer (who stands at 5). The genuine stream is
    // refused only until a run of it shows where the peer really is.
    for (uint32_t s = 5; s < 5 + Netchan::RESYNC_RUN - 1; ++s)
        EXPECT_FALSE(receive(datagram(s, 0))) << s;
    EXPECT_TRUE(receive(datagram(5 + Netchan::RESYNC_RUN - 1, 0)));
    EXPECT_EQ(receiver.incomingSequence, static_cast<int32_t>(5 + Netchan::RESYNC_RUN - 1));
    EXPECT_TRUE(receive(datagram(5 + Netchan::RESYNC_RUN, 0)));

    // After a long outage the peer is beyond the window; its stream is taken up again the same way.
    const uint32_t resumed = 100000;
    for (uint32_t s = resumed; s < resumed + Netchan::RESYNC_RUN - 1; ++s)
        EXPECT_FALSE(receive(datagram(s, 0)));
    EXPECT_TRUE(receive(datagram(resumed + Netchan::RESYNC_RUN - 1, 0)));

    // Duplicates mixed into a live stream never add up to a run.
    const int32_t base = receiver.incomingSequence;
    for (int32_t s = base + 1; s < base + 40; ++s) {
        EXPECT_TRUE(receive(datagram(static_cast<uint32_t>(s), 0)));
        EXPECT_FALSE(receive(datagram(static_cast<uint32_t>(s), 0)));
        EXPECT_FALSE(receive(datagram(static_cast<uint32_t>(s - 1), 0)));
    }
}

// Datagrams too short for their header, fragments cut short or lying about their length, and reassembly at
// and beyond its limit: all dropped without reading or writing outside a buffer (ASan watches).
TEST_F(NetchanTest, ShortCutAndOversizedDatagrams)
{
    const Bytes full = datagram(1, 0);
    for (int32_t size = 0; size < 8; ++size) {
        const Bytes cut(full.begin(), full.begin() + size);
        EXPECT_FALSE(receive(cut)) << size;
    }
    EXPECT_EQ(countLog("shorter than its header"), 8u);

    const Bytes fragment = datagram(2, 0, true, 0, 4, { 1, 2, 3, 4 });
    for (int32_t size = 8; size < 12; ++size)
        EXPECT_FALSE(receive(Bytes(fragment.begin(), fragment.begin() + size))) << size;
    EXPECT_EQ(countLog("a fragment of"), 4u);
    EXPECT_EQ(receiver.incomingSequence, 0);

    struct Case {
        const char* what;
        Bytes bytes;
        const char* logged;
    };
    const std::vector<Case> cases = {
        { "piece longer than its datagram", datagram(3, 0, true, 0, 1000, Bytes(100, 7)),
            "Invalid fragment length. 12 + 1000 > 113" },
        { "piece longer than a piece may be", datagram(3, 0, true, 0, 1161, Bytes(1161, 7)),
            "Invalid fragment length. 1161 > 1160" },
        { "whole message shorter than a header", datagram(3, 0, true, 0, 3, { 1, 2, 3 }),
            "fragmented message of 3 bytes" },
        { "piece not where the last one ended", datagram(4, 0, true, 1160, 10, Bytes(10, 7)),
            "Missed a fragment. Dropping message. 0 != 1160" },
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(receive(c.bytes)) << c.what;
        EXPECT_TRUE(logContains(c.logged)) << c.what;
    }

    // Fourteen full pieces and a last one that would make 16384 bytes: refused, nothing copied past the end.
    for (int32_t i = 0; i < 14; ++i)
        EXPECT_FALSE(receive(datagram(9, 0, true, i * 1160, 1160, Bytes(1160, static_cast<uint8_t>(i)))));
    EXPECT_FALSE(receive(datagram(9, 0, true, 14 * 1160, 144, Bytes(144, 99))));
    EXPECT_TRUE(logContains("would reach 16384 bytes"));
    // One byte less is the largest message there is.
    EXPECT_TRUE(receive(datagram(9, 0, true, 14 * 1160, 143, Bytes(143, 99))));
    EXPECT_EQ(last->getSize(), 16383);
    EXPECT_EQ(last->getData()[16382], 99);
}

TEST_F(NetchanTest, ReliableUnreliableAndPendingFragments)
{
    // Reliable messages go whole, however large.
    Message level(102400);
    fillTo(level, 50000);
    sender.transmit(level, 0, 0);
    ASSERT_EQ(line.packets.size(), 1u);
    EXPECT_EQ(line.packets[0].delivery, 2);
    EXPECT_EQ(line.packets[0].bytes.size(), 50000u);

    // An unreliable message the far side could never put together is refused and costs no sequence.
    line.packets.clear();
    const int32_t sequence = sender.outgoingSequence;
    Message huge(102400);
    fillTo(huge, Netchan::MAX_MESSAGE_SIZE);
    sender.transmit(huge, 1, 0);
    EXPECT_TRUE(line.packets.empty());
    EXPECT_EQ(sender.outgoingSequence, sequence);
    EXPECT_TRUE(logContains("too large to send"));

    // A transmit first finishes the fragments still on their way.
    Message big(Netchan::MAX_MESSAGE_SIZE);
    fillTo(big, 3000);
    sender.transmit(big, 1, 0);
    Message small(64);
    small.writeBits(7, 8);
    sender.transmit(small, 1, 0);
    ASSERT_EQ(line.packets.size(), 4u);
    EXPECT_EQ(word(line.packets[2].bytes, 0), static_cast<uint32_t>(sequence) | 0x80000000u);
    EXPECT_EQ(word(line.packets[3].bytes, 0), static_cast<uint32_t>(sequence + 1));
    for (const auto& p : line.packets)
        receive(p.bytes);
    EXPECT_EQ(last->readBits(8), 7);
    EXPECT_EQ(receiver.incomingSequence, sequence + 1);
}

TEST_F(NetchanTest, LatencyAndStatistics)
{
    for (int32_t i = 0; i < 35; ++i) {
        Message m(64);
        sender.transmit(m, 1, 1000 + i);
    }
    EXPECT_EQ(sender.sendTimes.size(), Netchan::MAX_SEND_TIMES);
    EXPECT_EQ(sender.sendTimes.begin()->first, 6);
    EXPECT_EQ(sender.bytesSent[0], 35 * 9);

    // The receiver becomes the sender's peer: its acknowledgements come back.
    Message ack(datagram(1, 3).data(), 9);
    EXPECT_TRUE(sender.process(ack, 5000, false)); // sequence 3 is no longer remembered
    EXPECT_EQ(sender.lastLatency, 0);
    Message recent(datagram(2, 10).data(), 9);
    EXPECT_TRUE(sender.process(recent, 1009 + 95, false));
    EXPECT_EQ(sender.lastLatency, 95);
    EXPECT_EQ(sender.averageLatency, 9);
    EXPECT_EQ(sender.bytesReceived[0], 18);

    sender.advanceStats();
    EXPECT_EQ(sender.statIndex, 1);
    EXPECT_EQ(sender.bytesSent[1], 0);
    EXPECT_EQ(sender.latencySamples[1], 95);
    EXPECT_EQ(sender.sampledLatency, 95);
    for (int32_t i = 0; i < Netchan::STAT_SLOTS - 1; ++i)
        sender.advanceStats();
    EXPECT_EQ(sender.statIndex, 0);
    EXPECT_EQ(sender.bytesSent[0], 0);
}

// The real transports on this machine: a datagram over UDP and a framed message over TCP.
TEST_F(NetchanTest, SocketsOnLoopback)
{
    const sf::IpAddress here = sf::IpAddress::LocalHost;
    sf::UdpSocket serverUdp;
    ASSERT_EQ(serverUdp.bind(sf::Socket::AnyPort, here), sf::Socket::Done);
    sf::UdpSocket clientUdp;
    ASSERT_EQ(clientUdp.bind(sf::Socket::AnyPort, here), sf::Socket::Done);
    sf::TcpListener listener;
    ASSERT_EQ(listener.listen(sf::Socket::AnyPort, here), sf::Socket::Done);

    Netchan client;
    client.connect(here, listener.getLocalPort(), serverUdp.getLocalPort(), &clientUdp, false);
    sf::TcpSocket accepted;
    ASSERT_EQ(listener.accept(accepted), sf::Socket::Done);
    EXPECT_TRUE(logContains("About to connect tcp socket: 127.0.0.1 : "));

    Message hello(64);
    hello.writeString("hello");
    client.transmit(hello, 1, 0);
    sf::SocketSelector selector;
    selector.add(serverUdp);
    ASSERT_TRUE(selector.wait(sf::seconds(5)));
    uint8_t buffer[2048];
    std::size_t received = 0;
    sf::IpAddress from;
    unsigned short port = 0;
    ASSERT_EQ(serverUdp.receive(buffer, sizeof(buffer), received, from, port), sf::Socket::Done);
    EXPECT_EQ(port, clientUdp.getLocalPort());
    Message in(buffer, static_cast<int32_t>(received));
    ASSERT_TRUE(receiver.process(in, 0, false));
    EXPECT_EQ(in.readString(), "hello");

    // The client's stream may still be connecting: a reliable message waits in its queue until it is up.
    Message reliable(64);
    reliable.writeString("stream");
    ASSERT_TRUE(client.sendPacket(reliable, 2));
    for (int32_t tries = 0; tries < 500 && client.streamBacklog() > 0; ++tries) {
        client.flushStream();
        if (client.streamBacklog() > 0)
            sf::sleep(sf::milliseconds(10));
    }
    ASSERT_EQ(client.streamBacklog(), 0u);
    sf::Packet packet;
    ASSERT_EQ(accepted.receive(packet), sf::Socket::Done);
    Message streamed(static_cast<const uint8_t*>(packet.getData()), static_cast<int32_t>(packet.getDataSize()));
    ASSERT_TRUE(receiver.process(streamed, 0, true));
    EXPECT_EQ(streamed.readString(), "stream");

    // A server channel whose client's stream is taken in after its first reliable messages: they wait, in
    // order, and arrive first once the stream is attached; past the bound a send fails and is logged.
    Netchan late;
    late.reset();
    late.isServer = true;
    for (const char* text : {"first", "second"}) {
        Message early(64);
        early.writeString(text);
        EXPECT_TRUE(late.sendPacket(early, 2));
    }
    late.tcpSocket = &accepted;
    late.tcpSocketShared = true;
    late.flushHeldStream();
    for (const char* text : {"first", "second"}) {
        sf::Packet arrived;
        sf::Socket::Status status = sf::Socket::NotReady;
        for (int32_t tries = 0; tries < 500 && status != sf::Socket::Done; ++tries) {
            status = client.tcpSocket->receive(arrived);
            if (status != sf::Socket::Done)
                sf::sleep(sf::milliseconds(10));
        }
        ASSERT_EQ(status, sf::Socket::Done);
        Message held(static_cast<const uint8_t*>(arrived.getData()), static_cast<int32_t>(arrived.getDataSize()));
        ASSERT_TRUE(receiver.process(held, 0, true));
        EXPECT_EQ(held.readString(), text);
    }

    Netchan noSocket;
    noSocket.reset();
    for (size_t i = 0; i < Netchan::MAX_HELD_STREAM_MESSAGES; ++i)
        EXPECT_TRUE(noSocket.sendPacket(reliable, 2));
    EXPECT_FALSE(noSocket.sendPacket(reliable, 2));
    EXPECT_TRUE(logContains("Netchan::sendPacket tcpSocket not initialized."));
}

} // namespace

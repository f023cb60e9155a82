// Datagrams from senders that hold no slot: what the server refuses from them is written once per address and
// summed up, so that a flood of random datagrams cannot bury the log.
#include "base/Log.h"
#include "base/StaticTables.h"
#include "net/ServerTestKit.h"
#include "net/StrangerTraffic.h"
#include "support/TempFolderTest.h"

#include <SFML/Network/UdpSocket.hpp>
#include <SFML/System/Clock.hpp>
#include <SFML/System/Sleep.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <regex>

namespace {

using namespace server_test;

class StrangerFloodTest : public TempFolderTest {
protected:
    long countLines(const std::string& text) const
    {
        const std::vector<std::string> lines = logLines();
        return std::count_if(
            lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }
    // The summary lines: (address, datagrams).
    std::vector<std::pair<std::string, long>> summaries() const
    {
        const std::regex summary(R"(: (\d+) datagrams discarded from (.+) in the last (\d+) s$)");
        std::vector<std::pair<std::string, long>> out;
        std::smatch m;
        for (const std::string& line : logLines()) {
            if (std::regex_search(line, m, summary))
                out.emplace_back(m[2].str(), std::stol(m[1].str()));
        }
        return out;
    }
};

TEST_F(StrangerFloodTest, RandomDatagramsAtTheServerPortWriteALineAndASummaryPerAddress)
{
    Server host { false, ServerAddress { 0, sf::IpAddress::LocalHost } };
    host.start("flood");
    ASSERT_EQ(host.getState(), Server::STATE_RUNNING);
    sf::UdpSocket strangers[2];
    for (sf::UdpSocket& socket : strangers)
        ASSERT_EQ(socket.bind(sf::Socket::AnyPort, sf::IpAddress::LocalHost), sf::Socket::Done);

    // Random bytes whose sequence lies far ahead of a new channel's, as most random datagrams do.
    std::mt19937 random(64);
    const int perSocket = 2000;
    for (int i = 0; i < perSocket; ++i) {
        for (sf::UdpSocket& socket : strangers) {
            std::vector<uint8_t> bytes(8 + random() % 120);
            for (uint8_t& byte : bytes)
                byte = static_cast<uint8_t>(random());
            bytes[3] = static_cast<uint8_t>(0x10 | (bytes[3] & 0x7f));
            socket.send(bytes.data(), bytes.size(), sf::IpAddress::LocalHost, host.getPort());
        }
    }
    // A socket's datagrams are read in order: once the server has read a probe sent after the flood, it has
    // read what of the flood reached it. Probes may be lost with the flood, so one goes out until one is read.
    FakeClient prober;
    sf::Clock waited;
    while (!logContains("CL_TEST_PACKET cut short") && waited.getElapsedTime() < sf::seconds(60)) {
        prober.sequence = 1;
        const std::vector<uint8_t> probe = clientMessage(prober, CL_TEST_PACKET);
        strangers[1].send(probe.data(), probe.size(), sf::IpAddress::LocalHost, host.getPort());
        for (int i = 0; i < 20 && !logContains("CL_TEST_PACKET cut short"); ++i)
            sf::sleep(sf::milliseconds(10));
    }
    ASSERT_TRUE(logContains("CL_TEST_PACKET cut short"));
    host.stop();
    LOG(L_INFO) << "StrangerFloodTest: the game goes on";

    EXPECT_EQ(countLines("too far ahead"), 0);
    ASSERT_EQ(countLines("Discarding a packet."), 1);
    EXPECT_TRUE(logContains("Discarding a packet. (from 127.0.0.1; more from there in the next 10 s are only counted)"));
    const auto summed = summaries();
    ASSERT_EQ(summed.size(), 1u);
    EXPECT_EQ(summed[0].first, "127.0.0.1");
    EXPECT_GT(summed[0].second, 1);
    EXPECT_LE(summed[0].second, 2 * perSocket);
    EXPECT_TRUE(logContains("StrangerFloodTest: the game goes on"));
}

// The handshake's own lines from strangers: a flood of each kind writes the first datagram's lines once and one
// summary that names the repeats, and every datagram is still answered as before.
TEST_F(StrangerFloodTest, HandshakeFloodsWriteTheFirstLinesOfEachKindAndNameTheRepeats)
{
    struct Kind {
        const char* what;
        int32_t type;
        std::function<void(Message&)> payload;
        const char* line; // written by the first datagram only
        std::vector<std::string> counted; // how the summary names the repeats
        int32_t answer; // what each datagram is answered with (-1: nothing)
    };
    const auto testPacket = [](Message& m) {
        m.writeBits(1, 8);
        m.writeBits(2, 16);
        m.writeBits(3, 32);
        m.writeUint64(4);
        m.writeBits(5, 8);
        m.writeBits(6, 16);
        m.writeBits(7, 32);
        m.writeString("test");
        m.writeBits(8, 32);
    };
    const Kind kinds[] = {
        { "a connection request", CL_INITIATE_CONNECTION, [](Message& m) { m.writeString(GAME_VERSION_MAJOR); },
            "Attempting to send SV_SEND_INFO", { "CL_INITIATE_CONNECTION" }, SV_SEND_INFO },
        { "a request of another version", CL_INITIATE_CONNECTION, [](Message& m) { m.writeString("0.01"); },
            "Rejecting Client: Game version mismatch",
            { "CL_INITIATE_CONNECTION of another version", "rejected for its version" }, SV_CONNECT_REJECT },
        { "a request cut short", CL_INITIATE_CONNECTION, {}, "Received CL_INITIATE_CONNECTION cut short",
            { "CL_INITIATE_CONNECTION cut short" }, -1 },
        { "a challenge answer to a full server", CL_AUTH_BEGIN, [](Message& m) { m.writeBits(0, 1, true); },
            "Rejecting Client: Server is full.", { "CL_AUTH_BEGIN", "rejected: the server is full" },
            SV_CONNECT_REJECT },
        { "a challenge answer cut short", CL_AUTH_BEGIN, [](Message& m) { m.writeBits(1, 1, true); },
            "Received CL_AUTH_BEGIN cut short",
            { "CL_AUTH_BEGIN cut short" }, -1 },
        { "a test packet", CL_TEST_PACKET, testPacket, "Server: End CL_TEST_PACKET", { "CL_TEST_PACKET" }, -1 },
        { "a test packet cut short", CL_TEST_PACKET, {}, "Server: CL_TEST_PACKET cut short",
            { "CL_TEST_PACKET cut short" }, -1 },
    };
    const int perKind = 300;
    TappedServer t;
    for (uint16_t port = 4000; port < 4004; ++port) {
        FakeClient player;
        player.address = sf::IpAddress("10.0.0.1");
        player.port = port;
        t.join(player);
    }
    ASSERT_EQ(t.activeSlots(), 4);
    const std::size_t linesBefore = logLines().size();

    for (std::size_t k = 0; k < std::size(kinds); ++k) {
        SCOPED_TRACE(kinds[k].what);
        FakeClient stranger;
        stranger.address = sf::IpAddress(10, 0, 1, static_cast<uint8_t>(k + 1));
        stranger.port = 5000;
        t.sent.clear();
        for (int i = 0; i < perKind; ++i) {
            stranger.sequence = 1; // a stranger's datagrams stand outside any channel
            t.send(stranger, kinds[k].type, kinds[k].payload);
        }
        EXPECT_EQ(countLines(kinds[k].line), 1);
        if (kinds[k].answer >= 0) {
            EXPECT_EQ(t.sentOfType(kinds[k].answer).size(), static_cast<std::size_t>(perKind));
        } else {
            EXPECT_TRUE(t.sent.empty());
        }
    }
    t.server.stop();

    // Seven floods of 300 datagrams: their first lines and one summary each.
    EXPECT_LT(logLines().size() - linesBefore, 80u);
    const std::regex summary(
        R"((\d+) handshake datagrams from (.+) in the last (\d+) s were handled without their lines: (.+)$)");
    std::map<std::string, std::string> repeats; // address -> the kinds named
    std::smatch m;
    for (const std::string& line : logLines()) {
        if (std::regex_search(line, m, summary))
            repeats[m[2].str()] = m[4].str();
    }
    for (std::size_t k = 0; k < std::size(kinds); ++k) {
        SCOPED_TRACE(kinds[k].what);
        const std::string address = sf::IpAddress(10, 0, 1, static_cast<uint8_t>(k + 1)).toString();
        ASSERT_EQ(repeats.count(address), 1u);
        for (const std::string& kind : kinds[k].counted) {
            EXPECT_NE(repeats[address].find(kind + " " + std::to_string(perKind - 1)), std::string::npos)
                << repeats[address];
        }
    }
    EXPECT_TRUE(summaries().empty()); // nothing was refused outright
}

// The windows themselves, on the server's clock: one line opens a window, the count closes it, a window of
// one datagram needs no count, and past the followed addresses the rest are counted together.
TEST_F(StrangerFloodTest, WindowsOpenCountAndCloseOnTheClock)
{
    StrangerTraffic traffic;
    const int64_t second = 1'000'000;
    EXPECT_TRUE(traffic.note("10.0.0.1", 0));
    EXPECT_FALSE(traffic.note("10.0.0.1", 3 * second));
    EXPECT_TRUE(traffic.note("10.0.0.2", 4 * second));
    traffic.summarise(9 * second);
    EXPECT_TRUE(summaries().empty());
    traffic.summarise(10 * second);
    EXPECT_EQ(summaries(), (std::vector<std::pair<std::string, long>> { { "10.0.0.1", 2 } }));
    EXPECT_TRUE(traffic.note("10.0.0.1", 11 * second)); // a new window
    traffic.summarise(14 * second); // 10.0.0.2 closes with one datagram: no line
    EXPECT_EQ(summaries().size(), 1u);

    for (std::size_t i = 0; i < StrangerTraffic::MAX_ADDRESSES + 50; ++i)
        traffic.note("192.168.0." + std::to_string(i), 15 * second);
    traffic.summarise(15 * second, true);
    const auto summed = summaries();
    ASSERT_EQ(summed.size(), 2u);
    EXPECT_EQ(summed[1], std::make_pair(std::string(StrangerTraffic::OTHER_ADDRESSES), 51L));
}

} // namespace

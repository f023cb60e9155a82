/*
 * Runs a server with three joined clients in place and checks what a line of chat or a slash
 * command makes it send and change. A line goes in as a CL_CHAT_MESSAGE from a chosen slot, and
 * the answers are picked out of the packets the tap collected, by message type and by receiving
 * slot. The tap holds the whole history since it was last cleared, so each case starts with a new
 * ChatServer whose join traffic is already gone.
 */
#include "net/ServerTestKit.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace server_test;

// Three admitted clients: slot 0 is the host's own (loopback), slots 1 and 2 are remote.
struct ChatServer : TappedServer {
    std::array<FakeClient, 3> clients;

    ChatServer()
    {
        clients[0].address = sf::IpAddress::LocalHost;
        clients[0].port = 4000;
        for (int i = 1; i < 3; ++i) {
            clients[i].address = sf::IpAddress(10, 0, 0, static_cast<uint8_t>(i));
            clients[i].port = 4000;
        }
        for (FakeClient& c : clients)
            join(c);
        // Joining makes the server send packets of its own. Dropping them here means that what a
        // test finds afterwards was caused by the lines it said.
        sent.clear();
    }
    void say(int slot, const std::string& text)
    {
        send(clients[slot], CL_CHAT_MESSAGE, [&](Message& m) { m.writeString(text); });
    }
};

// The player list is part of the usage text, so it fits only a server with slots 0 to 2 taken.
// Names count from 1 and slots from 0: slot 1 is "Player 2".
const std::string USAGE = "usage: /kick <playerslot 0-3>\n0: Player 1\n1: Player 2\n2: Player 3";

TEST(ServerChatTest, LinesAndCommands)
{
    // A sender of -1 marks a line from the server itself. Some answers go only to the one who
    // typed the command, others to the three clients, refusals of host commands included.
    struct Case {
        int from;
        std::string text;
        std::set<int32_t> recipients;
        int32_t sender;
        std::string reply;
    };
    const Case cases[] = {
        { 2, "hello there", { 0, 1, 2 }, 2, "hello there" },
        { 1, "/help", { 1 }, -1, "List of commands: \nhelp" },
        { 0, "/?", { 0 }, -1, "List of commands: \nhelp, kick" },
        { 1, "/publiclobby", { 0, 1, 2 }, -1, "Only the host can set lobby settings." },
        { 1, "/privatelobby", { 0, 1, 2 }, -1, "Only the host can set lobby settings." },
        { 0, "/publiclobby", { 0, 1, 2 }, -1, "Lobby set to PUBLIC. It will now appear in the public lobby browser." },
        { 0, "/privatelobby", { 0, 1, 2 }, -1, "Lobby set to PRIVATE. Only Steam friends can join." },
        { 2, "/kick 1", { 0, 1, 2 }, -1, "Only the host can kick players." },
        { 0, "/kick", { 0, 1, 2 }, -1, USAGE },
        { 0, "/kick 0", { 0, 1, 2 }, -1, "You cannot kick yourself!\n" + USAGE },
        { 0, "/kick 3", { 0, 1, 2 }, -1, "Invalid player index.\n" + USAGE },
        { 0, "/kick -1", { 0, 1, 2 }, -1, "Invalid player index.\n" + USAGE },
        { 0, "/kick one", { 0, 1, 2 }, -1, "Invalid player index.\n" + USAGE },
        { 0, "/kick 99999999999999999999", { 0, 1, 2 }, -1, "Invalid player index.\n" + USAGE },
        { 1, "/dance", { 1 }, -1, "invalid command!" },
        { 1, "/", { 1 }, -1, "invalid command!" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        ChatServer t;
        t.say(c.from, c.text);
        // A set shows who was reached, not how often; a line sent twice to one slot would still
        // count once.
        std::set<int32_t> recipients;
        for (const Sent& s : t.sentOfType(SV_CHAT_MESSAGE)) {
            recipients.insert(s.slot);
            EXPECT_EQ(readChat(s), std::make_pair(c.sender, c.reply));
        }
        EXPECT_EQ(recipients, c.recipients);
        // The kick rows here are refused or malformed, so the three clients must still be there.
        EXPECT_EQ(t.activeSlots(), 3);
    }
}

TEST(ServerChatTest, TheLobbyCommandsSetTheLobbyType)
{
    ChatServer t;
    t.say(0, "/publiclobby");
    EXPECT_TRUE(t.server.publicLobby);
    // Slot 1 is not the host: the refused command must leave the lobby public.
    t.say(1, "/privatelobby");
    EXPECT_TRUE(t.server.publicLobby);
    t.say(0, "/privatelobby");
    EXPECT_FALSE(t.server.publicLobby);
}

TEST(ServerChatTest, KickSendsTheReasonAndDropsTheClient)
{
    struct Case {
        std::string command;
        std::string reason;
    };
    // The last row gives 2000 characters and expects only the first MAX_KICK_REASON of them.
    const Case cases[] = {
        { "/kick 1 griefing", "griefing" },
        { "/kick 1", "no reason given." },
        { "/kick 1 " + std::string(2000, 'r'), std::string(Server::MAX_KICK_REASON, 'r') },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command.substr(0, 20));
        ChatServer t;
        t.say(0, c.command);
        const std::vector<Sent> kicked = t.sentOfType(SV_KICKED);
        ASSERT_EQ(kicked.size(), 1u);
        EXPECT_EQ(kicked[0].slot, 1);
        Message m(kicked[0].bytes.data(), static_cast<int32_t>(kicked[0].bytes.size()));
        EXPECT_LE(kicked[0].bytes.size(), 512u);
        EXPECT_EQ(readReason(kicked[0]), c.reason);
        EXPECT_FALSE(t.server.clientData[1]->active);

        std::vector<std::string> lines;
        for (const Sent& s : t.sentOfType(SV_CHAT_MESSAGE))
            if (s.slot == 0)
                lines.push_back(readChat(s).second);
        // Order counts here: the announcement comes before the host's confirmation. The first
        // names the player by display name, the second by slot, so both mean slot 1.
        EXPECT_EQ(lines, (std::vector<std::string> { "Player 2 was kicked.", "Kicked player 1" }));
    }
}

TEST(ServerChatTest, TheLongestChatLineIsRelayedWhole)
{
    ChatServer t;
    const std::string longest(2047, 'a');
    t.say(2, longest);
    const std::vector<Sent> lines = t.sentOfType(SV_CHAT_MESSAGE);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(readChat(lines[0]).second, longest);
}

} // namespace

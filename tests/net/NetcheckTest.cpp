// The network check tool end to end: a host, four clients through a lossy, laggy proxy, JSON out.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

// Runs the tool with the arguments; its exit code (-1 when it did not exit) and the last line of its output.
int runNetcheck(const std::string& arguments, std::string& lastLine)
{
    const std::string command = std::string(TARNVEL_NETCHECK) + " " + arguments + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return -1;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe))
        lastLine = line;
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A run whose every client connects and stays, with every chat line delivered once and in order.
void expectCleanRun(const std::string& arguments, int64_t clients)
{
    std::string last;
    const int code = runNetcheck(arguments, last);
    rapidjson::Document json;
    ASSERT_FALSE(json.Parse(last.c_str()).HasParseError()) << last;
    ASSERT_TRUE(json.IsObject()) << last;
    for (const char* key : { "clients", "connected", "reliableSent", "reliableDelivered", "outOfOrder", "timeouts" })
        ASSERT_TRUE(json.HasMember(key) && json[key].IsInt64()) << key << " in " << last;
    EXPECT_EQ(json["clients"].GetInt64(), clients);
    EXPECT_EQ(json["connected"].GetInt64(), clients) << last;
    EXPECT_GT(json["reliableSent"].GetInt64(), 0) << last;
    EXPECT_EQ(json["reliableDelivered"].GetInt64(), json["reliableSent"].GetInt64()) << last;
    EXPECT_EQ(json["outOfOrder"].GetInt64(), 0) << last;
    EXPECT_EQ(json["timeouts"].GetInt64(), 0) << last;
    EXPECT_EQ(code, 0) << last;
}

TEST(NetcheckTest, FourClientsOnALossyLaggyLineStayConnectedAndGetEveryLineOnceInOrder)
{
    expectCleanRun("--clients 4 --seconds 8 --loss 0.1 --lag 50 --jitter 30 --dup 0.05", 4);
}

// A quarter-second line that loses, reorders and repeats datagrams: every handshake datagram may need sending
// again, and a repeated or late answer must not upset a connection in progress.
TEST(NetcheckTest, ClientsJoinOverASlowLossyJitteryLineThatRepeatsDatagrams)
{
    expectCleanRun("--clients 2 --seconds 10 --lag 250 --jitter 120 --loss 0.1 --dup 0.1 --seed 3", 2);
}

// The game itself, short: two clients join in the start camp, the party leaves for the first floor and plays it
// through a lossy line. The line reports the weight of the updates and the entities whose copies stray; the
// clients stay connected, the updates are counted and weighed, and no copy strays: the floor's monsters follow
// the server, and the server's copies of the players follow the records their clients send.
TEST(NetcheckTest, APlayedRunReportsTheUpdatesWeightAndTheDesyncsOfEveryKind)
{
    std::string last;
    runNetcheck("--play --clients 2 --seconds 10 --loss 0.1 --lag 50", last);
    rapidjson::Document json;
    ASSERT_FALSE(json.Parse(last.c_str()).HasParseError()) << last;
    ASSERT_TRUE(json.IsObject()) << last;
    for (const char* key : { "clients", "connected", "timeouts", "snapshotBytesPerSecondPerClient", "fullUpdates",
             "deltaUpdates", "maxUpdateBytes", "entitiesCompared", "desyncs" })
        ASSERT_TRUE(json.HasMember(key) && json[key].IsInt64()) << key << " in " << last;
    ASSERT_TRUE(json.HasMember("stayedConnected") && json["stayedConnected"].IsBool()) << last;
    ASSERT_TRUE(json.HasMember("desyncsByKind") && json["desyncsByKind"].IsObject()) << last;
    int64_t byKind = 0;
    for (const char* kind : { "players", "monsters", "items", "others" }) {
        ASSERT_TRUE(json["desyncsByKind"].HasMember(kind) && json["desyncsByKind"][kind].IsInt64()) << kind;
        byKind += json["desyncsByKind"][kind].GetInt64();
    }
    EXPECT_EQ(byKind, json["desyncs"].GetInt64()) << last;
    EXPECT_EQ(json["clients"].GetInt64(), 2);
    EXPECT_EQ(json["connected"].GetInt64(), 2) << last;
    EXPECT_TRUE(json["stayedConnected"].GetBool()) << last;
    // A floor's worth of entities went out, in updates that were counted and weighed.
    EXPECT_GT(json["entitiesCompared"].GetInt64(), 20) << last;
    EXPECT_GT(json["fullUpdates"].GetInt64() + json["deltaUpdates"].GetInt64(), 0) << last;
    EXPECT_GT(json["maxUpdateBytes"].GetInt64(), 0) << last;
    EXPECT_GT(json["snapshotBytesPerSecondPerClient"].GetInt64(), 0) << last;
    EXPECT_LE(json["maxUpdateBytes"].GetInt64(), 16384) << last;
    EXPECT_EQ(json["desyncs"].GetInt64(), 0) << last;
}

TEST(NetcheckTest, ABadOptionIsRefusedAndHelpListsTheOptions)
{
    std::string last;
    EXPECT_EQ(runNetcheck("--loss", last), 2);
    EXPECT_EQ(runNetcheck("--colour red", last), 2);
    EXPECT_EQ(runNetcheck("--clients nan", last), 2);

    const std::string command = std::string(TARNVEL_NETCHECK) + " --help 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string text;
    char line[4096];
    while (std::fgets(line, sizeof line, pipe))
        text += line;
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << text;
    for (const char* option :
        { "--clients", "--seconds", "--loss", "--lag", "--jitter", "--dup", "--seed", "--play", "--verbose" })
        EXPECT_NE(text.find(option), std::string::npos) << option;
    // Help is not a run: no line is a JSON object.
    EXPECT_NE(text.front(), '{');
    EXPECT_EQ(text.find("\n{"), std::string::npos) << text;
}

} // namespace

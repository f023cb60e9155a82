// The network check tool end to end: a host and clients through a lossy, laggy proxy, JSON out; with --play the
// game itself on floors of the acts, the islands and the branches (the bosses' floors have files of their own).

#include "NetcheckPlay.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <cstdio>
#include <string>

namespace {

using netcheck_test::expectFloorPlayedAlike;
using netcheck_test::runNetcheck;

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

// The first floor (act one): goblins and slimes, chests and what they hold.
TEST(NetcheckTest, TheFirstFloorPlayedOnALossyLineHasEveryReplicatedKindOnEveryClient)
{
    expectFloorPlayedAlike("--floor 0 --seed 2 --loss 0.1 --lag 50", "main", 0,
        { "Goblin", "Slime", "Bat", "Chest", "Item", "ShopKeeper" });
}

// The last floor of the first act, with a rat running about among its creatures.
TEST(NetcheckTest, TheLastFloorOfTheFirstActPlayedOnALossyLineHasItsRatOnEveryClient)
{
    expectFloorPlayedAlike("--floor 2 --seed 1 --loss 0.1 --lag 50", "main", 2, { "Rat", "Goblin", "Item" });
}

// A floor of the second act, with its own creatures.
TEST(NetcheckTest, AFloorOfTheSecondActPlayedOnALossyLineHasEveryReplicatedKindOnEveryClient)
{
    expectFloorPlayedAlike("--floor 4 --seed 3 --loss 0.1 --lag 50", "main", 4,
        { "Spriggan", "Golem", "ManeatingPlant", "Spider", "Wisp", "FairyCage", "Item" });
}

// The deadly traps and the gods' statues online: floors of the second act (rocks and their plates) and of the
// third (dart and spike traps, shrines), the den of evil (its falling doors) and the tower (its doors and its
// imps), each the same on every client.
TEST(NetcheckTest, TrapsShrinesAndDoorsArePlayedAlikeOnEveryClient)
{
    expectFloorPlayedAlike(
        "--floor 3 --seed 1 --loss 0.1 --lag 50", "main", 3, { "Boulder", "BoulderTrap", "SpikeTrap" });
    expectFloorPlayedAlike("--floor 6 --seed 2 --loss 0.1 --lag 50", "main", 6, { "DartTrap", "SpikeTrap", "Shrine" });
    expectFloorPlayedAlike("--kind arena --seed 2 --loss 0.1", "arena", 0, { "FallingDoor" });
    expectFloorPlayedAlike(
        "--kind tower --floor 6 --seed 2 --loss 0.1 --lag 50", "tower", 6, { "TowerDoor", "Shrine", "Imp" });
}

// An island floor, with its hoppers, juggernauts and swoopers and the rocks they carry.
TEST(NetcheckTest, AnIslandFloorPlayedOnALossyLineHasEveryReplicatedKindOnEveryClient)
{
    expectFloorPlayedAlike("--floor 11 --seed 2 --loss 0.1 --lag 50", "islands", 11,
        { "Hopper", "Juggernaut", "Swooper", "Boulder", "Chest" });
}

// A floor of the forest branch, with its fire tortoises.
TEST(NetcheckTest, AForestFloorPlayedOnALossyLineHasItsTortoisesOnEveryClient)
{
    expectFloorPlayedAlike(
        "--kind forest --floor 3 --seed 2 --loss 0.1 --lag 50", "forest", 3, { "Tortoise", "Chest" });
}

// The branches' own creatures online: the ruins' cultists and the demons they summon, the forest temple's tiki
// men with their darts, the tower's fish men and the factory's mechs.
TEST(NetcheckTest, TheBranchesCreaturesArePlayedAlikeOnEveryClient)
{
    expectFloorPlayedAlike("--kind ruins --floor 1 --seed 3 --loss 0.1 --lag 50", "ruins", 1,
        { "Cultist", "DemonArmor", "DemonDog", "Projectile" });
    expectFloorPlayedAlike("--kind forest --floor 4 --seed 1 --loss 0.1 --lag 50", "forest", 4, { "TikiMan" });
    expectFloorPlayedAlike("--kind tower --floor 7 --seed 1 --loss 0.1 --lag 50", "tower", 7, { "FishMan" });
    expectFloorPlayedAlike("--kind factory --floor 10 --seed 3 --loss 0.1 --lag 50", "factory", 10,
        { "FlyingMech", "MechGrunt", "MiniMech" });
}

// An island floor, where elemental mages wander their islands.
TEST(NetcheckTest, AnIslandFloorPlayedOnALossyLineHasItsMagesOnEveryClient)
{
    expectFloorPlayedAlike("--floor 9 --seed 2 --loss 0.1 --lag 50", "islands", 9, { "ElementalMage", "Chest" });
}

// A lying client among two honest ones: besides playing it sends every kind of report with far, gone and foreign
// ids, other players' ids, values past every table and bursts. The server runs on, every lie kind is refused and
// counted, and the honest clients hold everything the server replicates where it is.
TEST(NetcheckTest, ALyingClientIsRefusedEveryLieWhileTheHonestOnesPlayAlike)
{
    std::string last;
    const int code = runNetcheck("--play --clients 3 --liar --seconds 12 --floor 0 --seed 2", last);
    rapidjson::Document json;
    ASSERT_FALSE(json.Parse(last.c_str()).HasParseError()) << last;
    ASSERT_TRUE(json.IsObject()) << last;
    for (const char* key : { "desyncs", "clientsBehind", "connected", "lieKinds", "honestRefusals" })
        ASSERT_TRUE(json.HasMember(key) && json[key].IsInt64()) << key << " in " << last;
    ASSERT_TRUE(json.HasMember("refusedReports") && json["refusedReports"].IsObject()) << last;
    ASSERT_TRUE(json.HasMember("lieKindsNotRefused") && json["lieKindsNotRefused"].IsArray()) << last;
    ASSERT_TRUE(json.HasMember("serverRunning") && json["serverRunning"].IsBool()) << last;
    EXPECT_TRUE(json["serverRunning"].GetBool()) << last;
    EXPECT_EQ(json["connected"].GetInt64(), 3) << last;
    EXPECT_EQ(json["desyncs"].GetInt64(), 0) << last;
    EXPECT_EQ(json["clientsBehind"].GetInt64(), 0) << last;
    EXPECT_EQ(json["lieKindsNotRefused"].Size(), 0u) << last;
    // Every kind the server judges, lied in and refused.
    const auto& refused = json["refusedReports"];
    for (const char* kind : { "cast target", "grab", "shrine", "emote", "exit", "hurt", "hurt source", "block",
             "teleport", "status effect", "boss heal", "theft", "player grab", "remote call", "pick-up", "drop", "use",
             "purchase", "tree level", "details", "new game", "chat", "cut short" })
        EXPECT_TRUE(refused.HasMember(kind) && refused[kind].IsInt64() && refused[kind].GetInt64() > 0)
            << kind << " in " << last;
    EXPECT_EQ(code, 0) << last;
}

// A kind of floor that an online run never enters is reported, not played.
TEST(NetcheckTest, AFloorThatIsNotPlayedOnlineIsReportedWithItsReason)
{
    for (const char* kind : { "tutorial", "intermission-3" }) {
        std::string last;
        EXPECT_EQ(runNetcheck(std::string("--play --clients 1 --seconds 2 --kind ") + kind, last), 3) << kind;
        rapidjson::Document json;
        ASSERT_FALSE(json.Parse(last.c_str()).HasParseError()) << last;
        ASSERT_TRUE(json.IsObject() && json.HasMember("floorMade") && json["floorMade"].IsBool()) << last;
        EXPECT_FALSE(json["floorMade"].GetBool()) << last;
        ASSERT_TRUE(json.HasMember("floorKind") && json["floorKind"].IsString()) << last;
        EXPECT_STREQ(json["floorKind"].GetString(), kind);
        ASSERT_TRUE(json.HasMember("reason") && json["reason"].IsString()) << last;
        EXPECT_GT(json["reason"].GetStringLength(), 0u) << last;
    }
}

TEST(NetcheckTest, ABadOptionIsRefusedAndHelpListsTheOptions)
{
    std::string last;
    EXPECT_EQ(runNetcheck("--loss", last), 2);
    EXPECT_EQ(runNetcheck("--colour red", last), 2);
    EXPECT_EQ(runNetcheck("--clients nan", last), 2);
    // A floor is a whole number of a run, of a kind levelgen names, that the kind has; and it is played.
    for (const char* floor :
        { "--play --floor -1", "--play --floor 2.5", "--play --kind nowhere", "--play --kind ruins --floor 5",
            "--play --kind camp --floor 0", "--floor 4", "--kind forest", "--liar", "--play --clients 1 --liar" })
        EXPECT_EQ(runNetcheck(floor, last), 2) << floor;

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
    for (const char* option : { "--clients", "--seconds", "--loss", "--lag", "--jitter", "--dup", "--seed", "--play",
             "--floor", "--kind", "--liar", "--verbose" })
        EXPECT_NE(text.find(option), std::string::npos) << option;
    // Help is not a run: no line is a JSON object.
    EXPECT_NE(text.front(), '{');
    EXPECT_EQ(text.find("\n{"), std::string::npos) << text;
}

} // namespace

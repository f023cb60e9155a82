// Runs the network check tool from a test and checks a played floor's results.
#pragma once

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <sys/wait.h>

namespace netcheck_test {

// Runs the tool with the arguments; its exit code (-1 when it did not exit) and the last line of its output.
inline int runNetcheck(const std::string& arguments, std::string& lastLine)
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

// A played run of the game itself, short: two clients join in the start camp, the party leaves for the floor
// the arguments name and plays it through a lossy line. The clients stay connected, the updates are counted and
// weighed, the floor's kinds are replicated and no client misses or misplaces anything the server replicates:
// a kind the server holds but does not send shows in desyncsByKind and fails the run. A floor that holds few
// entities asks for fewer comparisons (minCompared, over both clients).
inline void expectFloorPlayedAlike(const std::string& arguments, const char* floorKind, int64_t floor,
    std::initializer_list<const char*> kinds, int64_t minCompared = 21)
{
    std::string last;
    const int code = runNetcheck("--play --clients 2 --seconds 10 " + arguments, last);
    rapidjson::Document json;
    ASSERT_FALSE(json.Parse(last.c_str()).HasParseError()) << last;
    ASSERT_TRUE(json.IsObject()) << last;
    for (const char* key : { "clients", "connected", "timeouts", "floor", "snapshotBytesPerSecondPerClient",
             "fullUpdates", "deltaUpdates", "maxUpdateBytes", "entitiesCompared", "desyncs", "clientsBehind" })
        ASSERT_TRUE(json.HasMember(key) && json[key].IsInt64()) << key << " in " << last;
    for (const char* key : { "stayedConnected", "floorMade" })
        ASSERT_TRUE(json.HasMember(key) && json[key].IsBool()) << key << " in " << last;
    for (const char* key : { "desyncsByKind", "replicatedKinds" })
        ASSERT_TRUE(json.HasMember(key) && json[key].IsObject()) << key << " in " << last;
    ASSERT_TRUE(json.HasMember("floorKind") && json["floorKind"].IsString()) << last;
    EXPECT_STREQ(json["floorKind"].GetString(), floorKind);
    EXPECT_EQ(json["floor"].GetInt64(), floor);
    EXPECT_TRUE(json["floorMade"].GetBool()) << last;
    int64_t byKind = 0;
    for (const auto& kind : json["desyncsByKind"].GetObject()) {
        ASSERT_TRUE(kind.value.IsInt64()) << last;
        byKind += kind.value.GetInt64();
    }
    EXPECT_EQ(byKind, json["desyncs"].GetInt64()) << last;
    EXPECT_EQ(json["clients"].GetInt64(), 2);
    EXPECT_EQ(json["connected"].GetInt64(), 2) << last;
    EXPECT_TRUE(json["stayedConnected"].GetBool()) << last;
    EXPECT_EQ(json["clientsBehind"].GetInt64(), 0) << last;
    // The floor's kinds were held and replicated, every player among them.
    const auto& replicated = json["replicatedKinds"];
    ASSERT_TRUE(replicated.HasMember("Player") && replicated["Player"].IsInt64()) << last;
    EXPECT_GE(replicated["Player"].GetInt64(), 2) << last;
    for (const char* kind : kinds)
        EXPECT_TRUE(replicated.HasMember(kind) && replicated[kind].IsInt64() && replicated[kind].GetInt64() > 0)
            << kind << " in " << last;
    EXPECT_GE(json["entitiesCompared"].GetInt64(), minCompared) << last;
    EXPECT_GT(json["fullUpdates"].GetInt64() + json["deltaUpdates"].GetInt64(), 0) << last;
    EXPECT_GT(json["maxUpdateBytes"].GetInt64(), 0) << last;
    EXPECT_GT(json["snapshotBytesPerSecondPerClient"].GetInt64(), 0) << last;
    EXPECT_LE(json["maxUpdateBytes"].GetInt64(), 16384) << last;
    EXPECT_EQ(json["desyncs"].GetInt64(), 0) << last;
    EXPECT_EQ(code, 0) << last;
}

} // namespace netcheck_test

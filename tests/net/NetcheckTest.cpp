// The network check tool end to end: a host, four clients through a lossy, laggy proxy, JSON out.

#include <gtest/gtest.h>
#include <rapidjson/document.h>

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

TEST(NetcheckTest, FourClientsOnALossyLaggyLineStayConnectedAndGetEveryLineOnceInOrder)
{
    std::string last;
    const int code = runNetcheck("--clients 4 --seconds 8 --loss 0.1 --lag 50 --jitter 30 --dup 0.05", last);
    rapidjson::Document json;
    ASSERT_FALSE(json.Parse(last.c_str()).HasParseError()) << last;
    ASSERT_TRUE(json.IsObject()) << last;
    for (const char* key : { "clients", "connected", "reliableSent", "reliableDelivered", "outOfOrder", "timeouts" })
        ASSERT_TRUE(json.HasMember(key) && json[key].IsInt64()) << key << " in " << last;
    EXPECT_EQ(json["clients"].GetInt64(), 4);
    EXPECT_EQ(json["connected"].GetInt64(), 4) << last;
    EXPECT_GT(json["reliableSent"].GetInt64(), 0) << last;
    EXPECT_EQ(json["reliableDelivered"].GetInt64(), json["reliableSent"].GetInt64()) << last;
    EXPECT_EQ(json["outOfOrder"].GetInt64(), 0) << last;
    EXPECT_EQ(json["timeouts"].GetInt64(), 0) << last;
    EXPECT_EQ(code, 0) << last;
}

TEST(NetcheckTest, ABadOptionIsRefused)
{
    std::string last;
    EXPECT_EQ(runNetcheck("--loss", last), 2);
    EXPECT_EQ(runNetcheck("--colour red", last), 2);
}

} // namespace

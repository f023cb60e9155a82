/*
 * Runs tables of texts through the two readers of a client's network arguments:
 * splitConnectAddress for the address to join and CommandLineHostPort::parse for the port to host
 * on. A refused text shows differently in the two: the first returns false, the second reports the
 * option as given with port 0.
 */
#include "app/LaunchArguments.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(ClientCommandLineTest, ConnectAddressAndPort)
{
    struct Case {
        std::string text;
        bool ok;
        std::string host;
        uint16_t port;
    };
    const std::vector<Case> cases = {
        { "127.0.0.1", true, "127.0.0.1", 0 },
        { " 127.0.0.1:40123 ", true, "127.0.0.1", 40123 },
        { "10.0.0.255:65535", true, "10.0.0.255", 65535 },
        { "127.0.0.1:65536", false, "", 0 },
        { "127.0.0.1:0", false, "", 0 },
        { "127.0.0.1:", false, "", 0 },
        { "127.0.0.1:80x", false, "", 0 },
        { "127.0.0.256", false, "", 0 },
        { "127.0.0", false, "", 0 },
        { "127.0.0.1.5", false, "", 0 },
        { "example.org", false, "", 0 },
        { "", false, "", 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string host;
        // Starts at 7, so the 0 expected for an address without a port must have been written by
        // the function and not just left there.
        uint16_t port = 7;
        EXPECT_EQ(splitConnectAddress(c.text, host, port), c.ok);
        if (c.ok) {
            EXPECT_EQ(host, c.host);
            EXPECT_EQ(port, c.port);
        }
    }
}

TEST(ClientCommandLineTest, HostPort)
{
    struct Case {
        std::vector<const char*> args;
        // Says that a value followed the option, not that it was good: 65536 gives true with port
        // 0, and so does an empty value, while the option as the last argument gives false.
        bool given;
        uint16_t port;
    };
    const std::vector<Case> cases = {
        { { "tarnvel", "--ignore-steam" }, false, 0 },
        { { "tarnvel", "+host_port", "40123" }, true, 40123 },
        { { "tarnvel", "+host_port 40123", "--ignore-steam" }, true, 40123 },
        { { "tarnvel", "--ignore-steam", "+host_port", "65535", "+connect", "127.0.0.1" }, true, 65535 },
        { { "tarnvel", "+host_port", "0" }, true, 0 },
        { { "tarnvel", "+host_port", "65536" }, true, 0 },
        { { "tarnvel", "+host_port", "27015x" }, true, 0 },
        { { "tarnvel", "+host_port", "" }, true, 0 },
        { { "tarnvel", "+host_port" }, false, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.size() > 1 ? std::string(c.args[1]) : "");
        const CommandLineHostPort hostPort = CommandLineHostPort::parse(static_cast<int>(c.args.size()), c.args.data());
        EXPECT_EQ(hostPort.given, c.given);
        EXPECT_EQ(hostPort.port, c.port);
    }
}

} // namespace

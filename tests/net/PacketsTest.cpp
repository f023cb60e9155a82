#include "net/Packets.h"

#include <gtest/gtest.h>

TEST(PacketsTest, NamesForTheLogs)
{
    const struct {
        int32_t type;
        const char* name;
    } cases[] = {
        { CL_INITIATE_CONNECTION, "CL_INITIATE_CONNECTION" },
        { CL_SEND_UPDATE, "CL_SEND_UPDATE" },
        { CL_TEST_PACKET, "CL_TEST_PACKET" },
        { CL_PLAYER_HURT, "CL_PLAYER_HURT" },
        { SV_GAME_UPDATE, "SV_GAME_UPDATE" },
        { INVALID_PACKET, "INVALID_PACKET" },
        // Types without a logged name, and numbers outside the table.
        { CL_RELIABLE_RPC, "Undefined Packet Type." },
        { SV_STATUS_EFFECTS, "Undefined Packet Type." },
        { 30, "Undefined Packet Type." },
        { SV_CANCEL_EXIT, "Undefined Packet Type." },
        { SV_GAME_EVENTS, "Undefined Packet Type." },
        { 51, "Undefined Packet Type." },
        { -1, "Undefined Packet Type." },
        { 255, "Undefined Packet Type." },
    };
    for (const auto& c : cases)
        EXPECT_EQ(packetTypeToString(c.type), c.name) << c.type;
}

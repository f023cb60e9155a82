/*
 * Turns a message type number into the name the logs show. The table is indexed by the number
 * itself: an entry added or removed in the middle shifts the names after it, and a type past 50
 * needs a larger array.
 */
#include "net/Packets.h"

#include <array>

namespace {

const char* const UNDEFINED = "Undefined Packet Type.";

// The logged names by number; null where the type has none.
constexpr std::array<const char*, 51> NAMES = {
    "CL_INITIATE_CONNECTION", // 0
    "CL_AUTH_BEGIN", "CL_SEND_UPDATE", "CL_INPUT", "CL_DISCONNECT",
    "CL_NEW_GAME_REQUEST", // 5
    "SV_SEND_INFO", "CL_REQUEST_ENTITY_DETAILS", "SV_ENTITY_DETAILS", "CL_ITEM_ACTION",
    "CL_DAMAGE_UPDATE", // 10
    "CL_COMBAT_EVENT", nullptr, "SV_USE_ITEM", "CL_ACK_USE_ITEM",
    nullptr, // 15
    nullptr, nullptr, nullptr, nullptr,
    nullptr, // 20
    nullptr, nullptr, "CL_CHAT_MESSAGE", "SV_CHAT_MESSAGE",
    nullptr, // 25
    "CL_AFFINITY_LEVEL_UP", "SV_AFFINITY_LEVEL_UP", "CL_LEVEL_ACK", "CL_TEST_PACKET",
    nullptr, // 30
    "CL_PLAYER_HURT", "CL_REQUEST_LEVEL_INFO", nullptr, nullptr,
    "SV_NEW_GAME", // 35
    "SV_TEST_PACKET", "SV_COMBAT_EVENT", "SV_CONNECT_REJECT", "SV_AUTH_FAIL",
    "SV_AUTH_SUCCESS", // 40
    "SV_LEVEL_INFO", "SV_GAME_UPDATE", "SV_SERVER_CLOSING", nullptr,
    "SV_PLAYER_LIST", // 45
    "SV_TILE_UPDATE", "SV_WATER_UPDATE", "SV_TELEPORT_EFFECT", "FAKE_DROPPED",
    "INVALID_PACKET", // 50
};

} // namespace

std::string packetTypeToString(int32_t type)
{
    // The range tests come first, so no number outside the table indexes it. 12 lies inside but
    // its entry is null, and a std::string must not be built from null.
    if (type < 0 || type >= static_cast<int32_t>(NAMES.size()) || NAMES[type] == nullptr)
        return UNDEFINED;
    return NAMES[type];
}

#pragma once

#include <cstdint>
#include <string>

// The game protocol's message types. Every game message begins, right after the channel header, with its
// type as one 8-bit Huffman field. "CL_" types travel from client to server, "SV_" types from server to
// client. The payload of each type is written and read by its sender's and receiver's code; this is the index.
//
// A message sent outside any channel (SV_SEND_INFO, SV_CONNECT_REJECT, CL_INITIATE_CONNECTION by address)
// goes straight to the transport with its 64 header bits left at 0.
enum PacketType : uint8_t {
    CL_INITIATE_CONNECTION = 0,
    CL_AUTH_BEGIN = 1,
    CL_SEND_UPDATE = 2, // never written; refused as unknown
    CL_INPUT = 3,
    CL_DISCONNECT = 4,
    CL_NEW_GAME_REQUEST = 5, // never written
    SV_SEND_INFO = 6,
    CL_REQUEST_ENTITY_DETAILS = 7,
    SV_ENTITY_DETAILS = 8,
    CL_ITEM_ACTION = 9,
    CL_DAMAGE_UPDATE = 10, // never written; refused as unknown
    CL_COMBAT_EVENT = 11,
    CL_RELIABLE_RPC = 12,
    SV_USE_ITEM = 13, // never written (item use travels in the game update's item events)
    CL_ACK_USE_ITEM = 14,
    SV_PLAYER_HEAL = 15,
    SV_SLOW_TELEPORT = 16,
    SV_CHAOS_TELEPORT = 17,
    SV_PLAYER_SLAP = 18,
    SV_PLAYER_BERSERK = 19,
    SV_PLAYER_SPACETIME = 20,
    SV_STAT_UPDATE = 21,
    SV_STATUS_EFFECTS = 22,
    CL_CHAT_MESSAGE = 23,
    SV_CHAT_MESSAGE = 24,
    SV_PLAYER_EMOTE = 25,
    CL_AFFINITY_LEVEL_UP = 26,
    SV_AFFINITY_LEVEL_UP = 27,
    CL_LEVEL_ACK = 28,
    CL_TEST_PACKET = 29,
    // 30: never written
    CL_PLAYER_HURT = 31,
    CL_REQUEST_LEVEL_INFO = 32,
    SV_KICKED = 33,
    SV_CANCEL_EXIT = 34, // no payload
    SV_NEW_GAME = 35, // never written
    SV_TEST_PACKET = 36, // never written
    SV_COMBAT_EVENT = 37, // never written
    SV_CONNECT_REJECT = 38,
    SV_AUTH_FAIL = 39, // never written; a client only logs it
    SV_AUTH_SUCCESS = 40,
    SV_LEVEL_INFO = 41,
    SV_GAME_UPDATE = 42,
    SV_SERVER_CLOSING = 43, // no payload: the host ends the game
    SV_GAME_EVENTS = 44,
    SV_PLAYER_LIST = 45,
    SV_TILE_UPDATE = 46,
    SV_WATER_UPDATE = 47,
    SV_TELEPORT_EFFECT = 48,
    FAKE_DROPPED = 49, // never written
    INVALID_PACKET = 50, // never written
};

// The send modes of Netchan::transmit.
enum SendMode : int32_t {
    SEND_RELIABLE = 0,
    SEND_UNRELIABLE = 1,
};

// The name of a packet type for the logs: the names above for the types that have a logged name,
// "Undefined Packet Type." for the others (12, 15 to 22, 25, 30, 33, 34, 44) and for every number
// outside 0 to 50.
std::string packetTypeToString(int32_t type);

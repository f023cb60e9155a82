#pragma once

#include <array>
#include <bit>
#include <cstdint>

// One remote call a client's level asks the host to make (sent with CL_RELIABLE_RPC): a kind and up to five
// 32-bit values, whose meaning the kind gives. A float value travels as its bit pattern (floatValue).
struct RpcRecord {
    enum Kind : std::uint8_t {
        BOSS_HEAL_EVENT = 0, // net id, amount (float)
        THIEF_STEAL_EVENT = 1, // net id
        STATUS_EFFECT_EVENT = 2, // target net id, instigator net id, status-effect type, duration, strength (float)
        GRAB_PLAYER_EVENT = 3, // player net id, grabber net id
    };

    std::uint8_t kind = BOSS_HEAL_EVENT;
    std::array<std::int32_t, 5> values {};

    static std::int32_t floatValue(float value) { return std::bit_cast<std::int32_t>(value); }
    static float toFloat(std::int32_t value) { return std::bit_cast<float>(value); }
};

#pragma once

#include <cstdint>
#include <string>

// One entry of the level's outgoing game-event list: a one-shot happening that the host announces to the
// clients (SV_GAME_EVENTS). The server sends each entry to the clients it is meant for and then drops it.
struct NetGameEvent {
    enum Kind : std::int32_t {
        COMBAT_TEXT_ON_ENTITY = 0, // a combat text tied to the unit of entityNetId
        COMBAT_TEXT = 1, // a combat text at a position
        DIVINE_WEAPON_ACTIVATE = 2,
        GOD_FIST_ACTIVATE = 3,
        GOD_FIST_DEACTIVATE = 4,
        GOD_FIST_TRIGGER = 5,
        WEAPON_DEALT_DAMAGE = 6,
    };
    // The kinds a 3-bit field carries are 0 to 7; 7 has no meaning.
    static constexpr std::int32_t KIND_BITS = 3;
    // A combat text's kind travels as a 5-bit style.
    static constexpr std::int32_t STYLE_BITS = 5;

    std::int32_t kind = COMBAT_TEXT;
    std::int32_t excludedClient = -1; // the client that does not get it (-1: none)
    std::int32_t targetClient = -1; // the only client that gets it (-1: every client but the excluded one)
    float x = 0.f;
    float y = 0.f;
    std::uint8_t valueA = 0;
    std::uint8_t valueB = 0;
    bool flag = false;
    std::int32_t amount = 0;
    std::string text;
    std::int32_t textStyle = 0; // 0 to 31: the combat text's kind
    std::int32_t entityNetId = -1;
    bool flagB = false; // combat text: emphasized
    bool flagA = false; // combat text: a critical hit

    // Whether the client of the slot gets the event.
    bool isFor(std::int32_t slot) const
    {
        return targetClient == slot || (targetClient == -1 && excludedClient != slot);
    }
};

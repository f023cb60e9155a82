#pragma once

#include <cstdint>

// One 16 x 16-pixel cell of a level's tile grid. The collision bytes and display indices are derived from the
// room tiles; explored, mappedOnly and light belong to exploration.
struct Tile {
    // Tile types.
    static constexpr std::uint8_t EMPTY = 0;
    static constexpr std::uint8_t SOLID = 1;
    static constexpr std::uint8_t LADDER = 3;
    static constexpr std::uint8_t PLATFORM = 6;
    static constexpr std::uint8_t SOLID_ALT = 7;
    static constexpr std::uint8_t SHOP_COUNTER = 8;
    static constexpr std::uint8_t WATER = 9;
    static constexpr std::uint8_t ENTRANCE = 10;
    static constexpr std::uint8_t EXIT = 11;
    // Exit kinds.
    static constexpr std::int32_t EXIT_FLOOR = 0;
    static constexpr std::int32_t EXIT_INTERMISSION = 1;
    static constexpr std::int32_t EXIT_BRANCH = 2;
    static constexpr std::int32_t EXIT_BRANCH_MADE = 3;
    static constexpr std::int32_t EXIT_NONE = 4;

    std::uint8_t type = EMPTY;
    std::int32_t exitKind = EXIT_NONE;
    // Display indices into the five layer sheets; -1 = nothing drawn.
    std::int16_t background = -1;
    std::int16_t farground = -1;
    std::int16_t midground = -1;
    std::int16_t foreground = -1;
    std::int16_t closeground = -1;
    bool indestructible = false;
    // Collision: solid for types 1 and 7; the open faces of a solid tile are those whose neighbour is not solid
    // (openTop is also a platform's walkable face).
    bool solid = false;
    bool openLeft = false;
    bool openTop = false;
    bool openRight = false;
    bool openBottom = false;
    bool platform = false;
    bool explored = false;
    bool mappedOnly = false;
    std::int32_t revealDelay = 20;
    std::int16_t minLight = 0;
    std::int16_t light = 0;
};

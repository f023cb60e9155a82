#pragma once

#include <cstdint>
#include <string>

// A room of a level's room grid. For now it knows what the level needs to place and free it: its type bits
// (the low eight are its exits; BIT_WIDE and BIT_TALL make it two grid cells wide or high), its uid and the
// grid cell of its top-left corner. Its tiles, placed entities and the rest arrive with the room templates.
class Room {
public:
    static constexpr std::uint32_t BIT_LEFT = 1;
    static constexpr std::uint32_t BIT_UP = 2;
    static constexpr std::uint32_t BIT_RIGHT = 4;
    static constexpr std::uint32_t BIT_DOWN = 8;
    static constexpr std::uint32_t BIT_LEFT_2 = 16;
    static constexpr std::uint32_t BIT_UP_2 = 32;
    static constexpr std::uint32_t BIT_RIGHT_2 = 64;
    static constexpr std::uint32_t BIT_DOWN_2 = 128;
    static constexpr std::uint32_t BIT_SHOP = 256;
    static constexpr std::uint32_t BIT_TREASURE = 512;
    static constexpr std::uint32_t BIT_BRIGHT_SKY = 1024;
    static constexpr std::uint32_t BIT_RUINS = 2048;
    static constexpr std::uint32_t BIT_TALL = 4096;
    static constexpr std::uint32_t BIT_WIDE = 8192;
    static constexpr std::uint32_t BIT_BOOK_PEDESTAL = 16384;

    Room() = default;
    explicit Room(std::uint32_t roomType, std::string uid = std::string());

    // Grid cells the room covers: 2 across with BIT_WIDE, 2 down with BIT_TALL, else 1.
    int getCellsWide() const { return (roomType & BIT_WIDE) != 0 ? 2 : 1; }
    int getCellsHigh() const { return (roomType & BIT_TALL) != 0 ? 2 : 1; }

    std::uint32_t roomType = 0;
    std::string uid;
    // The grid cell of the room's top-left corner in its level; -1 until the level places it.
    int gridX = -1;
    int gridY = -1;
};

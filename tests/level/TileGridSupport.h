#pragma once

#include "level/Level.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Builds a level from a picture, one string per tile row, split evenly into roomsX x roomsY room cells:
// '#' solid, '7' solid for collision only, '-' or '=' one-way platform, 'H' ladder, '~' water, 'E' entrance
// marker; anything else is an empty tile. The collision bytes are derived as the level derives them after its
// rooms are copied.
inline std::unique_ptr<Level> makeTileLevel(
    const std::vector<std::string>& rows, int levelType = 0, int roomsX = 1, int roomsY = 1)
{
    constexpr std::uint8_t LADDER = 3;
    const int h = static_cast<int>(rows.size());
    const int w = h > 0 ? static_cast<int>(rows[0].size()) : 1;
    auto level = std::make_unique<Level>(roomsX, roomsY, w / roomsX, h / roomsY, levelType);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t type = Tile::EMPTY;
            switch (x < static_cast<int>(rows[y].size()) ? rows[y][x] : '.') {
            case '#':
                type = Tile::SOLID;
                break;
            case '7':
                type = Tile::SOLID_ALT;
                break;
            case '-':
            case '=':
                type = Tile::PLATFORM;
                break;
            case 'H':
                type = LADDER;
                break;
            case '~':
                type = Tile::WATER;
                break;
            case 'E':
                type = Tile::ENTRANCE;
                break;
            default:
                break;
            }
            level->getTile(x, y)->type = type;
        }
    }
    level->generateAllCollisionFlags();
    return level;
}

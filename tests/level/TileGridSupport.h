#pragma once

#include "level/Level.h"

#include <memory>
#include <string>
#include <vector>

// Builds a one-room level from a picture, one string per tile row: '#' solid, '-' platform, 'E' entrance
// marker, anything else empty. The collision bytes are set by hand the way the tile data marks them: a solid
// tile opens each face whose neighbour is not solid (outside the grid as the level reports it), a platform
// opens its top.
inline std::unique_ptr<Level> makeTileLevel(const std::vector<std::string>& rows, int levelType = 0)
{
    const int h = static_cast<int>(rows.size());
    const int w = h > 0 ? static_cast<int>(rows[0].size()) : 1;
    auto level = std::make_unique<Level>(1, 1, w, h, levelType);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Tile* tile = level->getTile(x, y);
            const char c = x < static_cast<int>(rows[y].size()) ? rows[y][x] : '.';
            tile->solid = c == '#';
            tile->platform = c == '-';
            tile->type = c == '#' ? Tile::SOLID : c == '-' ? Tile::PLATFORM : c == 'E' ? Tile::ENTRANCE : Tile::EMPTY;
        }
    }
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            Tile* tile = level->getTile(x, y);
            if (tile->solid) {
                tile->openLeft = !level->isTileSolid(x - 1, y);
                tile->openTop = !level->isTileSolid(x, y - 1);
                tile->openRight = !level->isTileSolid(x + 1, y);
                tile->openBottom = !level->isTileSolid(x, y + 1);
            } else if (tile->platform) {
                tile->openTop = true;
            }
        }
    }
    return level;
}

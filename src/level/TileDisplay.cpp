#include "level/TileDisplay.h"

#include <cstddef>
#include <cstdint>

namespace {

// Farground groups that blend into each other in one direction: a lower group shows an edge towards a higher
// one, never the other way round.
bool isBlendingFargroundGroup(int key)
{
    return key == 720 || key == 784 || key == 848;
}

int remainderOf(int value)
{
    return value < 0 ? -1 : value % 32;
}

int variantValue(int key, int mask)
{
    return mask < 8 ? key + mask : key + 24 + mask;
}

// The tile at (x, y), or null outside both the stated grid and the storage actually present.
const Tile* tileAt(const std::vector<std::vector<Tile>>& columns, int x, int y, int width, int height)
{
    if (x < 0 || y < 0 || x >= width || y >= height || static_cast<std::size_t>(x) >= columns.size())
        return nullptr;
    const auto& column = columns[static_cast<std::size_t>(x)];
    if (static_cast<std::size_t>(y) >= column.size())
        return nullptr;
    return &column[static_cast<std::size_t>(y)];
}

struct Side {
    int dx;
    int dy;
    int bit;
};

constexpr Side SIDES[] = { { -1, 0, 1 }, { 0, -1, 2 }, { 1, 0, 4 }, { 0, 1, 8 } };

// Generic rule: a side's bit is set when the neighbour there belongs to another group.
void autoTileLayer(const std::vector<std::vector<Tile>>& columns, int x, int y, int width, int height,
    std::int16_t Tile::*layer, bool farground, std::int16_t& value)
{
    if (value < 0 || remainderOf(value) < 16)
        return;
    const int key = tileGroupKey(value);
    int mask = 0;
    for (const Side& side : SIDES) {
        const Tile* neighbour = tileAt(columns, x + side.dx, y + side.dy, width, height);
        if (neighbour == nullptr)
            continue;
        const int neighbourKey = tileGroupKey(neighbour->*layer);
        if (neighbourKey == key)
            continue;
        if (farground && isBlendingFargroundGroup(key) && isBlendingFargroundGroup(neighbourKey) && key > neighbourKey)
            continue;
        mask |= side.bit;
    }
    value = static_cast<std::int16_t>(variantValue(key, mask));
}

} // namespace

int tileGroupKey(int value)
{
    if (value < 0)
        return -1;
    const int r = value % 32;
    if (r < 16)
        return -1;
    return (value & ~63) + (r & ~7);
}

void computeTileDisplayIndex(std::vector<std::vector<Tile>>& tileColumns, int x, int y, int width, int height)
{
    if (tileAt(tileColumns, x, y, width, height) == nullptr)
        return;
    Tile& tile = tileColumns[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];

    autoTileLayer(tileColumns, x, y, width, height, &Tile::background, false, tile.background);
    autoTileLayer(tileColumns, x, y, width, height, &Tile::farground, true, tile.farground);
    autoTileLayer(tileColumns, x, y, width, height, &Tile::foreground, false, tile.foreground);
    autoTileLayer(tileColumns, x, y, width, height, &Tile::closeground, false, tile.closeground);

    const int midRemainder = remainderOf(tile.midground);
    if (tile.type == Tile::SOLID && midRemainder < 24) {
        // A solid wall's set-A midground follows the walls around it rather than the drawn group: an edge shows
        // wherever the neighbour is not a wall, or is a wall drawn with a set-B cell. Plain and empty cells stay.
        if (midRemainder >= 16) {
            int mask = 0;
            for (const Side& side : SIDES) {
                const Tile* neighbour = tileAt(tileColumns, x + side.dx, y + side.dy, width, height);
                if (neighbour == nullptr)
                    continue;
                if (neighbour->type != Tile::SOLID || remainderOf(neighbour->midground) >= 24)
                    mask |= side.bit;
            }
            tile.midground = static_cast<std::int16_t>(variantValue(tileGroupKey(tile.midground), mask));
        }
    } else {
        autoTileLayer(tileColumns, x, y, width, height, &Tile::midground, false, tile.midground);
    }

    // Entrance and exit markers draw no foreground.
    if (tile.type == Tile::ENTRANCE || tile.type == Tile::EXIT)
        tile.foreground = -1;
}

// Reads a level data body from the network into a client's fresh level, the way the level message handler
// does. A refused body must leave the level as it was built; an accepted one must give a level whose grids
// agree with its sizes, whose rooms cover their rectangles inside the room grid, and whose body, written
// again, is accepted again with the same shape.
//
// Input: the body's bytes, as they follow the fields of the level message that come before it.
#include "base/Log.h"
#include "level/Level.h"
#include "level/Room.h"
#include "net/wire/Message.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void checkShape(const Level& level, std::int64_t inputBits)
{
    const std::int64_t tiles = std::int64_t(level.width) * level.height;
    check(level.width >= 1 && level.height >= 1);
    // Every tile and its four fluid cells took at least 13 bits of the input.
    check(tiles * 13 <= inputBits);
    check(level.fluidWidth == 2 * level.width && level.fluidHeight == 2 * level.height);
    check(level.fluid.size() == static_cast<std::size_t>(tiles) * 4);
    check(level.getTile(level.width - 1, level.height - 1) != nullptr);
    check(level.roomsX * level.roomWidth == level.width && level.roomsY * level.roomHeight == level.height);
    for (int x = 0; x < level.roomsX; ++x) {
        for (int y = 0; y < level.roomsY; ++y) {
            const Room* room = level.getRoom(x, y);
            if (room == nullptr)
                continue;
            check(room->gridX >= 0 && room->gridY >= 0);
            check(room->gridX + room->getCellsWide() <= level.roomsX);
            check(room->gridY + room->getCellsHigh() <= level.roomsY);
            check(x >= room->gridX && x < room->gridX + room->getCellsWide());
            check(y >= room->gridY && y < room->gridY + room->getCellsHigh());
        }
    }
    for (const sf::Vector2i& at : level.entrances) {
        const Tile* tile = level.getTile(at.x, at.y);
        check(tile != nullptr && tile->type == Tile::ENTRANCE);
    }
    check(level.exitX >= -1 && level.exitX < level.width && level.exitY >= -1 && level.exitY < level.height);
    check(level.shopRoomX >= -1 && level.shopRoomX < level.roomsX);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Log::reportingLevel = L_GAME;
    Message::buildHuffmanTree();
    if (size > static_cast<size_t>(Level::LEVEL_MESSAGE_CAPACITY))
        return 0;
    const int32_t length = static_cast<int32_t>(size);

    Message in(data, length);
    Level level(1, 1, 1, 1, 0);
    if (!level.deserializeTileData(in)) {
        check(level.width == 1 && level.height == 1 && level.roomsX == 1 && level.roomsY == 1);
        check(level.fluid.size() == 4 && level.getRoom(0, 0) == nullptr && level.entrances.empty());
        return 0;
    }
    check(!in.overflowed());
    check(level.isClientSide);
    checkShape(level, std::int64_t(length) * 8);

    // Written again (the display indices were rebuilt, so it may no longer fit) and read again.
    Message out(Level::LEVEL_MESSAGE_CAPACITY);
    if (!level.serializeTileData(out))
        return 0;
    Message back(out.getData(), out.getSize());
    back.readBits(32, true);
    back.readBits(32, true);
    Level again(1, 1, 1, 1, 0);
    check(again.deserializeTileData(back));
    checkShape(again, std::int64_t(out.getSize()) * 8);
    check(again.width == level.width && again.height == level.height && again.roomWidth == level.roomWidth);
    check(again.fluid == level.fluid && again.entrances == level.entrances);
    for (int x = 0; x < level.roomsX; ++x) {
        for (int y = 0; y < level.roomsY; ++y) {
            const Room* a = level.getRoom(x, y);
            const Room* b = again.getRoom(x, y);
            check((a == nullptr) == (b == nullptr));
            if (a != nullptr) {
                check(a->roomType == b->roomType && a->gridX == b->gridX && a->gridY == b->gridY);
                check(a->isShopRoom == b->isShopRoom && a->isBrightSkyRoom == b->isBrightSkyRoom);
            }
        }
    }
    return 0;
}

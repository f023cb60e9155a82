// The dart traps of the main-line rooms: a shooter set into a wall at the height of a player walking the floor in
// front of it, looking along that floor. A trap sits in rock that is already there and changes no tile, so the
// room stays as passable as it was drawn; the checks only ask that it is set into rock facing open floor.
#include "RoomAuthor.h"
#include "RoomDice.h"

#include "level/EntityLocation.h"
#include "level/Room.h"
#include "level/Tile.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace roomauthor {

namespace {

bool isOpenCell(const Room& room, int x, int y)
{
    if (x < 0 || y < 0 || x >= room.width || y >= room.height)
        return false;
    return room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].type == Tile::EMPTY;
}

bool isRockCell(const Room& room, int x, int y)
{
    if (x < 0 || y < 0 || x >= room.width || y >= room.height)
        return false;
    return room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].type == Tile::SOLID;
}

} // namespace

bool isDartTrapSpot(const Room& room, int x, int y)
{
    if (x < 1 || x >= room.width - 1 || !isRockCell(room, x, y))
        return false;
    // The trap looks away from rock on its right (right when that tile is free), along a floor of at least two
    // open tiles a player walks on.
    const int d = isRockCell(room, x + 1, y) ? -1 : 1;
    for (int i = 1; i <= 2; ++i)
        if (!isOpenCell(room, x + d * i, y) || !isRockCell(room, x + d * i, y + 1))
            return false;
    return true;
}

void placeDartTraps(Room& room, int act, int type, int variant, const DoorConvention& doors)
{
    if (act < 0 || act > 2)
        return;
    const int exits = int((type & Room::BIT_LEFT) != 0) + int((type & Room::BIT_UP) != 0)
        + int((type & Room::BIT_RIGHT) != 0) + int((type & Room::BIT_DOWN) != 0);
    // Dead ends, shops, treasure and pedestal rooms keep their peace.
    if (exits < 2 || (type & (Room::BIT_SHOP | Room::BIT_TREASURE | Room::BIT_BOOK_PEDESTAL)) != 0)
        return;
    SaltedDice dice(static_cast<std::uint32_t>(type * 167 + variant), 0xDA27u + static_cast<std::uint32_t>(act));
    if (!dice.chance(25 + 10 * act))
        return;
    std::vector<std::pair<int, int>> spots;
    for (int x = 2; x < room.width - 2; ++x) {
        if (x >= doors.shaftX - 1 && x <= doors.shaftX + 2)
            continue;
        for (int y = 2; y + 1 < room.height - 1; ++y)
            if (isDartTrapSpot(room, x, y))
                spots.emplace_back(x, y);
    }
    if (spots.empty())
        return;
    const auto [x, y] = spots[static_cast<std::size_t>(dice.below(static_cast<int>(spots.size())))];
    EntityLocation trap("DartTrap", 16.f * static_cast<float>(x), 16.f * static_cast<float>(y));
    // The catacombs' shooters reload.
    trap.variables.emplace_back("canReload", act == 2 && dice.chance(50));
    room.entityLocations.push_back(std::move(trap));
}

} // namespace roomauthor

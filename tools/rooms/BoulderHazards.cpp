// The plate traps of the main-line rooms: boulder traps under a high ceiling in the first two acts, spike traps
// on the floors of the second and third. A plate stands on reachable floor away from the doors and the ladder
// shaft and changes no tile; a boulder trap's rock drops in a column tall enough to jump the rock where it lands.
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

bool isOpen(const Room& room, int x, int y)
{
    if (x < 0 || y < 0 || x >= room.width || y >= room.height)
        return false;
    return room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].type == Tile::EMPTY;
}

bool isRock(const Room& room, int x, int y)
{
    if (x < 0 || y < 0 || x >= room.width || y >= room.height)
        return true;
    return room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].type == Tile::SOLID;
}

// Floor tiles with open air of the given height above them, away from the room's sides and the shaft.
std::vector<std::pair<int, int>> floorSpots(const Room& room, int shaftX, int headroom)
{
    std::vector<std::pair<int, int>> spots;
    for (int x = 3; x < room.width - 3; ++x) {
        if (x >= shaftX - 1 && x <= shaftX + 2)
            continue;
        for (int y = headroom; y + 1 < room.height; ++y) {
            bool clear = isRock(room, x, y + 1);
            for (int up = 0; up < headroom && clear; ++up)
                clear = isOpen(room, x, y - up);
            if (clear)
                spots.emplace_back(x, y);
        }
    }
    return spots;
}

// The height of open air over a floor tile up to the rock above it; 0 when the column is open to the top.
int drop(const Room& room, int x, int y)
{
    int top = y;
    while (top > 0 && isOpen(room, x, top - 1))
        --top;
    return top > 0 && isRock(room, x, top - 1) ? y - top + 1 : 0;
}

bool mayHoldTraps(int type)
{
    const int exits = int((type & Room::BIT_LEFT) != 0) + int((type & Room::BIT_UP) != 0)
        + int((type & Room::BIT_RIGHT) != 0) + int((type & Room::BIT_DOWN) != 0);
    return exits >= 2 && (type & (Room::BIT_SHOP | Room::BIT_TREASURE | Room::BIT_BOOK_PEDESTAL)) == 0;
}

} // namespace

void placeBoulderHazards(Room& room, int act, int type, int variant, const DoorConvention& doors)
{
    if (act < 0 || act > 2 || !mayHoldTraps(type))
        return;
    SaltedDice dice(static_cast<std::uint32_t>(type * 131 + variant), 0xB0u + static_cast<std::uint32_t>(act));
    if (act <= 1 && dice.chance(act == 0 ? 30 : 25)) {
        // A plate under rock four to nine tiles up: the rock has room to fall and the player to jump it.
        std::vector<std::pair<int, int>> spots;
        for (const auto& spot : floorSpots(room, doors.shaftX, 4)) {
            const int height = drop(room, spot.first, spot.second);
            if (height >= 4 && height <= 9)
                spots.push_back(spot);
        }
        if (!spots.empty()) {
            const auto [x, y] = spots[static_cast<std::size_t>(dice.below(static_cast<int>(spots.size())))];
            room.entityLocations.emplace_back("BoulderTrap", 16.f * static_cast<float>(x), 16.f * static_cast<float>(y));
        }
    }
    if (act >= 1 && dice.chance(act == 1 ? 25 : 35)) {
        // One or two plates of hidden spikes side by side on open floor.
        const std::vector<std::pair<int, int>> spots = floorSpots(room, doors.shaftX, 3);
        if (!spots.empty()) {
            const auto [x, y] = spots[static_cast<std::size_t>(dice.below(static_cast<int>(spots.size())))];
            room.entityLocations.emplace_back("SpikeTrap", 16.f * static_cast<float>(x), 16.f * static_cast<float>(y));
            if (dice.chance(50) && isOpen(room, x + 1, y) && isOpen(room, x + 1, y - 1) && isOpen(room, x + 1, y - 2)
                && isRock(room, x + 1, y + 1) && !(x + 1 >= doors.shaftX - 1 && x + 1 <= doors.shaftX + 2)
                && x + 1 < room.width - 3)
                room.entityLocations.emplace_back(
                    "SpikeTrap", 16.f * static_cast<float>(x + 1), 16.f * static_cast<float>(y));
        }
    }
}

} // namespace roomauthor

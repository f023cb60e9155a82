// The blade and fire traps of the main-line rooms: saws and pendulum axes in the caves, fire spinners and gas
// chambers in the catacombs. Each trap stands where the room's shape gives it room to work and the player room
// to time a way past it; none of them changes a tile, so the room stays as passable as it was drawn, but for a gas
// chamber's floor, which may be levelled for the chamber (and is kept only when the room still passes its check).
#include "RoomAuthor.h"
#include "RoomDice.h"

#include "level/EntityLocation.h"
#include "level/Room.h"
#include "level/Tile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <utility>
#include <vector>

namespace roomauthor {

namespace {

constexpr int CAVES = 0;
constexpr int CATACOMBS = 2;
// The most rows from a gas spout's row down to its chamber's floor: the gas, which sinks a fifth of a pixel a step
// for its 600 steps, reaches a player standing there.
constexpr int MAX_CHAMBER_ROWS = 6;

bool isOpen(const Room& room, int x, int y)
{
    if (x < 0 || y < 0 || x >= room.width || y >= room.height)
        return false;
    const std::uint8_t type = room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].type;
    return type == Tile::EMPTY;
}

bool isRock(const Room& room, int x, int y)
{
    if (x < 0 || y < 0 || x >= room.width || y >= room.height)
        return true;
    return room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].type == Tile::SOLID;
}

// A column that is open air from under its ceiling down to its floor, with rock above and below; the room's
// outer columns and the ladder shaft are left alone.
struct Column {
    int x;
    int top; // first open row
    int floor; // last open row (the player stands in it)
};

std::vector<Column> openColumns(const Room& room, int shaftX)
{
    std::vector<Column> columns;
    for (int x = 3; x < room.width - 3; ++x) {
        if (x >= shaftX - 1 && x <= shaftX + 2)
            continue;
        for (int y = 1; y + 1 < room.height; ++y) {
            if (!isOpen(room, x, y) || !isRock(room, x, y - 1))
                continue;
            int floor = y;
            while (isOpen(room, x, floor + 1))
                ++floor;
            if (isRock(room, x, floor + 1))
                columns.push_back({ x, y, floor });
            break;
        }
    }
    return columns;
}

// Whether a chest stands within `reach` columns of column x.
bool nearChest(const Room& room, int x, int reach)
{
    for (const EntityLocation& location : room.entityLocations)
        if (location.type == "Chest" && std::abs(static_cast<int>(location.x) / 16 - x) <= reach)
            return true;
    return false;
}

EntityLocation placed(const char* kind, float x, float y)
{
    return EntityLocation(kind, x, y);
}

// A chamber made where the cave nearly gives one. The chamber's floor (from the door column three tiles left of the
// spout to the one three tiles right) is levelled
// to the row of the spout's own floor: where a column's floor lies a row or two higher it is dug out, where it lies
// lower the hollow is filled, and the chest of the room goes with the floor it stands on. A door column whose roof
// hangs lower than the spout's (by three rows at most) is dug up to the spout's row, so the door hangs beside the
// spout, and a roof more than MAX_CHAMBER_ROWS over the floor comes down over the spout's column alone (top is
// given the spout's new row). The room must still pass its check with the spout hung; it is left as it was
// otherwise.
bool shapeChamber(Room& room, int x, int& top, int floor, const DoorConvention& doors)
{
    Room levelled(room);
    // The gas comes down a fifth of a pixel a step for 600 steps: under a high roof the spout hangs from a pillar
    // of rock brought down over it, so that the gas reaches the floor.
    const int spoutRow = std::max(top, floor - MAX_CHAMBER_ROWS);
    const Tile air = room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(floor)];
    const Tile rock = room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(floor + 1)];
    for (int dx = -3; dx <= 3; ++dx) {
        const int column = x + dx;
        const bool inShaft = column >= doors.shaftX - 1 && column <= doors.shaftX + 2;
        if (column < 1 || column > room.width - 2 || (std::abs(dx) == 3 && inShaft))
            return false;
        // The column's open run through the rows between the spout's and its floor: its roof and its floor.
        int first = std::abs(dx) == 3 ? spoutRow : top;
        while (first <= floor && !isOpen(room, column, first))
            ++first;
        if (first > floor - 2 || (std::abs(dx) == 3 && first > spoutRow + 3))
            return false;
        int g = first;
        while (isOpen(room, column, g + 1))
            ++g;
        if (!isRock(room, column, g + 1) || g < floor - 2 || g > floor + 2)
            return false;
        auto& tiles = levelled.tiles[static_cast<std::size_t>(column)];
        if (std::abs(dx) == 3)
            for (int row = spoutRow; row < first; ++row)
                tiles[static_cast<std::size_t>(row)] = air;
        for (int row = g + 1; row <= floor; ++row)
            tiles[static_cast<std::size_t>(row)] = air;
        for (int row = floor + 1; row <= g + 1; ++row)
            tiles[static_cast<std::size_t>(row)] = rock;
    }
    for (int row = top; row < spoutRow; ++row)
        levelled.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(row)] = rock;
    // A chest in the chamber stands on the levelled floor.
    for (EntityLocation& location : levelled.entityLocations)
        if (std::abs(static_cast<int>(location.x) / 16 - x) <= 3)
            location.y = 16.f * static_cast<float>(floor);
    if (!isGasChamberSpot(levelled, x, spoutRow, doors))
        return false;
    levelled.entityLocations.push_back(
        placed("GasTrapSpout", 16.f * static_cast<float>(x) + 6.f, 16.f * static_cast<float>(spoutRow)));
    if (!checkRoom(levelled, doors).empty())
        return false;
    levelled.entityLocations.pop_back();
    room = std::move(levelled);
    top = spoutRow;
    return true;
}

} // namespace

void placeTrapHazards(Room& room, int act, int type, int variant, const DoorConvention& doors)
{
    if (act != CAVES && act != CATACOMBS)
        return;
    const int exits = int((type & Room::BIT_LEFT) != 0) + int((type & Room::BIT_UP) != 0)
        + int((type & Room::BIT_RIGHT) != 0) + int((type & Room::BIT_DOWN) != 0);
    // Dead ends, shops, treasure and pedestal rooms keep their peace.
    if (exits < 2 || (type & (Room::BIT_SHOP | Room::BIT_TREASURE | Room::BIT_BOOK_PEDESTAL)) != 0)
        return;
    SaltedDice dice(static_cast<std::uint32_t>(type * 131 + variant), 0x7A4Bu + static_cast<std::uint32_t>(act));
    if (!dice.chance(act == CAVES ? 35 : 50))
        return;
    const std::vector<Column> columns = openColumns(room, doors.shaftX);
    if (columns.empty())
        return;
    // The tallest open columns give a trap room to swing and the player room to wait.
    // ... away from the chest: a blade or a flame over the loot would cut the player who stops to open it.
    std::vector<Column> tall;
    for (const Column& column : columns)
        if (column.floor - column.top >= 5 && !nearChest(room, column.x, 1))
            tall.push_back(column);
    if (tall.empty())
        return;
    const Column& at = tall[static_cast<std::size_t>(dice.below(static_cast<int>(tall.size())))];
    const float cx = 16.f * static_cast<float>(at.x);
    if (act == CAVES) {
        if (dice.chance(50)) {
            // A saw running from the ceiling to the floor of its column: the player waits for it to rise.
            EntityLocation saw = placed("SawBlade", cx, 16.f * static_cast<float>(at.top + 1));
            saw.variables.emplace_back("behavior", std::int32_t(2));
            room.entityLocations.push_back(saw);
        } else {
            // An axe hung from the ceiling with its blade a tile and a half over the floor.
            room.entityLocations.push_back(
                placed("PendulumAxe", cx + 3.5f, 16.f * static_cast<float>(at.floor) - 20.f));
        }
        return;
    }
    if (dice.chance(50)) {
        // A wheel of fire half-way up the column: its flames reach four tiles.
        EntityLocation spinner
            = placed("FireSpinner", cx + 4.f, 16.f * static_cast<float>((at.top + at.floor) / 2) + 4.f);
        spinner.variables.emplace_back("rotateClockwise", dice.chance(50));
        spinner.variables.emplace_back("numFireSticks", std::int32_t(1 + dice.below(2)));
        room.entityLocations.push_back(spinner);
        return;
    }
    // A gas chamber: the first tall column, from the drawn one on, whose chamber has a flat floor to close on, or
    // whose floor can be levelled into one.
    for (std::size_t i = 0; i < tall.size(); ++i) {
        const Column& chamber = tall[(static_cast<std::size_t>(&at - tall.data()) + i) % tall.size()];
        int top = chamber.top;
        if (!isGasChamberSpot(room, chamber.x, top, doors) && !shapeChamber(room, chamber.x, top, chamber.floor, doors))
            continue;
        room.entityLocations.push_back(
            placed("GasTrapSpout", 16.f * static_cast<float>(chamber.x) + 6.f, 16.f * static_cast<float>(top)));
        return;
    }
}

bool isGasChamberSpot(const Room& room, int x, int top, const DoorConvention& doors)
{
    // The spout hangs under rock; each door drops in the column three tiles to its side from the spout's row to the
    // floor, outside the ladder shaft and the room's sides, and the chamber between the doors is a flat floor on
    // the row of the spout's own with three rows of air over it: no lip or step in the chamber to stop the player
    // walking through, and none to stand on beside a shut door; and the spout hangs low enough for its gas to reach
    // that floor.
    if (!isOpen(room, x, top) || !isRock(room, x, top - 1))
        return false;
    int floor = top;
    while (isOpen(room, x, floor + 1))
        ++floor;
    if (!isRock(room, x, floor + 1) || floor - top > MAX_CHAMBER_ROWS)
        return false;
    for (int dx = -3; dx <= 3; ++dx) {
        const int column = x + dx;
        const bool inShaft = column >= doors.shaftX - 1 && column <= doors.shaftX + 2;
        if (column < 1 || column > room.width - 2 || (std::abs(dx) == 3 && inShaft))
            return false;
        if (!isRock(room, column, floor + 1))
            return false;
        for (int row = floor - 2; row <= floor; ++row)
            if (!isOpen(room, column, row))
                return false;
    }
    for (int dx : { -3, 3 })
        for (int row = top; row <= floor; ++row)
            if (!isOpen(room, x + dx, row))
                return false;
    return true;
}

void placeFactoryElecTraps(Room& room, int type, int variant, const DoorConvention& doors)
{
    const int exits = int((type & Room::BIT_LEFT) != 0) + int((type & Room::BIT_UP) != 0)
        + int((type & Room::BIT_RIGHT) != 0) + int((type & Room::BIT_DOWN) != 0);
    if (exits < 2 || (type & (Room::BIT_SHOP | Room::BIT_TREASURE | Room::BIT_BOOK_PEDESTAL)) != 0)
        return;
    SaltedDice dice(static_cast<std::uint32_t>(type * 131 + variant), 0xE1Eu);
    if (!dice.chance(50))
        return;
    // Spots on the floor away from the doors and the shaft, with open air above for the bolt.
    std::vector<std::pair<int, int>> spots;
    for (int x = 3; x < room.width - 3; ++x) {
        if (x >= doors.shaftX - 1 && x <= doors.shaftX + 2)
            continue;
        for (int y = 2; y + 1 < room.height; ++y)
            if (isOpen(room, x, y) && isOpen(room, x, y - 1) && isOpen(room, x, y - 2) && isRock(room, x, y + 1))
                spots.emplace_back(x, y);
    }
    const int count = std::min<int>(1 + dice.below(2), static_cast<int>(spots.size()));
    for (int i = 0; i < count; ++i) {
        const auto [x, y] = spots[static_cast<std::size_t>(dice.below(static_cast<int>(spots.size())))];
        EntityLocation trap = placed("ElecTrap", 16.f * static_cast<float>(x), 16.f * static_cast<float>(y));
        trap.variables.emplace_back("direction", std::int32_t(1));
        room.entityLocations.push_back(trap);
    }
}

} // namespace roomauthor

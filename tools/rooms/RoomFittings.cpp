// The smaller fittings of the main-line rooms: plain spikes on the floors of the first two acts, falling-door
// traps and lever gates across the corridors of the second and third, rune plates in the catacombs, hay cushions at
// the foot of a long drop, a healing station now and then, and collapsing stepping stones in the air of tall rooms.
// Only a corridor made for a door changes tiles (a room of the second or third act without a low corridor may get
// one levelled under a lowered roof); spikes are jumped, a dropped door is broken, a stepping stone only adds a
// way; the checks hold each to the spot that keeps the room passable (checkRoom's fitting rules).
#include "RoomAuthor.h"
#include "RoomDice.h"

#include "level/EntityLocation.h"
#include "level/Room.h"
#include "level/Tile.h"
#include "level/Trigger.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

// The columns of the ladder shaft, in a room whose exits up or down use it.
bool inShaft(const Room& room, int x, const DoorConvention& doors)
{
    if ((room.roomType & (Room::BIT_UP | Room::BIT_DOWN)) == 0)
        return false;
    return x >= doors.shaftX - 1 && x <= doors.shaftX + 2;
}

// Whether something already placed in the room stands within `reach` tiles of (x, y).
bool crowded(const Room& room, int x, int y, int reach, bool countChests = true)
{
    for (const EntityLocation& location : room.entityLocations) {
        if (!countChests && location.type == "Chest")
            continue;
        const int ex = static_cast<int>(location.x) / 16;
        const int ey = static_cast<int>(location.y) / 16;
        if (ex >= x - reach && ex <= x + reach && ey >= y - reach && ey <= y + reach)
            return true;
    }
    return false;
}

bool mayHoldTraps(int type)
{
    const int exits = int((type & Room::BIT_LEFT) != 0) + int((type & Room::BIT_UP) != 0)
        + int((type & Room::BIT_RIGHT) != 0) + int((type & Room::BIT_DOWN) != 0);
    return exits >= 2 && (type & (Room::BIT_SHOP | Room::BIT_TREASURE | Room::BIT_BOOK_PEDESTAL)) == 0;
}

EntityLocation at(const char* kind, int x, int y)
{
    return EntityLocation(kind, 16.f * static_cast<float>(x), 16.f * static_cast<float>(y));
}

template <class Dice> std::pair<int, int> pick(Dice& dice, const std::vector<std::pair<int, int>>& spots)
{
    return spots[static_cast<std::size_t>(dice.below(static_cast<int>(spots.size())))];
}

// Makes a low corridor for a door where the cave has none: five columns of floor within two rows of each other
// under a closed roof are levelled to one row (the odd tiles filled or dug out), with at least three rows of air
// over it, and a roof higher than five rows over that floor comes down to five (the columns beside them to six).
// Kept only when the room still passes its check.
template <class Dice> void lowerCorridorRoof(Room& room, const DoorConvention& doors, Dice& dice)
{
    const int w = room.width;
    const int h = room.height;
    // The row a column's floor tile is on (open over rock, the lowest such), or -1.
    const auto floorOf = [&](int x) {
        for (int y = h - 2; y >= 1; --y)
            if (isOpen(room, x, y) && isRock(room, x, y + 1))
                return y;
        return -1;
    };
    // The topmost open row of the column's open run through row y, or -1 when it is open to the top.
    const auto roofOf = [&](int x, int y) {
        int top = y;
        while (top > 0 && !isRock(room, x, top - 1))
            --top;
        return top == 0 ? -1 : top;
    };
    std::vector<std::pair<int, int>> stretches;
    for (int x = 3; x < w - 3; ++x) {
        if (inShaft(room, x - 2, doors) || inShaft(room, x + 2, doors) || inShaft(room, x, doors))
            continue;
        const int y = floorOf(x);
        if (y < 5)
            continue;
        bool fits = true;
        for (int dx = -2; dx <= 2 && fits; ++dx) {
            const int g = floorOf(x + dx);
            const int top = g < 0 ? -1 : roofOf(x + dx, std::min(g, y));
            fits = g >= y - 2 && g <= y + 2 && top > 0 && top <= y - 2;
            // Only cave air in the rows the roof comes down over and the floor is levelled in.
            for (int row = std::max(top, 0); fits && row <= std::max(g, y); ++row)
                fits = isOpen(room, x + dx, row) || (row > g && isRock(room, x + dx, row));
        }
        if (fits && !crowded(room, x, y, 2, false) && !crowded(room, x, y, 1))
            stretches.emplace_back(x, y);
    }
    if (stretches.empty())
        return;
    const auto [x, y] = pick(dice, stretches);
    Room carved(room);
    const Tile air = carved.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
    const Tile rock = carved.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y + 1)];
    const auto set = [&](int column, int row, const Tile& tile) {
        carved.tiles[static_cast<std::size_t>(column)][static_cast<std::size_t>(row)] = tile;
    };
    // A chest on the levelled floor goes with it.
    for (EntityLocation& location : carved.entityLocations)
        if (location.type == "Chest" && std::abs(static_cast<int>(location.x) / 16 - x) <= 2)
            location.y = 16.f * static_cast<float>(y);
    for (int dx = -2; dx <= 2; ++dx) {
        const int g = floorOf(x + dx);
        for (int row = g + 1; row <= y; ++row)
            set(x + dx, row, air);
        for (int row = y + 1; row <= g + 1; ++row)
            set(x + dx, row, rock);
    }
    for (int dx = -3; dx <= 3; ++dx) {
        const int column = x + dx;
        if (column < 1 || column > w - 2 || inShaft(room, column, doors))
            continue;
        const int lowest = y - (std::abs(dx) <= 2 ? 5 : 6); // the new roof's row
        int top = y;
        while (top > 0 && isOpen(carved, column, top - 1))
            --top;
        if (top == 0)
            continue;
        for (int row = top; row <= lowest && isOpen(carved, column, row); ++row)
            set(column, row, rock);
    }
    if (checkRoom(carved, doors).empty())
        room = std::move(carved);
}

// The floor tiles of the room's low corridors where a door may drop: clear of the shaft and of what stands there
// (a chest may stand in the trap's reach, not beside its door).
std::vector<std::pair<int, int>> corridorSpotsOf(const Room& room, const DoorConvention& doors)
{
    std::vector<std::pair<int, int>> spots;
    for (int x = 3; x < room.width - 3; ++x) {
        if (inShaft(room, x - 2, doors) || inShaft(room, x + 2, doors) || inShaft(room, x, doors))
            continue;
        for (int y = 2; y + 1 < room.height; ++y)
            if (isDoorTrapSpot(room, x, y) && !crowded(room, x, y, 2, false) && !crowded(room, x, y, 1))
                spots.emplace_back(x, y);
    }
    return spots;
}

// A door across a low corridor that stands shut until the lever beside it is struck: the lever drives a room
// trigger, which raises the door while the lever is on and drops it again when the lever is struck off. From the
// far side the door is broken, as a falling trap's is.
void placeLeverGate(Room& room, std::pair<int, int> door, int leverSide)
{
    const auto [x, y] = door;
    EntityLocation gate = at("FallingDoor", x, y);
    gate.uid = "gate-door";
    gate.variables.emplace_back("canRaiseAndFall", true);
    EntityLocation trigger = at("Trigger", x + leverSide, y);
    trigger.uid = "gate-trigger";
    trigger.links.push_back(gate.uid);
    trigger.variables.emplace_back("w", std::int32_t(16));
    trigger.variables.emplace_back("h", std::int32_t(16));
    Condition input;
    input.type = Condition::INPUT_TRUE;
    trigger.variables.push_back(Trigger::writeCondition(input, "condition"));
    EntityLocation lever = at("Lever", x + leverSide, y);
    lever.uid = "gate-lever";
    lever.links.push_back(trigger.uid);
    room.entityLocations.push_back(std::move(gate));
    room.entityLocations.push_back(std::move(trigger));
    room.entityLocations.push_back(std::move(lever));
}

} // namespace

bool isSpikeRunSpot(const Room& room, int x, int y, int length)
{
    // A run of floor tiles under two rows of air, with floor to stand on at both ends: the player jumps it.
    for (int i = -1; i <= length; ++i) {
        if (!isOpen(room, x + i, y) || !isRock(room, x + i, y + 1) || !isOpen(room, x + i, y - 1))
            return false;
        if (i >= 0 && i < length && !isOpen(room, x + i, y - 2))
            return false;
    }
    return true;
}

bool isDoorTrapSpot(const Room& room, int x, int y)
{
    // A floor tile of a corridor: rock under it and a ceiling at most five tiles up, whose door drops to the floor;
    // open floor two tiles to either side, where the players walk into the trap's zone.
    if (!isOpen(room, x, y) || !isRock(room, x, y + 1))
        return false;
    int top = y;
    while (top > 0 && isOpen(room, x, top - 1))
        --top;
    if (top == 0 || y - top > 4)
        return false;
    for (int dx = -2; dx <= 2; ++dx)
        if (!isOpen(room, x + dx, y) || !isRock(room, x + dx, y + 1))
            return false;
    return true;
}

void placeRoomFittings(Room& room, int act, int type, int variant, const DoorConvention& doors)
{
    if (act < 0 || act > 2)
        return;
    SaltedDice dice(static_cast<std::uint32_t>(type * 173 + variant), 0xF17u + static_cast<std::uint32_t>(act));
    const bool traps = mayHoldTraps(type);
    const int w = room.width;
    const int h = room.height;

    // Plain spikes on the floors of the first two acts: a run of one or two.
    if (traps && act <= 1 && dice.chance(act == 0 ? 45 : 30)) {
        const int length = 1 + dice.below(2);
        std::vector<std::pair<int, int>> spots;
        for (int x = 2; x + length < w - 1; ++x) {
            bool clearOfShaft = true;
            for (int i = -1; i <= length; ++i)
                clearOfShaft = clearOfShaft && !inShaft(room, x + i, doors);
            if (!clearOfShaft)
                continue;
            for (int y = 3; y + 1 < h; ++y)
                if (isSpikeRunSpot(room, x, y, length) && !crowded(room, x, y, 1))
                    spots.emplace_back(x, y);
        }
        if (!spots.empty()) {
            const auto [x, y] = pick(dice, spots);
            for (int i = 0; i < length; ++i)
                room.entityLocations.push_back(at("Spikes", x + i, y));
        }
    }

    // A falling-door trap across a low corridor of the second and third acts (its door is broken to go on), or else
    // now and then a lever gate. The caves seldom have a low stretch with flat floor, so a room without one may get
    // one made first.
    SaltedDice corridorDice(
        static_cast<std::uint32_t>(type * 173 + variant), 0xD00Au + static_cast<std::uint32_t>(act));
    const auto corridorSpots = [&]() { return corridorSpotsOf(room, doors); };
    if (traps && act >= 1 && corridorSpots().empty() && corridorDice.chance(act == 1 ? 80 : 40))
        lowerCorridorRoof(room, doors, corridorDice);
    bool corridorTaken = false;
    if (traps && act >= 1 && dice.chance(act == 1 ? 45 : 30)) {
        const std::vector<std::pair<int, int>> spots = corridorSpots();
        if (!spots.empty()) {
            const auto [x, y] = pick(dice, spots);
            room.entityLocations.push_back(at("FallingDoorTrap", x, y));
            corridorTaken = true;
        }
    }
    if (traps && act >= 1 && !corridorTaken && corridorDice.chance(45)) {
        const std::vector<std::pair<int, int>> spots = corridorSpots();
        if (!spots.empty()) {
            const auto [x, y] = pick(corridorDice, spots);
            int side = corridorDice.chance(50) ? -2 : 2;
            if (crowded(room, x + side, y, 0))
                side = -side;
            if (!crowded(room, x + side, y, 0))
                placeLeverGate(room, { x, y }, side);
        }
    }

    // A rune plate on the catacombs' floors: it burns or freezes whoever lands on it.
    if (traps && act == 2 && dice.chance(30)) {
        std::vector<std::pair<int, int>> spots;
        for (int x = 3; x < w - 3; ++x) {
            if (inShaft(room, x, doors))
                continue;
            for (int y = 2; y + 1 < h; ++y)
                if (isOpen(room, x, y) && isOpen(room, x, y - 1) && isOpen(room, x, y - 2) && isRock(room, x, y + 1)
                    && !crowded(room, x, y, 2))
                    spots.emplace_back(x, y);
        }
        if (!spots.empty()) {
            const auto [x, y] = pick(dice, spots);
            EntityLocation plate = at("MagicTrap", x, y);
            plate.variables.emplace_back("trapType", std::int32_t(dice.chance(50) ? 1 : 2));
            room.entityLocations.push_back(std::move(plate));
        }
    }

    // Hay at the foot of a long drop: a floor tile under eight rows of air.
    if (dice.chance(25)) {
        std::vector<std::pair<int, int>> spots;
        for (int x = 2; x < w - 2; ++x) {
            if (inShaft(room, x, doors))
                continue;
            for (int y = 8; y + 1 < h; ++y) {
                bool clear = isRock(room, x, y + 1);
                for (int up = 0; up < 8 && clear; ++up)
                    clear = isOpen(room, x, y - up);
                if (clear && !crowded(room, x, y, 1))
                    spots.emplace_back(x, y);
            }
        }
        if (!spots.empty()) {
            const auto [x, y] = pick(dice, spots);
            room.entityLocations.push_back(at("Haystack", x, y));
        }
    }

    // Now and then a healing station on open floor of the later acts.
    if (traps && act >= 1 && dice.chance(10)) {
        std::vector<std::pair<int, int>> spots;
        for (int x = 3; x < w - 3; ++x) {
            if (inShaft(room, x, doors))
                continue;
            for (int y = 2; y + 1 < h; ++y)
                if (isOpen(room, x, y) && isOpen(room, x, y - 1) && isRock(room, x, y + 1) && !crowded(room, x, y, 2))
                    spots.emplace_back(x, y);
        }
        if (!spots.empty()) {
            const auto [x, y] = pick(dice, spots);
            room.entityLocations.push_back(at("HealingStation", x, y));
        }
    }

    // Collapsing stepping stones in tall open air, three rows over the floor: a way up that crumbles under the
    // player and builds itself again.
    if (traps && (room.roomType & Room::BIT_BRIGHT_SKY) == 0 && dice.chance(25)) {
        std::vector<std::pair<int, int>> spots;
        for (int x = 3; x < w - 3; ++x) {
            if (inShaft(room, x, doors))
                continue;
            for (int y = 4; y + 4 < h; ++y) {
                bool clear = isRock(room, x, y + 4) && isOpen(room, x - 1, y) && isOpen(room, x + 1, y);
                for (int dy = -3; dy <= 3 && clear; ++dy)
                    clear = isOpen(room, x, y + dy);
                if (clear && !crowded(room, x, y, 2))
                    spots.emplace_back(x, y);
            }
        }
        if (!spots.empty()) {
            const auto [x, y] = pick(dice, spots);
            room.entityLocations.push_back(at("MagicBlock", x, y));
        }
    }
}

void placeTempleDoorTrap(Room& room, int type, int variant, const DoorConvention& doors)
{
    if (!mayHoldTraps(type))
        return;
    SaltedDice dice(static_cast<std::uint32_t>(type * 173 + variant), 0x7E3D00u);
    if (corridorSpotsOf(room, doors).empty())
        lowerCorridorRoof(room, doors, dice);
    const std::vector<std::pair<int, int>> spots = corridorSpotsOf(room, doors);
    if (!spots.empty()) {
        const auto [x, y] = pick(dice, spots);
        room.entityLocations.push_back(at("FallingDoorTrap", x, y));
    }
}

} // namespace roomauthor

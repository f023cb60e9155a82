#include "rooms/RoomAuthor.h"
#include "rooms/RoomDice.h"
#include "rooms/RoomOutline.h"

#include "base/Random.h"
#include "level/EntityLocation.h"
#include "level/Room.h"
#include "level/Tile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// The ruins are halls of dressed stone under low vaults: pillar stubs hang from the vault, fallen drums and
// heaps of rubble lie on the floor, old cisterns hold water between raised rims, and a wooden gallery sometimes
// runs along a wall; other halls climb in flights of steps under a vault that follows them, sink into a court of
// water under arches or alcoves, or heap up under broken bays (the outlines of RoomOutline.h). The caves the walks dig around the ruins are the same halls in rough rock. Every shape
// comes from the game's generator, seeded from the type, the look and the attempt, so the same build always
// draws the same rooms.

namespace roomauthor {

namespace {

// Midground indices: the editor derives each tile's type from them.
// Auto-tiled group keys: the ruins' dressed stone and the rough rock around them.
constexpr std::int16_t MASONRY = 208;
constexpr std::int16_t ROUGH_ROCK = 272;

constexpr int EXITS = Room::BIT_LEFT | Room::BIT_UP | Room::BIT_RIGHT | Room::BIT_DOWN;
// An unvisited ruin is drawn and checked as a ruin with these exits: the ring's doors may open into it from
// the left, the right and above.
constexpr int UNVISITED_OPENINGS = Room::BIT_LEFT | Room::BIT_UP | Room::BIT_RIGHT;

const char* const GUARDS[] = { "DemonArmor", "DemonDog" };

using Dice = GameDice;

struct Sketch {
    Sketch(int w, int h)
        : width(w)
        , height(h)
        , cells(static_cast<std::size_t>(w * h), Tile::SOLID)
    {
    }
    std::uint8_t& at(int x, int y) { return cells[static_cast<std::size_t>(y * width + x)]; }
    std::uint8_t get(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return Tile::SOLID;
        return cells[static_cast<std::size_t>(y * width + x)];
    }
    int width;
    int height;
    std::vector<std::uint8_t> cells;
};

int exitCount(int type)
{
    return int((type & Room::BIT_LEFT) != 0) + int((type & Room::BIT_UP) != 0) + int((type & Room::BIT_RIGHT) != 0)
        + int((type & Room::BIT_DOWN) != 0);
}

// The exits a room is drawn with: its own, or the openings of an unvisited ruin.
int drawnExits(int type)
{
    if ((type & EXITS) == 0 && (type & Room::BIT_RUINS) != 0)
        return UNVISITED_OPENINGS;
    return type & EXITS;
}

// A room the start cell may hold (right and up exits without a left one): no guard waits there.
bool mayHoldStart(int exits)
{
    return (exits & (Room::BIT_LEFT | Room::BIT_UP | Room::BIT_RIGHT)) == (Room::BIT_UP | Room::BIT_RIGHT);
}

bool wantsGuard(int type)
{
    const int exits = drawnExits(type);
    return exitCount(exits) >= 2 && !mayHoldStart(exits)
        && (type & (Room::BIT_TREASURE | Room::BIT_BOOK_PEDESTAL | Room::BIT_SHOP)) == 0;
}

Room toRoom(const Sketch& sketch, int type, std::vector<EntityLocation> entities)
{
    const std::int16_t stone = (type & Room::BIT_RUINS) != 0 ? MASONRY : ROUGH_ROCK;
    Room room(RUINS_ACT, type, 1, 1, sketch.width, sketch.height);
    room.roomType = type;
    room.setRoomTypeFlags();
    for (int x = 0; x < sketch.width; ++x) {
        for (int y = 0; y < sketch.height; ++y) {
            Tile& tile = room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            tile.type = sketch.get(x, y);
            switch (tile.type) {
            case Tile::SOLID:
                tile.midground = stone;
                break;
            case Tile::PLATFORM:
                tile.midground = MID_PLATFORM;
                break;
            case LADDER:
                tile.midground = MID_LADDER;
                break;
            case Tile::WATER:
                tile.midground = MID_WATER;
                break;
            default:
                tile.midground = MID_EMPTY;
                break;
            }
            tile.background = tile.type == Tile::SOLID ? -1 : stone;
        }
    }
    room.entityLocations = std::move(entities);
    return room;
}

EntityLocation placed(const char* name, int x, int y, float dx = 0.f)
{
    return EntityLocation(name, 16.f * static_cast<float>(x) + dx, 16.f * static_cast<float>(y));
}

} // namespace

DoorConvention ruinsDoorConvention(int width, int height)
{
    DoorConvention doors;
    doors.width = width;
    doors.height = height;
    doors.doorBottom = height - 2;
    doors.doorTop = height - 4;
    doors.shaftX = std::clamp(width / 2, 3, width - 5);
    return doors;
}

std::vector<std::pair<int, int>> ruinsRoomPlan()
{
    std::vector<std::pair<int, int>> plan;
    plan.emplace_back(0, 1); // rock between the ruins
    plan.emplace_back(Room::BIT_RUINS, 4); // a ruin the walks left alone: a row of them, so four looks
    // The caves of the row below and the ring: every exit set but a lone down exit and a plain up-down shaft,
    // which no walk leaves without the ruins flag.
    for (int exits = 1; exits <= 15; ++exits) {
        if (exits != Room::BIT_DOWN && exits != (Room::BIT_UP | Room::BIT_DOWN))
            plan.emplace_back(exits, 3);
    }
    // The ruins proper, three looks each.
    for (int exits = 1; exits <= 15; ++exits)
        plan.emplace_back(Room::BIT_RUINS | exits, 3);
    for (int side : { Room::BIT_LEFT, Room::BIT_RIGHT }) {
        plan.emplace_back(Room::BIT_TREASURE | side, 2);
        plan.emplace_back(Room::BIT_TREASURE | Room::BIT_RUINS | side, 2);
    }
    for (int side : { Room::BIT_LEFT, Room::BIT_RIGHT }) {
        plan.emplace_back(Room::BIT_BOOK_PEDESTAL | side, 1);
        plan.emplace_back(Room::BIT_BOOK_PEDESTAL | Room::BIT_RUINS | side, 1);
    }
    return plan;
}

Room drawRuinsRoom(int roomType, int variant, int attempt, const DoorConvention& doors)
{
    std::uint32_t seed = 0x52A1B5EDu;
    for (const int part : { roomType, variant, attempt })
        seed = (seed ^ static_cast<std::uint32_t>(part)) * 16777619u;
    Dice dice(seed);
    const int w = doors.width;
    const int h = doors.height;
    const int exits = drawnExits(roomType);
    if (exits == 0)
        return toRoom(Sketch(w, h), roomType, {});
    const bool left = (exits & Room::BIT_LEFT) != 0;
    const bool up = (exits & Room::BIT_UP) != 0;
    const bool right = (exits & Room::BIT_RIGHT) != 0;
    const bool down = (exits & Room::BIT_DOWN) != 0;
    const bool small = exitCount(exits) == 1;
    // 0 colonnade, 1 fallen hall, 2 cistern, 3 stepped hall, 4 sunken court, 5 broken vault; the looks rotate
    // with the type, so the rooms of one type each take another.
    // A look that finds no shape in twenty-five attempts gives way to the next one.
    const int style = (variant + roomType + attempt / 25) % 6;
    const int sx = doors.shaftX;
    const int base = h - 1; // the floor row of the hall

    // The hall's span: dead ends are short chambers by their exit.
    int first = 1;
    int last = w - 2;
    if (small) {
        const int span = w / 2 + dice.below(w / 4 + 1);
        if (left)
            last = std::min(w - 2, span);
        else if (right)
            first = std::max(1, w - 1 - span);
        else {
            first = std::max(1, sx - 2 - dice.below(2));
            last = std::min(w - 2, sx + 3 + dice.below(2));
        }
    } else if (style >= 3) {
        narrowSpan(first, last, left, right, sx, up || down, dice);
    }

    // Per column: the floor row (the stone stood on) and the vault row (the lowest stone above the hall).
    std::vector<int> floorRow(static_cast<std::size_t>(w), base);
    std::vector<int> vault(static_cast<std::size_t>(w), 1);
    std::vector<bool> pinned(static_cast<std::size_t>(w), false);
    const auto at = [](std::vector<int>& v, int x) -> int& { return v[static_cast<std::size_t>(x)]; };
    const auto isPinned = [&](int x) { return x < first || x > last || pinned[static_cast<std::size_t>(x)]; };
    if (left)
        pinned[1] = pinned[2] = true;
    if (right)
        pinned[static_cast<std::size_t>(w - 2)] = pinned[static_cast<std::size_t>(w - 3)] = true;
    if (up || down) {
        for (int x = sx - 1; x <= sx + 2; ++x)
            pinned[static_cast<std::size_t>(x)] = true;
    }

    std::vector<int> pool;
    if (style >= 3) {
        // The outlined halls: a flight of steps under a vault that climbs with it, a sunken court under arches
        // or alcoves, a heaped floor under broken bays.
        Outline o(w, base, 1);
        for (int x = 0; x < w; ++x) {
            if (pinned[static_cast<std::size_t>(x)])
                o.pin(x, base);
        }
        static constexpr int FLOORS[3][3] = { { FLOOR_STAIRS, FLOOR_MOUND, FLOOR_TERRACES },
            { FLOOR_SUNKEN, FLOOR_SUNKEN, FLOOR_TERRACES }, { FLOOR_ROLLING, FLOOR_MOUND, FLOOR_ROLLING } };
        static constexpr int VAULTS[3][3] = { { VAULT_FOLLOW, VAULT_SLOPE, VAULT_ARCH },
            { VAULT_ARCH, VAULT_ALCOVES, VAULT_FLAT }, { VAULT_BAYS, VAULT_ALCOVES, VAULT_FOLLOW } };
        const int pick = dice.below(3);
        shapeFloor(o, FLOORS[style - 3][pick], first, last, base, base - 2, dice);
        shapeVault(o, VAULTS[style - 3][dice.below(3)], first, last, 0, 3, dice);
        for (int x = first; x <= last; ++x) {
            at(floorRow, x) = o.floorOf(x);
            at(vault, x) = o.vaultOf(x);
        }
        if (style == 4) {
            for (int x = o.pitFirst; x <= o.pitLast; ++x)
                pool.push_back(x);
        }
    } else {
        // The floor: drums, a heap of rubble, or a cistern between raised rims.
        if (style == 0) {
            for (int x = first; x <= last; ++x) {
                if (!isPinned(x) && dice.chance(22))
                    at(floorRow, x) = base - 1;
            }
        } else if (style == 1) {
            std::vector<int> free;
            for (int x = first + 1; x < last; ++x) {
                if (!isPinned(x - 1) && !isPinned(x) && !isPinned(x + 1))
                    free.push_back(x);
            }
            if (!free.empty()) {
                const int c = free[static_cast<std::size_t>(dice.below(static_cast<int>(free.size())))];
                at(floorRow, c) = base - 1 - dice.below(2);
                at(floorRow, c - 1) = std::min(base, at(floorRow, c) + 1);
                at(floorRow, c + 1) = std::min(base, at(floorRow, c) + 1 - dice.below(2));
            }
        } else {
            const int length = 2 + dice.below(2);
            for (int tries = 0; tries < 10 && pool.empty(); ++tries) {
                const int x0 = first + 1 + dice.below(std::max(1, last - first - length));
                const int x1 = x0 + length - 1;
                bool fits = x1 + 1 <= last;
                for (int x = x0 - 1; x <= x1 + 1 && fits; ++x)
                    fits = !isPinned(x);
                if (!fits)
                    continue;
                at(floorRow, x0 - 1) = base - 1;
                at(floorRow, x1 + 1) = base - 1;
                for (int x = x0; x <= x1; ++x)
                    pool.push_back(x);
            }
        }

        // The vault: arches between pillar stubs; a stub leaves three open rows over the floor.
        const int bay = 3 + dice.below(2);
        const int phase = dice.below(bay);
        for (int x = first; x <= last; ++x) {
            int row = dice.chance(35) ? 2 : 1;
            if ((x - first + phase) % bay == 0 && !isPinned(x))
                row = 3;
            if (style == 1 && dice.chance(20))
                row += 1; // a fallen block
            at(vault, x) = std::min(row, at(floorRow, x) - 4);
        }
    }

    Sketch s(w, h);
    for (int x = first; x <= last; ++x) {
        for (int y = std::max(1, at(vault, x) + 1); y < at(floorRow, x); ++y)
            s.at(x, y) = Tile::EMPTY;
    }
    // A cistern's water stands up to the lower of its rims.
    for (int x : pool) {
        int rim = x;
        while (std::find(pool.begin(), pool.end(), rim) != pool.end())
            --rim;
        int otherRim = x;
        while (std::find(pool.begin(), pool.end(), otherRim) != pool.end())
            ++otherRim;
        const int surface = std::max(at(floorRow, rim), at(floorRow, otherRim));
        for (int y = surface; y < at(floorRow, x); ++y)
            s.at(x, y) = Tile::WATER;
    }
    for (int y = doors.doorTop; y <= doors.doorBottom; ++y) {
        if (left)
            s.at(0, y) = Tile::EMPTY;
        if (right)
            s.at(w - 1, y) = Tile::EMPTY;
    }
    for (int x = sx; x <= sx + 1; ++x) {
        if (up) {
            for (int y = 0; y < base; ++y)
                s.at(x, y) = LADDER;
        }
        if (down)
            s.at(x, base) = LADDER;
    }

    // A wooden gallery two rows over the floor along open, unpinned columns.
    if (!small && style != 1 && dice.chance(45)) {
        const int length = 2 + dice.below(2);
        const int x0 = first + 2 + dice.below(std::max(1, last - first - length - 3));
        bool clear = x0 + length - 1 < last;
        for (int x = x0; x < x0 + length && clear; ++x) {
            clear = !isPinned(x) && at(floorRow, x) == base && std::find(pool.begin(), pool.end(), x) == pool.end();
            for (int y = base - 4; y <= base - 1 && clear; ++y)
                clear = s.get(x, y) == Tile::EMPTY;
        }
        if (clear) {
            for (int x = x0; x < x0 + length; ++x)
                s.at(x, base - 2) = Tile::PLATFORM;
        }
    }

    // What lies in the hall: the treasure chest, the book, or a chest and a guard; dead ends stay empty (they
    // may become secret rooms).
    std::vector<std::pair<int, int>> spots;
    for (int x = 2; x < w - 2; ++x) {
        if ((up || down) && x >= sx - 1 && x <= sx + 2)
            continue;
        for (int y = 1; y + 1 < h; ++y) {
            if (s.get(x, y) == Tile::EMPTY && s.get(x, y - 1) == Tile::EMPTY && s.get(x, y + 1) == Tile::SOLID)
                spots.emplace_back(x, y);
        }
    }
    std::vector<EntityLocation> entities;
    const bool treasure = (roomType & Room::BIT_TREASURE) != 0;
    const bool pedestal = (roomType & Room::BIT_BOOK_PEDESTAL) != 0;
    if (!spots.empty()) {
        const auto [x, y] = spots[static_cast<std::size_t>(dice.below(static_cast<int>(spots.size())))];
        if (treasure || (!small && !pedestal)) {
            EntityLocation chest = placed("Chest", x, y, 5.f);
            chest.variables.emplace_back("chestType", std::int32_t(treasure ? 1 : 0));
            entities.push_back(std::move(chest));
        } else if (pedestal) {
            EntityLocation book = placed("Doodad", x, y);
            book.variables.emplace_back("doodadType", std::int32_t(14));
            entities.push_back(std::move(book));
        }
        if (wantsGuard(roomType)) {
            std::vector<std::pair<int, int>> apart;
            for (const auto& spot : spots) {
                if (std::abs(spot.first - x) >= 3)
                    apart.push_back(spot);
            }
            if (!apart.empty()) {
                const auto [gx, gy] = apart[static_cast<std::size_t>(dice.below(static_cast<int>(apart.size())))];
                entities.push_back(placed(GUARDS[variant % 2], gx, gy));
            }
        }
    }
    return toRoom(s, roomType, std::move(entities));
}

std::vector<std::string> checkRuinsRoom(const Room& room, const DoorConvention& doors)
{
    Room probe(room);
    probe.roomType = (room.roomType & ~EXITS) | drawnExits(room.roomType);
    std::vector<std::string> problems = checkRoom(probe, doors);
    int guards = 0;
    for (const EntityLocation& location : room.entityLocations) {
        for (const char* guard : GUARDS)
            guards += location.type == guard ? 1 : 0;
    }
    const int wanted = wantsGuard(room.roomType) ? 1 : 0;
    if (guards != wanted) {
        problems.push_back("ruins room of type " + std::to_string(room.roomType) + ": "
            + (wanted == 1 ? "no guard (DemonArmor or DemonDog)" : "a guard where none belongs"));
    }
    if (probe.roomType != room.roomType) {
        for (std::string& problem : problems)
            problem = "unvisited ruin " + room.uid + " (checked with exits left, up and right): " + problem;
    }
    return problems;
}

} // namespace roomauthor

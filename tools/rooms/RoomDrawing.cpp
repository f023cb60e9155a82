#include "rooms/RoomAuthor.h"
#include "rooms/RoomDice.h"
#include "rooms/RoomOutline.h"

#include "base/Random.h"
#include "level/Room.h"
#include "level/Tile.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// Rooms are drawn as caves: a floor line and a ceiling line per column, carved out of rock, with the act's
// doors and ladder shafts cut in, then ledges, pools, stalactites and a chest laid on top. Four looks rotate
// through the rooms of a type; the shapes come from the game's generator, seeded from the act, the type, the look
// and the attempt, so the same build always draws the same rooms.

namespace roomauthor {

namespace {

// Midground indices: the editor derives each tile's type from them.
// The rock of each main-line act (auto-tiled group keys), and the cave wall behind open tiles.
constexpr std::int16_t ROCK_OF_ACT[AUTHORED_ACTS] = { 16, 80, 144 };
constexpr std::int16_t CAVE_BACKDROP = 16;

using Dice = GameDice;

struct Sketch {
    Sketch(int w, int h, std::uint8_t fill)
        : width(w)
        , height(h)
        , cells(static_cast<std::size_t>(w * h), fill)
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

std::int16_t midgroundOf(std::uint8_t type, int act)
{
    switch (type) {
    case Tile::SOLID:
        return ROCK_OF_ACT[std::clamp(act, 0, AUTHORED_ACTS - 1)];
    case Tile::PLATFORM:
        return MID_PLATFORM;
    case LADDER:
        return MID_LADDER;
    case Tile::WATER:
        return MID_WATER;
    case Tile::SHOP_COUNTER:
        return MID_SHOP;
    default:
        return MID_EMPTY;
    }
}

Room toRoom(const Sketch& sketch, int act, int type, std::vector<EntityLocation> entities, bool sky)
{
    Room room(act, type, 1, 1, sketch.width, sketch.height);
    room.roomType = type;
    room.setRoomTypeFlags();
    for (int x = 0; x < sketch.width; ++x) {
        for (int y = 0; y < sketch.height; ++y) {
            Tile& tile = room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            tile.type = sketch.get(x, y);
            tile.midground = midgroundOf(tile.type, act);
            tile.background = (tile.type != Tile::SOLID && !sky) ? CAVE_BACKDROP : -1;
        }
    }
    room.entityLocations = std::move(entities);
    return room;
}

EntityLocation chestAt(int x, int y, int chestType)
{
    EntityLocation location("Chest", 16.f * static_cast<float>(x) + 5.f, 16.f * static_cast<float>(y));
    location.variables.emplace_back("chestType", std::int32_t(chestType));
    return location;
}

EntityLocation bookPedestalAt(int x, int y)
{
    EntityLocation location("Doodad", 16.f * static_cast<float>(x), 16.f * static_cast<float>(y));
    location.variables.emplace_back("doodadType", std::int32_t(14));
    return location;
}

// The shop: a hall on the exit side with the counter, a one-tile door under rock, and the goods beyond on
// the same floor row. The counter's side of the cell tells the keeper which way the goods lie.
Room drawShop(int act, int type, Dice& dice, const DoorConvention& doors)
{
    const int w = doors.width;
    const int h = doors.height;
    const bool left = (type & Room::BIT_LEFT) != 0;
    Sketch s(w, h, Tile::SOLID);
    const int standRow = doors.doorBottom;
    const auto mirror = [&](int x) { return left ? x : w - 1 - x; };
    const int counter = 2;
    const int door = counter + 3;
    for (int x = 1; x < w - 1; ++x) {
        if (x == door) {
            s.at(mirror(x), standRow) = Tile::EMPTY;
            continue;
        }
        const int top = x < door ? doors.doorTop - dice.below(2) : std::max(1, standRow - 3 - dice.below(3));
        for (int y = top; y <= standRow; ++y)
            s.at(mirror(x), y) = Tile::EMPTY;
    }
    for (int y = doors.doorTop; y <= doors.doorBottom; ++y)
        s.at(left ? 0 : w - 1, y) = Tile::EMPTY;
    s.at(mirror(counter), standRow) = Tile::SHOP_COUNTER;
    return toRoom(s, act, type, {}, false);
}

struct Profile {
    std::vector<int> ground; // row of the solid tile the player stands on, per column
    std::vector<int> ceiling; // lowest rock row above the open space (-1: open to the top)
    std::vector<bool> pinned;
};

// Keeps neighbouring floors within two rows of each other, moving only unpinned columns.
void relax(Profile& p, int first, int last)
{
    for (int pass = 0; pass < 4 * (last - first + 1); ++pass) {
        bool changed = false;
        for (int x = first; x < last; ++x) {
            int& a = p.ground[static_cast<std::size_t>(x)];
            int& b = p.ground[static_cast<std::size_t>(x + 1)];
            if (b - a > 2) {
                if (!p.pinned[static_cast<std::size_t>(x + 1)])
                    b = a + 2;
                else
                    a = b - 2;
                changed = true;
            } else if (a - b > 2) {
                if (!p.pinned[static_cast<std::size_t>(x)])
                    a = b + 2;
                else
                    b = a - 2;
                changed = true;
            }
        }
        if (!changed)
            return;
    }
}

} // namespace

int cellsPerFloor(int act)
{
    // Act 2 and the factory lay out five by five cells.
    return act == 2 || act == FACTORY_ACT ? 25 : 40;
}

int maxOpenTiles(int act)
{
    return 5000 / cellsPerFloor(act);
}

DoorConvention doorConvention(int act, int width, int height)
{
    DoorConvention doors;
    doors.width = width;
    doors.height = height;
    doors.doorBottom = height - 2;
    doors.doorTop = height - 4;
    // The shafts sit a little apart per act, so the acts do not look alike.
    const int offsets[AUTHORED_ACTS] = { -1, -3, 1 };
    doors.shaftX = std::clamp(width / 2 + offsets[std::clamp(act, 0, AUTHORED_ACTS - 1)], 3, width - 5);
    return doors;
}

Room drawRoom(int act, int type, int variant, int attempt, const DoorConvention& doors)
{
    // One seed per act, type, look and attempt: the same shape on every build.
    std::uint32_t seed = 0x7A11F00Du;
    for (const int part : { act, type, variant, attempt })
        seed = (seed ^ static_cast<std::uint32_t>(part)) * 16777619u;
    Dice dice(seed);
    const int w = doors.width;
    const int h = doors.height;
    const bool left = (type & Room::BIT_LEFT) != 0;
    const bool up = (type & Room::BIT_UP) != 0;
    const bool right = (type & Room::BIT_RIGHT) != 0;
    const bool down = (type & Room::BIT_DOWN) != 0;
    const bool sky = (type & Room::BIT_BRIGHT_SKY) != 0;
    const bool treasure = (type & Room::BIT_TREASURE) != 0;
    const bool pedestal = (type & Room::BIT_BOOK_PEDESTAL) != 0;
    const int exits = int(left) + int(up) + int(right) + int(down);

    if (exits == 0)
        return toRoom(Sketch(w, h, sky ? Tile::EMPTY : Tile::SOLID), act, type, {}, sky);
    if ((type & Room::BIT_SHOP) != 0)
        return drawShop(act, type, dice, doors);

    const bool small = exits == 1;
    // 0 ledges, 1 pool, 2 stalactites and mounds, 3 a raised shelf, 4 a flight of steps or terraces under a
    // vault that follows them, 5 a sunken pool or a rolling floor under alcoves; the looks rotate with the type,
    // so the rooms of one type each take another, and a look that finds no shape in twenty-five attempts gives
    // way to the next.
    const int style = (variant + type + attempt / 25) % 6;
    const int sx = doors.shaftX;
    const int bottom = h - 1;
    const int highest = std::max(4, bottom - (sky ? 3 : 5)); // the highest floor row
    Profile p;
    p.ground.assign(static_cast<std::size_t>(w), bottom);
    p.ceiling.assign(static_cast<std::size_t>(w), 0);
    p.pinned.assign(static_cast<std::size_t>(w), false);

    // The open span: dead ends are shorter caves around their exit.
    int first = 1;
    int last = w - 2;
    if (small) {
        const int span = w / 2 + dice.below(w / 4 + 1);
        if (left)
            last = std::min(w - 2, span);
        else if (right)
            first = std::max(1, w - 1 - span);
        else {
            first = std::max(1, sx - 2 - dice.below(3));
            last = std::min(w - 2, sx + 3 + dice.below(3));
        }
    } else {
        narrowSpan(first, last, left, right, sx, up || down, dice);
    }

    // Knots of the floor line, then the exits pin theirs.
    const auto g = [&](int x) -> int& { return p.ground[static_cast<std::size_t>(x)]; };
    const auto pin = [&](int x, int row) {
        g(x) = row;
        p.pinned[static_cast<std::size_t>(x)] = true;
    };
    std::vector<std::pair<int, int>> knots;
    const int shelfSide = dice.below(2);
    for (int x = first; x <= last; x += 2 + dice.below(3)) {
        int row = bottom - dice.below(bottom - highest + 1);
        if (style == 1 && exits <= 2)
            row = std::min(bottom, highest + 1 + dice.below(2)); // a raised floor holds a pool
        if (style == 3) {
            const bool shelf = (x - first) * 2 < (last - first) ? shelfSide == 0 : shelfSide == 1;
            row = shelf ? highest + dice.below(2) : bottom - dice.below(2);
        }
        knots.emplace_back(x, row);
    }
    knots.emplace_back(last, bottom - dice.below(2));
    for (std::size_t i = 0; i + 1 < knots.size(); ++i) {
        const auto [x0, r0] = knots[i];
        const auto [x1, r1] = knots[i + 1];
        for (int x = x0; x <= x1; ++x)
            g(x) = x1 == x0 ? r0 : r0 + ((r1 - r0) * (x - x0) + (x1 - x0) / 2) / (x1 - x0);
    }
    for (int x = first; x <= last; ++x) {
        if (dice.chance(style == 2 ? 30 : 15))
            g(x) = std::clamp(g(x) + (dice.chance(50) ? 1 : -1), highest, bottom);
    }
    if (left) {
        pin(1, bottom);
        pin(2, bottom);
    }
    if (right) {
        pin(w - 2, bottom);
        pin(w - 3, bottom);
    }
    if (up || down) {
        const int row = down ? bottom - dice.below(3) : bottom - dice.below(bottom - highest + 1);
        for (int x = sx - 1; x <= sx + 2; ++x)
            pin(x, row);
    }
    relax(p, first, last);
    std::vector<std::pair<int, int>> water; // column, top water row
    if (style >= 4) {
        // The outlined caves: the floor laid in one of the outline's shapes between the pinned columns.
        Outline o(w, bottom, 0);
        for (int x = 0; x < w; ++x) {
            if (p.pinned[static_cast<std::size_t>(x)])
                o.pin(x, g(x));
        }
        static constexpr int FLOORS[2][3] = { { FLOOR_STAIRS, FLOOR_TERRACES, FLOOR_MOUND },
            { FLOOR_SUNKEN, FLOOR_ROLLING, FLOOR_SUNKEN } };
        shapeFloor(o, FLOORS[style - 4][dice.below(3)], first, last, bottom, highest, dice);
        for (int x = first; x <= last; ++x)
            g(x) = o.floorOf(x);
        if (o.pitFirst <= o.pitLast) {
            const int rim = std::max(g(o.pitFirst - 1), g(o.pitLast + 1));
            for (int x = o.pitFirst; x <= o.pitLast; ++x) {
                if (rim < g(x)) {
                    p.pinned[static_cast<std::size_t>(x)] = true;
                    water.emplace_back(x, rim);
                }
            }
        }
    }

    // A pool: a dip below the floor on both sides, filled with water up to the lower rim.
    if (style == 1 || (style < 4 && !small && dice.chance(20))) {
        const int length = 2 + dice.below(2);
        for (int tries = 0; tries < 8; ++tries) {
            const int x0 = first + 1 + dice.below(std::max(1, last - first - length));
            const int x1 = x0 + length - 1;
            if (x1 >= last)
                continue;
            bool freeOfPins = true;
            for (int x = x0 - 1; x <= x1 + 1; ++x)
                freeOfPins = freeOfPins && !p.pinned[static_cast<std::size_t>(x)];
            if (!freeOfPins)
                continue;
            const int rim = std::max(g(x0 - 1), g(x1 + 1));
            const int depth = std::min(1 + dice.below(2), bottom - rim);
            if (depth < 1)
                continue;
            for (int x = x0; x <= x1; ++x) {
                pin(x, rim + depth);
                water.emplace_back(x, rim);
            }
            break;
        }
    }

    // The ceiling: a wandering line with stalactites and rounded corners by closed sides, always at least
    // three open rows over the higher of a column's floor and its neighbours' floors.
    int wander = small ? 1 + dice.below(2) : dice.below(3);
    const int deepest = 2 + (h - 10) / 2;
    for (int x = first; x <= last; ++x) {
        int lowestFloor = g(x);
        if (x > first)
            lowestFloor = std::min(lowestFloor, g(x - 1));
        if (x < last)
            lowestFloor = std::min(lowestFloor, g(x + 1));
        const int roof = lowestFloor - 4;
        if (dice.chance(45))
            wander = std::clamp(wander + (dice.chance(50) ? 1 : -1), 0, deepest);
        int c = wander;
        if (dice.chance(style == 2 ? 40 : 15))
            c += 1 + dice.below(2);
        if ((x == first && !(left && first == 1)) || (x == last && !(right && last == w - 2)))
            c += 1 + dice.below(2);
        if (sky)
            c = -1;
        p.ceiling[static_cast<std::size_t>(x)] = std::min(c, roof);
    }
    if (style >= 4 && !sky) {
        // The outlined caves' roofs: one that rises and falls with the floor, slopes or arches over steps;
        // alcoves, bays or an arch over a sunken or rolling floor.
        Outline o(w, bottom, 0);
        o.floor = p.ground;
        static constexpr int VAULTS[2][3] = { { VAULT_FOLLOW, VAULT_SLOPE, VAULT_ARCH },
            { VAULT_ALCOVES, VAULT_BAYS, VAULT_ARCH } };
        shapeVault(o, VAULTS[style - 4][dice.below(3)], first, last, 0, 3, dice);
        for (int x = first; x <= last; ++x)
            p.ceiling[static_cast<std::size_t>(x)] = o.vaultOf(x);
    }

    Sketch s(w, h, Tile::SOLID);
    for (int x = first; x <= last; ++x) {
        for (int y = std::max(0, p.ceiling[static_cast<std::size_t>(x)] + 1); y < g(x); ++y)
            s.at(x, y) = Tile::EMPTY;
    }
    for (const auto& [x, top] : water) {
        for (int y = top; y < g(x); ++y)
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
            for (int y = 0; y < g(x); ++y)
                s.at(x, y) = LADDER;
        }
        if (down) {
            for (int y = g(x); y <= bottom; ++y)
                s.at(x, y) = LADDER;
        }
    }

    // Ledges two rows over the floor, one-way platforms or rock shelves, sometimes a second one higher up.
    const auto ladderOrDoor = [&](int x) { return (up || down) && x >= sx - 1 && x <= sx + 2; };
    const int ledges = style == 0 ? 1 + dice.below(2) : (!small && dice.chance(25) ? 1 : 0);
    int lastLedge = -1;
    int lastRow = 0;
    for (int i = 0; i < ledges; ++i) {
        const int length = 2 + dice.below(3);
        const int x0 = i == 0 ? first + 2 + dice.below(std::max(1, last - first - length - 3))
                              : lastLedge + (dice.chance(50) ? 2 : -length - 1);
        const int x1 = x0 + length - 1;
        if (x0 <= first || x1 >= last)
            continue;
        int row = i == 0 ? bottom : lastRow - 2;
        if (i == 0) {
            for (int x = x0; x <= x1; ++x)
                row = std::min(row, g(x) - 2);
        }
        bool clear = true;
        for (int x = x0; x <= x1 && clear; ++x)
            clear = !ladderOrDoor(x) && s.get(x, row) == Tile::EMPTY && s.get(x, row - 1) == Tile::EMPTY
                && s.get(x, row - 2) == Tile::EMPTY && s.get(x, row + 1) == Tile::EMPTY;
        if (!clear || row < 3)
            continue;
        const std::uint8_t ledge = dice.chance(40) ? Tile::SOLID : Tile::PLATFORM;
        for (int x = x0; x <= x1; ++x)
            s.at(x, row) = ledge;
        lastLedge = x0;
        lastRow = row;
    }

    // Loot: a chest on a flat spot away from the doors (none in dead ends: they may become secret rooms), a
    // treasure chest in a treasure room, a book pedestal in a pedestal room.
    std::vector<std::pair<int, int>> spots;
    for (int x = 2; x < w - 2; ++x) {
        if (ladderOrDoor(x))
            continue;
        for (int y = 1; y + 1 < h; ++y) {
            if (s.get(x, y) == Tile::EMPTY && s.get(x, y + 1) == Tile::SOLID && s.get(x, y - 1) == Tile::EMPTY)
                spots.emplace_back(x, y);
        }
    }
    std::vector<EntityLocation> entities;
    if (!spots.empty()) {
        const auto [x, y] = spots[static_cast<std::size_t>(dice.below(static_cast<int>(spots.size())))];
        if (treasure)
            entities.push_back(chestAt(x, y, 1));
        else if (pedestal)
            entities.push_back(bookPedestalAt(x, y));
        else if (!small)
            entities.push_back(chestAt(x, y, 0));
    }
    Room room = toRoom(s, act, type, std::move(entities), sky);
    placeTrapHazards(room, act, type, variant, doors);
    placeBoulderHazards(room, act, type, variant, doors);
    placeDartTraps(room, act, type, variant, doors);
    placeRoomFittings(room, act, type, variant, doors);
    return room;
}

} // namespace roomauthor

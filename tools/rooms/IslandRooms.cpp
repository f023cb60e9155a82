#include "rooms/RoomAuthor.h"
#include "rooms/RoomDice.h"

#include "level/EntityLocation.h"
#include "level/Room.h"
#include "level/Tile.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

// The floating islands of the island floors. Every island room is open sky with one island in it: a rolling
// crown of turf over a body of rock that narrows to a keel, clear of the cell's side columns and bottom row so
// that islands side by side never fuse and the undersides have room to hang. The shop is a one-cell island with
// a tall hut whose only way in is its door; the sky cells are empty. Shapes come from a small generator seeded
// by the type, the variant and the attempt, so every build draws the same rooms.

namespace roomauthor {

namespace {

using Spot = std::pair<int, int>;

// The island rock (an auto-tiled group key) and the hut's timber.
constexpr std::int16_t ISLAND_ROCK = 152;
constexpr std::int16_t HUT_WALL = 120;
// Plain scenery cells of the layers that do not collide.
constexpr std::int16_t FORE_TUFT = 7;
constexpr std::int16_t BACK_CLOUD = 44;
constexpr std::int16_t BACK_POST = 38;

constexpr int PLAIN_ISLAND = Room::BIT_LEFT | Room::BIT_UP | Room::BIT_RIGHT;
constexpr int WIDE_ISLAND = PLAIN_ISLAND | Room::BIT_UP_2 | Room::BIT_WIDE;

struct Dice : SaltedDice {
    explicit Dice(std::uint32_t seed)
        : SaltedDice(seed, 0x7F4A7C15u)
    {
    }
};

struct Plan {
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> cells; // row-major tile types
    std::vector<std::int16_t> mids; // midground per tile, -1 where the type gives it
    Plan(int width, int height)
        : w(width)
        , h(height)
        , cells(static_cast<std::size_t>(width * height), Tile::EMPTY)
        , mids(static_cast<std::size_t>(width * height), MID_EMPTY)
    {
    }
    void set(int x, int y, std::uint8_t type, std::int16_t mid = MID_EMPTY)
    {
        if (x < 0 || y < 0 || x >= w || y >= h)
            return;
        cells[static_cast<std::size_t>(y * w + x)] = type;
        mids[static_cast<std::size_t>(y * w + x)] = mid;
    }
    std::uint8_t get(int x, int y) const
    {
        return (x < 0 || y < 0 || x >= w || y >= h) ? Tile::EMPTY : cells[static_cast<std::size_t>(y * w + x)];
    }
};

std::uint8_t typeAt(const Room& room, int x, int y)
{
    const Tile* tile = room.getTile(x, y);
    return tile == nullptr ? Tile::EMPTY : tile->type;
}

bool solidAt(const Room& room, int x, int y)
{
    return typeAt(room, x, y) == Tile::SOLID;
}

// The topmost solid row of a column, -1 when it has none.
int surfaceOf(const Room& room, int x)
{
    for (int y = 0; y < room.height; ++y) {
        if (solidAt(room, x, y))
            return y;
    }
    return -1;
}

EntityLocation onGround(const char* type, int x, int standRow, float dx = 0.f)
{
    return EntityLocation(type, 16.f * static_cast<float>(x) + dx, 16.f * static_cast<float>(standRow));
}

EntityLocation chestOn(int x, int standRow, int chestType)
{
    EntityLocation location = onGround("Chest", x, standRow, 5.f);
    location.variables.emplace_back("chestType", std::int32_t(chestType));
    return location;
}

std::string nameOf(const Room& room)
{
    std::ostringstream out;
    out << "island room " << (room.uid.empty() ? std::string("(no uid)") : room.uid) << " (type " << room.roomType
        << ")";
    return out.str();
}

// The turf line of an island: the row of the topmost rock per column (h where the column is sky).
std::vector<int> drawIsland(Plan& plan, Dice& dice, int left, int right)
{
    const int h = plan.h;
    std::vector<int> top(static_cast<std::size_t>(plan.w), h);
    const int base = h / 2 + dice.below(2);
    int row = base;
    for (int x = left; x <= right; ++x) {
        // The crown rolls by one row at a time, never above the cell's middle third nor near the keel.
        if (x > left + 1 && x < right - 1 && dice.below(4) == 0)
            row = std::clamp(row + (dice.below(2) == 0 ? -1 : 1), base - 2, base + 1);
        top[static_cast<std::size_t>(x)] = row;
    }
    // The ends droop one row: a rounded rim.
    for (int x : { left, right }) {
        int& end = top[static_cast<std::size_t>(x)];
        end = std::min(end + 1, h - 3);
    }
    // The rock narrows in steps to a smooth keel under the crown's usual line.
    const int depth = 2 + dice.below(2);
    for (int x = left; x <= right; ++x) {
        const int t = top[static_cast<std::size_t>(x)];
        const int fromEdge = std::min(x - left, right - x);
        const int keel = std::min(h - 2, std::max(t + 1, base + 1 + std::min(fromEdge, depth)));
        for (int y = t; y <= keel; ++y)
            plan.set(x, y, Tile::SOLID, ISLAND_ROCK);
    }
    return top;
}

} // namespace

std::vector<std::pair<int, int>> islandRoomPlan()
{
    return { { 0, 2 }, { PLAIN_ISLAND, 7 }, { WIDE_ISLAND, 4 }, { PLAIN_ISLAND | Room::BIT_SHOP, 2 },
        { PLAIN_ISLAND | Room::BIT_TREASURE, 2 }, { WIDE_ISLAND | Room::BIT_TREASURE, 1 },
        { PLAIN_ISLAND | Room::BIT_BOOK_PEDESTAL, 2 }, { WIDE_ISLAND | Room::BIT_BOOK_PEDESTAL, 1 } };
}

Room drawIslandRoom(int roomType, int variant, int attempt, int width, int height)
{
    const bool wide = (roomType & Room::BIT_WIDE) != 0;
    const bool island = (roomType & Room::BIT_LEFT) != 0;
    const bool shop = (roomType & Room::BIT_SHOP) != 0;
    const bool treasure = (roomType & Room::BIT_TREASURE) != 0;
    const bool pedestal = (roomType & Room::BIT_BOOK_PEDESTAL) != 0;
    const int w = width * (wide ? 2 : 1);
    const int h = height;
    Dice dice(static_cast<std::uint32_t>(roomType) * 131u + static_cast<std::uint32_t>(variant) * 17u
        + static_cast<std::uint32_t>(attempt) * 7919u);
    Plan plan(w, h);
    std::vector<EntityLocation> entities;

    if (island && shop) {
        // A flat island with the counter on the left and the hut on the right, reaching up out of sight: its
        // door under the lintel is the only way to the goods.
        const int floorRow = h - 3;
        const int left = 1;
        const int right = w - 2;
        for (int x = left; x <= right; ++x) {
            const int keel = std::min(h - 2, floorRow + 1 + std::min(std::min(x - left, right - x), 1));
            for (int y = floorRow; y <= keel; ++y)
                plan.set(x, y, Tile::SOLID, ISLAND_ROCK);
        }
        const int counter = 2 + variant % 2;
        const int door = counter + 3;
        plan.set(counter, floorRow - 1, Tile::SHOP_COUNTER, MID_SHOP);
        for (int y = 0; y < floorRow - 1; ++y)
            plan.set(door, y, Tile::SOLID, HUT_WALL);
        for (int x = door + 1; x <= right; ++x) {
            plan.set(x, 0, Tile::SOLID, HUT_WALL);
            plan.set(x, 1, Tile::SOLID, HUT_WALL);
        }
        for (int y = 0; y < floorRow; ++y)
            plan.set(right, y, Tile::SOLID, HUT_WALL);
    } else if (island) {
        const int margin = 1 + dice.below(2);
        const int left = margin;
        const int right = w - 1 - (1 + dice.below(2));
        const std::vector<int> top = drawIsland(plan, dice, left, right);
        const auto standRow = [&](int x) { return top[static_cast<std::size_t>(x)] - 1; };
        // Now and then a one-way ledge two rows over the turf, to hop about on.
        if (variant % 2 == 1 || wide) {
            const int at = left + 3 + dice.below(std::max(1, right - left - 8));
            const int over = std::min({ top[static_cast<std::size_t>(at)], top[static_cast<std::size_t>(at + 1)],
                                 top[static_cast<std::size_t>(at + 2)] })
                - 3;
            if (over >= 2) {
                for (int x = at; x < at + 3; ++x)
                    plan.set(x, over, Tile::PLATFORM, MID_PLATFORM);
            }
        }
        // The fittings stand on the turf, spread along the island: chests (two on a wide island), and the
        // treasure chest or the book pedestal of the special islands.
        std::vector<int> columns;
        for (int x = left + 2; x <= right - 2; ++x) {
            if (plan.get(x, standRow(x)) == Tile::EMPTY)
                columns.push_back(x);
        }
        const int plainChests = wide ? 2 : 1;
        const int fittings = plainChests + (treasure || pedestal ? 1 : 0);
        for (int i = 0; i < fittings && !columns.empty(); ++i) {
            const int x
                = columns[static_cast<std::size_t>((i * 2 + 1) * static_cast<int>(columns.size()) / (2 * fittings))];
            if (i < plainChests)
                entities.push_back(chestOn(x, standRow(x), 0));
            else if (treasure)
                entities.push_back(chestOn(x, standRow(x), 1));
            else {
                EntityLocation book = onGround("Doodad", x, standRow(x));
                book.variables.emplace_back("doodadType", std::int32_t(14));
                entities.push_back(book);
            }
        }
    }

    Room room(ISLAND_ACT, roomType, wide ? 2 : 1, 1, width, height);
    room.roomType = roomType;
    room.setRoomTypeFlags();
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            Tile& tile = room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            tile.type = plan.get(x, y);
            tile.midground = plan.mids[static_cast<std::size_t>(y * w + x)];
            // Tufts on the turf, wisps of cloud in the sky, posts behind the hut's walls.
            if (tile.type == Tile::EMPTY && plan.get(x, y + 1) == Tile::SOLID
                && plan.mids[static_cast<std::size_t>((y + 1) * w + x)] == ISLAND_ROCK && dice.below(3) == 0)
                tile.foreground = FORE_TUFT;
            else if (tile.type == Tile::EMPTY && dice.below(19) == 0)
                tile.background = BACK_CLOUD;
            if (tile.midground == HUT_WALL)
                tile.background = BACK_POST;
        }
    }
    room.entityLocations = std::move(entities);
    return room;
}

std::vector<std::string> checkIslandRoom(const Room& room, int width, int height)
{
    std::vector<std::string> problems;
    const auto finish = [&]() {
        for (std::string& problem : problems)
            problem = nameOf(room) + ": " + problem;
        return problems;
    };
    const int type = room.roomType;
    const bool wide = (type & Room::BIT_WIDE) != 0;
    if (room.act != ISLAND_ACT || room.getCellsWide() != (wide ? 2 : 1) || room.getCellsHigh() != 1
        || room.width != width * room.getCellsWide() || room.height != height) {
        problems.push_back("is not the act's cell size");
        return finish();
    }
    const int w = room.width;
    const int h = room.height;

    Room painted(room);
    for (int x = 0; x < w && problems.empty(); ++x) {
        for (int y = 0; y < h; ++y) {
            painted.setTileLayerIndex(x, y, room.tiles[x][y].midground, 2);
            if (painted.tiles[x][y].type != room.tiles[x][y].type) {
                problems.push_back("tile (" + std::to_string(x) + "," + std::to_string(y)
                    + ") has a type its midground does not give");
                break;
            }
        }
    }

    // The sky between islands: nothing to stand on or bump into, nothing placed.
    if ((type & (Room::BIT_LEFT | Room::BIT_UP | Room::BIT_RIGHT)) == 0) {
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) {
                if (typeAt(room, x, y) != Tile::EMPTY) {
                    problems.push_back("a sky cell holds a tile");
                    return finish();
                }
            }
        }
        if (!room.entityLocations.empty())
            problems.push_back("a sky cell holds entities");
        return finish();
    }
    if ((type & 0xFF) != ((type & Room::BIT_WIDE) != 0 ? 39 : 7))
        problems.push_back("an island opens left, up and right (and up over its second cell when wide)");

    // Clear sides and keel: islands side by side never fuse, and the underside has room below.
    for (int y = 0; y < h; ++y) {
        if (typeAt(room, 0, y) != Tile::EMPTY || typeAt(room, w - 1, y) != Tile::EMPTY) {
            problems.push_back("a side column is not clear sky");
            break;
        }
    }
    for (int x = 0; x < w; ++x) {
        if (typeAt(room, x, h - 1) != Tile::EMPTY) {
            problems.push_back("the bottom row is not clear sky");
            break;
        }
    }

    // The walk over the island from the middle of its turf.
    const bool shop = (type & Room::BIT_SHOP) != 0;
    int startX = -1;
    for (int x = 1; x < w - 1 && startX < 0; ++x) {
        if (surfaceOf(room, x) > 1)
            startX = x;
    }
    if (startX < 0) {
        problems.push_back("has no ground below its top row");
        return finish();
    }
    const RoomReach reach = walkRoom(room, startX, 0, true);
    const std::set<Spot> places(reach.places.begin(), reach.places.end());
    if (reach.escaped)
        problems.push_back("the player can climb out of the top");
    int unreached = 0;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y + 1 < h; ++y) {
            const std::uint8_t below = typeAt(room, x, y + 1);
            const bool ground = below == Tile::SOLID || below == Tile::PLATFORM;
            if (typeAt(room, x, y) != Tile::SOLID && ground && places.count({ x, y }) == 0)
                ++unreached;
        }
    }
    if (unreached > 0)
        problems.push_back(std::to_string(unreached) + " places to stand cannot be reached");

    // The teleporter ring: columns to arrive on and a flat spot to leave from, three tiles of ground with two
    // free rows over them, under open sky. An arrival takes up three columns; an island whose teleporter leaves
    // from its flat spot needs one arrival, but the islands keep room for two (the shop's hut leaves it less).
    int surfaceColumns = 0;
    for (int x = 0; x < w; ++x)
        surfaceColumns += surfaceOf(room, x) > 0 ? 1 : 0;
    if (surfaceColumns < (shop ? 3 : 6))
        problems.push_back("too few columns of ground for teleporter arrivals");
    const auto freeAt = [&](int x, int y) {
        const std::uint8_t t = typeAt(room, x, y);
        return x >= 0 && x < w && y >= 0 && t != Tile::SOLID && t != Tile::PLATFORM;
    };
    int departures = 0;
    for (int x = 1; x + 1 < w; ++x) {
        const int y = surfaceOf(room, x) - 1;
        if (y < 1)
            continue;
        bool fits = solidAt(room, x - 1, y + 1) && solidAt(room, x + 1, y + 1);
        for (int dx = -1; dx <= 1 && fits; ++dx)
            fits = freeAt(x + dx, y) && freeAt(x + dx, y - 1) && surfaceOf(room, x + dx) == y + 1;
        departures += fits ? 1 : 0;
    }
    if (departures == 0)
        problems.push_back("no flat ground for a teleporter to stand on");

    // The fittings.
    int chests = 0;
    int treasureChests = 0;
    int books = 0;
    for (const EntityLocation& location : room.entityLocations) {
        const int x = static_cast<int>(location.x) / 16;
        const int y = static_cast<int>(location.y) / 16;
        if (places.count({ x, y }) == 0 || !solidAt(room, x, y + 1))
            problems.push_back(location.type + " is not on reachable ground");
        const EntityVariable* chestType = location.findVariable("chestType");
        const EntityVariable* doodadType = location.findVariable("doodadType");
        if (location.type == "Chest")
            ((chestType != nullptr && chestType->getInt() == 1) ? treasureChests : chests) += 1;
        else if (location.type == "Doodad" && doodadType != nullptr && doodadType->getInt() == 14)
            ++books;
        else
            problems.push_back("holds an unexpected " + location.type);
    }
    const bool treasure = (type & Room::BIT_TREASURE) != 0;
    const bool pedestal = (type & Room::BIT_BOOK_PEDESTAL) != 0;
    if (treasure != (treasureChests == 1) || treasureChests > 1)
        problems.push_back(
            treasure ? "a treasure island needs one treasure chest" : "a treasure chest off a treasure island");
    if (pedestal != (books == 1) || books > 1)
        problems.push_back(
            pedestal ? "a pedestal island needs one book pedestal" : "a book pedestal off a pedestal island");
    if (!shop && chests != (wide ? 2 : 1))
        problems.push_back(wide ? "a wide island needs two chests" : "an island needs one chest");

    if (shop) {
        int counters = 0;
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) {
                if (typeAt(room, x, y) != Tile::SHOP_COUNTER)
                    continue;
                ++counters;
                // The keeper and the goods lie to the right of a counter in the left half.
                const int door = x + 3;
                if (x >= w / 2 || !solidAt(room, x, y + 1) || places.count({ x, y }) == 0)
                    problems.push_back("the shop counter is not on reachable ground in the left half");
                if (typeAt(room, door, y) != Tile::EMPTY || !solidAt(room, door, y - 1))
                    problems.push_back("the shop door is not an opening under the lintel");
                // With the door shut nothing beyond it joins the counter, and the goods have their row.
                std::set<Spot> seen { { x, y } };
                std::deque<Spot> queue { { x, y } };
                bool leaks = false;
                while (!queue.empty()) {
                    const auto [cx, cy] = queue.front();
                    queue.pop_front();
                    if (cx == door + 1 && cy == y) {
                        leaks = true;
                        break;
                    }
                    for (const Spot& next :
                        { Spot { cx - 1, cy }, Spot { cx + 1, cy }, Spot { cx, cy - 1 }, Spot { cx, cy + 1 } }) {
                        if (next == Spot { door, y } || next.first < 0 || next.first >= w || next.second < 0
                            || next.second >= h || solidAt(room, next.first, next.second))
                            continue;
                        if (seen.insert(next).second)
                            queue.push_back(next);
                    }
                }
                if (leaks)
                    problems.push_back("the shop door is not the only way to the goods");
                int goods = 0;
                for (int gx = door + 1; gx < w && typeAt(room, gx, y) == Tile::EMPTY && solidAt(room, gx, y + 1); ++gx)
                    ++goods;
                if (goods < 5)
                    problems.push_back("the goods have fewer than five tiles of floor");
            }
        }
        if (counters != 1)
            problems.push_back("a shop island needs one shop counter");
        return finish();
    }

    // A shrine's spot (odd column, two tiles wide, three free rows over ground) and, on plain islands, a branch
    // entrance's (free sides and top over three tiles of rock, away from the cell's sides).
    bool shrine = false;
    for (int x = 1; x + 1 < w && !shrine; x += 2) {
        for (int y = 3; y + 1 < h && !shrine; ++y) {
            bool fits = true;
            for (int dx = 0; dx < 2 && fits; ++dx) {
                const std::uint8_t ground = typeAt(room, x + dx, y + 1);
                fits = ground == Tile::SOLID || ground == Tile::PLATFORM;
                for (int dy = 0; dy < 3 && fits; ++dy)
                    fits = typeAt(room, x + dx, y - dy) == Tile::EMPTY;
            }
            shrine = fits;
        }
    }
    if (!shrine && !pedestal)
        problems.push_back("no flat spot for a shrine");
    if (!treasure && !pedestal) {
        bool branch = false;
        for (int x = 2; x <= w - 3 && !branch; ++x) {
            const int y = surfaceOf(room, x) - 1;
            branch = y >= 1 && freeAt(x - 1, y) && freeAt(x + 1, y) && freeAt(x, y - 1)
                && typeAt(room, x, y) == Tile::EMPTY && solidAt(room, x - 1, y + 1) && solidAt(room, x + 1, y + 1);
        }
        if (!branch)
            problems.push_back("no spot for a branch entrance");
    }
    return finish();
}

} // namespace roomauthor

#include "rooms/RoomAuthor.h"
#include "rooms/RoomDice.h"
#include "rooms/RoomOutline.h"

#include "level/EntityLocation.h"
#include "level/Room.h"
#include "level/Tile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

// The floating islands of the island floors. Every island room is open sky with one island in it, clear of the
// cell's side columns and bottom row so that islands side by side never fuse and the undersides have room to
// hang. An island takes one of six looks, rotating with the variant: a rolling crown over a tapering keel, a
// walled plateau of old laid stone with steep sides and standing stones, a tilted island climbing in steps, a
// hollow with a spring in it, a tor over a deep spire, or a smaller island with a stepping stone floating off
// its end (on a wide island, two islands joined by a plank bridge). One-way planks to hop about on and the
// plants on the turf vary as well. The shop is a one-cell island with a tall hut whose only way in is its door;
// the sky cells are empty. Shapes come from a small generator seeded by the type, the variant and the attempt,
// so every build draws the same rooms.

namespace roomauthor {

namespace {

using Spot = std::pair<int, int>;

// The island rock: rough rock for most islands, laid stone for the walled plateaus (auto-tiled group keys), and
// the hut's timber.
constexpr std::int16_t ISLAND_ROCK = 144;
constexpr std::int16_t ISLAND_MASONRY = 152;
constexpr std::int16_t HUT_WALL = 120;
// Plain scenery cells of the layers that do not collide: the plants on the turf, the standing stones of the
// plateaus and the posts behind the hut's walls.
constexpr std::int16_t FLORA[] = { 7, 15, 39, 47 };
constexpr std::int16_t BACK_STONE[] = { 6, 14 };
constexpr std::int16_t BACK_POST = 38;

constexpr int PLAIN_ISLAND = Room::BIT_LEFT | Room::BIT_UP | Room::BIT_RIGHT;
constexpr int WIDE_ISLAND = PLAIN_ISLAND | Room::BIT_UP_2 | Room::BIT_WIDE;

// The looks of an island.
enum IslandLook { LOOK_ROLLING, LOOK_PLATEAU, LOOK_TILTED, LOOK_HOLLOW, LOOK_TOR, LOOK_STEPPING, ISLAND_LOOKS };
// The shapes of the rock under the turf.
enum KeelShape { KEEL_TAPER, KEEL_BLOCK, KEEL_TILT, KEEL_LOBES, KEEL_SPIRE, KEEL_RAFT };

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
    std::int16_t mid(int x, int y) const
    {
        return (x < 0 || y < 0 || x >= w || y >= h) ? MID_EMPTY : mids[static_cast<std::size_t>(y * w + x)];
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

// One body of rock of an island: its first and last column.
struct Body {
    int first = 0;
    int last = -1;
};

// The turf line of a body from first to last in the crown's shape: rows from high (the highest turf) to low.
void shapeCrown(std::vector<int>& top, int shape, int first, int last, int low, int high, Dice& dice)
{
    Outline outline(static_cast<int>(top.size()), low, 0);
    shapeFloor(outline, shape, first, last, low, high, dice);
    for (int x = first; x <= last; ++x)
        top[static_cast<std::size_t>(x)] = outline.floorOf(x);
}

// Fills a body with rock from its turf down to its keel in the keel's shape; base is the crown's usual row and
// depth how far the keel hangs below it.
void fillBody(Plan& plan, const std::vector<int>& top, const Body& body, int keelShape, int base, int depth,
    std::int16_t rock, Dice& dice)
{
    const int span = body.last - body.first + 1;
    const bool deepLeft = dice.chance(50);
    const int lobeA = body.first + span / 4 + dice.below(2);
    const int lobeB = body.last - span / 4 - dice.below(2);
    int peak = body.first + span / 2;
    for (int x = body.first; x <= body.last; ++x) {
        if (top[static_cast<std::size_t>(x)] < top[static_cast<std::size_t>(peak)])
            peak = x;
    }
    for (int x = body.first; x <= body.last; ++x) {
        const int t = top[static_cast<std::size_t>(x)];
        const int fromEdge = std::min(x - body.first, body.last - x);
        int keel = base + 1 + std::min(fromEdge, depth);
        switch (keelShape) {
        case KEEL_BLOCK:
            // Steep sides, a flat bottom with a notch now and then.
            keel = fromEdge == 0 ? t + 1 : base + depth - (fromEdge >= 2 && dice.chance(12) ? 1 : 0);
            break;
        case KEEL_TILT: {
            // Deepest under one end.
            const int along = deepLeft ? body.last - x : x - body.first;
            keel = base + 1 + std::min(fromEdge + 1, along * (depth + 2) / std::max(1, span));
            break;
        }
        case KEEL_LOBES:
            // Two lobes hanging under the thirds.
            keel = base + 1
                + std::min(fromEdge + 1, std::max(0, depth + 1 - std::min(std::abs(x - lobeA), std::abs(x - lobeB))));
            break;
        case KEEL_SPIRE:
            // A spire under the highest turf.
            keel = base + std::max(std::min(fromEdge, 1), depth + 2 - std::abs(x - peak));
            break;
        case KEEL_RAFT:
            // A raft with a flat bottom just under the crown's usual row.
            keel = base + (fromEdge >= 1 ? 1 : 0);
            break;
        default:
            break;
        }
        keel = std::clamp(keel, t, plan.h - 2);
        for (int y = t; y <= keel; ++y)
            plan.set(x, y, Tile::SOLID, rock);
    }
}

// One-way planks over the turf: the plank row two rows over the turf of the column the player jumps from, at
// least one free row over the turf under every plank.
bool layPlank(Plan& plan, const std::vector<int>& top, int x0, int length)
{
    if (x0 < 1 || x0 + length > plan.w - 1)
        return false;
    const auto turf = [&](int x) { return top[static_cast<std::size_t>(x)]; };
    int from = -1;
    for (const int x : { x0 - 1, x0 + length }) {
        if (turf(x) < plan.h && (from < 0 || turf(x) < from))
            from = turf(x);
    }
    if (from < 0)
        return false;
    const int row = from - 2;
    if (row < 3)
        return false;
    for (int x = x0; x < x0 + length; ++x) {
        if (turf(x) < row + 2 || plan.get(x, row) != Tile::EMPTY)
            return false;
    }
    for (int x = x0; x < x0 + length; ++x)
        plan.set(x, row, Tile::PLATFORM, MID_PLATFORM);
    return true;
}

// The shop: a flat island with the counter on the left and the hut on the right, reaching up out of sight:
// its door under the lintel is the only way to the goods. The floor's height, the counter's place, a step on the
// porch and the keel vary.
void drawShopIsland(Plan& plan, int variant, Dice& dice)
{
    const int w = plan.w;
    const int h = plan.h;
    const int floorRow = h - 3 - (h >= 10 ? dice.below(2) : 0);
    const int left = 1;
    const int right = w - 2;
    std::vector<int> top(static_cast<std::size_t>(w), h);
    for (int x = left; x <= right; ++x)
        top[static_cast<std::size_t>(x)] = floorRow;
    const int counter = 2 + variant % 2;
    if (dice.chance(50))
        top[static_cast<std::size_t>(left)] = floorRow - 1; // a step at the porch's end
    static constexpr int KEELS[] = { KEEL_TAPER, KEEL_BLOCK, KEEL_RAFT };
    fillBody(
        plan, top, { left, right }, KEELS[dice.below(3)], floorRow, std::max(1, h - 2 - floorRow), ISLAND_ROCK, dice);
    const int door = counter + 3;
    plan.set(counter, floorRow - 1, Tile::SHOP_COUNTER, MID_SHOP);
    for (int y = 0; y < floorRow - 1; ++y)
        plan.set(door, y, Tile::SOLID, HUT_WALL);
    const int roof = 2 + (floorRow - 1 >= 6 ? dice.below(2) : 0);
    for (int x = door + 1; x <= right; ++x) {
        for (int y = 0; y < roof; ++y)
            plan.set(x, y, Tile::SOLID, HUT_WALL);
    }
    for (int y = 0; y < floorRow; ++y)
        plan.set(right, y, Tile::SOLID, HUT_WALL);
}

// A plain or wide island in the look; the fittings' columns are left to the caller. Returns the turf row per
// column (h where the column holds no rock).
std::vector<int> drawIsland(Plan& plan, int look, bool wide, Dice& dice)
{
    const int w = plan.w;
    const int h = plan.h;
    std::vector<int> top(static_cast<std::size_t>(w), h);
    const int base = std::max(4, h / 2 - 1 + dice.below(3));
    const int high = std::max(3, base - 2);
    const int depth = 2 + dice.below(2);
    const int left = 1 + dice.below(2);
    const int right = w - 2 - dice.below(2);
    std::vector<Body> bodies;
    std::vector<int> keels;
    int crown = FLOOR_ROLLING;
    bool droop = true;
    std::int16_t rock = ISLAND_ROCK;
    switch (look) {
    case LOOK_PLATEAU:
        crown = dice.chance(50) ? FLOOR_FLAT : FLOOR_TERRACES;
        keels = { KEEL_BLOCK };
        droop = false;
        rock = ISLAND_MASONRY;
        break;
    case LOOK_TILTED:
        crown = FLOOR_STAIRS;
        keels = { KEEL_TILT };
        break;
    case LOOK_HOLLOW:
        crown = dice.chance(50) ? FLOOR_FLAT : FLOOR_ROLLING;
        keels = { dice.chance(50) ? KEEL_LOBES : KEEL_TAPER };
        break;
    case LOOK_TOR:
        crown = FLOOR_MOUND;
        keels = { KEEL_SPIRE };
        break;
    case LOOK_STEPPING:
        crown = dice.chance(50) ? FLOOR_FLAT : FLOOR_ROLLING;
        keels = { dice.chance(50) ? KEEL_TAPER : KEEL_RAFT, KEEL_RAFT };
        break;
    default:
        keels = { dice.chance(60) ? KEEL_TAPER : KEEL_LOBES };
        break;
    }
    if (look == LOOK_STEPPING && wide) {
        // Two islands with a gap of three to five columns between them.
        const int gap = 3 + dice.below(3);
        const int split = w / 2 - gap / 2 + dice.below(5) - 2;
        bodies = { { left, split - 1 }, { split + gap, right } };
        keels = { keels[0], dice.chance(50) ? KEEL_TAPER : KEEL_LOBES };
    } else if (look == LOOK_STEPPING) {
        // The island and a stepping stone of two or three columns off one end, over a gap of one or two.
        const int stone = 2 + dice.below(2);
        const int gap = 1 + dice.below(2);
        if (dice.chance(50))
            bodies = { { left + stone + gap, right }, { left, left + stone - 1 } };
        else
            bodies = { { left, right - stone - gap }, { right - stone + 1, right } };
    } else {
        bodies = { { left, right } };
    }
    for (std::size_t b = 0; b < bodies.size(); ++b) {
        const Body& body = bodies[b];
        const bool stone = look == LOOK_STEPPING && !wide && b == 1;
        if (stone)
            continue;
        shapeCrown(top, crown, body.first, body.last, base, high, dice);
        if (droop) {
            for (const int x : { body.first, body.last })
                top[static_cast<std::size_t>(x)] = std::min(top[static_cast<std::size_t>(x)] + 1, h - 3);
        } else if (crown == FLOOR_FLAT) {
            // A flat plateau keeps a shoulder a row lower at one end.
            const int length = 2 + dice.below(2);
            const bool atLeft = dice.chance(50);
            for (int i = 0; i < length; ++i) {
                int& t = top[static_cast<std::size_t>(atLeft ? body.first + i : body.last - i)];
                t = std::min(t + 1, h - 3);
            }
        }
    }
    if (look == LOOK_STEPPING && !wide) {
        // The stone floats level with the island's near end or one row off it.
        const Body& main = bodies[0];
        const Body& stone = bodies[1];
        const int nearEnd = stone.first < main.first ? main.first : main.last;
        const int row = std::clamp(top[static_cast<std::size_t>(nearEnd)] + dice.below(3) - 1, 3, h - 3);
        for (int x = stone.first; x <= stone.last; ++x)
            top[static_cast<std::size_t>(x)] = row;
    }
    if (look == LOOK_STEPPING && wide) {
        // The facing ends meet the bridge level with each other.
        const int a = bodies[0].last;
        const int b = bodies[1].first;
        const int row = std::max(top[static_cast<std::size_t>(a)], top[static_cast<std::size_t>(b)]);
        for (const int x : { a, b }) {
            int& t = top[static_cast<std::size_t>(x)];
            t = row;
            int& inner = top[static_cast<std::size_t>(x == a ? x - 1 : x + 1)];
            inner = std::clamp(inner, row - 2, row + 2);
        }
    }
    for (std::size_t b = 0; b < bodies.size(); ++b)
        fillBody(plan, top, bodies[b], keels[std::min(b, keels.size() - 1)], base, depth, rock, dice);
    if (look == LOOK_STEPPING && wide) {
        const int row = top[static_cast<std::size_t>(bodies[0].last)];
        for (int x = bodies[0].last + 1; x < bodies[1].first; ++x)
            plan.set(x, row, Tile::PLATFORM, MID_PLATFORM);
    }

    if (look == LOOK_HOLLOW) {
        // A spring two columns wide in a hollow, filled to its lower rim.
        for (int tries = 0; tries < 8; ++tries) {
            const int x0 = left + 3 + dice.below(std::max(1, right - left - 6));
            if (x0 + 2 > right - 2)
                continue;
            const int rimA = top[static_cast<std::size_t>(x0 - 1)];
            const int rimB = top[static_cast<std::size_t>(x0 + 2)];
            const int surface = std::max(rimA, rimB);
            const int bottom = surface + 1 + (dice.chance(40) ? 1 : 0);
            if (std::abs(rimA - rimB) > 1 || bottom > h - 3)
                continue;
            for (int x = x0; x <= x0 + 1; ++x) {
                int keel = bottom;
                for (int y = 0; y < h; ++y)
                    keel = plan.get(x, y) == Tile::SOLID ? std::max(keel, y) : keel;
                for (int y = 0; y < bottom; ++y) {
                    const bool water = y >= surface;
                    plan.set(x, y, water ? Tile::WATER : Tile::EMPTY, water ? MID_WATER : MID_EMPTY);
                }
                for (int y = bottom; y <= keel; ++y)
                    plan.set(x, y, Tile::SOLID, rock);
                top[static_cast<std::size_t>(x)] = bottom;
            }
            break;
        }
    }

    // Planks to hop about on: one over the turf on most islands, none on the plateaus' flat tops, a second on
    // a wide one.
    const int planks = look == LOOK_PLATEAU ? dice.below(2) : (wide ? 1 + dice.below(2) : (dice.chance(60) ? 1 : 0));
    for (int i = 0, tries = 0; i < planks && tries < 12; ++tries) {
        const int length = 2 + dice.below(3);
        const int x0 = left + 2 + dice.below(std::max(1, right - left - length - 3));
        bool clear = true;
        for (int x = x0 - 1; x <= x0 + length && clear; ++x)
            clear = plan.get(x, top[static_cast<std::size_t>(std::clamp(x, 0, w - 1))] - 1) != Tile::WATER;
        if (clear && layPlank(plan, top, x0, length))
            ++i;
    }
    return top;
}

} // namespace

std::vector<std::pair<int, int>> islandRoomPlan()
{
    return { { 0, 1 }, { PLAIN_ISLAND, 8 }, { WIDE_ISLAND, 6 }, { PLAIN_ISLAND | Room::BIT_SHOP, 3 },
        { PLAIN_ISLAND | Room::BIT_TREASURE, 3 }, { WIDE_ISLAND | Room::BIT_TREASURE, 3 },
        { PLAIN_ISLAND | Room::BIT_BOOK_PEDESTAL, 3 }, { WIDE_ISLAND | Room::BIT_BOOK_PEDESTAL, 3 } };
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
    // The looks rotate with the variant (and with the type, so that the first islands of the types differ); a
    // look that finds no shape in forty attempts gives way to the next.
    const int look = (variant + (roomType >> 8) + attempt / 40) % ISLAND_LOOKS;

    if (island && shop) {
        drawShopIsland(plan, variant, dice);
    } else if (island) {
        const std::vector<int> top = drawIsland(plan, look, wide, dice);
        const auto standRow = [&](int x) { return top[static_cast<std::size_t>(x)] - 1; };
        // The fittings stand on the turf, spread along the island: chests (two on a wide island), and the
        // treasure chest or the book pedestal of the special islands.
        std::vector<int> columns;
        for (int x = 2; x <= w - 3; ++x) {
            if (top[static_cast<std::size_t>(x)] < h && plan.get(x, standRow(x)) == Tile::EMPTY
                && plan.get(x, standRow(x) + 1) == Tile::SOLID)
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
    // The plants of this island: one or two kinds of the four.
    const std::int16_t flora = FLORA[dice.below(4)];
    const std::int16_t otherFlora = FLORA[dice.below(4)];
    const int floraChance = 20 + dice.below(25);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            Tile& tile = room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            tile.type = plan.get(x, y);
            tile.midground = plan.mid(x, y);
            const std::int16_t under = plan.mid(x, y + 1);
            if (tile.type == Tile::EMPTY && plan.get(x, y + 1) == Tile::SOLID
                && (under == ISLAND_ROCK || under == ISLAND_MASONRY) && dice.chance(floraChance))
                tile.foreground = dice.chance(70) ? flora : otherFlora;
            if (tile.midground == HUT_WALL)
                tile.background = BACK_POST;
        }
    }
    // The plateaus and tors carry a standing stone or two, behind the player.
    if (island && !shop && (look == LOOK_PLATEAU || look == LOOK_TOR)) {
        const int stones = 1 + dice.below(wide ? 3 : 2);
        for (int i = 0; i < stones; ++i) {
            const int x = 2 + dice.below(std::max(1, w - 4));
            const int ground = surfaceOf(room, x);
            if (ground < 3
                || room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(ground - 1)].type != Tile::EMPTY)
                continue;
            const int tall = 1 + dice.below(3);
            for (int y = ground - 1; y >= std::max(0, ground - tall); --y) {
                Tile& tile = room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
                if (tile.type == Tile::EMPTY)
                    tile.background = BACK_STONE[dice.below(2)];
            }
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
    // And back: a teleporter may set the player down anywhere on the island, so no drop may be too deep to climb
    // back up: every place on the island leads to every other (the bottom row stands for a fall off the island).
    const auto onIsland = [&](const std::vector<Spot>& spots) {
        return std::count_if(spots.begin(), spots.end(), [&](const Spot& spot) { return spot.second + 1 < h; });
    };
    const auto islandPlaces = onIsland(reach.places);
    int stranded = 0;
    for (const Spot& place : reach.places) {
        if (place.second + 1 < h)
            stranded += onIsland(walkRoom(room, place.first, place.second, true).places) < islandPlaces ? 1 : 0;
    }
    if (stranded > 0)
        problems.push_back(std::to_string(stranded) + " places to stand lead nowhere back");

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

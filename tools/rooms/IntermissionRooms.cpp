#include "rooms/RoomAuthor.h"
#include "rooms/RoomDice.h"

#include "level/EntityLocation.h"
#include "level/Room.h"
#include "level/Tile.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

// The rest stops between floors, one room per intermission type, all one cell of the act's size. Every room
// is a walk from the left, where the party arrives at (1, h - 11), to the right end, past a save point, a
// bonfire and a row of graves (one per player slot, the fallen wait there). The camp (type 4) and its other side
// (type 9) lie lower under the open night sky with both side edges open and no save point of their own; the camp
// keeps its floor at row h - 3 where the new run's fixed objects stand. The shapes are drawn from a small generator seeded by the type, so
// every build draws the same rooms.

namespace roomauthor {

namespace {

enum class Look { CAVE, FOREST, NIGHT, CAMP, CLOUDS };

Look lookOf(int type)
{
    switch (type) {
    case 1:
    case 3:
    case 5:
    case 6:
        return Look::FOREST;
    case 2:
        return Look::NIGHT;
    case 4:
    case 9:
        return Look::CAMP;
    case 8:
    case 10:
    case 11:
    case 13:
    case 14:
        return Look::CLOUDS;
    default:
        return Look::CAVE;
    }
}

// Midground indices (the editor derives the tile types from them) and the group keys of each look's ground.
constexpr std::int16_t CAVE_BACKDROP = 16;
// Plain (not auto-tiled) scenery cells of the other layers.
constexpr std::int16_t FAR_HILLS = 33;
constexpr std::int16_t BACK_POST = 38;
constexpr std::int16_t FORE_TUFT = 7;
constexpr std::int16_t FORE_RUBBLE = 15;

std::int16_t groundOf(Look look)
{
    switch (look) {
    case Look::CAVE:
        return 16;
    case Look::FOREST:
        return 80;
    case Look::NIGHT:
        return 88;
    case Look::CAMP:
        return 24;
    case Look::CLOUDS:
        return 152;
    }
    return 16;
}

// xorshift32: the room shapes do not touch the game's generator.
struct Dice : SaltedDice {
    explicit Dice(std::uint32_t seed)
        : SaltedDice(seed, 0x9E3779B9u)
    {
    }
};

struct Plan {
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> cells; // row-major tile types
    std::uint8_t& at(int x, int y) { return cells[static_cast<std::size_t>(y * w + x)]; }
    std::uint8_t get(int x, int y) const
    {
        return (x < 0 || y < 0 || x >= w || y >= h) ? Tile::SOLID : cells[static_cast<std::size_t>(y * w + x)];
    }
};

// Players who arrive at a rest stop are walked right until they are this far in from the left edge (the engine's
// intermission step does it every step), so nothing a player must stand at may lie in that strip.
constexpr int WALK_IN_PIXELS = 64;
// The save point's column in a rest stop: clear of the walk-in strip, so that a player standing still beside
// it (the player's box over its 16-pixel body) is not walked away from it.
constexpr int SAVE_POINT_COLUMN = WALK_IN_PIXELS / 16 + 1;

EntityLocation placed(const char* type, int tileX, int footRow, int tilesHigh)
{
    return EntityLocation(type, 16.f * static_cast<float>(tileX), 16.f * static_cast<float>(footRow + 1 - tilesHigh));
}

// The height in tiles of the objects an intermission holds, for finding their feet.
int tilesHighOf(const std::string& type)
{
    return type == "Bonfire" ? 2 : 1;
}

std::string nameOf(const Room& room)
{
    std::ostringstream out;
    out << "intermission room " << (room.uid.empty() ? std::string("(no uid)") : room.uid) << " (type " << room.roomType
        << ")";
    return out.str();
}

} // namespace

Room drawIntermissionRoom(int type, int width, int height)
{
    const Look look = lookOf(type);
    const bool camp = look == Look::CAMP;
    Dice dice(static_cast<std::uint32_t>(type) + 101u);
    Plan plan { width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height), Tile::EMPTY) };
    const int w = width;
    const int h = height;

    // The ground line: the row of the solid tile under each column. The ends (the left one as far as the save
    // point, so the party walks in and up to it on level ground), the clearing round the fire, the pool and, at
    // the camp, the fixed places stay level; elsewhere it rolls by at most one row per column.
    const int base = camp ? h - 3 : h - 10;
    const int fireX = camp ? 10 : w / 2 - 1;
    const bool pool = !camp && (type % 3 == 1 || type == 12);
    const int poolX = 8;
    const auto flat = [&](int x) {
        if (x <= SAVE_POINT_COLUMN + 1 || x >= w - 7 || std::abs(x - fireX) <= 3)
            return true;
        if (pool && x >= poolX - 2 && x <= poolX + 5)
            return true;
        if (type == 4)
            return x < 25 || x > 29; // the camp is level but for a mound before the graves
        if (type == 9)
            return x >= 13 && x <= 17; // round the second exit
        return false;
    };
    std::vector<int> ground(static_cast<std::size_t>(w), base);
    int rise = 0;
    for (int x = 0; x < w; ++x) {
        if (flat(x)) {
            rise = 0;
        } else {
            const int wanted = std::clamp(rise + dice.below(3) - 1, camp ? -1 : -2, camp ? 0 : 2);
            // A level stretch is met at most one row off.
            rise = (x + 1 < w && flat(x + 1)) ? std::clamp(wanted, -1, 1) : wanted;
        }
        ground[static_cast<std::size_t>(x)] = base + rise;
    }
    for (int x = 0; x < w; ++x) {
        for (int y = ground[static_cast<std::size_t>(x)]; y < h; ++y)
            plan.at(x, y) = Tile::SOLID;
    }
    const auto groundOfColumn = [&](int x) { return ground[static_cast<std::size_t>(x)]; };

    // Cave ceilings: a roof that hangs lower in places, never within six rows of the ground.
    if (look == Look::CAVE) {
        int roof = 3 + dice.below(3);
        for (int x = 0; x < w; ++x) {
            roof = std::clamp(roof + dice.below(3) - 1, 2, 6);
            const int lowest = groundOfColumn(x) - 6;
            for (int y = 0; y <= std::min(roof, lowest); ++y)
                plan.at(x, y) = Tile::SOLID;
            if (dice.below(6) == 0 && roof + 1 <= lowest - 1)
                plan.at(x, roof + 1) = Tile::SOLID; // a stalactite
        }
        // The walls close in above the walk.
        for (int y = 0; y < base - 4; ++y) {
            plan.at(0, y) = Tile::SOLID;
            plan.at(w - 1, y) = Tile::SOLID;
        }
    }

    // A pool dug two rows into the level ground.
    if (pool) {
        for (int x = poolX; x < poolX + 4; ++x) {
            for (int y = base; y < base + 2; ++y)
                plan.at(x, y) = Tile::WATER;
        }
    }

    // Boughs and ledges to climb about on in the open: one-way platforms in two tiers, each within a jump.
    if (look != Look::CAVE && type != 4) {
        for (int start = 5 + dice.below(3); start + 5 < w - 8; start += 8 + dice.below(4)) {
            bool clear = true;
            for (int x = start; x < start + 5; ++x)
                clear = clear && std::abs(x - fireX) > 3 && !(pool && x >= poolX - 1 && x <= poolX + 4)
                    && std::abs(x - SAVE_POINT_COLUMN) > 1
                    && !(type == 9 && x >= 13 && x <= 17);
            if (!clear)
                continue;
            int top = h;
            for (int x = start; x < start + 3; ++x)
                top = std::min(top, groundOfColumn(x));
            for (int x = start; x < start + 3; ++x)
                plan.at(x, top - 2) = Tile::PLATFORM;
            if (dice.below(2) == 0) {
                for (int x = start + 2; x < start + 5; ++x)
                    plan.at(x, top - 4) = Tile::PLATFORM;
            }
        }
    }

    std::vector<EntityLocation> entities;
    entities.push_back(placed("Bonfire", fireX, groundOfColumn(fireX) - 1, 2));
    if (type == 4) {
        // A deck over the camp's middle, reached by a ladder: the training dummy and the switch stand on it.
        const int deck = h - 9;
        for (int x = 22; x <= 30; ++x)
            plan.at(x, deck) = Tile::PLATFORM;
        for (int y = deck - 1; y < h - 3; ++y)
            plan.at(21, y) = LADDER;
    }
    // A rest stop's save point, where the party saves and quits. The camp's two sides have none: the run has
    // not begun there (nothing would take up a save-and-quit), and the engine puts the camp's load point in.
    if (!camp) {
        entities.push_back(
            placed("LoadSavePoint", SAVE_POINT_COLUMN, groundOfColumn(SAVE_POINT_COLUMN) - 1, 1));
        entities.back().variables.emplace_back("mode", std::int32_t(0));
    }
    // The graves: a row of four on the way out, one per player slot, short of where the stop ends (the camp is
    // left through its exit tile, so its graves may lie further right).
    const int firstGrave = type == 4 ? w - 10 : w - 16;
    for (int i = 0; i < 4; ++i) {
        const int x = firstGrave + 2 * i;
        entities.push_back(placed("Grave", x, groundOfColumn(x) - 1, 1));
    }

    Room room(INTERMISSION_ACT, type, 1, 1, w, h);
    room.roomType = type;
    const std::int16_t groundKey = groundOf(look);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            Tile& tile = room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            tile.type = plan.get(x, y);
            switch (tile.type) {
            case Tile::SOLID:
                tile.midground = groundKey;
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
            tile.background = (look == Look::CAVE && tile.type != Tile::SOLID) ? CAVE_BACKDROP : -1;
        }
    }

    // Scenery, drawn on the layers that do not collide: far hills under the open sky, tree trunks in the woods,
    // the deck's posts at the camp, and tufts and rubble on the ground.
    const auto empty = [&](int x, int y) { return plan.get(x, y) == Tile::EMPTY; };
    if (look == Look::FOREST || look == Look::NIGHT || look == Look::CAMP) {
        int hill = base - 6 - dice.below(3);
        for (int x = 0; x < w; ++x) {
            hill = std::clamp(hill + dice.below(3) - 1, base - 9, base - 3);
            for (int y = hill; y < groundOfColumn(x); ++y)
                room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].farground = FAR_HILLS;
        }
    }
    if (look == Look::FOREST) {
        for (int x = 2 + dice.below(4); x < w - 2; x += 5 + dice.below(5)) {
            for (int y = 0; y < groundOfColumn(x); ++y)
                room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].background = BACK_POST;
        }
    }
    if (type == 4) {
        for (int x : { 22, 30 }) {
            for (int y = h - 8; y < h - 3; ++y)
                room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].background = BACK_POST;
        }
    }
    for (int x = 0; x < w; ++x) {
        const int y = groundOfColumn(x) - 1;
        if (y >= 0 && empty(x, y) && dice.below(3) == 0)
            room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)].foreground
                = look == Look::CAVE ? FORE_RUBBLE : FORE_TUFT;
    }
    // Fireflies drift in the night air over the woods and the camp, a few tiles over the ground (listed after the
    // bonfire, before the rest).
    if (look == Look::FOREST || look == Look::NIGHT || look == Look::CAMP) {
        for (int x = 6 + dice.below(4); x < w - 6; x += 9 + dice.below(6)) {
            const int y = groundOfColumn(x) - 3 - dice.below(3);
            if (y > 0 && empty(x, y))
                entities.insert(entities.begin() + 1, placed("Firefly", x, y, 1));
        }
    }
    room.entityLocations = std::move(entities);
    return room;
}

std::vector<std::string> checkIntermissionRoom(const Room& room, int width, int height)
{
    std::vector<std::string> problems;
    const auto finish = [&]() {
        for (std::string& problem : problems)
            problem = nameOf(room) + ": " + problem;
        return problems;
    };
    if (room.width != width || room.height != height || room.getCellsWide() != 1 || room.getCellsHigh() != 1
        || room.act != INTERMISSION_ACT) {
        problems.push_back("is not one cell of the act's size");
        return finish();
    }
    const int w = room.width;
    const int h = room.height;
    const int type = room.roomType;
    const auto typeAt = [&](int x, int y) {
        const Tile* tile = room.getTile(x, y);
        return tile == nullptr ? Tile::SOLID : tile->type;
    };
    const auto groundAt = [&](int x, int y) {
        const std::uint8_t below = typeAt(x, y + 1);
        return below == Tile::SOLID || below == Tile::PLATFORM;
    };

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

    const bool openTop = lookOf(type) == Look::CLOUDS;
    if (typeAt(1, h - 11) == Tile::SOLID)
        problems.push_back("the entrance tile (1," + std::to_string(h - 11) + ") is rock");
    const RoomReach reach = walkRoom(room, 1, h - 11, openTop);
    const std::set<std::pair<int, int>> places(reach.places.begin(), reach.places.end());
    if (reach.escaped)
        problems.push_back("the player can climb out of the open top");
    // The way on: the level ends the stop once the player is 100 pixels from its right edge.
    const int farColumn = (16 * w - 100 + 15) / 16;
    bool farReached = false;
    for (const auto& [x, y] : places)
        farReached = farReached || x >= farColumn;
    if (!farReached)
        problems.push_back("the walk from the entrance does not reach column " + std::to_string(farColumn));
    int unreached = 0;
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y + 1 < h; ++y) {
            if (typeAt(x, y) == Tile::EMPTY && groundAt(x, y) && places.count({ x, y }) == 0)
                ++unreached;
        }
    }
    if (unreached > 0)
        problems.push_back(std::to_string(unreached) + " places to stand cannot be reached from the entrance");

    const auto standsAt = [&](int x, int y, const std::string& what) {
        if (places.count({ x, y }) == 0 || typeAt(x, y + 1) != Tile::SOLID)
            problems.push_back(what + " (" + std::to_string(x) + "," + std::to_string(y) + ") is not reachable ground");
    };
    int graves = 0;
    int bonfires = 0;
    int savePoints = 0;
    for (const EntityLocation& location : room.entityLocations) {
        const int x = static_cast<int>(location.x) / 16;
        if (location.type == "Firefly") {
            // A firefly drifts round where it is put: in open air.
            if (typeAt(x, static_cast<int>(location.y) / 16) != Tile::EMPTY)
                problems.push_back("a firefly is not in open air");
            continue;
        }
        const int foot = static_cast<int>(location.y) / 16 + tilesHighOf(location.type) - 1;
        standsAt(x, foot, location.type);
        if (location.type == "Grave") {
            ++graves;
        } else if (location.type == "Bonfire") {
            ++bonfires;
        } else if (location.type == "LoadSavePoint") {
            const EntityVariable* mode = location.findVariable("mode");
            if (mode == nullptr || mode->getInt() != 0)
                problems.push_back("the load-save point is not in save mode");
            // A rest stop's arrivals are walked out of the strip along its left edge: a save point there
            // cannot be stood at.
            if (static_cast<int>(location.x) < WALK_IN_PIXELS)
                problems.push_back("the save point lies in the strip where arrivals are walked in");
            // ... and stands level with the way in, a walk from where they stop (no step to climb).
            if (foot != h - 11)
                problems.push_back("the save point does not stand level with the way in");
            ++savePoints;
        } else {
            problems.push_back("holds an unexpected " + location.type);
        }
        if (type != 4 && 16 * (x + 1) > 16 * w - 100)
            problems.push_back(location.type + " lies past where the stop ends");
    }
    if (graves < 4)
        problems.push_back("fewer than four graves");
    if (bonfires != 1)
        problems.push_back("needs one bonfire");
    const bool campSide = type == 4 || type == 9;
    if (!campSide && savePoints != 1)
        problems.push_back("needs one save point");
    if (campSide && savePoints != 0)
        problems.push_back("holds a save point, which the camp cannot use");

    if (type == 4 || type == 9) {
        // Both side edges open onto the next stretch of the camp.
        for (int x : { 0, w - 1 }) {
            bool open = false;
            for (int y = 0; y + 1 < h; ++y)
                open = open || places.count({ x, y }) != 0;
            if (!open)
                problems.push_back("the side edge at column " + std::to_string(x) + " cannot be walked to");
        }
    }
    if (type == 4) {
        const int cx = w / 2;
        // The start camp's entrance (the level generator's): a new run's party stands right of the caravan.
        standsAt(8, h - 4, "the camp's start");
        standsAt(cx - 2, h - 4, "the camp's exit");
    }
    if (type == 9)
        standsAt(15, 20, "the second exit");
    return finish();
}

} // namespace roomauthor

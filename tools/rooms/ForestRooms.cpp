#include "rooms/RoomAuthor.h"
#include "rooms/RoomDice.h"
#include "rooms/RoomOutline.h"

#include "base/Random.h"
#include "level/EntityLocation.h"
#include "level/Room.h"
#include "level/Tile.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

// The forest temple (act 6). A floor is a frame of forest and masonry around a block of temple halls joined
// into a maze. The halls are carved from dressed stone: a flat flagged floor with raised daises, hanging
// capitals under a vaulted ceiling, balconies of one-way planks and carved pillars behind. Side doors open the
// three rows over the floor row, up and down exits are a ladder in the middle two columns. Later looks climb
// in stairs and mounds, sink into a court of water, rise under an arched nave or roll under alcoves, and their
// closed sides may stand in. The frame rooms
// are never entered: the masonry of the temple's roof and left wall, and the lit forest floor and open air
// right of and below the temple. Shapes come from the game's generator seeded from the type, the look and the
// attempt, so every build draws the same rooms.

namespace roomauthor {

namespace {

// Auto-tiled group keys: the temple's dressed stone, the masonry of its frame, the forest's earth.
constexpr std::int16_t TEMPLE_STONE = 208;
constexpr std::int16_t FRAME_MASONRY = 216;
constexpr std::int16_t FOREST_EARTH = 80;
// Plain scenery cells of the other layers.
constexpr std::int16_t BACK_TEMPLE_WALL = 24;
constexpr std::int16_t BACK_PILLAR = 38;
constexpr std::int16_t FAR_TREES = 33;
constexpr std::int16_t FORE_VINE = 7;
constexpr std::int16_t FORE_TUFT = 15;

using Dice = GameDice;

// A room being painted: tile types, and the midground each type gets.
struct Canvas {
    Canvas(int w, int h, std::uint8_t fill, std::int16_t rock)
        : width(w)
        , height(h)
        , rock(rock)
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
    std::int16_t midground(std::uint8_t type) const
    {
        switch (type) {
        case Tile::SOLID:
            return rock;
        case Tile::PLATFORM:
            return MID_PLATFORM;
        case LADDER:
            return MID_LADDER;
        case Tile::WATER:
            return MID_WATER;
        default:
            return MID_EMPTY;
        }
    }
    int width;
    int height;
    std::int16_t rock;
    std::vector<std::uint8_t> cells;
};

Room toRoom(const Canvas& canvas, int type, std::vector<EntityLocation> entities)
{
    Room room(FOREST_ACT, type, 1, 1, canvas.width, canvas.height);
    room.roomType = type;
    room.setRoomTypeFlags();
    for (int x = 0; x < canvas.width; ++x) {
        for (int y = 0; y < canvas.height; ++y) {
            Tile& tile = room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            tile.type = canvas.get(x, y);
            tile.midground = canvas.midground(tile.type);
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

bool isFrame(int type)
{
    return (type & Room::BIT_RUINS) == 0;
}

// The frame: masonry where the temple's roof and left wall stand, the lit forest elsewhere (earth in the
// bottom row of the grid, open air with a low bank of earth right of and below the temple).
Room drawFrameRoom(int type, int variant, int width, int height)
{
    Dice dice(0xF0E57u ^ static_cast<std::uint32_t>(type) * 2654435761u ^ static_cast<std::uint32_t>(variant));
    const bool lit = (type & Room::BIT_ARENA_STAGE_1) != 0;
    const bool bottom = (type & Room::BIT_ARENA_STAGE_5) != 0;
    const bool roofEdge = (type & Room::BIT_ARENA_STAGE_3) != 0 && lit; // the top-right corner
    Canvas c(width, height, Tile::SOLID, lit && !roofEdge ? FOREST_EARTH : FRAME_MASONRY);
    std::vector<int> ground(static_cast<std::size_t>(width), height); // first solid row per column
    if (lit && !roofEdge) {
        // Rolling forest ground: high in the bottom row of the grid, a low bank at the foot of the air cells.
        int row = bottom ? 2 + dice.below(2) : height - 1 - dice.below(2);
        for (int x = 0; x < width; ++x) {
            if (dice.chance(35))
                row = std::clamp(row + (dice.chance(50) ? 1 : -1), bottom ? 1 : height - 2, bottom ? 4 : height);
            ground[static_cast<std::size_t>(x)] = row;
        }
    } else if (roofEdge) {
        // The temple's roof steps down towards the open forest on the right.
        for (int x = 0; x < width; ++x)
            ground[static_cast<std::size_t>(x)] = x < width / 3 ? 0 : std::min(height, (x - width / 3) * 2);
    } else {
        std::fill(ground.begin(), ground.end(), 0);
    }
    for (int x = 0; x < width; ++x) {
        for (int y = 0; y < height; ++y)
            c.at(x, y) = y >= ground[static_cast<std::size_t>(x)] ? Tile::SOLID : Tile::EMPTY;
    }
    Room room = toRoom(c, type, {});
    for (int x = 0; x < width; ++x) {
        const int top = ground[static_cast<std::size_t>(x)];
        for (int y = 0; y < height; ++y) {
            Tile& tile = room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (tile.type == Tile::EMPTY && lit)
                tile.farground = FAR_TREES;
            if (tile.type == Tile::EMPTY && y + 1 == top && lit && dice.chance(40))
                tile.foreground = FORE_TUFT;
        }
    }
    return room;
}

// A temple hall with the type's exits, or a treasure chamber.
Room drawTempleRoom(int type, int variant, int attempt, const DoorConvention& doors)
{
    std::uint32_t seed = 0x7E3B1E5u;
    for (const int part : { type, variant, attempt })
        seed = (seed ^ static_cast<std::uint32_t>(part)) * 16777619u;
    Dice dice(seed);
    const int w = doors.width;
    const int h = doors.height;
    const bool left = (type & Room::BIT_LEFT) != 0;
    const bool up = (type & Room::BIT_UP) != 0;
    const bool right = (type & Room::BIT_RIGHT) != 0;
    const bool down = (type & Room::BIT_DOWN) != 0;
    const bool treasure = (type & Room::BIT_TREASURE) != 0;
    const int exits = int(left) + int(up) + int(right) + int(down);
    const int sx = doors.shaftX;
    const int floorRow = doors.doorBottom + 1; // the flagstones
    const auto shaft = [&](int x) { return (up || down) && x >= sx - 1 && x <= sx + 2; };

    // The hall: dead ends and treasure chambers are narrower around their exit.
    int first = 1;
    int last = w - 2;
    if (exits == 1) {
        const int span = w / 2 + 1 + dice.below(w / 4);
        if (left)
            last = span;
        else if (right)
            first = w - 1 - span;
        else {
            first = std::max(1, sx - 2 - dice.below(2));
            last = std::min(w - 2, sx + 3 + dice.below(2));
        }
    }
    Canvas c(w, h, Tile::SOLID, TEMPLE_STONE);
    // The standing row per column: the flagstones, with a raised dais (one or two steps) in the big halls.
    std::vector<int> stand(static_cast<std::size_t>(w), floorRow - 1);
    // 0 a dais, 1 balconies, 2 a stair hall, 3 a sunken court, 4 an arched nave, 5 an alcoved gallery; the looks
    // rotate with the type, so the halls of one type each take another.
    // A look that finds no shape in twenty-five attempts gives way to the next one.
    const int style = (variant + type + attempt / 25) % 6;
    std::vector<int> pool; // columns of the sunken court's water
    if (style >= 2) {
        if (exits >= 2)
            narrowSpan(first, last, left, right, sx, up || down, dice);
        Outline o(w, floorRow, 1);
        for (int x = 0; x < w; ++x) {
            if ((x <= 2 && left) || (x >= w - 3 && right) || shaft(x))
                o.pin(x, floorRow);
        }
        static constexpr int FLOORS[4][2] = { { FLOOR_STAIRS, FLOOR_MOUND }, { FLOOR_SUNKEN, FLOOR_SUNKEN },
            { FLOOR_FLAT, FLOOR_TERRACES }, { FLOOR_ROLLING, FLOOR_TERRACES } };
        static constexpr int VAULTS[4][2] = { { VAULT_FOLLOW, VAULT_SLOPE }, { VAULT_ARCH, VAULT_FLAT },
            { VAULT_ARCH, VAULT_BAYS }, { VAULT_ALCOVES, VAULT_FOLLOW } };
        shapeFloor(o, FLOORS[style - 2][dice.below(2)], first, last, floorRow, floorRow - 2, dice);
        if (style == 3 && o.pitFirst > o.pitLast) // no room for the court between the doors and the ladder
            shapeFloor(o, FLOOR_TERRACES, first, last, floorRow, floorRow - 2, dice);
        shapeVault(o, VAULTS[style - 2][dice.below(2)], first, last, 0, 3, dice);
        for (int x = first; x <= last; ++x) {
            stand[static_cast<std::size_t>(x)] = o.floorOf(x) - 1;
            for (int y = std::max(1, o.vaultOf(x) + 1); y < o.floorOf(x); ++y)
                c.at(x, y) = Tile::EMPTY;
        }
        if (style == 3 && o.pitFirst <= o.pitLast) {
            const int surface = std::max(o.floorOf(o.pitFirst - 1), o.floorOf(o.pitLast + 1));
            for (int x = o.pitFirst; x <= o.pitLast; ++x) {
                for (int y = surface; y < o.floorOf(x); ++y)
                    c.at(x, y) = Tile::WATER;
                pool.push_back(x);
            }
        }
    } else {
        if (style == 0 && last - first >= 6) {
            const int a = first + 2 + dice.below(2);
            const int b = last - 2 - dice.below(2);
            const int steps = 1 + dice.below(2);
            for (int x = a; x <= b; ++x) {
                if (shaft(x) && down)
                    continue;
                const int rise = (x == a || x == b) && steps == 2 ? 1 : steps;
                stand[static_cast<std::size_t>(x)] = floorRow - 1 - rise;
            }
        }
        // The vault: two or three rows of stone overhead, lower at the ends.
        const int vault = 1 + dice.below(2);
        for (int x = first; x <= last; ++x) {
            int ceiling = vault + ((x == first || x == last) ? 1 : 0);
            if (!shaft(x) && dice.chance(20))
                ++ceiling; // a hanging capital
            ceiling = std::min(ceiling, stand[static_cast<std::size_t>(x)] - 3);
            for (int y = ceiling + 1; y <= stand[static_cast<std::size_t>(x)]; ++y)
                c.at(x, y) = Tile::EMPTY;
        }
    }
    for (int y = doors.doorTop; y <= doors.doorBottom; ++y) {
        if (left)
            c.at(0, y) = Tile::EMPTY;
        if (right)
            c.at(w - 1, y) = Tile::EMPTY;
    }
    for (int x = sx; x <= sx + 1; ++x) {
        if (up) {
            for (int y = 0; y <= stand[static_cast<std::size_t>(x)]; ++y)
                c.at(x, y) = LADDER;
        }
        if (down) {
            for (int y = stand[static_cast<std::size_t>(x)]; y < h; ++y)
                c.at(x, y) = LADDER;
        }
    }
    // Balconies: one-way planks two rows over the floor below, on either side of the hall.
    if ((style == 1 || style == 4) && exits >= 2) {
        for (const int side : { 0, 1 }) {
            if (!dice.chance(70))
                continue;
            const int length = 2 + dice.below(2);
            const int x0 = side == 0 ? first + 1 + dice.below(2) : last - length - dice.below(2);
            const int x1 = x0 + length - 1;
            int row = h;
            for (int x = x0; x <= x1; ++x)
                row = std::min(row, stand[static_cast<std::size_t>(x)] - 1);
            bool clear = row >= 3;
            for (int x = x0; x <= x1 && clear; ++x)
                clear = !shaft(x) && c.get(x, row) == Tile::EMPTY && c.get(x, row - 1) == Tile::EMPTY
                    && c.get(x, row - 2) == Tile::EMPTY;
            if (!clear)
                continue;
            for (int x = x0; x <= x1; ++x)
                c.at(x, row) = Tile::PLATFORM;
        }
    }

    // The chest: a treasure chest in a treasure chamber, an ordinary one in a hall with two or more exits,
    // none in a dead end.
    std::vector<EntityLocation> entities;
    if (treasure || exits >= 2) {
        std::vector<std::pair<int, int>> spots;
        for (int x = 2; x < w - 2; ++x) {
            if (shaft(x))
                continue;
            for (int y = 1; y + 1 < h; ++y) {
                if (c.get(x, y) == Tile::EMPTY && c.get(x, y - 1) == Tile::EMPTY && c.get(x, y + 1) == Tile::SOLID)
                    spots.emplace_back(x, y);
            }
        }
        if (!spots.empty()) {
            // A treasure chamber keeps its chest at the far end, away from the way in.
            std::size_t pick = static_cast<std::size_t>(dice.below(static_cast<int>(spots.size())));
            if (treasure)
                pick = left ? spots.size() - 1 : 0;
            entities.push_back(chestAt(spots[pick].first, spots[pick].second, treasure ? 1 : 0));
        }
    }

    Room room = toRoom(c, type, std::move(entities));
    // Scenery: the temple wall behind every open tile, carved pillars at regular columns, vines under the vault.
    const int pillarPhase = dice.below(3);
    for (int x = 0; x < w; ++x) {
        for (int y = 0; y < h; ++y) {
            Tile& tile = room.tiles[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)];
            if (tile.type == Tile::SOLID)
                continue;
            tile.background = (x % 3 == pillarPhase && !shaft(x)) ? BACK_PILLAR : BACK_TEMPLE_WALL;
            if (y > 0 && c.get(x, y - 1) == Tile::SOLID && tile.type == Tile::EMPTY && dice.chance(30))
                tile.foreground = FORE_VINE;
        }
    }
    // The temple's doors: a trap across a hall drops one of its stone doors behind the party.
    placeTempleDoorTrap(room, type, variant, doors);
    return room;
}

} // namespace

DoorConvention forestDoors(int width, int height)
{
    DoorConvention doors;
    doors.width = width;
    doors.height = height;
    doors.doorBottom = height - 2;
    doors.doorTop = height - 4;
    doors.shaftX = std::clamp(width / 2 - 1, 3, width - 5);
    return doors;
}

std::vector<std::pair<int, int>> forestRoomPlan()
{
    std::vector<std::pair<int, int>> plan;
    // The frame, one room per place in it (the long sides two).
    const int s1 = Room::BIT_ARENA_STAGE_1;
    const int s2 = Room::BIT_ARENA_STAGE_2;
    const int s3 = Room::BIT_ARENA_STAGE_3;
    const int s4 = Room::BIT_ARENA_STAGE_4;
    const int s5 = Room::BIT_ARENA_STAGE_5;
    for (const auto& [type, count] : { std::pair { 0, 1 }, { s1, 2 }, { s2, 1 }, { s3, 1 }, { s3 | s1, 1 },
             { s4 | s1, 2 }, { s5 | s1, 2 }, { s4 | s5 | s1, 1 } })
        plan.emplace_back(type, count);
    // Every exit combination of the maze's halls, three looks each.
    for (int exits = 1; exits <= 15; ++exits)
        plan.emplace_back(Room::BIT_RUINS | exits, 3);
    // Treasure chambers at the maze's dead ends.
    for (const int exit : { Room::BIT_LEFT, Room::BIT_UP, Room::BIT_RIGHT, Room::BIT_DOWN })
        plan.emplace_back(Room::BIT_RUINS | Room::BIT_TREASURE | exit, 1);
    return plan;
}

Room drawForestRoom(int type, int variant, int attempt, const DoorConvention& doors)
{
    if (isFrame(type))
        return drawFrameRoom(type, variant, doors.width, doors.height);
    return drawTempleRoom(type, variant, attempt, doors);
}

std::vector<std::string> checkForestRoom(const Room& room, const DoorConvention& doors)
{
    if (!isFrame(room.roomType))
        return checkRoom(room, doors);
    std::vector<std::string> problems;
    const std::string name = "room " + (room.uid.empty() ? std::string("(no uid)") : room.uid) + " (act "
        + std::to_string(room.act) + ", type " + std::to_string(room.roomType) + "): ";
    if (room.width != doors.width || room.height != doors.height || room.getCellsWide() != 1
        || room.getCellsHigh() != 1) {
        problems.push_back(name + "is not one cell of the act's size");
        return problems;
    }
    if ((room.roomType & 15) != 0)
        problems.push_back(name + "a frame room has exits");
    if (!room.entityLocations.empty())
        problems.push_back(name + "a frame room holds entities");
    Room painted(room);
    for (int x = 0; x < room.width; ++x) {
        for (int y = 0; y < room.height; ++y) {
            painted.setTileLayerIndex(x, y, room.tiles[x][y].midground, 2);
            if (painted.tiles[x][y].type != room.tiles[x][y].type) {
                problems.push_back(name + "a tile has a type its midground does not give");
                return problems;
            }
        }
    }
    // The unlit frame is the temple's masonry all through; the lit forest has air under the sky above it
    // wherever its top row meets the open forest.
    const bool lit = (room.roomType & Room::BIT_ARENA_STAGE_1) != 0;
    const int open = room.countNonSolidTiles();
    if (!lit && open != 0)
        problems.push_back(name + "the temple's masonry is not solid");
    if (lit && open == 0)
        problems.push_back(name + "the lit forest has no open air");
    return problems;
}

} // namespace roomauthor
